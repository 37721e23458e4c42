// enregistrements.h - every byte layout of a record, written once: the
// application file's blocks and the console listing's, with the room each
// asks of a buffer.
//
// The file "part2.don" is text, one field a line, every line ending in a
// line feed:
//
//   line                 content                    written with    read with
//   header               N, the number of blocks    "%d\n"          "%d"
//   candidate 1          numero                     "%d\n"          "%d %s%*c" (takes line 2 too)
//   candidate 2          nom, one word              "%s\n"
//   candidate 3          prenom, may hold spaces    "%s\n"          a line read
//   candidate 4          the four averages          "%.2f\t %.2f\t %.2f\t %.2f\n"
//                                                                   "%f %f %f %f %d%*c" (and line 5)
//   candidate 5          nbChoix                    "%d\n"
//   choice 1             ville, one word            "%s\n"          "%s%*c"
//   choice 2             departement                "%s\n"          a line read
//   choice 3             valeur1                    "%d\n"          "%d %d%*c" (and line 4)
//   choice 4             valeur2                    "%d\n"
//
// Each candidate block is followed by exactly nbChoix choice blocks (none
// when it is 0 or negative). Text fields hold at most 19 bytes. Example, one
// candidate with one choice:
//
//   1\n12\nDupont\nJean Marc\n12.50\t 14.00\t 9.75\t 15.00\n1\nLyon\nInformatique\n0\n0\n
//
// The loader reads with the scans of the last column (lecteur.h), so any
// white space may stand between numbers; it refuses what it cannot read
// back faithfully (blocs.h).
//
// The listing (AffListeCandidat) differs from the file only in its
// separators: the four averages are separated by a tab alone; a candidate
// with no choices is followed by "whybitch" with no line end, so the next
// record starts on that line; every field of a choice is followed by a
// space before its line end. The same candidate, listed:
//
//   12\nDupont\nJean Marc\n12.50\t14.00\t9.75\t15.00\n1\nLyon \nInformatique \n0 \n0 \n
#pragma once

#include <cstddef>

#include "socle/registre.h"
#include "socle/tampon.h"
#include "socle/visible.h"

// Room that a record asks of a buffer with `place`, in either form: a
// candidate without its choices (two numbers, two texts, four averages,
// five line ends and three separators of at most two bytes), and a choice
// (two texts, two numbers, four line ends and, in the listing, four spaces).
constexpr size_t PLACE_CANDIDAT = 2 * PLACE_ENTIER + 2 * PLACE_TEXTE + 4 * PLACE_MOYENNE + 8;
constexpr size_t PLACE_CHOIX = 2 * PLACE_TEXTE + 2 * PLACE_ENTIER + 8;

// How the listing shows a text field: its bytes as stored (the check
// pass), or with those that act on a terminal escaped (visible.h), as
// candidatures shows every stored text. Only the text fields differ.
enum class MontrerTextes { commeStockes, echappes };
// Room of a text field escaped (visible.h). A record escaped
// asks for its two texts the difference more than PLACE_CANDIDAT or
// PLACE_CHOIX.
constexpr size_t PLACE_TEXTE_ECHAPPE = VISIBLE_AU_PLUS * (TAILLE_TEXTE - 1);
constexpr size_t PLACE_CANDIDAT_ECHAPPE = PLACE_CANDIDAT + 2 * (PLACE_TEXTE_ECHAPPE - PLACE_TEXTE);
constexpr size_t PLACE_CHOIX_ECHAPPE = PLACE_CHOIX + 2 * (PLACE_TEXTE_ECHAPPE - PLACE_TEXTE);

// What the listing prints after a candidate that has no choices.
constexpr char SANS_CHOIX[] = "whybitch";
constexpr size_t LONGUEUR_SANS_CHOIX = sizeof SANS_CHOIX - 1;

// ---------------------------------------------------------------- the file
// A candidate block and its choice blocks.
void ecrireNoeudFichier(Tampon& t, const MaillonCandidat* m);
// The choice blocks of `l`.
void ecrireChoixFichier(Tampon& t, ListeChoix l);

// ---------------------------------------------------------------- the listing
void ecrireCandidatListing(Tampon& t, const Candidat& c);  // AffC
void ecrireChoixListing(Tampon& t, const Choix& c);        // AffCh
void ecrireListeChoixListing(Tampon& t, ListeChoix l);     // AffListChoix
// A candidate node as AffListeCandidat lists it: its record, SANS_CHOIX
// when it has no choices, then its choices.
void ecrireNoeudListing(Tampon& t, const MaillonCandidat* m);
// The same with its texts escaped (MontrerTextes::echappes); asks for
// PLACE_CANDIDAT_ECHAPPE + LONGUEUR_SANS_CHOIX, then PLACE_CHOIX_ECHAPPE
// a choice.
void ecrireNoeudListingEchappe(Tampon& t, const MaillonCandidat* m);

// ---------------------------------------------------------------- both
// Node `m` in both forms at once, the listing into `console` and the file
// into `fichier`: the record is formatted once and the listing copied from
// the file's bytes. Asks `console` for PLACE_CANDIDAT + LONGUEUR_SANS_CHOIX
// then PLACE_CHOIX a choice, `fichier` for PLACE_CANDIDAT then PLACE_CHOIX
// a choice, and nothing else.
void ecrireNoeudDeuxFois(Tampon& console, Tampon& fichier, const MaillonCandidat* m);
