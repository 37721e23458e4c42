// lecteur.h - the reader of bytes under the application file and the
// console forms: the formatted input directives "%d", "%f", "%s" and a line
// read, byte for byte as the standard scans; their fast paths for the usual
// shapes are in lecteur_rapide.h. Internal to the module; knows nothing of
// the records.
#pragma once

#include <cstddef>
#include <cstdio>
#include <sys/types.h>

#include "socle/champ.h"
#include "socle/curseur.h"  // Lecteur: the bytes at hand, the line, what was met

// Outcome of one read directive.
enum class Lu {
    ok,
    fin,          // end of input before anything was read
    invalide,     // the input does not match the directive
    horsLimites,  // a number outside its type's range
    tropLong,     // a word or line longer than 19 bytes
    erreurES,     // the stream reported a read error
};

// Opens a reader on `f`. Ends the process with "pb malloc" if the block
// buffer cannot be had.
void ouvrirLecteur(Lecteur& l, FILE* f, bool parBlocs);
// Opens a reader in byte mode on a console's answers, `f`.
void ouvrirLecteurConsole(Lecteur& l, FILE* f);
// Opens a reader in block mode on the file `fd` from offset `debut`, with
// a buffer of `capacite` bytes; false when the buffer cannot be had.
bool ouvrirLecteurA(Lecteur& l, int fd, off_t debut, size_t capacite);
// Moves a reader of ouvrirLecteurA to offset `position`; it reads again only
// when that is not among the bytes at hand.
void placerLecteur(Lecteur& l, off_t position);
// Offset in the file of the next byte not taken, for a reader of ouvrirLecteurA.
inline off_t positionDe(const Lecteur& l) { return l.position - (l.fin - l.cur); }
// Byte mode: pushes back the byte looked at but not taken. Frees the buffer.
void fermerLecteur(Lecteur& l);

// Refills the bytes at hand; false at the end of input or on a read error.
bool remplirLecteur(Lecteur& l);

// The next byte without taking it, or -1 at the end of input.
inline int regarder(Lecteur& l) {
    if (l.cur == l.fin && !remplirLecteur(l)) return -1;
    return *l.cur;
}

// A space in a format: skips any white space, line ends included.
void sauterBlancs(Lecteur& l);
// "%*c": takes one byte, whatever it is; false at the end of input.
bool sauterOctet(Lecteur& l);
// "%d": skips white space, then an optional sign and decimal digits.
Lu lireEntier(Lecteur& l, int& valeur);
// "%f": skips white space, then a decimal number (optional sign, digits with
// an optional point, optional exponent, or inf/nan), rounded to the nearest
// float. With `virguleDecimale`, a comma also stands for the decimal point.
Lu lireReel(Lecteur& l, float& valeur, bool virguleDecimale = false);
// Text fields refuse a zero byte (invalide): it would end the text early.
// "%s": skips white space, then one word of at most 19 bytes.
Lu lireMot(Lecteur& l, char (&champ)[TAILLE_TEXTE]);
// A line read: the bytes up to the next line feed, which is taken and not
// stored; at most 19 bytes. A last line without a line feed counts.
Lu lireLigne(Lecteur& l, char (&champ)[TAILLE_TEXTE]);
