// tableau.h - what the clerk's screens show of the register: the table of
// the whole register, a candidate's card, the candidates of a course.
#pragma once

#include <cstdio>
#include <vector>

#include "part2/part2.h"

// A candidate as a screen saw it: its record without the choice handle,
// and a copy of its choices in list order, so that a question asked since
// (which may read the register again) leaves it whole.
struct FicheVue {
    Candidat fiche{};
    std::vector<Choix> choix;
};
FicheVue voir(const MaillonCandidat* m);

// The card: number, names, averages, choices numbered from 1.
void afficherFiche(const FicheVue& v);
// One candidate a line in French order (ordre.h), its choices on indented
// lines under it, stored text escaped (visible.h), on `f`: standard
// output, or the pager's stream (pageur.h).
void afficherTableau(FILE* f, ListeCandidat l);
// The candidates with a choice in `ville` and `departement` (empty: any),
// their count first, then in columns under headers by the mean of their
// four averages, highest first, ties in French order (ordre.h); a
// candidate once a choice that matches. On `f`, as afficherTableau.
void afficherFormation(FILE* f, ListeCandidat l, const char* ville, const char* departement);
