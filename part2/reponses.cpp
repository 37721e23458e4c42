// reponses.cpp - the clerk's answers, read a line at a time and checked.
#include "part2/reponses.h"

#include <cstdio>
#include <cstring>

#include "socle/abandon.h"
#include "socle/descripteurs.h"
#include "part2/textes.h"

using namespace textes;

namespace {

// Bytes of a line kept: beyond them an answer is wrong whatever it is
// (a text holds 19, a number 10), so the rest is read and dropped.
constexpr size_t LONGUEUR_GARDEE = 256;

bool estEspace(char c) { return estBlanc(static_cast<unsigned char>(c)); }

std::string sansBlancsAutour(const std::string& s) {
    size_t debut = 0, fin = s.size();
    while (debut < fin && estEspace(s[debut])) ++debut;
    while (fin > debut && estEspace(s[fin - 1])) --fin;
    return s.substr(debut, fin - debut);
}

// The text with each run of blanks in it made one no-break space.
std::string enUnMot(const std::string& s) {
    std::string mot;
    for (size_t i = 0; i < s.size(); ++i) {
        if (!estEspace(s[i])) {
            mot += s[i];
            continue;
        }
        while (i + 1 < s.size() && estEspace(s[i + 1])) ++i;
        mot += "\xC2\xA0";
    }
    return mot;
}

bool aUnControle(const std::string& s) {
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7F) return true;
    return false;
}

bool chiffres(const std::string& s, size_t debut, size_t fin) {
    for (size_t i = debut; i < fin; ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

std::string invite(const char* libelle, const char* actuel) {
    char texte[160];
    if (actuel != nullptr) snprintf(texte, sizeof texte, INVITE_ACTUEL, libelle, actuel);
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

bool demanderLigne(Lecteur& l, const char* invite, std::string& reponse) {
    fputs(invite, stdout);
    viderSortie();
    reponse.clear();
    if (interruptionRecue()) return false;  // came while nothing was read: the form is abandoned all the same
    int c = regarder(l);
    if (c < 0) {
        interrompue(l);
        return false;
    }
    for (; c >= 0; c = regarder(l)) {
        prendre(l);
        if (c == '\n') break;
        if (reponse.size() < LONGUEUR_GARDEE) reponse += static_cast<char>(c);
    }
    if (interrompue(l) || entreeRefusee(l) != nullptr) return false;
    reponse = sansBlancsAutour(reponse);
    return true;
}

const char* versChamp(const std::string& tape, Champ sorte, char (&champ)[TAILLE_TEXTE]) {
    if (tape.empty()) return REPONSE_OBLIGATOIRE;
    if (aUnControle(tape)) return CARACTERE_REFUSE;
    const std::string texte = sorte == Champ::unMot ? enUnMot(tape) : tape;
    if (texte.size() >= TAILLE_TEXTE) return sorte == Champ::unMot ? TROP_LONG_UN_MOT : TROP_LONG;
    memcpy(champ, texte.c_str(), texte.size() + 1);
    return nullptr;
}

bool lireMoyenneTapee(const std::string& tape, float& v) {
    const size_t sep = tape.find_first_of(".,");
    const size_t entiers = sep == std::string::npos ? tape.size() : sep;
    if (tape.empty() || tape == "." || tape == "," || entiers > 2) return false;
    if (!chiffres(tape, 0, entiers) || (sep != std::string::npos && !chiffres(tape, sep + 1, tape.size())))
        return false;
    std::string point = tape;
    if (sep != std::string::npos) point[sep] = '.';
    const double d = strtod(point.c_str(), nullptr);  // the C locale's full stop: no locale is set
    if (d > 20) return false;
    v = static_cast<float>(d);
    return true;
}

bool lireNumeroTape(const std::string& tape, int& v) {
    if (tape.empty() || tape.size() > 10 || !chiffres(tape, 0, tape.size())) return false;
    const long long n = strtoll(tape.c_str(), nullptr, 10);
    if (n > 2147483647LL) return false;
    v = static_cast<int>(n);
    return true;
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
        const bool negatif = tape[0] == '-';
        if (lireNumeroTape(negatif ? tape.substr(1) : tape, v)) {
            if (negatif) v = -v;
            return true;
        }
        fputs(ENTIER_REFUSE, stdout);
    }
}

bool demanderOuiNon(Lecteur& l, const char* question, bool& oui) {
    for (std::string tape;;) {
        if (!demanderLigne(l, question, tape)) return false;
        for (char& c : tape)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c | 0x20);
        if (tape == "o" || tape == "oui" || tape == "n" || tape == "non") {
            oui = tape[0] == 'o';
            return true;
        }
        fputs(OUI_NON_REFUSE, stdout);
    }
}
