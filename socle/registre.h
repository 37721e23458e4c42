// registre.h - the records of the register, their nodes and lists, as the
// machinery under the module knows them: the sort, the merge and the freeing
// of lists, and the loader's fault. The module's chief header, part2.h,
// publishes them with the rest of its operations.
#pragma once

#include <cstddef>

#include "socle/champ.h"  // TAILLE_TEXTE, the size of a text field

// One study choice.
struct Choix {
    char ville[TAILLE_TEXTE];        // city: one word in the file
    char departement[TAILLE_TEXTE];  // department of study: a whole line, may hold spaces
    int valeur1;                     // carried, printed and stored; no meaning here
    int valeur2;                     // likewise
};

struct MaillonChoix;
using ListeChoix = MaillonChoix*;  // first node of a choice list, nullptr when empty

// One applicant. Plain value record: copying it copies the choice list
// handle, not the choice nodes.
struct Candidat {
    int numero;                  // candidate number
    char nom[TAILLE_TEXTE];      // surname: one word in the file
    char prenom[TAILLE_TEXTE];   // first name: a whole line, may hold spaces
    float moyMaths;              // averages, printed with two decimals
    float moyFrancais;
    float moyAnglais;
    float moySpecialite;
    int nbChoix;                 // number of choices as read or typed; the file needs it to match `choix`
    ListeChoix choix;            // the candidate's choices, owned by the node that holds this record
};

struct MaillonChoix {
    Choix ch;
    MaillonChoix* suiv;
};

struct MaillonCandidat {
    Candidat cand;
    MaillonCandidat* suiv;
};

using ListeCandidat = MaillonCandidat*;  // first node of a register, nullptr when empty

// ---------------------------------------------------------------- sort and free

// Stable sort of a register by surname (bytes compared unsigned); returns the head.
ListeCandidat TrierListeCandidat(ListeCandidat l);
// Stable sort of a choice list by department; returns the head.
ListeChoix TrierListeChoix(ListeChoix l);
// Stable merge of two registers sorted by surname; equal surnames of `a`
// come first. Consumes both.
ListeCandidat FusionListeCandidat(ListeCandidat a, ListeCandidat b);

// Frees every node of a choice list. The handle is invalid afterwards.
void LibererListeChoix(ListeChoix l);
// Frees every candidate node of a register and their choice nodes. The
// handle is invalid afterwards.
void LibererListeCandidat(ListeCandidat l);
// ---------------------------------------------------------------- loader fault

// Room for the description of a loader fault: the longest, with two
// numbers of 11 bytes, takes 69 bytes and its zero byte.
constexpr size_t TAILLE_MOTIF = 96;

// What the loader could not read: the first fault met, if any.
struct ErreurChargement {
    bool presente = false;  // false: the file was read faithfully
    long ligne = 0;         // line of the file (from 1) where the fault stands
    char motif[TAILLE_MOTIF] = "";  // French description, such as "nom de plus de 19 octets"
};
