// noeuds.cpp - the node pools, and the making of a node.
#include "socle/noeuds.h"

#include <cstdlib>
#include <new>

#include "socle/memoire.h"
#include "socle/eclaireur.h"

// Under AddressSanitizer the memory of a pool that no live node holds (the
// freed nodes, the room not yet handed out) is poisoned, so that a use of
// a freed node is caught as a use of freed heap memory would be. The pool
// itself reads a freed node's link through libreSuivant.
#if defined(__SANITIZE_ADDRESS__)
#define PART2_EMPOISONNER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PART2_EMPOISONNER 1
#endif
#endif
#ifdef PART2_EMPOISONNER
#include <sanitizer/asan_interface.h>
#endif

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
    void* blocs = nullptr;       // every block, linked through its header
    size_t vivants = 0;          // nodes handed out and not freed
    size_t tailleBloc = 64;      // nodes in the next block; grows to a cap
};

// At the start of every block: the link to the next one. Aligned so that
// the nodes after it are aligned as a heap chunk is.
struct alignas(16) EnteteBloc {
    void* suivant;
};
constexpr size_t ENTETE_BLOC = sizeof(EnteteBloc);
constexpr size_t MAX_NOEUDS_BLOC = 65536;

EnteteBloc& enteteDe(void* bloc) { return *static_cast<EnteteBloc*>(bloc); }

#ifdef PART2_EMPOISONNER
void empoisonner(const void* p, size_t octets) { ASAN_POISON_MEMORY_REGION(p, octets); }
void desempoisonner(const void* p, size_t octets) { ASAN_UNPOISON_MEMORY_REGION(p, octets); }
#else
void empoisonner(const void*, size_t) {}
void desempoisonner(const void*, size_t) {}
#endif

// The link of a freed node, read through its poison.
template <class Maillon>
Maillon* libreSuivant(Maillon* m) {
    desempoisonner(m, sizeof(Maillon));
    Maillon* suivant = m->suiv;
    empoisonner(m, sizeof(Maillon));
    return suivant;
}

template <class Maillon>
Maillon* allouer(Reserve<Maillon>& r) {
    Maillon* m = r.libres;
    if (m != nullptr) {
        r.libres = libreSuivant(m);
    } else {
        if (r.prochain == r.finBloc) {
            const size_t octets = r.tailleBloc * sizeof(Maillon);
            char* bloc = static_cast<char*>(malloc(ENTETE_BLOC + octets));
            if (bloc == nullptr) return nullptr;
            enteteDe(bloc).suivant = r.blocs;
            r.blocs = bloc;
            r.prochain = bloc + ENTETE_BLOC;
            r.finBloc = r.prochain + octets;
            empoisonner(r.prochain, octets);
            if (r.tailleBloc < MAX_NOEUDS_BLOC) r.tailleBloc *= 2;
        }
        m = reinterpret_cast<Maillon*>(r.prochain);
        r.prochain += sizeof(Maillon);
    }
    desempoisonner(m, sizeof(Maillon));
    ++r.vivants;
    return m;
}

// Every block of `r` back to the heap, whatever node of it is alive.
template <class Maillon>
void rendreBlocs(Reserve<Maillon>& r) {
    while (r.blocs != nullptr) {
        void* suivant = enteteDe(r.blocs).suivant;
        free(r.blocs);  // the heap takes a block back whatever of it is poisoned
        r.blocs = suivant;
    }
    r = Reserve<Maillon>{};
}

template <class Maillon>
void liberer(Reserve<Maillon>& r, Maillon* m) {
    m->suiv = r.libres;
    empoisonner(m, sizeof(Maillon));
    r.libres = m;
    if (--r.vivants > 0) return;
    rendreBlocs(r);
}

// The pools of a thread that makes nodes beside others (the loader's
// parts), poured into the shared ones once it is done.
template <class Maillon>
void verser(Reserve<Maillon>& vers, Reserve<Maillon>& r) {
    if (r.blocs != nullptr) {
        void* dernier = r.blocs;  // a pool has few blocks: they grow to a cap
        while (enteteDe(dernier).suivant != nullptr) dernier = enteteDe(dernier).suivant;
        enteteDe(dernier).suivant = vers.blocs;
        vers.blocs = r.blocs;
    }
    if (r.libres != nullptr) {
        Maillon* dernier = r.libres;
        for (Maillon* suivant; (suivant = libreSuivant(dernier)) != nullptr;) dernier = suivant;
        desempoisonner(dernier, sizeof(Maillon));
        dernier->suiv = vers.libres;
        empoisonner(dernier, sizeof(Maillon));
        vers.libres = r.libres;
    }
    vers.vivants += r.vivants;
    r = Reserve<Maillon>{};  // the room left in its newest block goes with the blocks
}

Reserve<MaillonCandidat> reservePartageeCandidats;
Reserve<MaillonChoix> reservePartageeChoix;
// The shared pools set aside by mettreDeCoteLesNoeuds.
Reserve<MaillonCandidat> deCoteCandidats;
Reserve<MaillonChoix> deCoteChoix;

}  // namespace

// On cache lines of its own, as its thread writes into it at every node.
struct alignas(64) ReservesDeFil {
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

void LibererListeChoix(ListeChoix l) {
    while (l != nullptr) {
        MaillonChoix* suivant = l->suiv;
        libererNoeud(l);
        l = suivant;
    }
}

void LibererListeCandidat(ListeCandidat l) {
    Eclaireur e;
    partir(e, l);
    while (l != nullptr) {
        avancer(e);
        MaillonCandidat* suivant = l->suiv;
        LibererListeChoix(l->cand.choix);
        libererNoeud(l);
        l = suivant;
    }
}

void mettreDeCoteLesNoeuds() {
    verser(deCoteCandidats, reservePartageeCandidats);
    verser(deCoteChoix, reservePartageeChoix);
}

void abandonnerLesNoeudsDeCote() {
    rendreBlocs(deCoteCandidats);
    rendreBlocs(deCoteChoix);
}

void reprendreLesNoeudsDeCote() {
    verser(reservePartageeCandidats, deCoteCandidats);
    verser(reservePartageeChoix, deCoteChoix);
}
