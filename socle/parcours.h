// parcours.h - walking a register in list order without waiting on memory:
// the walks of the writer and of the check pass, and the walks in slices on
// several threads (the scout by the links is in eclaireur.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "socle/registre.h"
#include "socle/eclaireur.h"
#include "socle/enregistrements.h"
#include "socle/precharger.h"
#include "socle/tampon.h"
#include "socle/tri.h"

// The file's candidate blocks of `l`, each followed by its choice blocks.
void ecrireCandidatsFichier(Tampon& t, ListeCandidat l);

// Prints the listing of `l` into `console` and writes its candidate blocks
// into `fichier`, either of which may be null, in slices on several
// threads: the same bytes in the same order as one walk by the links, for
// AffListeCandidat and Save on a register of any origin. The listing shows
// its texts as `textes` says, escaped only when it goes alone. False,
// having done nothing, where that does not pay (a short register) or there
// is no memory for the array of its nodes.
bool ecrireParTranches(ListeCandidat l, Tampon* console, Tampon* fichier,
                       MontrerTextes textes = MontrerTextes::commeStockes);

// The nodes of `l` in list order, into `o`, where a walk in slices pays:
// false, with `o` empty, for a short register, or when there is no memory
// for the array.
bool ordreSiCelaPaie(ListeCandidat l, Ordre& o);

// The listing into `console` and the blocks into `fichier` (either may be
// null) in slices on the threads, the nodes in `o`: the check pass lists
// first and writes under the lock after. False, having done nothing, when
// `o` is empty or there is no memory for the slots.
bool ecrireSelonOrdre(const Ordre& o, Tampon* console, Tampon* fichier);

// The listing of `l` into `console` and, when `fichier` is not null, its
// candidate blocks into `fichier`: one walk for both, on several threads
// when `ordre` (which may be null) holds the nodes, so that the file is
// written while the listing is. Nothing is flushed at the end.
void listerEtEcrire(ListeCandidat l, const Ordre* ordre, Tampon& console, Tampon* fichier);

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
