// noeuds.cpp - the node pools, and the making of a node.
#include "noeuds.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "memoire.h"

namespace {

// Nodes come from blocks of many nodes rather than one heap chunk each: a
// register of millions of nodes then costs little more than its records.
// Freed nodes are reused; when no node of a kind is alive any more, its
// blocks go back to the heap.

template <class Maillon>
struct Reserve {
    Maillon* libres = nullptr;   // freed nodes, linked through suiv
    char* prochain = nullptr;    // room left in the newest block
    char* finBloc = nullptr;
    void* blocs = nullptr;       // every block, linked through its first word
    size_t vivants = 0;          // nodes handed out and not freed
    size_t tailleBloc = 64;      // nodes in the next block; grows to a cap
};

constexpr size_t ENTETE_BLOC = 16;  // the link to the next block, padded for alignment
constexpr size_t MAX_NOEUDS_BLOC = 65536;

template <class Maillon>
Maillon* allouer(Reserve<Maillon>& r) {
#ifdef PART2_NOEUD_PAR_NOEUD
    (void)r;
    return static_cast<Maillon*>(malloc(sizeof(Maillon)));
#else
    Maillon* m = r.libres;
    if (m != nullptr) {
        r.libres = m->suiv;
    } else {
        if (r.prochain == r.finBloc) {
            char* bloc = static_cast<char*>(malloc(ENTETE_BLOC + r.tailleBloc * sizeof(Maillon)));
            if (bloc == nullptr) return nullptr;
            memcpy(bloc, &r.blocs, sizeof r.blocs);
            r.blocs = bloc;
            r.prochain = bloc + ENTETE_BLOC;
            r.finBloc = r.prochain + r.tailleBloc * sizeof(Maillon);
            if (r.tailleBloc < MAX_NOEUDS_BLOC) r.tailleBloc *= 2;
        }
        m = reinterpret_cast<Maillon*>(r.prochain);
        r.prochain += sizeof(Maillon);
    }
    ++r.vivants;
    return m;
#endif
}

template <class Maillon>
void liberer(Reserve<Maillon>& r, Maillon* m) {
#ifdef PART2_NOEUD_PAR_NOEUD
    (void)r;
    free(m);
#else
    m->suiv = r.libres;
    r.libres = m;
    if (--r.vivants > 0) return;
    while (r.blocs != nullptr) {
        void* suivant;
        memcpy(&suivant, r.blocs, sizeof suivant);
        free(r.blocs);
        r.blocs = suivant;
    }
    r = Reserve<Maillon>{};
#endif
}

// The pools of a thread that makes nodes beside others (the loader's
// parts), poured into the shared ones once it is done.
template <class Maillon>
void verser(Reserve<Maillon>& vers, Reserve<Maillon>& r) {
    if (r.blocs != nullptr) {
        void* dernier = r.blocs;  // a pool has few blocks: they grow to a cap
        for (void* suivant; memcpy(&suivant, dernier, sizeof suivant), suivant != nullptr;) dernier = suivant;
        memcpy(dernier, &vers.blocs, sizeof vers.blocs);
        vers.blocs = r.blocs;
    }
    if (r.libres != nullptr) {
        Maillon* dernier = r.libres;
        while (dernier->suiv != nullptr) dernier = dernier->suiv;
        dernier->suiv = vers.libres;
        vers.libres = r.libres;
    }
    vers.vivants += r.vivants;
    r = Reserve<Maillon>{};  // the room left in its newest block goes with the blocks
}

Reserve<MaillonCandidat> reservePartageeCandidats;
Reserve<MaillonChoix> reservePartageeChoix;

}  // namespace

struct ReservesDeFil {
    Reserve<MaillonCandidat> candidats;
    Reserve<MaillonChoix> choix;
};

namespace {

thread_local ReservesDeFil* reservesDuFil = nullptr;  // nullptr: the shared pools

Reserve<MaillonCandidat>& reserveCandidats() {
    return reservesDuFil != nullptr ? reservesDuFil->candidats : reservePartageeCandidats;
}
Reserve<MaillonChoix>& reserveChoix() {
    return reservesDuFil != nullptr ? reservesDuFil->choix : reservePartageeChoix;
}

// A thread with pools of its own reads a part of a file that can be read
// again in one go: it is told, so that the part is dropped, not the run.
[[noreturn]] void manqueDeMemoire() {
    if (reservesDuFil != nullptr) throw std::bad_alloc();
    plusDeMemoire();
}

}  // namespace

ReservesDeFil* creerReservesDeFil() { return new (std::nothrow) ReservesDeFil; }

void travaillerAvec(ReservesDeFil* r) { reservesDuFil = r; }

void verserReserves(ReservesDeFil* r) {
    if (r == nullptr) return;
    verser(reservePartageeCandidats, r->candidats);
    verser(reservePartageeChoix, r->choix);
    delete r;
}

MaillonCandidat* CreerMaillonCandidat(const Candidat& c) {
    MaillonCandidat* m = allouer(reserveCandidats());
    if (m == nullptr) manqueDeMemoire();
    m->cand = c;
    m->suiv = nullptr;
    return m;
}

MaillonChoix* CreerMaillonChoix(const Choix& c) {
    MaillonChoix* m = allouer(reserveChoix());
    if (m == nullptr) manqueDeMemoire();
    m->ch = c;
    m->suiv = nullptr;
    return m;
}

void libererNoeud(MaillonCandidat* m) { liberer(reserveCandidats(), m); }

void libererNoeud(MaillonChoix* m) { liberer(reserveChoix(), m); }
