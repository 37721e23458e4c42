// tampon.h - the writer of bytes under the listing and the application
// file: a buffer with checked writes, "%d", "%s" and "%.2f", and unchecked
// writes for the record formatters. Internal to the module; knows nothing
// of the records.
#pragma once

#include <cassert>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "champ.h"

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
// "%s": the text up to its zero byte (at most the 19 bytes of a field).
void ecrireTexte(Tampon& t, const char* texte);
// "%d".
void ecrireEntier(Tampon& t, int v);
// "%.2f" on the value widened to double.
void ecrireMoyenne(Tampon& t, float v);

// Formats `v` as "%.2f" does on the value widened to double, into `sortie`
// (at least 64 bytes); returns the length. Exposed for the tests.
size_t formaterMoyenne(char* sortie, float v);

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
constexpr size_t PLACE_TEXTE = TAILLE_TEXTE;
constexpr size_t PLACE_ENTIER = 12;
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

inline char* poserEntier(char* p, int v) { return std::to_chars(p, p + PLACE_ENTIER, v).ptr; }

inline char* poserMoyenne(char* p, float v) { return p + formaterMoyenne(p, v); }
