// tampon.h - the writer of bytes under the listing and the application
// file: a buffer with checked writes of bytes and "%d", and unchecked
// writes of "%d", "%s" and "%.2f" for the record formatters. Internal to
// the module; knows nothing of the records.
#pragma once

#include <cassert>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "socle/champ.h"

// A buffered writer to a stream or to a file descriptor. Writes are checked;
// the first failure is kept in `erreur` and later writes are dropped.
struct Tampon {
    static constexpr size_t CAPACITE = 1 << 16;
    FILE* flux = nullptr;  // destination when not null
    int fd = -1;           // destination otherwise
    bool erreur = false;
    size_t taille = 0;
    char octets[CAPACITE];
};

// Writes the buffered bytes out; false once any write has failed.
bool viderTampon(Tampon& t);
// The errno of the last write to a file descriptor that failed, on any
// thread (ENOSPC for a write that took nothing); 0 when none did.
int raisonDuDernierEchec();
// Writes out, in order, the bytes of `n` buffers on one file descriptor,
// with as few calls as the kernel takes (one call a buffer would cost as
// much again as copying the bytes), and empties them. `erreur` is the
// failure of an earlier write to the same file: then nothing is written.
// False once any write has failed.
bool viderEnsemble(Tampon* const* tampons, size_t n, bool erreur);

// Makes room for `n` more bytes (n <= CAPACITE).
inline void reserver(Tampon& t, size_t n) {
    assert(n <= Tampon::CAPACITE);
    if (t.taille + n > Tampon::CAPACITE) viderTampon(t);
}

inline void ecrireOctet(Tampon& t, char c) {
    reserver(t, 1);
    t.octets[t.taille++] = c;
}

void ecrireOctets(Tampon& t, const char* p, size_t n);
// "%d".
void ecrireEntier(Tampon& t, int v);

// Unchecked writes, for the record writers: they take room for a whole
// record with `place`, put the fields with the functions below, each of
// which returns the end of what it put, and end with `conclure`.

// Room for `n` bytes (n <= CAPACITE): where they go.
inline char* place(Tampon& t, size_t n) {
    reserver(t, n);
    return t.octets + t.taille;
}

// The bytes up to `fin` are written: no further than the room `place` made.
inline void conclure(Tampon& t, char* fin) {
    assert(fin >= t.octets + t.taille && fin <= t.octets + Tampon::CAPACITE);
    t.taille = static_cast<size_t>(fin - t.octets);
}

// Room that the functions below may use: a text field, a "%d", a "%.2f".
// A "%d" takes at most 11 bytes; its room is 16, so that the record
// writers can move one in a single 16-byte copy.
constexpr size_t PLACE_TEXTE = TAILLE_TEXTE;
constexpr size_t PLACE_ENTIER = 16;
constexpr size_t PLACE_MOYENNE = 64;

// Length of a text field: the bytes before its zero byte, at most 19.
inline size_t longueurTexte(const char* texte) {
    // Eight bytes at a time, marking zero bytes.
    for (size_t i = 0; i < 16; i += 8) {
        uint64_t x;
        memcpy(&x, texte + i, 8);
        const uint64_t zeros = sousLe(x, 1);
        if (zeros != 0) return i + static_cast<size_t>(__builtin_ctzll(zeros)) / 8;
    }
    for (size_t i = 16; i < TAILLE_TEXTE - 1; ++i)
        if (texte[i] == '\0') return i;
    return TAILLE_TEXTE - 1;
}

inline char* poserOctet(char* p, char c) {
    *p = c;
    return p + 1;
}

// "%s" of a text field; copies the whole field, so PLACE_TEXTE bytes of room.
inline char* poserTexte(char* p, const char* texte) {
    memcpy(p, texte, TAILLE_TEXTE);
    return p + longueurTexte(texte);
}

// "%d". The small numbers of a record (counts, the values of a choice)
// digit by digit, the others by to_chars.
inline char* poserEntier(char* p, int v) {
    const unsigned u = static_cast<unsigned>(v);
    if (u < 10) return poserOctet(p, static_cast<char>('0' + u));
    if (u < 100) return poserOctet(poserOctet(p, static_cast<char>('0' + u / 10)), static_cast<char>('0' + u % 10));
    return std::to_chars(p, p + PLACE_ENTIER, v).ptr;
}

// "%.2f" of the values that formaterMoyenne leaves to printf.
size_t formaterMoyenneParPrintf(char* sortie, float v);

// Formats `v` as "%.2f" does on the value widened to double, into `sortie`
// (at least PLACE_MOYENNE bytes); returns the length.
//
// "%.2f" prints the exact binary value rounded to hundredths, ties to even.
// A float is m * 2^e with m < 2^24, so v * 100 = 25m * 2^(e+2) with
// 25m < 2^29: exact as a double. Adding and taking away 2^52 then rounds it
// to an integer, to nearest with ties to even, as printf rounds. Values of
// 10^7 and more, infinities and NaN go to printf itself. Below 10^7 the
// hundredths are below 10^9 and fit 32 bits. Compared with printf on every
// one of the 2^32 floats. Inline, as the record writers put four a record:
// a call out of line costs a good part of the formatting itself.
inline size_t formaterMoyenne(char* sortie, float v) {
    if (!(std::fabs(v) < 1e7f)) return formaterMoyenneParPrintf(sortie, v);
    constexpr double DEUX_52 = 4503599627370496.0;
    const double cent = std::fabs(static_cast<double>(v)) * 100.0;
    const uint32_t centiemes = static_cast<uint32_t>((cent + DEUX_52) - DEUX_52);
    char* s = sortie;
    if (std::signbit(v)) *s++ = '-';  // printf keeps the sign of -0 and of negatives rounding to 0
    const uint32_t entier = centiemes / 100;
    const uint32_t reste = centiemes % 100;
    s = poserEntier(s, static_cast<int>(entier));
    *s++ = '.';
    *s++ = static_cast<char>('0' + reste / 10);
    *s++ = static_cast<char>('0' + reste % 10);
    return static_cast<size_t>(s - sortie);
}

inline char* poserMoyenne(char* p, float v) { return p + formaterMoyenne(p, v); }
