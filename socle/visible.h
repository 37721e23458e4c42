// visible.h - stored text as a terminal may be given it: every byte that
// would act on the terminal rather than show (C0 controls but the line
// feed, DEL, the C1 controls, bytes that are not well-formed UTF-8) shown
// as a visible escape, so that no text written into part2.don, by a clerk
// or by another program, clears a screen, moves its cursor or sets a
// window's title. The check pass's listing keeps the bytes as stored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "socle/champ.h"

// Appends `texte` to `sortie`, escaped: a C0 control or DEL as \x1B, a C1
// control as \u009B, a byte of no UTF-8 sequence as \xFF.
void ajouterVisible(std::string& sortie, const char* texte);
std::string visible(const char* texte);

// An escape takes at most this many bytes a byte of the text (\xHH).
constexpr size_t VISIBLE_AU_PLUS = 4;
// The `n` bytes of `texte` escaped at `p`, whose room takes VISIBLE_AU_PLUS
// * n bytes; returns the end of what it put, and its columns in `colonnes`
// (as colonnesVisibles counts them). A sequence cut by the end of the n
// bytes is escaped byte by byte.
char* poserVisible(char* p, const char* texte, size_t n, size_t& colonnes);
inline char* poserVisible(char* p, const char* texte, size_t n) {
    size_t colonnes;
    return poserVisible(p, texte, n, colonnes);
}

// Whether the first `n` bytes of the text field `champ` (TAILLE_TEXTE bytes
// that may all be read) are printable ASCII, shown as they are: most
// fields, which the listings copy whole. Eight bytes at a time, a byte
// below 0x20 or from 0x7F up flagged in its own high bit; a borrow or a
// carry may flag a byte past the first one truly flagged, never one
// before it, so that the bytes before the first flagged are exact.
inline bool toutEnAsciiImprimable(const char* champ, size_t n) {
    constexpr uint64_t UNS = 0x0101010101010101ull, HAUTS = 0x8080808080808080ull;
    uint64_t mots[3] = {0, 0, 0};
    memcpy(mots, champ, TAILLE_TEXTE);
    for (size_t j = 0; j < 3 && 8 * j < n; ++j) {
        const uint64_t x = mots[j];
        const size_t k = n - 8 * j;
        const uint64_t valides = k >= 8 ? ~0ull : (1ull << (8 * k)) - 1;
        const uint64_t dessous = (x - 0x20 * UNS) & ~x;
        const uint64_t dessus = x | (x + UNS);
        if ((dessous | dessus) & HAUTS & valides) return false;
    }
    return true;
}

// A record's text field escaped at `p`, as poserVisible: a plain one copied
// whole, so that up to TAILLE_TEXTE bytes past the end it returns may be
// written.
char* ecrireChampVisible(char* p, const char (&champ)[TAILLE_TEXTE], size_t& colonnes);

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
