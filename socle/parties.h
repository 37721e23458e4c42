// parties.h - reading a big application file in parts, a thread a part.
#pragma once

#include <cstdio>

#include "socle/registre.h"

// Reads the whole file of `f` in parts when it is a big regular file and
// there are processors for it; true, with the blocks in file order (not yet
// sorted) and the header, only when the parts give exactly the register
// that reading from the start would. False otherwise, with nothing kept:
// the caller reads from the start, which finds and reports any fault. `f`
// is left as it was.
bool lireEnParties(FILE* f, ListeCandidat& lus, int& annonces);
