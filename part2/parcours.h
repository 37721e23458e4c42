// parcours.h - walking a register in surname order without waiting on memory.
// Internal to the module.
#pragma once

#include <cstddef>
#include <cstdint>

#include "part2.h"
#include "texte.h"

struct Registre;

// Under AddressSanitizer every node is a heap chunk of its own, so that a
// misuse of a node or a leak shows; otherwise nodes come from blocks.
#if defined(__SANITIZE_ADDRESS__)
#define PART2_NOEUD_PAR_NOEUD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PART2_NOEUD_PAR_NOEUD 1
#endif
#endif

// The nodes of a register in list order, as an array: the loader makes it
// while it sorts, so that a walk can be cut into slices that several
// threads take at once, and can ask for nodes ahead without following links.
struct Ordre {
    MaillonCandidat** noeuds = nullptr;  // malloc'd; nullptr when there is none
    size_t nombre = 0;
};

void libererOrdre(Ordre& o);

// A thread's own node pools, for a thread that makes nodes while others do
// (the pools are not shared between threads).
struct ReservesDeFil;
// New empty pools; nullptr when there is no memory for them.
ReservesDeFil* creerReservesDeFil();
// The nodes the calling thread makes from now on come from `r`; nullptr:
// from the shared pools again. While it works with pools of its own, an
// insertion that finds the heap exhausted throws std::bad_alloc instead of
// ending the process: its work can be dropped and done again another way.
void travaillerAvec(ReservesDeFil* r);
// Once no thread works with `r` any more: its nodes and blocks join the
// shared pools, where they are freed as any other; `r` is freed.
void verserReserves(ReservesDeFil* r);

// Sorts a register that the loader has just built, as TrierListeCandidat
// does, and returns the head. When `ordre` is given, fills it with the
// sorted nodes (it stays empty when there is no memory for it); otherwise
// moves the records between the nodes so that memory order is list order,
// for walks by the links.
ListeCandidat TrierCandidatsCharges(ListeCandidat l, Ordre* ordre);

// Chargementlistecandidat into an empty register, giving also the nodes
// in list order in `*ordre` when it is given. A big regular file is read
// in parts on several threads, with the same outcome.
ListeCandidat chargerRegistre(FILE* f, int& n, ErreurChargement* erreur, Ordre* ordre);

// The listing of one candidate node, as AffListeCandidat prints it: its
// record, "whybitch" when it has no choices, then its choices.
void ecrireNoeudListing(Tampon& t, const MaillonCandidat* m);

// What the check pass does after loading a register read whole: prints it
// as AffListeCandidat does, then the line `apres`, then saves it as Save
// does, with the same messages and exits. One walk of the register, on
// several threads when `ordre` holds its nodes. The save goes through
// `registre` when given (sauverRegistre), and ends the process with its
// line, "part2.don a été modifié par un autre programme, fichier non
// réécrit", when part2.don changed since it was read; otherwise it holds
// the register for its own length, as Save.
void AfficherEtSauver(ListeCandidat l, int n, const char* apres, const Ordre* ordre = nullptr,
                      Registre* registre = nullptr);

// A hint to bring the line at address `a` into the cache. g++ 12 at -O2
// drops __builtin_prefetch whose address is loaded from memory inside a
// loop like the walks below (its dead code pass takes the hint for
// nothing), so on x86 the instruction is written out.
inline void prechargerLigne(uintptr_t a) {
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("prefetcht0 (%0)" : : "r"(a));
#else
    __builtin_prefetch(reinterpret_cast<const void*>(a));
#endif
}

// A hint to bring the bytes [debut, debut + n) into the cache. Addresses are
// plain numbers here: the range may start at no node at all.
inline void precharger(uintptr_t debut, uintptr_t n) {
    const uintptr_t fin = debut + n - 1;
    for (uintptr_t a = debut; a < fin; a += 64) prechargerLigne(a);
    prechargerLigne(fin);  // the loop may stop one line short of the end
}

// What a walk will read of node `m`: its choices (the loader allocates a
// candidate's choices one after the other, in list order). Reads `m`
// itself, so `m` should have been asked for a little before.
inline void prechargerNoeud(const MaillonCandidat* m) {
    if (m->cand.choix != nullptr) {
        const int nombre = m->cand.nbChoix < 1 ? 1 : m->cand.nbChoix > 8 ? 8 : m->cand.nbChoix;
        precharger(reinterpret_cast<uintptr_t>(m->cand.choix), static_cast<uintptr_t>(nombre) * sizeof(MaillonChoix));
    }
}

// A scout that goes AVANCE nodes ahead of a walk over a register and asks
// for what those nodes hold. The nodes lie wherever the file and the sort
// put them, so without it each step would wait for memory; with it the
// waits overlap. Hints only: they change nothing and cannot fault. (A walk
// through an Ordre does better: see prechargerOrdre.)
struct Eclaireur {
    static constexpr int AVANCE = 16;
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

// The same for a walk through an Ordre, at step `i`: the node 16 steps
// ahead, and the choices of the one 8 steps ahead, whose node the step
// before asked for. The addresses come from the array, not from the nodes,
// so the waits of many steps overlap.
inline void prechargerOrdre(const Ordre& o, size_t i) {
    if (i + 16 < o.nombre) precharger(reinterpret_cast<uintptr_t>(o.noeuds[i + 16]), sizeof(MaillonCandidat));
    if (i + 8 < o.nombre) prechargerNoeud(o.noeuds[i + 8]);
}
