// visible.cpp - escapes for the bytes that act on a terminal.
#include "socle/visible.h"

#include <cstring>

#include "socle/tampon.h"

namespace {

constexpr char CHIFFRES_HEXA[] = "0123456789ABCDEF";

bool suiteUtf8(unsigned char c) { return (c & 0xC0) == 0x80; }

// The C1 controls U+0080 to U+009F, as UTF-8: C2 80 to C2 9F.
bool estC1(const unsigned char* p) { return p[0] == 0xC2 && p[1] >= 0x80 && p[1] <= 0x9F; }

void poserHexa(char* p, const char* prefixe, unsigned char c) {
    memcpy(p, prefixe, 2);
    p[2] = CHIFFRES_HEXA[c >> 4];
    p[3] = CHIFFRES_HEXA[c & 0xF];
}

// The length of the sequence at `p`, of which `reste` bytes belong to the
// text: one cut by the text's end begins none, whatever follows it.
size_t sequenceDans(const unsigned char* p, size_t reste) {
    if (reste >= 4) return sequenceUtf8(p);
    unsigned char court[5] = {};
    memcpy(court, p, reste);
    return sequenceUtf8(court);
}

}  // namespace

size_t sequenceUtf8(const unsigned char* p) {
    const unsigned char t = p[0];
    if (t < 0x80) return 1;
    size_t n = 0;
    unsigned char min = 0x80, max = 0xBF;  // the range of the second byte
    if (t >= 0xC2 && t <= 0xDF) n = 2;
    else if (t >= 0xE0 && t <= 0xEF) {
        n = 3;
        if (t == 0xE0) min = 0xA0;  // overlong
        if (t == 0xED) max = 0x9F;  // surrogates
    } else if (t >= 0xF0 && t <= 0xF4) {
        n = 4;
        if (t == 0xF0) min = 0x90;  // overlong
        if (t == 0xF4) max = 0x8F;  // past U+10FFFF
    } else {
        return 0;
    }
    if (p[1] < min || p[1] > max) return 0;  // the zero at the end too
    for (size_t i = 2; i < n; ++i)
        if (!suiteUtf8(p[i])) return 0;
    return n;
}

char* poserVisible(char* p, const char* texte, size_t n, size_t& colonnes) {
    const unsigned char* t = reinterpret_cast<const unsigned char*>(texte);
    const unsigned char* const fin = t + n;
    size_t vues = 0;
    while (t < fin) {
        // The common case, printable ASCII, a byte a column.
        if (*t >= 0x20 && *t < 0x7F) {
            *p++ = static_cast<char>(*t++);
            ++vues;
            continue;
        }
        if (*t == '\n') {
            *p++ = '\n';
            ++t;
            continue;
        }
        const size_t k = *t < 0x80 ? 0 : sequenceDans(t, static_cast<size_t>(fin - t));
        if (k == 0) {
            poserHexa(p, "\\x", *t++);
            p += 4;
            vues += 4;
        } else if (estC1(t)) {
            memcpy(p, "\\u00", 4);
            p[4] = CHIFFRES_HEXA[t[1] >> 4];
            p[5] = CHIFFRES_HEXA[t[1] & 0xF];
            p += 6;
            t += 2;
            vues += 6;
        } else {
            memcpy(p, t, k);
            p += k;
            t += k;
            ++vues;
        }
    }
    colonnes = vues;
    return p;
}

char* ecrireChampVisible(char* p, const char (&champ)[TAILLE_TEXTE], size_t& colonnes) {
    const size_t n = longueurTexte(champ);
    if (!toutEnAsciiImprimable(champ, n)) return poserVisible(p, champ, n, colonnes);
    memcpy(p, champ, TAILLE_TEXTE);
    colonnes = n;
    return p + n;
}

void ajouterVisible(std::string& sortie, const char* texte) {
    const size_t avant = sortie.size(), n = strlen(texte);
    sortie.resize(avant + VISIBLE_AU_PLUS * n);
    char* fin = poserVisible(sortie.data() + avant, texte, n);
    sortie.resize(static_cast<size_t>(fin - sortie.data()));
}

std::string visible(const char* texte) {
    std::string s;
    ajouterVisible(s, texte);
    return s;
}

size_t colonnesVisibles(const char* texte) {
    size_t colonnes = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(texte); *p != '\0';) {
        if (*p >= 0x20 && *p < 0x7F) {
            ++colonnes;
            ++p;
            continue;
        }
        const size_t n = *p < 0x80 ? 0 : sequenceUtf8(p);
        if (n == 0) {
            colonnes += 4;  // \xHH
            ++p;
        } else {
            colonnes += estC1(p) ? 6 : 1;  // \u00HH
            p += n;
        }
    }
    return colonnes;
}

bool aDesOctetsInvisibles(const char* texte, size_t n) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(texte);
    for (size_t i = 0; i < n;) {
        if (p[i] >= 0x20 && p[i] < 0x7F) {
            ++i;
            continue;
        }
        if (p[i] < 0x80 || p[i] == 0) return true;
        // A sequence cut by the end of the n bytes, or by a zero inside
        // them, begins none; nothing past the n bytes is read.
        const size_t k = sequenceDans(p + i, n - i);
        if (k == 0 || estC1(p + i)) return true;
        i += k;
    }
    return false;
}
