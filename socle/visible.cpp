// visible.cpp - escapes for the bytes that act on a terminal.
#include "socle/visible.h"

#include <cstring>

namespace {

constexpr char CHIFFRES_HEXA[] = "0123456789ABCDEF";

bool suiteUtf8(unsigned char c) { return (c & 0xC0) == 0x80; }

// The C1 controls U+0080 to U+009F, as UTF-8: C2 80 to C2 9F.
bool estC1(const unsigned char* p) { return p[0] == 0xC2 && p[1] >= 0x80 && p[1] <= 0x9F; }

// Escaped bytes put into a string, for a text of any length.
struct DansUneChaine {
    std::string& s;
    void octets(const unsigned char* p, size_t n) { s.append(reinterpret_cast<const char*>(p), n); }
    void octet(char c) { s += c; }
};

// Escaped bytes put at a cursor, for a field whose room covers them.
struct AuCurseur {
    char* p;
    void octets(const unsigned char* q, size_t n) {
        memcpy(p, q, n);
        p += n;
    }
    void octet(char c) { *p++ = c; }
};

template <class Sortie>
void echapperOctet(Sortie& sortie, unsigned char c) {
    sortie.octet('\\');
    sortie.octet('x');
    sortie.octet(CHIFFRES_HEXA[c >> 4]);
    sortie.octet(CHIFFRES_HEXA[c & 0xF]);
}

// The length of the sequence at `p`, of which `reste` bytes belong to the
// text: one cut by the text's end begins none, whatever follows it.
size_t sequenceDans(const unsigned char* p, size_t reste) {
    if (reste >= 4) return sequenceUtf8(p);
    unsigned char court[5] = {};
    memcpy(court, p, reste);
    return sequenceUtf8(court);
}

// The bytes [p, fin) escaped into `sortie`.
template <class Sortie>
void echapperVers(Sortie& sortie, const unsigned char* p, const unsigned char* fin) {
    while (p < fin) {
        // The common case, printable ASCII, a run at a time.
        const unsigned char* debut = p;
        while (p < fin && *p >= 0x20 && *p < 0x7F) ++p;
        sortie.octets(debut, static_cast<size_t>(p - debut));
        if (p == fin) return;
        if (*p == '\n') {
            sortie.octet('\n');
            ++p;
            continue;
        }
        if (*p < 0x80) {
            echapperOctet(sortie, *p++);
            continue;
        }
        const size_t n = sequenceDans(p, static_cast<size_t>(fin - p));
        if (n == 0) {
            echapperOctet(sortie, *p++);
        } else if (estC1(p)) {
            sortie.octet('\\');
            sortie.octet('u');
            sortie.octet('0');
            sortie.octet('0');
            sortie.octet(CHIFFRES_HEXA[p[1] >> 4]);
            sortie.octet(CHIFFRES_HEXA[p[1] & 0xF]);
            p += 2;
        } else {
            sortie.octets(p, n);
            p += n;
        }
    }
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

void ajouterVisible(std::string& sortie, const char* texte) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(texte);
    DansUneChaine s{sortie};
    echapperVers(s, p, p + strlen(texte));
}

std::string visible(const char* texte) {
    std::string s;
    ajouterVisible(s, texte);
    return s;
}

char* poserVisible(char* p, const char* texte, size_t n) {
    const unsigned char* debut = reinterpret_cast<const unsigned char*>(texte);
    AuCurseur s{p};
    echapperVers(s, debut, debut + n);
    return s.p;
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
        // A zero inside the text ends the scan of sequenceUtf8 as a cut sequence.
        const size_t k = sequenceUtf8(p + i);
        if (k == 0 || i + k > n || estC1(p + i)) return true;
        i += k;
    }
    return false;
}
