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
    void* blocs = nullptr;       // every block, linked through its header
    size_t vivants = 0;          // nodes handed out and not freed
    size_t tailleBloc = 64;      // nodes in the next block; grows to a cap
};

// At the start of every block: the link to the next one, and how it was had.
struct EnteteBloc {
    void* suivant;
    size_t octetsMappes;  // mapped on its own, of that many bytes; 0: from malloc
};
constexpr size_t ENTETE_BLOC = sizeof(EnteteBloc);  // 16: the nodes after it stay aligned
constexpr size_t MAX_NOEUDS_BLOC = 65536;

EnteteBloc& enteteDe(void* bloc) { return *static_cast<EnteteBloc*>(bloc); }

#ifndef PART2_NOEUD_PAR_NOEUD
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23  // Linux 5.14; an older kernel refuses it, which costs nothing
#endif

// Where one or two threads make nodes. There the pages asked for ahead
// (below) pay: with eight threads the address-space lock that the call
// holds is queued on (their reading of a million took 0.02 s longer so).
bool peuDeFils() {
    static const bool oui = processeursDisponibles() <= 2;
    return oui;
}

// Where one thread makes the nodes and walks them all. There the huge
// pages (below) pay; on two processors, where two threads share the walk,
// the check pass of a million was no faster with them (0.83 s against
// 0.79 s without, medians of 11 alternated runs).
bool unSeulFil() {
    static const bool oui = processeursDisponibles() <= 1;
    return oui;
}

// A fresh block's pages are asked from the system a stretch at a time,
// ahead of the nodes that will use them, in one call: taking 250 MB of
// nodes one page fault per 4 KB page costs about 0.17 s of one thread, a
// stretch at a time about 0.12 s. A stretch, not the block, so that little
// is taken ahead of the nodes made (64 KB, or the huge page it falls in).
// A hint: where the call fails, the pages come one fault at a time.
constexpr uintptr_t PEUPLEMENT = uintptr_t{64} << 10;

uintptr_t taillePage() {
    static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    return page;
}

void peuplerDevant(char* prochain, char* finBloc, char*& peuple) {
    const uintptr_t page = taillePage();
    const uintptr_t debut = reinterpret_cast<uintptr_t>(prochain) & ~(page - 1);
    const uintptr_t fin = std::min(debut + PEUPLEMENT, reinterpret_cast<uintptr_t>(finBloc) & ~(page - 1));
    if (fin <= debut) {  // the block's last page: it faults as any other
        peuple = finBloc;
        return;
    }
    (void)madvise(reinterpret_cast<void*>(debut), fin - debut, MADV_POPULATE_WRITE);
    peuple = reinterpret_cast<char*>(fin);
}

// The walks of a sorted register visit its nodes in an order that is not
// memory order: with 4 KB pages nearly every step misses the address
// cache, and the page-table walks that follow were nearly a third of the check
// pass's walk on one thread (0.48 s against 0.35 s on a million). So a
// block of 2 MB or more is mapped on its own, whole 2 MB pages aligned on
// their size, and the kernel is asked to back it with transparent huge
// pages. A hint: where they are not to be had, the block is plain memory.
constexpr size_t PAGE_ENORME = size_t{2} << 20;

// `octets` (a multiple of PAGE_ENORME) aligned on PAGE_ENORME, or nullptr.
char* mapperEnPagesEnormes(size_t octets) {
    void* p = mmap(nullptr, octets + PAGE_ENORME, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    const uintptr_t debut = reinterpret_cast<uintptr_t>(p);
    const uintptr_t aligne = (debut + PAGE_ENORME - 1) & ~(PAGE_ENORME - 1);
    if (aligne > debut) munmap(p, aligne - debut);
    munmap(reinterpret_cast<void*>(aligne + octets), debut + PAGE_ENORME - aligne);
    (void)madvise(reinterpret_cast<void*>(aligne), octets, MADV_HUGEPAGE);
    return reinterpret_cast<char*>(aligne);
}

// A new block for `noeuds` nodes of `taille` bytes, or nullptr; `noeuds`
// becomes the number it holds. A big one is rounded up to whole huge pages
// and holds as many nodes as fit.
char* nouveauBloc(size_t& noeuds, size_t taille) {
    const size_t octets = ENTETE_BLOC + noeuds * taille;
    if (octets >= PAGE_ENORME && unSeulFil()) {
        const size_t arrondi = (octets + PAGE_ENORME - 1) / PAGE_ENORME * PAGE_ENORME;
        if (char* bloc = mapperEnPagesEnormes(arrondi)) {
            enteteDe(bloc).octetsMappes = arrondi;
            noeuds = (arrondi - ENTETE_BLOC) / taille;
            return bloc;
        }
    }
    char* bloc = static_cast<char*>(malloc(octets));
    if (bloc != nullptr) enteteDe(bloc).octetsMappes = 0;
    return bloc;
}

void libererBloc(void* bloc) {
    const size_t mappes = enteteDe(bloc).octetsMappes;
    if (mappes != 0) munmap(bloc, mappes);
    else free(bloc);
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
            size_t noeuds = r.tailleBloc;
            char* bloc = nouveauBloc(noeuds, sizeof(Maillon));
            if (bloc == nullptr) return nullptr;
            enteteDe(bloc).suivant = r.blocs;
            r.blocs = bloc;
            r.prochain = bloc + ENTETE_BLOC;
            r.finBloc = r.prochain + noeuds * sizeof(Maillon);
            r.peuple = peuDeFils() ? r.prochain : r.finBloc;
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
        void* suivant = enteteDe(r.blocs).suivant;
        libererBloc(r.blocs);
        r.blocs = suivant;
    }
    r = Reserve<Maillon>{};
#endif
}

// The whole pages of the newest block that no node uses yet go back to the
// system: with huge pages, up to 2 MB a pool that would otherwise stay in
// memory for nothing. They come back, zeroed, if nodes are made there later.
template <class Maillon>
void rendrePlaceDevant(Reserve<Maillon>& r) {
#ifndef PART2_NOEUD_PAR_NOEUD
    if (r.prochain == nullptr || !unSeulFil()) return;
    const uintptr_t page = taillePage();
    const uintptr_t debut = (reinterpret_cast<uintptr_t>(r.prochain) + page - 1) & ~(page - 1);
    const uintptr_t fin = reinterpret_cast<uintptr_t>(r.finBloc) & ~(page - 1);
    if (fin <= debut) return;
    (void)madvise(reinterpret_cast<void*>(debut), fin - debut, MADV_DONTNEED);
    r.peuple = std::min(r.peuple, reinterpret_cast<char*>(debut));
#else
    (void)r;
#endif
}

// The pools of a thread that makes nodes beside others (the loader's
// parts), poured into the shared ones once it is done.
template <class Maillon>
void verser(Reserve<Maillon>& vers, Reserve<Maillon>& r) {
    rendrePlaceDevant(r);  // the room left in its newest block is not used again
    if (r.blocs != nullptr) {
        void* dernier = r.blocs;  // a pool has few blocks: they grow to a cap
        while (enteteDe(dernier).suivant != nullptr) dernier = enteteDe(dernier).suivant;
        enteteDe(dernier).suivant = vers.blocs;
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

void rendrePlaceLibre() {
    rendrePlaceDevant(reserveCandidats());
    rendrePlaceDevant(reserveChoix());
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
