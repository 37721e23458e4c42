// annulation.h - the main menu's "5 Annuler ma dernière modification":
// the last change this user saved (in any session, on any terminal), found
// in the journal from its end, taken back by its inverse change through the
// shared register's save and journaled as an undo. Successive undos go back
// through the user's changes, newest first. One that another change has
// come over since (someone changed that candidate, took its number back,
// or another program changed it) is refused, saying who and when.
#pragma once

#include <vector>

#include "guichet/journal.h"
#include "guichet/registre_partage.h"
#include "socle/lecteur.h"

// The user's change to take back, or none.
struct Annulable {
    bool trouve = false;
    LigneJournal ligne;
    // The newest change since that stands in the way, when `gene`; with
    // `exterieur` when it is another program's.
    bool gene = false;
    LigneJournal genante;
};

// From the journal of `r` (resolved), the last change `utilisateur` saved
// that is not an undo and was not undone, and what came over it since.
Annulable derniereDe(const Registre& r, const std::string& utilisateur);

// The changes that take `l` back (a removal undone is the creation and the
// additions of its other choices), each marked as its undo.
std::vector<Changement> changementsInverses(const LigneJournal& l);

// The menu's entry; false at the end of input or when a save ended the session.
bool annulerDerniereModification(Lecteur& l, RegistrePartage& r);
