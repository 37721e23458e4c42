// reponses.h - the clerk's answers on the screens: one line each, checked,
// and asked again with the reason on one line while it is wrong. Every
// function returns false at the end of input (Ctrl-D), which ends the
// session, and when SIGINT came (abandon.h), which abandons the form;
// standard output is flushed before each read.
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
// Asks `question` until the answer is o, oui, n or non, in any case.
bool demanderOuiNon(Lecteur& l, const char* question, bool& oui);

// The text typed, as the file stores it in `sorte`, into `champ`; nullptr
// when it can be, otherwise the line that says why not.
const char* versChamp(const std::string& tape, Champ sorte, char (&champ)[TAILLE_TEXTE]);
// An average typed: digits with an optional comma or full stop, 0 to 20.
bool lireMoyenneTapee(const std::string& tape, float& v);
// A candidate number typed: digits only, within an int.
bool lireNumeroTape(const std::string& tape, int& v);
// An average as the clerk reads it: two decimals and a decimal comma.
std::string virgule(float moyenne);
