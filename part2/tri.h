// tri.h - the sort of a register the loader has just built: by keys in
// buckets on several threads, giving its nodes in list order as an array.
#pragma once

#include <cstddef>

#include "part2.h"

// The nodes of a register in list order, as an array: the loader makes it
// while it sorts, so that a walk can be cut into slices that several
// threads take at once, and can ask for nodes ahead without following links.
struct Ordre {
    MaillonCandidat** noeuds = nullptr;  // malloc'd; nullptr when there is none
    size_t nombre = 0;
};

// Frees the array (not the nodes); `o` is empty afterwards.
void libererOrdre(Ordre& o);

// Sorts a register that the loader has just built, as TrierListeCandidat
// does, and returns the head. When `ordre` is given, fills it with the
// sorted nodes (it stays empty when there is no memory for it); otherwise
// moves the records between the nodes so that memory order is list order,
// for walks by the links. Fast when the nodes lie in a few runs, as the
// pools make them (noeuds.h); right on any register.
ListeCandidat TrierCandidatsCharges(ListeCandidat l, Ordre* ordre);
