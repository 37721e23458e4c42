// guichet.h - the clerk's screens: a main menu to search a candidate (by
// number, or by the start of the surname, case and accents aside), create
// one, list the register or the candidates of a course; a candidate's card
// (fiche.h) for the changes. Every change is saved through the session.
#pragma once

#include "guichet/poste.h"

// Runs the screens on standard input and output until the clerk quits or
// the input ends (said on a line); returns the program's status.
int menerGuichet(const Poste& poste);
