// fiche.h - a candidate's card on the clerk's screens, and what the clerk
// does from it: add, modify or delete a choice, correct or remove the
// candidate. Each change goes through the session's save; the card is
// shown again, as the register now holds it, after each.
#pragma once

#include "socle/lecteur.h"
#include "guichet/poste.h"

// The card of the candidate numbered `numero` until the clerk goes back to
// the menu (or the candidate is removed). False at the end of input.
bool menerFiche(Lecteur& l, const Poste& poste, int numero);

// The choice form: city, department, the two values. With `actuel`, each
// field shows its value and Enter keeps it; otherwise Enter takes 0 for
// the values. False at the end of input.
bool saisirChoixGuichet(Lecteur& l, const Choix* actuel, Choix& ch);
