// saisie.h - the line answers and the keyboard forms, for the menu's
// dialogues beyond lireCandidat and lirechx of part2.h.
//
// Every read takes from its reader, opened in byte mode on standard input,
// exactly the lines it reads; standard output is flushed before each read,
// so that a prompt is on the screen before the read blocks.
#pragma once

#include "socle/lecteur.h"
#include "part2/part2.h"

// Prints `texte` as it is on standard output.
void afficher(const char* texte);

// What an answer must be is reponses.h's, for this menu and the screens
// alike; here is only how the menu asks: the same questions and prompts,
// asked again silently, or not at all, as it always did.

// Outcome of one keyboard read.
enum class Reponse {
    ok,
    fin,        // end of input, or the stream failed: the dialogue ends
    illisible,  // not a number alone on its line, or out of range; the line has been taken
};

// A whole line that is a number (lireEntierTape). Blank lines before it are
// skipped, as the scan does; the number must then be alone on its line.
Reponse scannerEntier(Lecteur& l, int& v);

// How a typed text is read.
// A surname or a city is one word in the file: typed with spaces ("Le
// Goff"), each run of blanks within it is stored as one no-break space
// (bytes C2 A0, two of the 19).
enum class Texte {
    ligne,      // the whole line as typed: a line read
    mot,        // a surname or a city looked up: blank lines and blanks before it skipped, blanks after it
                // dropped, blanks within it a no-break space
    motLigne,   // a surname or a city typed into a form: as mot, but a blank line is the empty text
};

// Reads a text answer, its whole line, into `champ`. A text longer than the
// field keeps the longest prefix of at most 19 bytes that ends on a
// character boundary (couperEnChamp) and says so on the next line. False
// at the end of input, and when the reader refuses the line (a zero byte,
// which stored would cut the text short; a line past LIGNE_MAX bytes).
bool saisirTexte(Lecteur& l, char (&champ)[TAILLE_TEXTE], Texte sorte);

// Prints `question` and reads a number, asking again while the answer is
// not one. False at the end of input. An average (the forms below) is
// asked again the same way while it is not one from 0 to 20.
bool demanderEntier(Lecteur& l, const char* question, int& v);
// Prints `question` and reads a whole line into `champ`, as saisirTexte; a
// line holding a control character or bytes that are not UTF-8 is refused
// with its reason, and the question asked again (saisirTexte alone, for a
// lookup, leaves `champ` empty then).
bool demanderTexte(Lecteur& l, const char* question, char (&champ)[TAILLE_TEXTE]);
// Prints `question` and reads a surname or a city into `champ` (Texte::motLigne).
bool demanderMot(Lecteur& l, const char* question, char (&champ)[TAILLE_TEXTE]);
// Prints `question` and reads a line: true for `o` or `oui` in any case,
// blanks around it allowed; false for anything else and at the end of input.
bool demanderOui(Lecteur& l, const char* question);

// The file stores a surname or a city as one word: one that is empty or
// holds white space would be saved in a form that no longer reads back.
bool unSeulMot(const char* texte);

// The fields of a candidate after its number and surname: first name, the
// four averages, the count of choices. False when the input ends first.
bool saisirSuiteCandidat(Lecteur& l, Candidat& c);
// The choice form, for a choice that goes into the register: the city is
// read as a word (Texte::motLigne); an empty one, which the file cannot
// store, is refused at once and the form starts again.
// False when the input ends first.
bool saisirChoixEnregistrable(Lecteur& l, Choix& c);
