// changement.h - a change of the register as a value: what a dialogue of
// the menu made the clerk decide, told apart from the register it was
// decided on, so that it can be applied to that register or to one read
// anew from part2.don after another program changed the file.
#pragma once

#include <cstddef>

#include "part2/part2.h"

enum class SorteChangement {
    aucun,              // the dialogue changed nothing
    ajoutChoix,         // `nouveau` at the head of the candidate's choices (see enOrdre)
    remplacementChoix,  // `nouveau` in the place of the choice `ancien` (see enOrdre)
    suppressionChoix,   // the choice `ancien` taken out of the candidate's list
    creationCandidat,   // `candidat`, new, with the one choice `nouveau`
    retraitCandidat,    // the candidate, left without choices, taken out of the register
    // The clerk's screens (guichet.h):
    inscriptionCandidat,  // `candidat`, new, with no choice
    correctionCandidat,   // the candidate's surname, first name and averages those of `corrige`
    radiationCandidat,    // the candidate taken out with whatever choices it has
};

// Owns no node: `candidat.choix` is always nullptr.
struct Changement {
    SorteChangement sorte = SorteChangement::aucun;
    // The candidate aimed at as the dialogue saw it: its number, surname,
    // first name and averages find it again (its count of choices is not
    // looked at). For a creation, the new candidate.
    Candidat candidat{};
    // Replacement and deletion: the choice aimed at as it was seen, and its
    // rank in the candidate's list, from 0.
    Choix ancien{};
    int rang = 0;
    // Addition, replacement, creation: the choice typed.
    Choix nouveau{};
    // Correction: the record typed; its number and choices are not looked at.
    Candidat corrige{};
    // Addition and replacement: `nouveau` goes among the candidate's choices
    // in department order, as loaded lists are, rather than where the
    // application menu puts it, so that the card numbers them as the next
    // load will.
    bool enOrdre = false;
};

// Applies `c` to `l`: true when it did, false when its candidate is no
// longer there (none has its number with the record it was seen with), its
// choice is gone, the number of a new candidate is already someone's, or
// `c` changes nothing; `l` is then left as it was. The candidate aimed at is
// the first in list order that matches. Keeps nbChoix equal to the length
// of each list it changes, and the register in surname order: a new
// candidate goes after those whose surname is not greater.
bool appliquerChangement(ListeCandidat& l, const Changement& c);

// The same number, names and averages, the averages as the file writes
// them (two decimals): a register read back holds them rounded, while the
// session that typed them holds the value typed.
bool memeFiche(const Candidat& a, const Candidat& b);
// The same city, department and values.
bool memeChoix(const Choix& a, const Choix& b);

// How many candidates `c`, applied, adds to its register (-1 for one taken out).
int ecartDeCandidats(const Changement& c);

// The first candidate of `l` with the number of `vu` and its record as
// `vu` holds it, or nullptr.
MaillonCandidat* candidatVise(ListeCandidat l, const Candidat& vu);

// Room for the line of decrireRefus.
constexpr size_t TAILLE_REFUS = 160;
// Why `c` did not apply to `l`, for the clerk: "le candidat 12 n'est plus
// au registre", the choice gone, the number taken, ...
void decrireRefus(ListeCandidat l, const Changement& c, char (&texte)[TAILLE_REFUS]);
