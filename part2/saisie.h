// saisie.h - what the menu's source offers candidatures beyond part2.h.
#pragma once

#include "part2.h"

// test, for a caller that saves the register at once after a change: the
// listing of the whole register that would end such a dialogue is not
// printed, and `listingLaisse` says so. The caller then prints it, the
// same bytes as AffListeCandidat, before anything else (listerEtSauverRegistre
// does both in one walk). A listing followed by a question, or of an empty
// register, is printed as test prints it.
void dialoguerSansListingFinal(ListeCandidat& l, bool& modifie, SuiteDialogue& suite, bool& listingLaisse);
