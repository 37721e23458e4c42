// changement.h - a change of the register as a value: what a dialogue of
// either menu made the clerk decide, told apart from the register it was
// decided on, so that it can be applied to that register or to one read
// anew from part2.don after another program changed the file; and the
// register's rules, which every application checks, the first one and each
// one made again on a register read anew.
#pragma once

#include <cstddef>

#include "part2/part2.h"

enum class SorteChangement {
    aucun,              // the dialogue changed nothing
    ajoutChoix,         // `nouveau` among the candidate's choices (see enOrdre)
    remplacementChoix,  // `nouveau` in the place of the choice `ancien` (see enOrdre)
    suppressionChoix,   // the choice `ancien` taken out of the candidate's list
    creationCandidat,   // `candidat`, new, with the one choice `nouveau` when avecChoix, with none otherwise
    // The candidate taken out of the register with its choices. One seen
    // without any (`candidat.nbChoix` 0) that has some again was given them
    // by someone else, whose work this would undo: it stays.
    retraitCandidat,
    correctionCandidat,  // the candidate's surname, first name and averages those of `corrige`
};

// Owns no node: `candidat.choix` is always nullptr.
struct Changement {
    SorteChangement sorte = SorteChangement::aucun;
    // The candidate aimed at as the dialogue saw it: its number, surname,
    // first name and averages find it again; its count of choices is the
    // one seen, which only a removal looks at. For a creation, the new
    // candidate.
    Candidat candidat{};
    // Replacement and deletion: the choice aimed at as it was seen, and its
    // rank in the candidate's list, from 0.
    Choix ancien{};
    int rang = 0;
    // Addition, replacement, creation with a choice: the choice typed.
    Choix nouveau{};
    bool avecChoix = false;  // creation: `nouveau` is its first choice
    // Correction: the record typed; its number and choices are not looked at.
    Candidat corrige{};
    // Addition and replacement: `nouveau` goes among the candidate's choices
    // in department order, as loaded lists are, rather than where the
    // application menu puts it (first, or in the place of the old one), so
    // that the card numbers them as the next load will.
    bool enOrdre = false;
    // The change this one takes back, by its number in the journal of the
    // clerk's program; 0 for a change of its own.
    long annule = 0;
    // Creation: the number was the one proposed (premierNumeroLibre), not
    // one the clerk typed; taken by another program meanwhile, the next
    // free one does as well.
    bool numeroPropose = false;
};

// Why a change does not apply to a register.
enum class Refus {
    aucun,              // it applies
    rien,               // it changes nothing (SorteChangement::aucun)
    candidatAbsent,     // no candidate has its number with the record it was seen with
    choixAbsent,        // the candidate is there, the choice it aims at is not
    numeroPris,         // a creation whose number is already someone's: a number once in the register
    formationEnDouble,  // the candidate would have a course twice: a course once per candidate
    candidatAvecChoix,  // a removal of a candidate seen without choices that has some again
};

// What an application did.
struct Application {
    Refus refus = Refus::rien;
    int ecart = 0;  // candidates the register gained by it: 1 made, -1 taken out, 0 otherwise
    int numero = 0;  // a creation: the number the new candidate was given
    explicit operator bool() const { return refus == Refus::aucun; }
};

// Applies `c` to `l` when the register's rules allow it (see Refus); `l`
// is otherwise left as it was. The candidate aimed at is the first in list
// order that matches. Keeps nbChoix equal to the length of each list it
// changes, and the register in surname order: a new candidate goes after
// those whose surname is not greater. The count of candidates moves by
// what was done to the list, which `ecart` says.
Application appliquerChangement(ListeCandidat& l, const Changement& c);
// The same rules, checked without applying anything: what
// appliquerChangement(l, c) would refuse, for a screen that says why in
// its own words before it saves.
Refus examinerChangement(ListeCandidat l, const Changement& c);

// The same number, names and averages, the averages as the file writes
// them (two decimals): a register read back holds them rounded, while the
// session that typed them holds the value typed.
bool memeFiche(const Candidat& a, const Candidat& b);
// The same city, department and values.
bool memeChoix(const Choix& a, const Choix& b);
// The same course: city and department, case, accents and spaces aside
// (pliage.h), as a clerk tells them apart.
bool memeFormation(const Choix& a, const Choix& b);

// The choice of the candidate `m` that `c` (an addition or a replacement)
// would give it a second time, or nullptr: the course-once rule itself.
const Choix* formationEnDouble(const MaillonCandidat* m, const Changement& c);

// The first candidate of `l` with the number of `vu` and its record as
// `vu` holds it, or nullptr.
MaillonCandidat* candidatVise(ListeCandidat l, const Candidat& vu);

// The first free number above the largest of `l`; 0 when there is none.
int premierNumeroLibre(ListeCandidat l);

// Room for the line of decrireRefus.
constexpr size_t TAILLE_REFUS = 160;
// Why `c` did not apply to `l` (`refus`, as appliquerChangement said), for
// the clerk: "le candidat 12 n'est plus au registre", the choice gone, the
// number taken, the course it has already, ...
void decrireRefus(ListeCandidat l, const Changement& c, Refus refus, char (&texte)[TAILLE_REFUS]);
