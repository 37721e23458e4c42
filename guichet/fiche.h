// fiche.h - a candidate's card on the clerk's screens, and what the clerk
// does from it: add, modify or delete a choice, correct or remove the
// candidate. Each change goes through the shared register's save; the card
// is shown again, as the register now holds it, after each.
#pragma once

#include <vector>

#include "socle/lecteur.h"
#include "guichet/registre_partage.h"

// The card of the candidate numbered `numero` until the clerk goes back to
// the menu (or the candidate is removed). False at the end of input.
// False too when a save ended the session (r.fin).
bool menerFiche(Lecteur& l, RegistrePartage& r, int numero);

// The screens' save of a change: applied to the register as it now is,
// then saved. True once it is; false after the line that says why it no
// longer applies or could not be saved. When the register was read again
// since `lecturesVues` (r.lectures when the screen showed what the change
// was typed on), the clerk is told the change was made on the register
// read anew.
bool enregistrerAuGuichet(RegistrePartage& r, const Changement& c, unsigned lecturesVues);

// The choice form: city, department, the two values. With `actuel`, each
// field shows its value and Enter keeps it; otherwise Enter takes 0 for
// the values. A course among `autres` (the candidate's choices, but the
// one of rank `rang` the form replaces) is refused as soon as city and
// department are typed, said, and the form ends there (`enDouble`). False
// at the end of input and at Ctrl-C.
bool saisirChoixGuichet(Lecteur& l, const Choix* actuel, Choix& ch, const std::vector<Choix>& autres, int rang,
                        bool& enDouble);
