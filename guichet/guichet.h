// guichet.h - the clerk's screens: a main menu to search a candidate (by
// number, or by the start of the surname, case and accents aside), create
// one, list the register or the candidates of a course; a candidate's card
// (fiche.h) for the changes. Every change is saved through the shared
// register (registre_partage.h).
#pragma once

#include "guichet/registre_partage.h"

// Runs the screens on standard input and output until the clerk quits or
// the input ends (said on a line), or a save ends the session (r.fin);
// returns the program's status.
int menerGuichet(RegistrePartage& r);
