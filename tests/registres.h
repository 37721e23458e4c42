// registres.h - registers made up by the tests that need many candidates.
#pragma once

#include <string>

// The file of a register of `candidats` blocks in descending surname order,
// each with `choix` choices in descending department order and averages of
// one decimal: a save reorders and rewrites every block, so the new version
// differs from the old from its second line on.
std::string registreEnDesordre(int candidats, int choix);
