// reponses.cpp - the clerk's answers, read a line at a time and checked.
#include "part2/reponses.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "socle/abandon.h"
#include "socle/descripteurs.h"
#include "socle/visible.h"
#include "part2/textes.h"

using namespace textes;

namespace {

// The cast keeps the bytes of UTF-8 letters, negative where char is signed, from reaching estBlanc
// as negative values.
bool estEspace(char c) { return estBlanc(static_cast<unsigned char>(c)); }

bool aUnControle(const std::string& s) {
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x20 || c == 0x7F) return true;
        // The C1 controls, U+0080 to U+009F.
        if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) <= 0x9F) return true;
    }
    return false;
}

bool queDesChiffres(const std::string& s, size_t debut, size_t fin) {
    for (size_t i = debut; i < fin; ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

// UTF-8: the length of the sequence that the byte `tete` begins, or 0 when
// it begins none.
size_t longueurSequence(unsigned char tete) {
    if (tete >= 0xC2 && tete <= 0xDF) return 2;
    if (tete >= 0xE0 && tete <= 0xEF) return 3;
    if (tete >= 0xF0 && tete <= 0xF4) return 4;
    return 0;
}

bool estSuite(unsigned char c) { return (c & 0xC0) == 0x80; }

constexpr size_t MAX_TEXTE = TAILLE_TEXTE - 1;

// Where a text of more than 19 bytes is cut: 19, or less when byte 19 lies
// inside a whole UTF-8 sequence, which then goes with the rest. Bytes that
// are not UTF-8 are cut at 19.
size_t coupure(const std::string& texte) {
    const auto t = [&](size_t i) { return static_cast<unsigned char>(texte[i]); };
    if (!estSuite(t(MAX_TEXTE))) return MAX_TEXTE;
    // The sequence that holds byte 19 begins at most three bytes before it.
    for (size_t debut = MAX_TEXTE; debut-- > MAX_TEXTE - 3;) {
        if (estSuite(t(debut))) continue;
        const size_t fin = debut + longueurSequence(t(debut));
        if (fin <= MAX_TEXTE || fin > texte.size()) return MAX_TEXTE;
        for (size_t i = debut + 1; i < fin; ++i)
            if (!estSuite(t(i))) return MAX_TEXTE;
        return debut;
    }
    return MAX_TEXTE;
}

std::string invite(const char* libelle, const char* actuel) {
    char texte[160];
    if (actuel != nullptr) snprintf(texte, sizeof texte, INVITE_ACTUEL, libelle, visible(actuel).c_str());
    else snprintf(texte, sizeof texte, INVITE, libelle);
    return texte;
}

}  // namespace

namespace {

// A read that SIGINT interrupted is no failure of standard input: the
// flags it left are cleared, so that the next read goes on as before.
void oublierErreurDeLecture(Lecteur& l) {
    clearerr(stdin);
    l.erreurES = false;
    l.erreurSysteme = 0;
}

// True also means that the error flags were reset, so this is called before entreeRefusee:
// otherwise an interrupted read would be taken for a failure of the input.
bool interrompue(Lecteur& l) {
    if (!interruptionDe(l.erreurES ? l.erreurSysteme : 0)) return false;
    oublierErreurDeLecture(l);
    return true;
}

}  // namespace

const char* entreeRefusee(const Lecteur& l) {
    if (l.erreurES) return ENTREE_ILLISIBLE;
    if (l.ligneTropLongue) return ENTREE_LIGNE_TROP_LONGUE;
    if (l.octetNul) return ENTREE_OCTET_NUL;
    return nullptr;
}

bool lireLigneEntiere(Lecteur& l, std::string& ligne) {
    ligne.clear();
    int c = regarder(l);
    if (c < 0) return false;
    for (; c >= 0; c = regarder(l)) {
        prendre(l);
        if (c == '\n') break;
        ligne += static_cast<char>(c);
    }
    return entreeRefusee(l) == nullptr;
}

// The kept text is the half-open range [debut, fin); an answer made only of blanks ends with both
// equal and gives an empty string.
std::string sansBlancsAutour(const std::string& s) {
    size_t debut = 0, fin = s.size();
    while (debut < fin && estEspace(s[debut])) ++debut;
    while (fin > debut && estEspace(s[fin - 1])) --fin;
    return s.substr(debut, fin - debut);
}

std::string enUnMot(const std::string& s) {
    const std::string texte = sansBlancsAutour(s);
    std::string mot;
    for (size_t i = 0; i < texte.size(); ++i) {
        if (!estEspace(texte[i])) {
            mot += texte[i];
            continue;
        }
        while (i + 1 < texte.size() && estEspace(texte[i + 1])) ++i;
        mot += "\xC2\xA0";
    }
    return mot;
}

bool demanderLigne(Lecteur& l, const char* invite, std::string& reponse) {
    fputs(invite, stdout);
    viderSortie();
    reponse.clear();
    if (interruptionRecue()) return false;  // came while nothing was read: the form is abandoned all the same
    const bool lue = lireLigneEntiere(l, reponse);
    if (interrompue(l) || !lue) return false;
    reponse = sansBlancsAutour(reponse);
    return true;
}

bool couperEnChamp(const std::string& texte, Champ sorte, char (&champ)[TAILLE_TEXTE]) {
    size_t garde = texte.size() <= MAX_TEXTE ? texte.size() : coupure(texte);
    // A word cut just after a no-break space would end in one.
    if (sorte == Champ::unMot && garde < texte.size() && garde >= 2 && texte.compare(garde - 2, 2, "\xC2\xA0") == 0)
        garde -= 2;
    memcpy(champ, texte.data(), garde);
    champ[garde] = '\0';
    return garde < texte.size();
}

const char* fauteDeTexte(const std::string& tape) {
    if (aUnControle(tape)) return CARACTERE_REFUSE;
    if (aDesOctetsInvisibles(tape.data(), tape.size())) return UTF8_REFUSE;
    return nullptr;
}

const char* versChamp(const std::string& tape, Champ sorte, char (&champ)[TAILLE_TEXTE]) {
    if (tape.empty()) return REPONSE_OBLIGATOIRE;
    if (const char* faute = fauteDeTexte(tape)) return faute;
    char texte[TAILLE_TEXTE];
    const std::string stocke = sorte == Champ::unMot ? enUnMot(tape) : tape;
    if (couperEnChamp(stocke, sorte, texte)) {
        // Said by how much, in a line kept until the next refusal.
        static char trop[160];
        const size_t n = stocke.size() - MAX_TEXTE;
        snprintf(trop, sizeof trop, sorte == Champ::unMot ? TROP_LONG_UN_MOT : TROP_LONG, n, n > 1 ? "s" : "");
        return trop;
    }
    memcpy(champ, texte, TAILLE_TEXTE);
    return nullptr;
}

// Only digits and one separator get through, at most two before it: what
// strtod reads is never an exponent, an infinity or a NaN, never below 0.
bool lireMoyenneTapee(const std::string& tape, float& v) {
    const size_t sep = tape.find_first_of(".,");
    const size_t entiers = sep == std::string::npos ? tape.size() : sep;
    if (tape.empty() || tape == "." || tape == "," || entiers > 2) return false;
    if (!queDesChiffres(tape, 0, entiers) || (sep != std::string::npos && !queDesChiffres(tape, sep + 1, tape.size())))
        return false;
    std::string point = tape;
    if (sep != std::string::npos) point[sep] = '.';
    const double d = strtod(point.c_str(), nullptr);  // the C locale's full stop: no locale is set
    if (d > 20) return false;
    v = static_cast<float>(d);
    return true;
}

bool lireEntierTape(const std::string& tape, int& v) {
    const bool signe = !tape.empty() && (tape[0] == '-' || tape[0] == '+');
    size_t debut = signe ? 1 : 0;
    if (debut == tape.size() || !queDesChiffres(tape, debut, tape.size())) return false;
    while (debut + 1 < tape.size() && tape[debut] == '0') ++debut;  // leading zeros change no value
    if (tape.size() - debut > 10) return false;
    long long n = strtoll(tape.c_str() + debut, nullptr, 10);
    if (tape[0] == '-') n = -n;
    if (n < INT_MIN || n > INT_MAX) return false;
    v = static_cast<int>(n);
    return true;
}

bool lireNumeroTape(const std::string& tape, int& v) {
    return !tape.empty() && tape[0] >= '0' && tape[0] <= '9' && lireEntierTape(tape, v);
}

OuiNon lireOuiNonTape(const std::string& tape) {
    std::string mot = tape;
    for (char& c : mot)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c | 0x20);
    if (mot == "o" || mot == "oui") return OuiNon::oui;
    if (mot == "n" || mot == "non") return OuiNon::non;
    return OuiNon::autre;
}

std::string virgule(float moyenne) {
    char texte[64];
    snprintf(texte, sizeof texte, "%.2f", moyenne);
    if (char* point = strchr(texte, '.')) *point = ',';
    return texte;
}

bool demanderChamp(Lecteur& l, const char* libelle, Champ sorte, const char* actuel, char (&champ)[TAILLE_TEXTE]) {
    const std::string question = invite(libelle, actuel);
    for (std::string tape;;) {
        if (!demanderLigne(l, question.c_str(), tape)) return false;
        if (tape.empty() && actuel != nullptr) {
            // The caller may pass the same array as both `champ` and `actuel`; snprintf must not
            // copy a buffer onto itself. Refused answers leave `champ` alone, so the old text is
            // still there to keep.
            if (champ != actuel) snprintf(champ, TAILLE_TEXTE, "%s", actuel);
            return true;
        }
        const char* faute = versChamp(tape, sorte, champ);
        if (faute == nullptr) return true;
        fputs(faute, stdout);
    }
}

bool demanderMoyenne(Lecteur& l, const char* libelle, const float* actuel, float& v) {
    const std::string ancienne = actuel != nullptr ? virgule(*actuel) : "";
    const std::string question = invite(libelle, actuel != nullptr ? ancienne.c_str() : nullptr);
    for (std::string tape;;) {
        if (!demanderLigne(l, question.c_str(), tape)) return false;
        if (tape.empty() && actuel != nullptr) {
            // The stored value is kept, not the two decimals shown in the prompt, so Enter loses
            // no precision.
            v = *actuel;
            return true;
        }
        if (lireMoyenneTapee(tape, v)) return true;
        fputs(MOYENNE_REFUSEE, stdout);
    }
}

bool demanderValeur(Lecteur& l, const char* libelle, int defaut, int& v) {
    const std::string question = invite(libelle, std::to_string(defaut).c_str());
    for (std::string tape;;) {
        if (!demanderLigne(l, question.c_str(), tape)) return false;
        if (tape.empty()) {
            v = defaut;
            return true;
        }
        if (lireEntierTape(tape, v)) return true;
        fputs(ENTIER_REFUSE, stdout);
    }
}

bool demanderOuiNon(Lecteur& l, const char* question, bool defaut, const char* aide, bool& oui) {
    for (std::string tape;;) {
        if (!demanderLigne(l, question, tape)) {
            if (!interruptionRecue()) return false;
            // Ctrl-C at a question means no: the clerk backs out of it.
            oublierInterruption();
            putchar('\n');
            oui = false;
            return true;
        }
        if (tape.empty()) {
            oui = defaut;
            return true;
        }
        if (tape == "?") {
            fputs(aide, stdout);
            continue;
        }
        const OuiNon r = lireOuiNonTape(tape);
        if (r != OuiNon::autre) {
            oui = r == OuiNon::oui;
            return true;
        }
        fputs(OUI_NON_REFUSE, stdout);
    }
}
