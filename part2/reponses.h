// reponses.h - what a typed answer must be, for both menus, and the clerk's
// questions on the screens: one line each, checked, and asked again with
// the reason on one line while it is wrong. Every question returns false
// at the end of input (Ctrl-D), which ends the session, and when SIGINT
// came (abandon.h), which abandons the form; standard output is flushed
// before each read. The application menu asks in its own way (saisie.h)
// and judges with the rules below.
#pragma once

#include <string>

#include "socle/lecteur.h"
#include "part2/part2.h"

// Prints `invite` and reads one line, blanks around it dropped. False at
// the end of input with nothing typed, and once SIGINT came.
bool demanderLigne(Lecteur& l, const char* invite, std::string& reponse);

// Why standard input cannot be read on, as the line that ends the session
// says it (a format taking the system's reason), or nullptr: a zero byte,
// a line over 64 KB, a read error. The end of input is none of these.
const char* entreeRefusee(const Lecteur& l);

// What a text field is, for the file: a surname or a city is stored as one
// word, so a space typed in it becomes a no-break space (bytes C2 A0).
enum class Champ { ligne, unMot };

// Asks for the text `libelle` into `champ`: required, at most 19 bytes,
// never cut. With `actuel`, shown in brackets, Enter keeps it.
bool demanderChamp(Lecteur& l, const char* libelle, Champ sorte, const char* actuel, char (&champ)[TAILLE_TEXTE]);
// Asks for an average, 0 to 20, with a comma or a full stop. With `actuel`,
// Enter keeps it.
bool demanderMoyenne(Lecteur& l, const char* libelle, const float* actuel, float& v);
// Asks for a whole number; Enter takes `defaut`, shown in brackets.
bool demanderValeur(Lecteur& l, const char* libelle, int defaut, int& v);
// Asks `question` until the answer is o, oui, n or non, in any case;
// Enter takes `defaut` (the question shows it in capitals), ? prints
// `aide` and asks again. Ctrl-C is no, the question answered.
bool demanderOuiNon(Lecteur& l, const char* question, bool defaut, const char* aide, bool& oui);

// ---------------------------------------------------------------- the rules
// One function a rule, for the screens and for the application menu's
// forms (saisie.h) alike: each takes a whole answer and judges all of it.

// A line read whole: its bytes up to the line feed, which is taken and not
// kept, however many there are; the reader ends a line past LIGNE_MAX
// bytes or at a zero byte (entreeRefusee). False at the end of input with
// nothing read, and when the reader refused the input or failed; a last
// line without its line feed counts.
bool lireLigneEntiere(Lecteur& l, std::string& ligne);
// The text without the blanks (estBlanc) at either end.
std::string sansBlancsAutour(const std::string& s);
// The text with each run of blanks in it made one no-break space, as the
// file stores a surname or a city; blanks at either end are dropped.
std::string enUnMot(const std::string& s);

// A number on its own: an optional sign and digits, within an int.
bool lireEntierTape(const std::string& tape, int& v);
// A candidate number typed: digits only, within an int.
bool lireNumeroTape(const std::string& tape, int& v);
// An average typed: at most two digits, then an optional comma or full stop
// and digits; a finite number from 0 to 20.
bool lireMoyenneTapee(const std::string& tape, float& v);

enum class OuiNon { oui, non, autre };
// o, oui, n or non, in any case; anything else is neither.
OuiNon lireOuiNonTape(const std::string& tape);

// Into `champ`, the longest start of `texte` that the field holds (19
// bytes) and that ends between two characters: a UTF-8 sequence is kept
// whole or not at all; bytes that are not UTF-8 count one each. A word
// (Champ::unMot) cut just after a no-break space drops it too. True when
// some of the text was left out.
bool couperEnChamp(const std::string& texte, Champ sorte, char (&champ)[TAILLE_TEXTE]);
// Why the text typed cannot go into a text field: a control character
// (C0, DEL, C1), or bytes that are not UTF-8; nullptr when it can.
const char* fauteDeTexte(const std::string& tape);
// The text typed, as the file stores it in `sorte`, into `champ`; nullptr
// when it can be, otherwise the line that says why not (`champ` is then
// left as it was).
const char* versChamp(const std::string& tape, Champ sorte, char (&champ)[TAILLE_TEXTE]);

// An average as the clerk reads it: two decimals and a decimal comma.
std::string virgule(float moyenne);
