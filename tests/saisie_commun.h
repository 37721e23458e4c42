// saisie_commun.h - records and registers as one line of text, for the
// tests of the forms and the menu to compare.
#pragma once

#include <string>

#include "part2/part2.h"

// "ville/departement/valeur1/valeur2".
std::string decrire(const Choix& c);
// "numero|nom|prenom|maths|francais|anglais|specialite|nbChoix [choix choix]",
// the averages to nine significant digits.
std::string decrire(const Candidat& c);
// The candidates of `l`, separated by "; ".
std::string decrire(ListeCandidat l);
