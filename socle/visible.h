// visible.h - stored text as a terminal may be given it: every byte that
// would act on the terminal rather than show (C0 controls but the line
// feed, DEL, the C1 controls, bytes that are not well-formed UTF-8) shown
// as a visible escape, so that no text written into part2.don, by a clerk
// or by another program, clears a screen, moves its cursor or sets a
// window's title. The check pass's listing keeps the bytes as stored.
#pragma once

#include <cstddef>
#include <string>

#include "socle/champ.h"

// Appends `texte` to `sortie`, escaped: a C0 control or DEL as \x1B, a C1
// control as \u009B, a byte of no UTF-8 sequence as \xFF.
void ajouterVisible(std::string& sortie, const char* texte);
// The same at `p`, which has room for VISIBLE_AU_PLUS bytes a byte of
// `texte`: returns the end of what it wrote, and its columns in `colonnes`
// (as colonnesVisibles counts them).
constexpr size_t VISIBLE_AU_PLUS = 6;
char* ecrireVisible(char* p, const char* texte, size_t& colonnes);
// The same for a record's text field, faster for the plain ones: it may
// write up to TAILLE_TEXTE bytes past the end it returns.
char* ecrireChampVisible(char* p, const char (&champ)[TAILLE_TEXTE], size_t& colonnes);
std::string visible(const char* texte);

// The length of the well-formed UTF-8 sequence at `p` (which holds at
// least one byte before its terminating zero), or 0 when the byte there
// begins none: an overlong form, a surrogate, past U+10FFFF, cut short.
size_t sequenceUtf8(const unsigned char* p);

// The columns `texte` takes once escaped: a character one, an escape its
// own characters. Combining and wide characters are counted one each.
size_t colonnesVisibles(const char* texte);

// Whether `texte` (n bytes) holds something the screens show escaped: the
// text fields refuse it when it is typed.
bool aDesOctetsInvisibles(const char* texte, size_t n);
