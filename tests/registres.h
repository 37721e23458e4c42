// registres.h - large registers made up by the tests, and how to compare them.
#pragma once

#include <gtest/gtest.h>

#include <string>

// The file of a register of `candidats` blocks in descending surname order,
// each with `choix` choices in descending department order and averages of
// one decimal: a save reorders and rewrites every block, so the new version
// differs from the old from its second line on.
std::string registreEnDesordre(int candidats, int choix);

// Equal bytes. On a difference, says where instead of printing both files:
// GoogleTest's own report of two large strings takes minutes.
testing::AssertionResult memesOctets(const std::string& obtenus, const std::string& attendus);
