// eclaireur.h - asking for a register's nodes ahead of a walk by the links,
// so that the waits on memory of many steps overlap. Hints only.
#pragma once

#include <cstdint>

#include "socle/registre.h"
#include "socle/precharger.h"

// What a walk will read of candidate `c`: its choices, which usually lie
// side by side in list order (the loader's promise, blocs.h). Reads `c`
// itself, so `c` should have been asked for a little before.
inline void prechargerChoix(const Candidat& c) {
    if (c.choix != nullptr) {
        const int nombre = c.nbChoix < 1 ? 1 : c.nbChoix > 8 ? 8 : c.nbChoix;
        precharger(reinterpret_cast<uintptr_t>(c.choix), static_cast<uintptr_t>(nombre) * sizeof(MaillonChoix));
    }
}

inline void prechargerNoeud(const MaillonCandidat* m) { prechargerChoix(m->cand); }

// A scout that goes AVANCE nodes ahead of a walk over a register and asks
// for what those nodes hold. The nodes lie wherever the file and the sort
// put them, so without it each step would wait for memory; with it the
// waits overlap. Hints only: they change nothing and cannot fault. (A walk
// through an Ordre does better: see prechargerOrdre.)
struct Eclaireur {
    // Nodes asked for ahead of the step that reads them: enough for the
    // waits of that many steps to overlap, few enough that what comes is
    // still in the cache when it is read.
    static constexpr int AVANCE = 16;
    // A walk through an Ordre asks for a node's choices once the node
    // itself has come, halfway between the node's request and its step.
    static constexpr int AVANCE_CHOIX = AVANCE / 2;
    const MaillonCandidat* devant = nullptr;
};

inline void avancer(Eclaireur& e) {
    if (e.devant == nullptr) return;
    prechargerNoeud(e.devant);
    e.devant = e.devant->suiv;
}

inline void partir(Eclaireur& e, const MaillonCandidat* l) {
    e.devant = l;
    for (int i = 0; i < Eclaireur::AVANCE; ++i) avancer(e);
}
