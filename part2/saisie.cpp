// saisie.cpp - the line answers and the keyboard forms.
//
// Standard input is read through a byte-mode reader, so the dialogue takes
// from the stream exactly what it reads and nothing more: what the user
// typed ahead stays for the next read, whoever makes it. Every answer is a
// whole line: a number is the only thing on its line, and what follows a
// text on its line is never fed to the next question. Everything is printed
// through stdout's own FILE*, like the listing, so the prompts and the
// listing keep their order; stdout is flushed before every read so that a
// prompt is on the screen before the read blocks.
#include "part2/saisie.h"

#include <cstdio>
#include <cstring>

#include "socle/descripteurs.h"
#include "part2/textes.h"

using namespace textes;

void afficher(const char* texte) { fputs(texte, stdout); }

namespace {

// ---------------------------------------------------------------- reads

// Drops the rest of the current line, its line end included.
void jeterLigne(Lecteur& l) {
    for (int c = regarder(l); c >= 0; c = regarder(l)) {
        prendre(l);
        if (c == '\n') return;
    }
}

// After a number: the rest of its line must be blank, and is taken with its
// line end, so that `1x` or `1 1` is not a number and leaves nothing behind.
Reponse finirLigne(Lecteur& l) {
    for (int c = regarder(l); c >= 0; c = regarder(l)) {
        prendre(l);
        if (c == '\n') return Reponse::ok;
        if (!estBlanc(c)) {
            jeterLigne(l);
            return Reponse::illisible;
        }
    }
    return l.erreurES ? Reponse::fin : Reponse::ok;  // a last line without its line end counts
}

Reponse classer(Lecteur& l, Lu lu) {
    switch (lu) {
    case Lu::ok: return finirLigne(l);
    case Lu::invalide:
    case Lu::horsLimites:
        // The scan skipped white space first, so the line holds at least
        // one byte more: dropping it always moves forward.
        jeterLigne(l);
        return Reponse::illisible;
    case Lu::fin:
    case Lu::erreurES:
    case Lu::tropLong:  // numbers are never too long
        break;
    }
    return Reponse::fin;
}


// A whole-line "%f", with the decimal comma that a French user types.
Reponse scannerMoyenne(Lecteur& l, float& v) {
    viderSortie();
    return classer(l, lireReel(l, v, true));
}

// Prints `question` and reads an average, asking again while the answer is
// not one. False at the end of input.
bool demanderMoyenne(Lecteur& l, const char* question, float& v) {
    for (;;) {
        afficher(question);
        Reponse r = scannerMoyenne(l, v);
        if (r != Reponse::illisible) return r == Reponse::ok;
    }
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
// Bytes of a long text kept to see where the character at the cut ends.
constexpr size_t VUS_TEXTE = MAX_TEXTE + 4;

// Where a text of `n` > 19 bytes is cut, the first min(n, VUS_TEXTE) of
// them in `t`: 19, or less when byte 19 lies inside a whole UTF-8 sequence,
// which then goes with the rest. Bytes that are not UTF-8 are cut at 19.
size_t coupure(const unsigned char* t, size_t n) {
    if (!estSuite(t[MAX_TEXTE])) return MAX_TEXTE;
    // The sequence that holds byte 19 begins at most three bytes before it.
    for (size_t debut = MAX_TEXTE; debut-- > MAX_TEXTE - 3;) {
        if (estSuite(t[debut])) continue;
        const size_t fin = debut + longueurSequence(t[debut]);
        if (fin <= MAX_TEXTE || fin > n) return MAX_TEXTE;
        for (size_t i = debut + 1; i < fin; ++i)
            if (!estSuite(t[i])) return MAX_TEXTE;
        return debut;
    }
    return MAX_TEXTE;
}

}  // namespace

Reponse scannerEntier(Lecteur& l, int& v) {
    viderSortie();
    return classer(l, lireEntier(l, v));
}

bool saisirTexte(Lecteur& l, char (&champ)[TAILLE_TEXTE], Texte sorte) {
    viderSortie();
    if (sorte == Texte::mot) sauterBlancs(l);
    if (regarder(l) < 0) return false;
    const bool unMot = sorte != Texte::ligne;
    unsigned char vus[VUS_TEXTE];
    size_t n = 0, utiles = 0;  // bytes of the text; those up to its last byte that counts
    bool blancs = false;       // a word: blanks read since its last byte, not yet stored
    const auto garder = [&](unsigned char c) {
        if (n < VUS_TEXTE) vus[n] = c;
        ++n;
    };
    for (int c = regarder(l); c >= 0 && c != '\n'; c = regarder(l)) {
        if (c == '\0' && n < MAX_TEXTE) return false;
        prendre(l);
        if (unMot && estBlanc(c)) {
            blancs = n > 0;
            continue;
        }
        if (unMot && blancs) {
            garder(0xC2);
            garder(0xA0);
            blancs = false;
        }
        garder(static_cast<unsigned char>(c));
        utiles = n;  // a word's blanks were never stored: a line keeps all
    }
    if (l.erreurES) return false;
    if (regarder(l) == '\n') prendre(l);
    size_t garde = utiles <= MAX_TEXTE ? utiles : coupure(vus, utiles);
    // A word cut just after a no-break space would end in one.
    if (unMot && garde < utiles && garde >= 2 && vus[garde - 2] == 0xC2 && vus[garde - 1] == 0xA0) garde -= 2;
    memcpy(champ, vus, garde);
    champ[garde] = '\0';
    if (garde < utiles) printf(TEXTE_COUPE, garde, champ);
    return true;
}

bool demanderEntier(Lecteur& l, const char* question, int& v) {
    for (;;) {
        afficher(question);
        Reponse r = scannerEntier(l, v);
        if (r != Reponse::illisible) return r == Reponse::ok;
    }
}

bool demanderTexte(Lecteur& l, const char* question, char (&champ)[TAILLE_TEXTE]) {
    afficher(question);
    return saisirTexte(l, champ, Texte::ligne);
}

bool demanderMot(Lecteur& l, const char* question, char (&champ)[TAILLE_TEXTE]) {
    afficher(question);
    return saisirTexte(l, champ, Texte::motLigne);
}

bool demanderOui(Lecteur& l, const char* question) {
    afficher(question);
    viderSortie();
    char mot[4] = "";
    size_t n = 0;
    bool autre = false;  // a byte that is neither blank nor part of the word
    bool apres = false;  // blanks seen after the word
    for (int c = regarder(l); c >= 0; c = regarder(l)) {
        prendre(l);
        if (c == '\n') break;
        if (estBlanc(c)) {
            apres = n > 0;
        } else if (apres || n == 3) {
            autre = true;
        } else {
            mot[n++] = static_cast<char>(c | 0x20);  // ASCII letters to lower case
        }
    }
    mot[n] = '\0';
    return !autre && (strcmp(mot, "o") == 0 || strcmp(mot, "oui") == 0);
}

bool unSeulMot(const char* texte) {
    if (*texte == '\0') return false;
    for (const char* p = texte; *p != '\0'; ++p)
        if (estBlanc(static_cast<unsigned char>(*p))) return false;
    return true;
}

// ---------------------------------------------------------------- forms

bool saisirSuiteCandidat(Lecteur& l, Candidat& c) {
    return demanderTexte(l, QUESTION_PRENOM, c.prenom) &&
           demanderMoyenne(l, QUESTION_MATHS, c.moyMaths) &&
           demanderMoyenne(l, QUESTION_FRANCAIS, c.moyFrancais) &&
           demanderMoyenne(l, QUESTION_ANGLAIS, c.moyAnglais) &&
           demanderMoyenne(l, QUESTION_SPECIALITE, c.moySpecialite) &&
           demanderEntier(l, QUESTION_NB_CHOIX, c.nbChoix);
}

bool saisirChoixEnregistrable(Lecteur& l, Choix& c) {
    c = Choix{};
    for (;;) {
        if (!demanderMot(l, QUESTION_VILLE, c.ville)) return false;
        if (unSeulMot(c.ville)) break;
        afficher(VILLE_REFUSEE);
    }
    return demanderTexte(l, QUESTION_DEPARTEMENT, c.departement);
}

namespace {

// Fills `c` field by field; false when the input ends first, the fields
// not reached then left zero or empty.
bool saisirCandidat(Lecteur& l, Candidat& c) {
    c = Candidat{};
    return demanderEntier(l, QUESTION_NUMERO, c.numero) && demanderTexte(l, QUESTION_NOM, c.nom) &&
           saisirSuiteCandidat(l, c);
}

bool saisirChoix(Lecteur& l, Choix& c) {
    c = Choix{};
    return demanderTexte(l, QUESTION_VILLE, c.ville) && demanderTexte(l, QUESTION_DEPARTEMENT, c.departement);
}

// Runs a form on standard input; `*complet`, when given, tells whether every
// field was typed before the end of input.
template <class Fiche>
Fiche remplir(bool (*saisir)(Lecteur&, Fiche&), bool* complet) {
    Lecteur l;
    ouvrirLecteurConsole(l, stdin);
    Fiche f;
    const bool ok = saisir(l, f);
    fermerLecteur(l);
    viderSortie();
    if (complet != nullptr) *complet = ok;
    return f;
}

}  // namespace

Candidat lireCandidat(bool* complet) { return remplir(saisirCandidat, complet); }

Choix lirechx(bool* complet) { return remplir(saisirChoix, complet); }
