// tour.h - one turn of the application menu: its dialogue, the change it
// decided applied through the consultation, and the question that follows
// the deletion of a candidate's last choice. test runs it once on a
// register of its own; candidatures' session again and again on the
// register it shares, saving each turn's changes.
#pragma once

#include "part2/changement.h"
#include "part2/menu.h"

// One turn of the menu, once its changes are applied.
struct TourDeMenu {
    bool modifie = false;       // a change was applied to the register
    Changement changements[2];  // those applied, in order: a deletion may be followed by a removal
    int nombre = 0;
    bool listingDu = false;     // the register is still to be listed, as the end of that change
    bool fini = false;          // the user chose 3, or standard input ended or failed
    // Why standard input cannot be read on, when that ended the turn: the
    // line that says so, printed once its change is saved; null otherwise.
    const char* entreeRefusee = nullptr;
    int erreurSysteme = 0;      // with ENTREE_ILLISIBLE, the read error
    bool ligneOuverte = false;  // the output stopped inside a line (a listing ending in "whybitch")
};

// Runs the menu once on the register of `vue`, from standard input, and
// applies what was typed through vue.appliquer; a change the register's
// rules refuse is said on a line of its own. The listing that ends a
// change is left to the caller.
TourDeMenu jouerTour(const Consultation& vue);
