// troncons.h - a register just loaded seen as an array: a node found from
// its place in file order through the runs of consecutive nodes that the
// pools make (noeuds.h). Internal to the load-time sort.
#pragma once

#include <cstddef>

#include "socle/registre.h"

struct Troncon {
    MaillonCandidat* debut;  // first node of the run
    size_t premiere;         // place of that node; the run goes on to the next run's
};

struct Places {
    Troncon* troncons = nullptr;
    size_t nombreTroncons = 0;
};

// The run that holds place `j`.
inline const Troncon* tronconDe(const Places& p, size_t j) {
    // Binary search without branches: the runs are few and the places
    // asked for random, so a mispredicted branch would cost more than a step.
    const Troncon* t = p.troncons;
    for (size_t n = p.nombreTroncons; n > 1;) {
        const size_t moitie = n / 2;
        t = t[moitie].premiere <= j ? t + moitie : t;
        n -= moitie;
    }
    return t;
}

// The node at place `j`.
inline MaillonCandidat* noeudA(const Places& p, size_t j) {
    const Troncon* t = tronconDe(p, j);
    return t->debut + (j - t->premiere);
}

// Places a task of the sort's passes over the places takes: a slice on
// which the threads take turns as they come free.
constexpr size_t PLACES_PAR_TACHE = 16384;
