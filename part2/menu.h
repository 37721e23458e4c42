// menu.h - the dialogues of the application menu. A dialogue reads the
// register it is shown, to find what the clerk names, and changes nothing:
// it returns the change decided (changement.h), which its caller applies,
// lists and saves.
#pragma once

#include "part2/changement.h"
#include "socle/lecteur.h"
#include "part2/part2.h"

// What a dialogue looks at: the register, asked for just before the
// dialogue shows it or looks up what the clerk named, so that a session
// can first bring it up to date from part2.don (a register asked for again
// may be another one: nothing found in the last one is kept across the
// question); and whether it may be changed now. What the turn of the menu
// (tour.h) needs besides: the change decided applied to the register held,
// and that register as it stands, not read again (the changes of one turn
// go on the register they were typed on).
struct Consultation {
    ListeCandidat (*registre)(void* contexte);
    // Why the register cannot be changed now, a French line printed in the
    // place of the submenu; nullptr when it can. May be null.
    const char* (*obstacle)(void* contexte) = nullptr;
    // Applies `c` to the register held, as appliquerChangement does.
    Application (*appliquer)(void* contexte, const Changement& c) = nullptr;
    ListeCandidat (*tenu)(void* contexte) = nullptr;
    void* contexte = nullptr;
};

// A consultation of the register `*l`, as it stands, always open to
// changes, which are applied to `*l` itself.
Consultation consulter(ListeCandidat* l);

// How a dialogue ended, beyond the change it returns.
struct IssueDialogue {
    bool quitter = false;       // the user chose 3
    bool ligneOuverte = false;  // the listing of entry 2 stopped inside a line (it ends in "whybitch")
};

// Runs the menu once on the register of `vue`, reading the answers from `lecteur`
// (byte mode, on standard input): display, or add, modify or delete one
// choice of a candidate, or create a candidate in the add path. Returns
// the change typed, nothing when the input ended first; the listing that
// follows a change is the caller's.
Changement dialoguer(Lecteur& lecteur, const Consultation& vue, IssueDialogue& issue);

// The question that follows the deletion of a candidate's last choice,
// once the register is listed: whether to take out the candidate seen as
// `vu`, now without choices. Returns its removal, or nothing.
Changement proposerRetrait(Lecteur& lecteur, const Candidat& vu);

// Prints the whole register, its stored texts escaped as on every screen of
// candidatures (AffListeCandidatEchappe), or the line that says it is
// empty; true when the output then stops inside a line: its last
// candidate has no choice and ends in "whybitch".
bool afficherRegistre(ListeCandidat l);
// Whether the listing of the register `l`, not empty, stops inside a line.
bool finitDansUneLigne(ListeCandidat l);
