// fichier.h - what the application file's source offers the check pass
// beyond part2.h.
#pragma once

#include <cstdio>

#include "part2.h"
#include "tri.h"

// Chargementlistecandidat into an empty register, giving also the nodes
// in list order in `*ordre` when it is given. A big regular file is read
// in parts on several threads, with the same outcome. Closes `f`.
ListeCandidat chargerRegistre(FILE* f, int& n, ErreurChargement* erreur, Ordre* ordre);
