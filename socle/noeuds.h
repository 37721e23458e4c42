// noeuds.h - where the register's nodes come from: pools of blocks of many
// nodes, a set of pools a thread for threads that make nodes side by side,
// and the promises that the pools' layout makes to the code above.
#pragma once

#include "socle/registre.h"

// What the pools promise (what relies on it stays right without it, only
// slower: a register whose nodes were freed and made again in another
// order, for instance):
// - Nodes of one kind made one after the other by one thread, with none of
//   that kind freed in between, lie side by side in memory, but where a new
//   block starts (blocks grow from 64 to 65536 nodes). So the choices that
//   the loader makes in a row lie in list order (blocs.h), and the walks ask
//   for them in one go (parcours.h).
// - So a register just loaded lies in a few runs of consecutive nodes, one
//   or two a block: the load-time sort (tri_cles.h) finds a node from its
//   place in file order through those runs.

// A new unlinked node holding `c`, from the calling thread's pools, for
// callers that link it themselves (the insertions of part2.h, the loader).
// When the heap is exhausted it ends the process with "pb malloc", or
// throws as travaillerAvec says.
MaillonCandidat* creerNoeud(const Candidat& c);
MaillonChoix* creerNoeud(const Choix& c);

// Gives node `m` back to its pool (the calling thread's); its links are
// not followed. Under AddressSanitizer a later use of `m` is reported.
void libererNoeud(MaillonCandidat* m);
void libererNoeud(MaillonChoix* m);
// noeuds.cpp also defines LibererListeChoix and LibererListeCandidat of
// part2.h, which give every node of a list back to the pools.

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

// A session that reads its register anew gives the old one back whole
// rather than node by node. Only when every node alive in the shared pools
// belongs to that register: set aside, they stay valid while the new one is
// made in the pools then empty, and are then either given back whole or
// taken back, when the new one could not be read. One set at a time.
void mettreDeCoteLesNoeuds();
// The blocks set aside given back to the heap at once: no node of them may
// be used again.
void abandonnerLesNoeudsDeCote();
// The nodes set aside joined to the shared pools again, alive as they were.
void reprendreLesNoeudsDeCote();
