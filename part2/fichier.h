// fichier.h - what the application file's source offers the check pass
// and candidatures beyond part2.h.
#pragma once

#include <cstdio>

#include "socle/messages.h"
#include "part2/part2.h"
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
