// tri.h - the register's order, its stable sort by the links, and the array
// of its nodes in list order that the walks in slices go through (the
// load-time sort, by keys, is in tri_cles.h).
#pragma once

#include <cstddef>
#include <cstring>

#include "socle/registre.h"

// The register's order, which every sort and insertion keeps: surnames, and
// departments, compared as unsigned bytes (as strcmp compares).
inline bool cleAvant(const MaillonCandidat* a, const MaillonCandidat* b) {
    return strcmp(a->cand.nom, b->cand.nom) < 0;
}
inline bool cleAvant(const MaillonChoix* a, const MaillonChoix* b) {
    return strcmp(a->ch.departement, b->ch.departement) < 0;
}

// tri.cpp also defines, in that order, the stable sorts and the merge of
// part2.h (TrierListeCandidat, TrierListeChoix, FusionListeCandidat): a
// bottom-up merge sort by the links that allocates nothing and cannot fail.

// The nodes of a register in list order, as an array: the load-time sort
// makes it while it sorts, so that a walk can be cut into slices that several
// threads take at once, and can ask for nodes ahead without following links.
struct Ordre {
    MaillonCandidat** noeuds = nullptr;  // malloc'd; nullptr when there is none
    size_t nombre = 0;
};

// Frees the array (not the nodes); `o` is empty afterwards.
void libererOrdre(Ordre& o);
// Fills `o` with the nodes of `l`, found by its links; false, with `o`
// empty, when there is no memory for the array.
bool ordreParLesLiens(ListeCandidat l, Ordre& o);
