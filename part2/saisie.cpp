// saisie.cpp - the line answers and the keyboard forms.
//
// Standard input is read through a byte-mode reader, so the dialogue takes
// from the stream exactly what it reads and nothing more: what the user
// typed ahead stays for the next read, whoever makes it. Every answer is a
// whole line, read whole and judged by the rules of reponses.h that the
// screens use too: a number is the only thing on its line, and what follows
// a text on its line is never fed to the next question. Everything is printed
// through stdout's own FILE*, like the listing, so the prompts and the
// listing keep their order; stdout is flushed before every read so that a
// prompt is on the screen before the read blocks.
#include "part2/saisie.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "socle/descripteurs.h"
#include "part2/reponses.h"
#include "part2/textes.h"

using namespace textes;

void afficher(const char* texte) { fputs(texte, stdout); }

namespace {

// ---------------------------------------------------------------- reads

// A line answer with the scan's manners: blank lines and blanks before it
// skipped, as "%d" and "%f" skip them, then the whole line, judged by
// `valide` (reponses.h) once the blanks after it are dropped too. A line
// that is not valid has been taken all the same.
template <class Valeur>
Reponse scannerLigne(Lecteur& l, bool (*valide)(const std::string&, Valeur&), Valeur& v) {
    viderSortie();
    sauterBlancs(l);
    std::string ligne;
    if (!lireLigneEntiere(l, ligne)) return Reponse::fin;
    return valide(sansBlancsAutour(ligne), v) ? Reponse::ok : Reponse::illisible;
}

// Prints `question` and reads an average, asking again while the answer is
// not one from 0 to 20. False at the end of input.
bool demanderMoyenneAuMenu(Lecteur& l, const char* question, float& v) {
    for (;;) {
        afficher(question);
        Reponse r = scannerLigne(l, lireMoyenneTapee, v);
        if (r != Reponse::illisible) return r == Reponse::ok;
    }
}

}  // namespace

Reponse scannerEntier(Lecteur& l, int& v) { return scannerLigne(l, lireEntierTape, v); }

namespace {

// A text answer read into `champ`; a line holding a control character or
// bytes that are not UTF-8 is taken and not stored, `faute` saying why.
bool lireTexte(Lecteur& l, char (&champ)[TAILLE_TEXTE], Texte sorte, const char*& faute) {
    viderSortie();
    if (sorte == Texte::mot) sauterBlancs(l);
    std::string ligne;
    if (!lireLigneEntiere(l, ligne)) return false;
    const bool ligneTelleQuelle = sorte == Texte::ligne;
    // Judged as it would be stored: the blanks of a word are no-break spaces by then.
    const std::string texte = ligneTelleQuelle ? ligne : enUnMot(ligne);
    faute = fauteDeTexte(texte);
    if (faute != nullptr) return true;
    if (couperEnChamp(texte, ligneTelleQuelle ? Champ::ligne : Champ::unMot, champ))
        printf(TEXTE_COUPE, strlen(champ), champ);
    return true;
}

// Prints `question` and reads a text, asking again after the reason while
// what is typed cannot be stored.
bool demanderTexteStockable(Lecteur& l, const char* question, char (&champ)[TAILLE_TEXTE], Texte sorte) {
    for (;;) {
        afficher(question);
        const char* faute = nullptr;
        if (!lireTexte(l, champ, sorte, faute)) return false;
        if (faute == nullptr) return true;
        afficher(faute);
    }
}

}  // namespace

bool saisirTexte(Lecteur& l, char (&champ)[TAILLE_TEXTE], Texte sorte) {
    const char* faute = nullptr;
    if (!lireTexte(l, champ, sorte, faute)) return false;
    if (faute != nullptr) champ[0] = '\0';  // a lookup of what no field holds finds nobody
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
    return demanderTexteStockable(l, question, champ, Texte::ligne);
}

bool demanderMot(Lecteur& l, const char* question, char (&champ)[TAILLE_TEXTE]) {
    return demanderTexteStockable(l, question, champ, Texte::motLigne);
}

bool demanderOui(Lecteur& l, const char* question) {
    afficher(question);
    viderSortie();
    std::string ligne;
    return lireLigneEntiere(l, ligne) && lireOuiNonTape(sansBlancsAutour(ligne)) == OuiNon::oui;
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
           demanderMoyenneAuMenu(l, QUESTION_MATHS, c.moyMaths) &&
           demanderMoyenneAuMenu(l, QUESTION_FRANCAIS, c.moyFrancais) &&
           demanderMoyenneAuMenu(l, QUESTION_ANGLAIS, c.moyAnglais) &&
           demanderMoyenneAuMenu(l, QUESTION_SPECIALITE, c.moySpecialite) &&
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
