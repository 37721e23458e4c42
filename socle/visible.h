// visible.h - stored text as a terminal may be given it: every byte that
// would act on the terminal rather than show (C0 controls but the line
// feed, DEL, the C1 controls, bytes that are not well-formed UTF-8) shown
// as a visible escape, so that no text written into part2.don, by a clerk
// or by another program, clears a screen, moves its cursor or sets a
// window's title. The check pass's listing keeps the bytes as stored.
#pragma once

#include <cstddef>
#include <string>

// Appends `texte` to `sortie`, escaped: a C0 control or DEL as \x1B, a C1
// control as \u009B, a byte of no UTF-8 sequence as \xFF.
void ajouterVisible(std::string& sortie, const char* texte);
std::string visible(const char* texte);
// The `n` bytes of `texte` escaped at `p`, whose room takes 4 * n bytes
// (\xHH a byte at worst); returns the end of what it put. A sequence cut
// by the end of the n bytes is escaped byte by byte.
char* poserVisible(char* p, const char* texte, size_t n);
// Whether the `n` bytes of `texte` are all printable ASCII: shown as
// they are, with no need to look at them closer.
inline bool toutEnAsciiImprimable(const char* texte, size_t n) {
    unsigned char hors = 0;
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(texte[i]);
        hors |= static_cast<unsigned char>(c < 0x20 || c >= 0x7F);
    }
    return hors == 0;
}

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
