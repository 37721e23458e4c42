// lecteur_rapide.h - the fast paths of the reader of bytes (lecteur.h),
// for its own directives and for the block readers (blocs.cpp); nothing
// else needs them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "socle/champ.h"
#include "socle/curseur.h"

// The fast paths of the read directives, which the directives try first
// and the block readers chain. Each one handles only the common shape,
// wholly inside the bytes at hand and followed there by the byte that ends
// it; for anything else it takes nothing and returns false, and the
// byte-by-byte directive decides. So the two can never disagree: the fast
// path is the slow one on inputs where both are obviously the same. None
// skips white space first: sauterBlancsRapide does.

inline bool estChiffre(int c) { return c >= '0' && c <= '9'; }

// A space in a format, within the bytes at hand; false when they run out.
inline bool sauterBlancsRapide(Lecteur& l) {
    const unsigned char* p = l.cur;
    for (; p < l.fin && estBlanc(*p); ++p)
        if (*p == '\n') ++l.ligne;
    l.cur = p;
    return p < l.fin;
}

// "%*c" after a surname or a city, where the byte must be the line end.
inline bool finDeLigneRapide(Lecteur& l) {
    if (l.cur == l.fin || *l.cur != '\n') return false;
    ++l.cur;
    ++l.ligne;
    return true;
}

// "%*c", on a byte at hand.
inline bool octetRapide(Lecteur& l) {
    if (l.cur == l.fin) return false;
    prendre(l);
    return true;
}

// Numbers of the usual shape are read eight bytes at a time: a window of
// the eight bytes from `p` (there must be eight), as a number, the first
// byte lowest.
inline uint64_t huitOctets(const unsigned char* p) {
    uint64_t x;
    memcpy(&x, p, sizeof x);
    return x;
}

// Marks (0x80) the bytes of `x` that are not decimal digits, exactly: a
// digit has 3 as its high half and at most 9 as its low half, and neither
// test carries from one byte into the next.
inline uint64_t nonChiffres(uint64_t x) {
    const uint64_t haut = (x & (UNS * 0xF0)) ^ (UNS * 0x30);  // 0 where the high half is 3
    const uint64_t hautAutre = (((haut & (UNS * 0x7F)) + UNS * 0x7F) | haut) & HAUTS;
    const uint64_t basAuDela = ((x & (UNS * 0x0F)) + UNS * 0x06) & (UNS * 0x10);  // low half above 9
    return hautAutre | basAuDela << 3;
}

// The value of the `n` digits (1 to 7) that are the lowest bytes of `x`;
// the bytes above them may hold anything. Each digit loses its '0' (a
// borrow from a byte above the digits only goes up), the digits move to
// the top, the last one highest, below them zeros, and pairs, then fours,
// then the eight are added up with their weights.
inline uint32_t valeurDesChiffres(uint64_t x, unsigned n) {
    uint64_t v = (x - UNS * '0') << (8 * (8 - n));
    v = v * 10 + (v >> 8);
    v = ((v & 0x000000FF000000FF) * (100 + (UINT64_C(1000000) << 32)) +
         ((v >> 16) & 0x000000FF000000FF) * (1 + (UINT64_C(10000) << 32))) >> 32;
    return static_cast<uint32_t>(v);
}

// The place of the lowest mark.
inline unsigned premiereMarque(uint64_t marques) { return static_cast<unsigned>(__builtin_ctzll(marques)) / 8; }

// Digits, then white space, within the window at `p`: their value and
// number. False where the window does not show that shape; the loop of
// the caller then decides.
inline bool entierEnHuit(const unsigned char* p, int& valeur, unsigned& longueur) {
    const uint64_t x = huitOctets(p);
    const uint64_t marques = nonChiffres(x);
    if (marques == 0) return false;
    const unsigned n = premiereMarque(marques);
    if (n == 0 || !estBlanc(p[n])) return false;
    valeur = static_cast<int>(valeurDesChiffres(x, n));
    longueur = n;
    return true;
}

// "%d" on at most nine digits (no overflow possible), then white space.
inline bool entierRapide(Lecteur& l, int& valeur) {
    const unsigned char* p = l.cur;
    const unsigned char* const fin = l.fin;
    if (p == fin) return false;
    const bool negatif = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    unsigned n;
    int v = 0;
    if (fin - p >= 8 && entierEnHuit(p, v, n)) {
        valeur = negatif ? -v : v;
        l.cur = p + n;
        return true;
    }
    const unsigned char* const debut = p;
    for (; p < fin && estChiffre(*p) && p - debut < 9; ++p) v = v * 10 + (*p - '0');
    if (p == debut || p == fin || !estBlanc(*p)) return false;
    valeur = negatif ? -v : v;
    l.cur = p;
    return true;
}

// Digits with an optional point, at least one digit, then white space,
// within the window at `p`: the digits without the point as an integer m,
// the number of decimals and the length. At most seven digits then, so
// m < 10^7 and at most six decimals. False where the window does not show
// that shape; the loop of the caller then decides.
inline bool reelEnHuit(const unsigned char* p, uint32_t& m, unsigned& decimales, unsigned& longueur) {
    const uint64_t x = huitOctets(p);
    uint64_t marques = nonChiffres(x);
    if (marques == 0) return false;
    const unsigned point = premiereMarque(marques);
    uint64_t chiffres = x;
    unsigned fin = point;
    decimales = 0;
    if (p[point] == '.') {
        marques &= marques - 1;  // the point's mark off: the next one ends the decimals
        if (marques == 0) return false;
        fin = premiereMarque(marques);
        decimales = fin - point - 1;
        // The point taken out: the decimals move down a byte onto it.
        const uint64_t avant = point == 0 ? 0 : UINT64_MAX >> (64 - 8 * point);
        chiffres = (x & avant) | ((x >> 8) & ~avant);
    }
    const unsigned n = point + decimales;
    if (n == 0 || !estBlanc(p[fin])) return false;
    m = valeurDesChiffres(chiffres, n);
    longueur = fin;
    return true;
}

// Powers of ten that a float holds exactly (5^10 < 2^24).
inline constexpr float PUISSANCES_DE_DIX[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                       1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

// "%f" on digits with an optional point, then white space, when the digits
// without the point make an integer m below 2^24 and there are at most ten
// decimals. Then m and 10^k are exact floats and one IEEE division gives the
// float nearest m / 10^k, which is what the full conversion returns.
inline bool reelRapide(Lecteur& l, float& valeur) {
    const unsigned char* p = l.cur;
    const unsigned char* const fin = l.fin;
    if (p == fin) return false;
    const bool negatif = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    uint32_t m = 0;
    unsigned decimales = 0, longueur;
    if (fin - p >= 8 && reelEnHuit(p, m, decimales, longueur)) {
        p += longueur;
    } else {
        int chiffres = 0;
        constexpr uint32_t LIMITE = UINT32_C(1) << 24;
        for (; p < fin && estChiffre(*p); ++p, ++chiffres) {
            m = m * 10 + (*p - '0');
            if (m > LIMITE) return false;
        }
        if (p < fin && *p == '.') {
            for (++p; p < fin && estChiffre(*p); ++p, ++chiffres, ++decimales) {
                m = m * 10 + (*p - '0');
                if (m > LIMITE || decimales == 10) return false;
            }
        }
        if (chiffres == 0 || p == fin || !estBlanc(*p)) return false;
    }
    const float v = static_cast<float>(m) / PUISSANCES_DE_DIX[decimales];
    valeur = negatif ? -v : v;
    l.cur = p;
    return true;
}

// The 24 bytes from `p` (there must be 24), eight at a time with sousLe.
constexpr size_t FENETRE = 24;

// The place of the first byte below 33 (space, and the control codes, the
// other white space among them) in the window, or FENETRE.
inline size_t premierSousEspace(const unsigned char* p) {
    for (size_t i = 0; i < FENETRE; i += 8) {
        uint64_t x;
        memcpy(&x, p + i, sizeof x);
        if (const uint64_t m = sousLe(x, 33)) return i + static_cast<size_t>(__builtin_ctzll(m)) / 8;
    }
    return FENETRE;
}

// The place of the first line feed or zero byte in the window, or FENETRE.
inline size_t premiereFinDeLigne(const unsigned char* p) {
    for (size_t i = 0; i < FENETRE; i += 8) {
        uint64_t x;
        memcpy(&x, p + i, sizeof x);
        if (const uint64_t m = sousLe(x, 1) | sousLe(x ^ (UNS * '\n'), 1))
            return i + static_cast<size_t>(__builtin_ctzll(m)) / 8;
    }
    return FENETRE;
}

// A field of at most 19 bytes within the bytes at hand: with `MOT`, a word
// ("%s") with white space after it, which stays unread; otherwise a line
// read, whose line feed is taken. A zero byte, or in a word any other
// control code, is left to the full directive.
template <bool MOT>
inline bool champRapide(Lecteur& l, char (&champ)[TAILLE_TEXTE]) {
    const unsigned char* const debut = l.cur;
    size_t n;
    if (l.fin - debut >= static_cast<long>(FENETRE)) {
        n = MOT ? premierSousEspace(debut) : premiereFinDeLigne(debut);
        if (n >= TAILLE_TEXTE) return false;
    } else {
        const unsigned char* const fin = std::min(l.fin, debut + TAILLE_TEXTE);
        const unsigned char* p = debut;
        while (p < fin && *p != '\0' && (MOT ? !estBlanc(*p) : *p != '\n')) ++p;
        if (p == fin) return false;
        n = static_cast<size_t>(p - debut);
    }
    if (MOT ? n == 0 || !estBlanc(debut[n]) : debut[n] != '\n') return false;
    memcpy(champ, debut, n);
    champ[n] = '\0';
    l.cur = debut + n;
    if (!MOT) prendre(l);
    return true;
}

inline bool motRapide(Lecteur& l, char (&champ)[TAILLE_TEXTE]) { return champRapide<true>(l, champ); }
inline bool ligneRapide(Lecteur& l, char (&champ)[TAILLE_TEXTE]) { return champRapide<false>(l, champ); }
