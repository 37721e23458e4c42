// fichier.h - what the application file's source offers the check pass
// and candidatures beyond part2.h.
#pragma once

#include <cstdio>

#include "part2.h"
#include "tri.h"

// Chargementlistecandidat into an empty register, giving also the nodes
// in list order in `*ordre` when it is given. A big regular file is read
// in parts on several threads, with the same outcome. Closes `f`.
ListeCandidat chargerRegistre(FILE* f, int& n, ErreurChargement* erreur, Ordre* ordre);

// sauverRegistre, printing on the way the listing of `l` on standard output
// as AffListeCandidat does: one walk for both, so that formatting the
// listing overlaps writing the file. The listing is whole before any message
// of the save.
bool listerEtSauverRegistre(Registre& r, ListeCandidat l, int n);
