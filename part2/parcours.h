// parcours.h - walking a register in list order without waiting on memory:
// the walks of the writer and of the check pass, and the walks in slices on
// several threads (the scout by the links is in eclaireur.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "part2.h"
#include "eclaireur.h"
#include "precharger.h"
#include "tampon.h"
#include "tri.h"

struct Registre;

// The file's candidate blocks of `l`, each followed by its choice blocks.
void ecrireCandidatsFichier(Tampon& t, ListeCandidat l);

// Prints the listing of `l` into `console` and writes its candidate blocks
// into `fichier`, either of which may be null, in slices on several
// threads: the same bytes in the same order as one walk by the links, for
// AffListeCandidat and Save on a register of any origin. False, having done
// nothing, where that does not pay (a short register) or there is no
// memory for the array of its nodes.
bool ecrireParTranches(ListeCandidat l, Tampon* console, Tampon* fichier);

// The nodes of `l` in list order, into `o`, where a walk in slices pays:
// false, with `o` empty, for a short register, or when there is no memory
// for the array.
bool ordreSiCelaPaie(ListeCandidat l, Ordre& o);

// Prints the listing of `l` as AffListeCandidat does and, when `fichier`
// is given, writes into it the count `n` then the blocks of `l`, as Save
// does: one walk for both, on several threads when `ordre` (which may be
// null) holds the nodes. The listing is flushed; the file is left to the
// save's end.
void listerEtEcrire(ListeCandidat l, int n, const Ordre* ordre, Tampon* fichier);

// The save of `l` through `registre` (sauverRegistre), printing on the way
// the listing of listerEtEcrire, then the line `apres` when it is not null:
// all of it before any message of the save. False when part2.don changed
// since the register was read (nothing printed then by the save); ends the
// process on the other failures, as sauverRegistre.
bool listerEtSauver(Registre& registre, ListeCandidat l, int n, const Ordre* ordre, const char* apres);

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

// The same for a walk through an Ordre, at step `i`: the node
// Eclaireur::AVANCE steps ahead, and the choices of the one
// Eclaireur::AVANCE_CHOIX steps ahead, whose node an earlier step asked
// for. The addresses come from the array, not from the nodes, so the waits
// of many steps overlap.
inline void prechargerOrdre(const Ordre& o, size_t i) {
    if (i + Eclaireur::AVANCE < o.nombre)
        precharger(reinterpret_cast<uintptr_t>(o.noeuds[i + Eclaireur::AVANCE]), sizeof(MaillonCandidat));
    if (i + Eclaireur::AVANCE_CHOIX < o.nombre) prechargerNoeud(o.noeuds[i + Eclaireur::AVANCE_CHOIX]);
}
