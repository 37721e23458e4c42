// tri_cles.h - the load-time sort: a register the loader has just built,
// sorted by keys of its surnames in buckets on several threads, its nodes
// then relinked in that order and given as an array, or its records moved
// between the nodes into that order.
#pragma once

#include "socle/registre.h"
#include "socle/tri.h"

// Sorts a register that the loader has just built, as TrierListeCandidat
// does, and returns the head. When `ordre` is given, fills it with the
// sorted nodes (it stays empty when there is no memory for it); otherwise
// moves the records between the nodes so that memory order is list order,
// for walks by the links (rangement.h). Fast when the nodes lie in a few
// runs, as the pools make them (noeuds.h); right on any register.
ListeCandidat TrierCandidatsCharges(ListeCandidat l, Ordre* ordre);
