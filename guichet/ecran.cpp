// ecran.cpp - the screens' lines, escaped and broken between words.
#include "guichet/ecran.h"

#include <cstdarg>
#include <cstdio>

#include "socle/visible.h"

namespace {

// Formats into a small buffer first, and a second time at the exact size when the text does not
// fit. The first pass uses up `arguments`, hence the copy taken before it.
std::string formerListe(const char* format, va_list arguments) {
    va_list copie;
    va_copy(copie, arguments);
    char court[512];
    const int n = vsnprintf(court, sizeof court, format, arguments);
    std::string texte;
    if (n < 0) {
        texte = format;
    } else if (static_cast<size_t>(n) < sizeof court) {
        texte.assign(court, static_cast<size_t>(n));
    } else {
        // One byte more for the terminator vsnprintf writes, dropped again afterwards: a text of
        // 512 bytes no longer fits `court` and is formed in 513.
        texte.resize(static_cast<size_t>(n) + 1);
        vsnprintf(texte.data(), texte.size(), format, copie);
        texte.resize(static_cast<size_t>(n));
    }
    va_end(copie);
    return texte;
}

// Columns of the UTF-8 character at `p`: continuation bytes take none.
bool prendUneColonne(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

// One line (no line feed) broken between words into `sortie`.
void couperLigne(std::string& sortie, const std::string& ligne) {
    size_t debut = 0;
    while (debut < ligne.size()) {
        size_t colonnes = 0, i = debut, blanc = std::string::npos;
        for (; i < ligne.size(); ++i) {
            // Noted before the width test, so a blank in column 81 counts as a place to cut and
            // the 80 columns before it stay together.
            if (ligne[i] == ' ') blanc = i;
            // Continuation bytes are not counted, so the loop stops on the first byte of a
            // character and not inside one.
            if (prendUneColonne(ligne[i]) && ++colonnes > COLONNES_ECRAN) break;
        }
        // A blank at `debut` itself is no use: cutting there would give an empty line.
        if (i == ligne.size() || blanc == std::string::npos || blanc <= debut) {
            if (i == ligne.size()) {
                sortie.append(ligne, debut, std::string::npos);
                return;
            }
            // A word wider than the screen: up to the next blank, whole.
            const size_t suite = ligne.find(' ', i);
            sortie.append(ligne, debut, suite == std::string::npos ? std::string::npos : suite - debut);
            if (suite == std::string::npos) return;
            sortie += '\n';
            debut = suite + 1;
            continue;
        }
        sortie.append(ligne, debut, blanc - debut);
        sortie += '\n';
        debut = blanc + 1;
    }
}

}  // namespace

// Escapes first and cuts afterwards, so the width is that of the text as shown. Line feeds are
// kept one for one: "a\n" gives the piece "a", then an empty last piece that adds nothing.
std::string pourLEcran(const char* texte) {
    const std::string montre = visible(texte);
    std::string sortie;
    sortie.reserve(montre.size() + 8);
    for (size_t debut = 0; debut <= montre.size();) {
        const size_t fin = montre.find('\n', debut);
        couperLigne(sortie, montre.substr(debut, fin == std::string::npos ? std::string::npos : fin - debut));
        if (fin == std::string::npos) break;
        sortie += '\n';
        debut = fin + 1;
    }
    return sortie;
}

void dire(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const std::string texte = formerListe(format, arguments);
    va_end(arguments);
    // The formed text goes out through fputs, not as a format, so a "%" in a stored name is
    // printed as it is.
    fputs(pourLEcran(texte.c_str()).c_str(), stdout);
}

std::string former(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const std::string texte = formerListe(format, arguments);
    va_end(arguments);
    return pourLEcran(texte.c_str());
}

std::string enGroupes(long long n) {
    const bool negatif = n < 0;
    // Adding 1 before negating keeps the lowest long long in range, since its opposite does not
    // fit; the 1 is given back in unsigned arithmetic.
    const std::string chiffres = std::to_string(negatif ? -(n + 1) + 1ULL : static_cast<unsigned long long>(n));
    std::string texte = negatif ? "-" : "";
    for (size_t i = 0; i < chiffres.size(); ++i) {
        // A separator goes wherever a multiple of three digits remains: for 1234567, before the
        // digits at 1 and 4. couperLigne cuts only at plain blanks, so a number is not split
        // between lines.
        if (i > 0 && (chiffres.size() - i) % 3 == 0) texte += "\xC2\xA0";
        texte += chiffres[i];
    }
    return texte;
}
