// fichier.h - what the application file's source offers the check pass
// and candidatures beyond part2.h.
#pragma once

#include <cstdio>

#include "socle/messages.h"
#include "part2/part2.h"
#include "socle/sauvegarde.h"
#include "socle/tampon.h"
#include "socle/tri.h"
#include "socle/verrou.h"

// Chargementlistecandidat into an empty register, giving also the nodes
// in list order in `*ordre` when it is given. A big regular file is read
// in parts on several threads, with the same outcome. Closes `f`.
ListeCandidat chargerRegistre(FILE* f, int& n, ErreurChargement* erreur, Ordre* ordre);

// The two saves of a register, through the register `r` holds (verrou.h).
// They print nothing of their own and end nothing: the caller says what
// the Situation returned means. aucune once the new file is in place, `r`
// then describing it for the next save of a session; otherwise part2.don
// is as it was (refusee, echecEcriture, plusDeMemoire) or as another
// program left it (modifie: it changed since `r` read or saved it), and no
// temporary file is left.

// Writes the whole file: header `n`, then the blocks of `l`, on several
// threads when `ordre` holds the nodes of `l` (when it is null, they are
// found by the links where that pays).
Situation sauverRegistre(Registre& r, ListeCandidat l, int n, const Ordre* ordre = nullptr);
// Prints the listing of `l` as AffListeCandidat does, in one walk on
// several threads when `ordre` holds its nodes, and flushes it.
void listerRegistre(ListeCandidat l, const Ordre* ordre);

// The check pass's listing and save: the new file written, unnamed, in the
// walk that prints the listing, before any lock is taken, and put in place
// once it is held.
enum class EtatReecriture {
    aFaire,    // no unnamed file could be made: the save is still to be made whole
    ecrite,    // the whole file written and on disk, unnamed
    enEchec,   // a write failed (its reason noted): the save has failed
};

struct Reecriture {
    Sauvegarde sauvegarde;
    Tampon fichier;
    EtatReecriture etat = EtatReecriture::aFaire;
};

// Prints the listing of `l` as listerRegistre does, flushed, and, in the
// same walk, writes the header `n` and the blocks of `l` into an unnamed
// file beside the file `r` read (ouvrirRegistre), where the system makes
// one. Holds nothing that another program waits for, however long the
// reader of the listing takes.
void listerEnReecrivant(Reecriture& w, Registre& r, ListeCandidat l, int n, const Ordre* ordre);
// Under the lock, part2.don still what was read: the file written put in
// place; where none could be written or named, the save made whole as
// sauverRegistre makes it. The outcomes of sauverRegistre.
Situation placerReecriture(Reecriture& w, Registre& r, ListeCandidat l, int n, const Ordre* ordre);
// Gives it up, part2.don changed: nothing is left.
void abandonnerReecriture(Reecriture& w);
