// registres.h - large registers made up by the tests, and how to compare them.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "outils.h"

// The file of a register of `candidats` blocks in descending surname order,
// each with `choix` choices in descending department order and averages of
// one decimal: a save reorders and rewrites every block, so the new version
// differs from the old from its second line on.
std::string registreEnDesordre(int candidats, int choix);

// Equal bytes. On a difference, says where instead of printing both files:
// GoogleTest's own report of two large strings takes minutes.
testing::AssertionResult memesOctets(const std::string& obtenus, const std::string& attendus);

// Puts the bytes of a register in `d`: as part2.don, or with `lien` as
// donnees/registre.don with part2.don a relative symbolic link to it.
// Returns the path of the file that holds the bytes.
std::string poserRegistre(const DossierTemporaire& d, const std::string& octets, bool lien);

// Whether `chemin` is itself a symbolic link.
bool estLien(const std::string& chemin);
