// lecteur.cpp - the reader of bytes: its buffers, and the directives
// byte by byte where the fast paths of lecteur_rapide.h give way.
#include "socle/lecteur.h"

#include <cerrno>
#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "socle/lecteur_rapide.h"
#include "socle/memoire.h"

namespace {

constexpr size_t TAILLE_BLOC_LECTURE = 1 << 20;

// The outcome when the input stops where a directive wanted a byte.
Lu finOuErreur(const Lecteur& l) { return l.erreurES ? Lu::erreurES : Lu::fin; }

// The text of a number being scanned. Numbers are short; a long run of
// decimals spills into a string.
struct Jeton {
    char court[64];
    size_t n = 0;
    std::string suite;
    void ajouter(char c) {
        if (n < sizeof court) {
            court[n++] = c;
            return;
        }
        try {
            suite.push_back(c);
        } catch (const std::bad_alloc&) {  // escaping, it would end the process with abort
            plusDeMemoire();
        }
    }
    // The whole text, contiguous.
    std::string_view texte() {
        if (suite.empty()) return {court, n};
        suite.insert(0, court, n);
        n = 0;
        return suite;
    }
};

// Takes the digits at hand into `j`; returns how many.
size_t prendreChiffres(Lecteur& l, Jeton& j) {
    size_t k = 0;
    for (int c = regarder(l); estChiffre(c); c = regarder(l), ++k) {
        j.ajouter(static_cast<char>(c));
        prendre(l);
    }
    return k;
}

// "inf", "infinity" or "nan", in any case, as the number scan accepts them.
bool prendreMotReel(Lecteur& l, Jeton& j) {
    char mot[9];
    size_t n = 0;
    for (int c = regarder(l); n < 8 && ((c | 0x20) >= 'a' && (c | 0x20) <= 'z'); c = regarder(l)) {
        mot[n++] = static_cast<char>(c | 0x20);
        prendre(l);
    }
    mot[n] = '\0';
    if (strcmp(mot, "inf") != 0 && strcmp(mot, "infinity") != 0 && strcmp(mot, "nan") != 0)
        return false;
    for (size_t i = 0; i < n; ++i) j.ajouter(mot[i]);
    return true;
}

}  // namespace


void ouvrirLecteurConsole(Lecteur& l, FILE* f) {
    ouvrirLecteur(l, f, false);
    l.console = true;
}

void ouvrirLecteur(Lecteur& l, FILE* f, bool parBlocs) {
    l = Lecteur{};
    l.flux = f;
    l.parBlocs = parBlocs;
    if (parBlocs) {
        l.tampon = static_cast<unsigned char*>(malloc(TAILLE_BLOC_LECTURE));
        if (l.tampon == nullptr) plusDeMemoire();
        l.capacite = TAILLE_BLOC_LECTURE;
    }
}

void fermerLecteur(Lecteur& l) {
    if (!l.parBlocs && l.cur != l.fin) ungetc(*l.cur, l.flux);
    free(l.tampon);
    l.tampon = nullptr;
    l.cur = l.fin = nullptr;
}

bool ouvrirLecteurA(Lecteur& l, int fd, off_t debut, size_t capacite) {
    l = Lecteur{};
    l.fd = fd;
    l.position = debut;
    l.parBlocs = true;
    l.tampon = static_cast<unsigned char*>(malloc(capacite));
    l.capacite = capacite;
    return l.tampon != nullptr;
}

void placerLecteur(Lecteur& l, off_t position) {
    // Within the bytes at hand, which go up to `position` in the file, no read.
    if (l.fin != nullptr && l.fin > l.tampon) {
        const off_t debutTampon = l.position - (l.fin - l.tampon);
        if (position >= debutTampon && position < l.position) {
            l.cur = l.tampon + (position - debutTampon);
            return;
        }
    }
    l.position = position;
    l.cur = l.fin = nullptr;
}

bool remplirLecteur(Lecteur& l) {
    if (l.fd >= 0) {
        ssize_t n;
        do n = pread(l.fd, l.tampon, l.capacite, l.position);
        while (n < 0 && errno == EINTR);
        if (n <= 0) {
            if (n < 0) l.erreurES = true;
            return false;
        }
        l.position += n;
        l.cur = l.tampon;
        l.fin = l.tampon + n;
        return true;
    }
    if (l.parBlocs) {
        size_t n = fread(l.tampon, 1, l.capacite, l.flux);
        if (n == 0) {
            // fread gives 0 both at the end and on an error: ask which.
            if (ferror(l.flux)) l.erreurES = true;
            return false;
        }
        l.cur = l.tampon;
        l.fin = l.tampon + n;
        return true;
    }
    if (l.octetNul || l.ligneTropLongue) return false;
    int c = getc(l.flux);
    if (c == EOF) {
        if (ferror(l.flux)) {
            l.erreurES = true;
            l.erreurSysteme = errno;
        }
        return false;
    }
    l.surLaLigne = c == '\n' ? 0 : l.surLaLigne + 1;
    if (l.console && (c == '\0' || l.surLaLigne > LIGNE_MAX)) {
        if (c == '\0') ungetc(c, l.flux);  // left to whoever reads the stream next, as any byte not taken
        l.octetNul = c == '\0';
        l.ligneTropLongue = c != '\0';
        return false;
    }
    l.octet = static_cast<unsigned char>(c);
    l.cur = &l.octet;
    l.fin = l.cur + 1;
    return true;
}

void sauterBlancs(Lecteur& l) {
    while (regarder(l) >= 0) {
        const unsigned char* p = l.cur;
        for (; p < l.fin && estBlanc(*p); ++p)
            if (*p == '\n') ++l.ligne;
        l.cur = p;
        if (p < l.fin) return;
    }
}

bool sauterOctet(Lecteur& l) {
    if (regarder(l) < 0) return false;
    prendre(l);
    return true;
}

Lu lireEntier(Lecteur& l, int& valeur) {
    sauterBlancs(l);
    if (entierRapide(l, valeur)) return Lu::ok;
    int c = regarder(l);
    if (c < 0) return finOuErreur(l);
    bool negatif = false;
    if (c == '+' || c == '-') {
        negatif = c == '-';
        prendre(l);
        c = regarder(l);
    }
    if (!estChiffre(c)) return c < 0 && l.erreurES ? Lu::erreurES : Lu::invalide;
    // Leading zeros are allowed, so the digits are taken whatever their
    // number; the value saturates just past the range.
    int64_t v = 0;
    for (; estChiffre(c); c = regarder(l)) {
        if (v <= INT64_C(1) << 32) v = v * 10 + (c - '0');
        prendre(l);
    }
    if (c < 0 && l.erreurES) return Lu::erreurES;
    if (negatif) v = -v;
    if (v > INT_MAX || v < INT_MIN) return Lu::horsLimites;
    valeur = static_cast<int>(v);
    return Lu::ok;
}

Lu lireReel(Lecteur& l, float& valeur, bool virguleDecimale) {
    sauterBlancs(l);
    if (reelRapide(l, valeur)) return Lu::ok;
    int c = regarder(l);
    if (c < 0) return finOuErreur(l);
    Jeton j;
    if (c == '+' || c == '-') {
        if (c == '-') j.ajouter('-');
        prendre(l);
        c = regarder(l);
    }
    if ((c | 0x20) == 'i' || (c | 0x20) == 'n') {
        if (!prendreMotReel(l, j)) return Lu::invalide;
    } else {
        size_t chiffres = prendreChiffres(l, j);
        c = regarder(l);
        if (c == '.' || (virguleDecimale && c == ',')) {
            j.ajouter('.');
            prendre(l);
            chiffres += prendreChiffres(l, j);
        }
        if (chiffres == 0) return l.erreurES ? Lu::erreurES : Lu::invalide;
        c = regarder(l);
        if (c == 'e' || c == 'E') {
            j.ajouter('e');
            prendre(l);
            c = regarder(l);
            if (c == '+' || c == '-') {
                j.ajouter(static_cast<char>(c));
                prendre(l);
            }
            if (prendreChiffres(l, j) == 0) return l.erreurES ? Lu::erreurES : Lu::invalide;
        }
    }
    if (l.erreurES) return Lu::erreurES;
    std::string_view t;
    try {
        t = j.texte();
    } catch (const std::bad_alloc&) {
        plusDeMemoire();
    }
    float v = 0;
    auto [fin, ec] = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) return Lu::horsLimites;
    if (ec != std::errc() || fin != t.data() + t.size()) return Lu::invalide;
    valeur = v;
    return Lu::ok;
}

namespace {

// Takes bytes into `champ` up to the byte that ends the field, which stays
// unread: any white space for a word, the line feed for a line.
Lu prendreChamp(Lecteur& l, char (&champ)[TAILLE_TEXTE], bool mot) {
    size_t n = 0;
    for (int c = regarder(l); c >= 0 && (mot ? !estBlanc(c) : c != '\n'); c = regarder(l)) {
        if (c == '\0') return Lu::invalide;  // would cut the text short when written
        if (n == TAILLE_TEXTE - 1) {
            champ[n] = '\0';
            return Lu::tropLong;
        }
        champ[n++] = static_cast<char>(c);
        prendre(l);
    }
    champ[n] = '\0';
    return l.erreurES ? Lu::erreurES : Lu::ok;
}

}  // namespace

Lu lireMot(Lecteur& l, char (&champ)[TAILLE_TEXTE]) {
    sauterBlancs(l);
    if (motRapide(l, champ)) return Lu::ok;
    if (regarder(l) < 0) return finOuErreur(l);
    return prendreChamp(l, champ, true);
}

Lu lireLigne(Lecteur& l, char (&champ)[TAILLE_TEXTE]) {
    if (ligneRapide(l, champ)) return Lu::ok;
    if (regarder(l) < 0) return finOuErreur(l);
    const Lu lu = prendreChamp(l, champ, false);
    if (lu == Lu::ok && regarder(l) == '\n') prendre(l);
    return lu;
}
