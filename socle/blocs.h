// blocs.h - reading the blocks of the application file (the layout is in
// enregistrements.h), and the faults that stop a reading, in French.
//
// Promise to the walks (parcours.h): a candidate's choices, when it has at
// most CHOIX_EN_TABLEAU of them, get their nodes one after the other, in
// list order, so that they lie side by side as the pools allow (noeuds.h).
// After a block reads, nbChoix equals the length of its choice list (0 for
// a count of 0 or below).
#pragma once

#include "socle/lecteur.h"
#include "socle/registre.h"

constexpr int CHOIX_EN_TABLEAU = 16;

// A field of a block, as a fault names it.
struct Rubrique {
    const char* nom;
    bool feminin;  // for the agreement of "manquant", "suivi"
};

inline constexpr Rubrique NUMERO{"numéro", false};
inline constexpr Rubrique NOM{"nom", false};
inline constexpr Rubrique PRENOM{"prénom", false};
inline constexpr Rubrique MOYENNE{"moyenne", true};
inline constexpr Rubrique NB_CHOIX{"nombre de choix", false};
inline constexpr Rubrique VILLE{"ville", true};
inline constexpr Rubrique DEPARTEMENT{"département", false};
inline constexpr Rubrique VALEUR{"valeur", true};
inline constexpr Rubrique RUBRIQUE_EN_TETE{"nombre de candidats", false};

enum class Defaut {
    aucun,
    lecture,        // a directive failed: see `lu`
    suiviDeTexte,   // a surname or city followed by something else than its line end
    blocsManquants, // the file ends before the number of blocks its header announces
    apresDernier,   // something else than white space after the last block
};

// The first fault of a reading.
struct Faute {
    Defaut defaut = Defaut::aucun;
    Lu lu = Lu::ok;
    const Rubrique* rubrique = nullptr;
    long ligne = 0;  // where the reader stood
};

// Records fault `d` at the reader's line; returns false.
bool noter(Faute& f, Lecteur& l, Defaut d, Lu lu, const Rubrique* r);
// Checks the outcome of one directive; records a fault and returns false on failure.
bool verifier(Lu lu, Faute& f, Lecteur& l, const Rubrique& r);
// The French line that describes a fault, after `lus` of `annonces` blocks.
void decrire(const Faute& f, int annonces, int lus, char (&motif)[TAILLE_MOTIF]);

// One choice block: "%s%*c", a line read, "%d %d%*c".
bool lireBlocChoix(Lecteur& l, Choix& c, Faute& f);
// The averages and the count of choices: "%f %f %f %f %d%*c".
bool lireMoyennesEtNombre(Lecteur& l, Candidat& c, Faute& f);
// One candidate block with its choices, in department order; on a fault
// the choices read are freed and `c` holds none. `fin` is set when the
// input ends where a block would begin.
bool lireBlocCandidat(Lecteur& l, Candidat& c, Faute& f, bool& fin);
// The candidate blocks after the header, `annonces` at most, in file
// order; `lus` of them read whole. Stops at the first fault.
ListeCandidat lireBlocs(Lecteur& l, int annonces, Faute& f, int& lus);
