// noeuds.cpp - the node pools, and the making of a node.
#include "noeuds.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

#include "memoire.h"
#include "parallele.h"
#include "eclaireur.h"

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
    char* peuple = nullptr;      // the newest block's pages are in memory up to here
    void* blocs = nullptr;       // every block, linked through its first word
    size_t vivants = 0;          // nodes handed out and not freed
    size_t tailleBloc = 64;      // nodes in the next block; grows to a cap
};

constexpr size_t ENTETE_BLOC = 16;  // the link to the next block, padded for alignment
constexpr size_t MAX_NOEUDS_BLOC = 65536;

#ifndef PART2_NOEUD_PAR_NOEUD
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23  // Linux 5.14; an older kernel refuses it, which costs nothing
#endif

// A fresh block's pages are asked from the system a stretch at a time,
// ahead of the nodes that will use them, in one call: taking 250 MB of
// nodes one page fault per 4 KB page costs about 0.17 s of one thread, a
// stretch at a time about 0.12 s. A stretch, not the block, so that no more
// than 64 KB a pool is taken ahead of the nodes made. A hint: where the
// call fails, the pages come one fault at a time as before. Only where one
// or two threads make nodes: the call holds the process's address-space
// lock, which eight threads making nodes at once then queue on (their
// reading of a million took 0.02 s longer so, against 0.1 s shorter on
// one or two).
constexpr uintptr_t PEUPLEMENT = uintptr_t{64} << 10;

bool peuplerEnBloc() {
    static const bool oui = processeursDisponibles() <= 2;
    return oui;
}

void peuplerDevant(char* prochain, char* finBloc, char*& peuple) {
    static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t debut = reinterpret_cast<uintptr_t>(prochain) & ~(page - 1);
    const uintptr_t fin = std::min(debut + PEUPLEMENT, reinterpret_cast<uintptr_t>(finBloc) & ~(page - 1));
    if (fin <= debut) {  // the block's last page: it faults as any other
        peuple = finBloc;
        return;
    }
    (void)madvise(reinterpret_cast<void*>(debut), fin - debut, MADV_POPULATE_WRITE);
    peuple = reinterpret_cast<char*>(fin);
}
#endif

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
            r.peuple = peuplerEnBloc() ? r.prochain : r.finBloc;
            if (r.tailleBloc < MAX_NOEUDS_BLOC) r.tailleBloc *= 2;
        }
        if (r.prochain + sizeof(Maillon) > r.peuple) peuplerDevant(r.prochain, r.finBloc, r.peuple);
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

MaillonCandidat* creerNoeud(const Candidat& c) {
    MaillonCandidat* m = allouer(reserveCandidats());
    if (m == nullptr) manqueDeMemoire();
    m->cand = c;
    m->suiv = nullptr;
    return m;
}

MaillonChoix* creerNoeud(const Choix& c) {
    MaillonChoix* m = allouer(reserveChoix());
    if (m == nullptr) manqueDeMemoire();
    m->ch = c;
    m->suiv = nullptr;
    return m;
}

void libererNoeud(MaillonCandidat* m) { liberer(reserveCandidats(), m); }

void libererNoeud(MaillonChoix* m) { liberer(reserveChoix(), m); }

void libererNoeuds(MaillonChoix* l) {
    while (l != nullptr) {
        MaillonChoix* suivant = l->suiv;
        libererNoeud(l);
        l = suivant;
    }
}

void libererNoeuds(MaillonCandidat* l) {
    Eclaireur e;
    partir(e, l);
    while (l != nullptr) {
        avancer(e);
        MaillonCandidat* suivant = l->suiv;
        libererNoeuds(l->cand.choix);
        libererNoeud(l);
        l = suivant;
    }
}
