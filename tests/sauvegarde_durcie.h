// sauvegarde_durcie.h - what the cases of a save that meets what the world
// may throw at it share: the sample register and a session that saves once
// on it, what a program alone makes of a register, and the users and group
// that files of other users are made for.
//
// Every case runs the real programs and checks their output, status,
// part2.don byte for byte and the entries of its directory.
#pragma once

#include <sys/types.h>

#include <string>

#include "registres.h"

// The sample register and a session that adds a choice to Zola, its only
// candidate of that name: the session saves once.
const std::string& echantillon();
inline constexpr char AJOUT_ZOLA[] = "1\n1\nZola\nNice\nDroit\n";

// What a run of `programme` alone on `registre` gives (status 0).
Seul reference(const char* programme, const std::string& registre, const std::string& entree = "");

// A user and a group of this machine other than the unprivileged user's own.
struct Personnes {
    int u1 = -1;        // owns part2.don
    int u2 = -1;        // saves it (utilisateurOrdinaire)
    gid_t g = 0;        // part2.don's group, not u2's own
    gid_t groupeU1 = 0;
    gid_t groupeU2 = 0;
    std::string pourquoiPas;  // why they cannot be found; empty when found
};

// Found on this machine when run as root.
Personnes trouverPersonnes();
