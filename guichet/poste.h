// poste.h - what the clerk's screens need of the session that runs them:
// the register brought up to date, whether it may be changed, and the save
// of a change through the session's own reread-and-reapply path.
#pragma once

#include "part2/changement.h"

struct Poste {
    // The register, read again first when another program changed part2.don;
    // what was found in a register asked for before may be gone.
    ListeCandidat (*registre)(void* contexte);
    // How many candidates the register holds, as `registre` last returned
    // it: kept by the session, so that a menu costs no walk of the register.
    int (*candidats)(void* contexte);
    // Why no change can be saved now, a whole line; nullptr when one can.
    const char* (*obstacle)(void* contexte);
    // How many times the register was read since the session began: a
    // screen notes it when it shows what a change will be typed on.
    unsigned (*lectures)(void* contexte);
    // Applies `c` to the register as it now is and saves it. True once the
    // save succeeded; false after the line that says why it did not. When
    // the register was read again since `lecturesVues`, the clerk is told
    // the change was made on the register read anew.
    bool (*enregistrer)(void* contexte, const Changement& c, unsigned lecturesVues);
    void* contexte;
};
