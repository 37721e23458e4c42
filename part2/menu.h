// menu.h - the dialogues of the application menu. A dialogue reads the
// register it is shown, to find what the clerk names, and changes nothing:
// it returns the change decided (changement.h), which its caller applies,
// lists and saves.
#pragma once

#include "changement.h"
#include "lecteur.h"
#include "part2.h"

// How a dialogue ended, beyond the change it returns.
struct IssueDialogue {
    bool quitter = false;       // the user chose 3
    bool ligneOuverte = false;  // the listing of entry 2 stopped inside a line (it ends in "whybitch")
};

// Runs the menu once on `registre`, reading the answers from `lecteur`
// (byte mode, on standard input): display, or add, modify or delete one
// choice of a candidate, or create a candidate in the add path. Returns
// the change typed, nothing when the input ended first; the listing that
// follows a change is the caller's.
Changement dialoguer(Lecteur& lecteur, ListeCandidat registre, IssueDialogue& issue);

// The question that follows the deletion of a candidate's last choice,
// once the register is listed: whether to take out the candidate seen as
// `vu`. Returns its removal, or nothing.
Changement proposerRetrait(Lecteur& lecteur, const Candidat& vu);

// Prints the whole register, or the line that says it is empty; true when
// the output then stops inside a line: its last candidate has no choice
// and ends in "whybitch".
bool afficherRegistre(ListeCandidat l);
// Whether the listing of the register `l`, not empty, stops inside a line.
bool finitDansUneLigne(ListeCandidat l);
