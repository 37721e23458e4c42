// saisie.cpp - the keyboard forms and the application menu.
//
// Standard input is read through a byte-mode reader, so the dialogue takes
// from the stream exactly what it scans and nothing more: what the user
// typed ahead stays for the next read, whoever makes it. Everything is
// printed through stdout's own FILE*, like the listing, so the prompts and
// the listing keep their order; stdout is flushed before every read so that
// a prompt is on the screen before the read blocks.
#include <cstdio>
#include <cstring>

#include "descripteurs.h"
#include "lecteur.h"
#include "part2.h"

namespace {

// ---------------------------------------------------------------- texts

const char MENU[] = "Menu :\n(1) Gestion Candidature\n(2) Affichage Candidature\n";
const char ERREUR_MENU[] =
    "Erreur de saisie veuillez refaire votre choix ! \n"
    "(1) Gestion Candidature\n(2) Affichage Candidature\n(3) Quitter\n";
// The last entry has no line end: the user's own line end follows it.
const char SOUS_MENU[] =
    "Menu : \n(1) Ajouter une Candidature\n (2) Modifier une Candidature\n"
    " (3) Supprimer une Candidature";

const char QUESTION_NUMERO[] = "Veuillez entrer votre numéro de Candidat";
const char QUESTION_NOM[] = "Nom du candidat :\n";
const char QUESTION_PRENOM[] = "Prénom du candidat :\n";
const char QUESTION_MATHS[] = "Moyenne de maths :\n";
const char QUESTION_FRANCAIS[] = "Moyenne de français :\n";
const char QUESTION_ANGLAIS[] = "Moyenne d'anglais :\n";
const char QUESTION_SPECIALITE[] = "Moyenne de spécialité au choix :\n";
const char QUESTION_NB_CHOIX[] = "Nombre de choix :\n";
const char QUESTION_VILLE[] = "Saisir le choix de la ville \n";
const char QUESTION_DEPARTEMENT[] = "Saisir le choix du departement d'étude\n";

const char QUESTION_ETUDIANT[] = "Veuillez renseigner votre nom d'étudiant\n";
const char QUESTION_CANDIDAT[] = "Entrer le numéro de candidat\n";
const char QUESTION_A_MODIFIER[] = "Entrer le département du choix à modifier\n";
const char QUESTION_A_SUPPRIMER[] = "Entrer le département du choix à supprimer\n";

void afficher(const char* texte) { fputs(texte, stdout); }

// ---------------------------------------------------------------- reads

// Outcome of one keyboard read.
enum class Reponse {
    ok,
    fin,        // end of input, or the stream failed: the dialogue ends
    illisible,  // not a number, or out of range; the token has been dropped
};

// Drops the rest of a token that a number scan refused. Every refusal
// leaves at least one byte of it here or has taken one, so asking again
// always moves forward and ends at the end of input.
void jeterJeton(Lecteur& l) {
    for (int c = regarder(l); c >= 0 && !estBlanc(c); c = regarder(l)) prendre(l);
}

// Drops the rest of the current line, its line end included.
void jeterLigne(Lecteur& l) {
    for (int c = regarder(l); c >= 0; c = regarder(l)) {
        prendre(l);
        if (c == '\n') return;
    }
}

Reponse classer(Lecteur& l, Lu lu) {
    switch (lu) {
    case Lu::ok: return Reponse::ok;
    case Lu::invalide:
    case Lu::horsLimites:
        jeterJeton(l);
        return Reponse::illisible;
    case Lu::fin:
    case Lu::erreurES:
    case Lu::tropLong:  // numbers are never too long
        break;
    }
    return Reponse::fin;
}

// "%d".
Reponse scannerEntier(Lecteur& l, int& v) {
    viderSortie();
    return classer(l, lireEntier(l, v));
}

// "%f", with the decimal comma that a French user types.
Reponse scannerMoyenne(Lecteur& l, float& v) {
    viderSortie();
    return classer(l, lireReel(l, v, true));
}

// A line read. A longer line keeps its first 19 bytes and the rest of it
// is dropped, so that the next question does not get the overflow.
bool saisirLigne(Lecteur& l, char (&champ)[TAILLE_TEXTE]) {
    viderSortie();
    Lu lu = lireLigne(l, champ);
    if (lu == Lu::tropLong) {
        jeterLigne(l);
        return true;
    }
    return lu == Lu::ok;
}

// "%s%*c": one word, then the byte after it, its line end. A longer word
// keeps its first 19 bytes and the rest of the line is dropped.
bool saisirMot(Lecteur& l, char (&champ)[TAILLE_TEXTE]) {
    viderSortie();
    Lu lu = lireMot(l, champ);
    if (lu == Lu::tropLong) {
        jeterLigne(l);
        return true;
    }
    if (lu != Lu::ok) return false;
    sauterOctet(l);
    return true;
}

// Prints `question` and scans "%d%*c", asking again while the answer is not
// a number. False at the end of input.
bool demanderEntier(Lecteur& l, const char* question, int& v) {
    for (;;) {
        afficher(question);
        Reponse r = scannerEntier(l, v);
        if (r == Reponse::ok) {
            sauterOctet(l);
            return true;
        }
        if (r == Reponse::fin) return false;
    }
}

// Prints `question` and scans an average, asking again while the answer is
// not a number. False at the end of input.
bool demanderMoyenne(Lecteur& l, const char* question, float& v) {
    for (;;) {
        afficher(question);
        Reponse r = scannerMoyenne(l, v);
        if (r != Reponse::illisible) return r == Reponse::ok;
    }
}

bool demanderLigne(Lecteur& l, const char* question, char (&champ)[TAILLE_TEXTE]) {
    afficher(question);
    return saisirLigne(l, champ);
}

// ---------------------------------------------------------------- forms

// Fills `c` field by field; false when the input ends first, the fields
// not reached then left zero or empty.
bool saisirCandidat(Lecteur& l, Candidat& c) {
    c = Candidat{};
    return demanderEntier(l, QUESTION_NUMERO, c.numero) &&
           demanderLigne(l, QUESTION_NOM, c.nom) &&
           demanderLigne(l, QUESTION_PRENOM, c.prenom) &&
           demanderMoyenne(l, QUESTION_MATHS, c.moyMaths) &&
           demanderMoyenne(l, QUESTION_FRANCAIS, c.moyFrancais) &&
           demanderMoyenne(l, QUESTION_ANGLAIS, c.moyAnglais) &&
           demanderMoyenne(l, QUESTION_SPECIALITE, c.moySpecialite) &&
           demanderEntier(l, QUESTION_NB_CHOIX, c.nbChoix);
}

bool saisirChoix(Lecteur& l, Choix& c) {
    c = Choix{};
    return demanderLigne(l, QUESTION_VILLE, c.ville) &&
           demanderLigne(l, QUESTION_DEPARTEMENT, c.departement);
}

// ---------------------------------------------------------------- menu

// The file stores a city as one word: a city that is empty or holds white
// space would be saved in a form that no longer reads back.
bool villeEnregistrable(const char* ville) {
    if (*ville == '\0') return false;
    for (const char* p = ville; *p != '\0'; ++p)
        if (estBlanc(static_cast<unsigned char>(*p))) return false;
    return true;
}

// The form, for a choice that goes into the register.
bool saisirChoixEnregistrable(Lecteur& l, Choix& c) {
    if (!saisirChoix(l, c)) return false;
    if (villeEnregistrable(c.ville)) return true;
    puts("Ville refusée : un seul mot sans espace, rien n'est modifié");
    return false;
}

// The file needs the count to match the list.
void recompterChoix(Candidat& c) {
    int n = 0;
    for (ListeChoix m = c.choix; m != nullptr; m = m->suiv) ++n;
    c.nbChoix = n;
}

// The main menu's choice. The first answer is echoed; then, until the
// answer is 1, 2 or 3, the error block is printed and the answer scanned
// again without echo. False at the end of input.
bool choisirEntree(Lecteur& l, int& choix) {
    Reponse r = scannerEntier(l, choix);
    if (r == Reponse::ok) printf("%d", choix);
    while (r == Reponse::illisible || (r == Reponse::ok && (choix < 1 || choix > 3))) {
        afficher(ERREUR_MENU);
        r = scannerEntier(l, choix);
    }
    return r == Reponse::ok;
}

// Asks for a candidate number and finds the candidate. Null when the input
// ends, with a message when the answer is no candidate's number.
MaillonCandidat* demanderCandidat(Lecteur& l, ListeCandidat liste) {
    afficher(QUESTION_CANDIDAT);
    int numero = 0;
    Reponse r = scannerEntier(l, numero);
    if (r == Reponse::fin) return nullptr;
    if (r == Reponse::illisible) {
        puts("Numéro de candidat illisible, rien n'est modifié");
        return nullptr;
    }
    sauterOctet(l);  // its line end: a line read follows
    MaillonCandidat* m = recherchenum(liste, numero);
    if (m == nullptr) printf("Aucun candidat ne porte le numéro %d\n", numero);
    return m;
}

// Asks for a department and finds the first of the candidate's choices in
// it. Null when the input ends, with a message when there is none.
MaillonChoix* demanderChoixDe(Lecteur& l, const Candidat& c, const char* question) {
    char departement[TAILLE_TEXTE];
    if (!demanderLigne(l, question, departement)) return nullptr;
    ListeChoix m = c.choix;
    while (m != nullptr && strcmp(m->ch.departement, departement) != 0) m = m->suiv;
    if (m == nullptr) printf("Aucun choix de ce candidat en %s\n", departement);
    return m;
}

// Asks for a candidate by number, then for one of its choices by
// department; the candidate in `m`. Null when either is not found or the
// input ends.
MaillonChoix* demanderChoixExistant(Lecteur& l, ListeCandidat liste, const char* question,
                                    MaillonCandidat*& m) {
    m = demanderCandidat(l, liste);
    return m != nullptr ? demanderChoixDe(l, m->cand, question) : nullptr;
}

// After a change to the choices of `c`: the count follows the list, and the
// whole register is shown. Always true: the register changed.
bool conclureChangement(Candidat& c, ListeCandidat liste) {
    recompterChoix(c);
    AffListeCandidat(liste);
    return true;
}

// Entry 1 of the submenu: a new choice first in the list of a candidate
// found by surname.
bool ajouterChoix(Lecteur& l, ListeCandidat liste) {
    afficher(QUESTION_ETUDIANT);
    char nom[TAILLE_TEXTE];
    if (!saisirMot(l, nom)) return false;
    MaillonCandidat* m = recherchenom(liste, nom);
    if (m == nullptr) {
        printf("Aucun candidat ne porte le nom %s\n", nom);
        return false;
    }
    Choix ch;
    if (!saisirChoixEnregistrable(l, ch)) return false;
    m->cand.choix = InsertTC(m->cand.choix, ch);
    return conclureChangement(m->cand, liste);
}

// Entry 2: a new choice in the place of one of the candidate's choices.
bool modifierChoix(Lecteur& l, ListeCandidat liste) {
    MaillonCandidat* m = nullptr;
    MaillonChoix* ancien = demanderChoixExistant(l, liste, QUESTION_A_MODIFIER, m);
    if (ancien == nullptr) return false;
    Choix nouveau;
    if (!saisirChoixEnregistrable(l, nouveau)) return false;
    ancien->ch = nouveau;
    return conclureChangement(m->cand, liste);
}

// Entry 3: removes one of the candidate's choices.
bool supprimerChoix(Lecteur& l, ListeCandidat liste) {
    MaillonCandidat* m = nullptr;
    MaillonChoix* ancien = demanderChoixExistant(l, liste, QUESTION_A_SUPPRIMER, m);
    if (ancien == nullptr) return false;
    m->cand.choix = SupprimerChoix(m->cand.choix, ancien);
    return conclureChangement(m->cand, liste);
}

// One dialogue; true when it changed the register.
bool dialoguer(Lecteur& l, ListeCandidat liste) {
    afficher(MENU);
    int choix = 0;
    if (!choisirEntree(l, choix)) return false;
    if (choix == 2) {
        AffListeCandidat(liste);
        return false;
    }
    if (choix != 1) return false;
    afficher(SOUS_MENU);
    int sous = 0;
    if (scannerEntier(l, sous) != Reponse::ok) return false;
    switch (sous) {
    case 1: return ajouterChoix(l, liste);
    case 2: return modifierChoix(l, liste);
    case 3: return supprimerChoix(l, liste);
    default: return false;
    }
}

}  // namespace

namespace {

// Runs a form on standard input; `*complet`, when given, tells whether every
// field was typed before the end of input.
template <class Fiche>
Fiche remplir(bool (*saisir)(Lecteur&, Fiche&), bool* complet) {
    Lecteur l;
    ouvrirLecteur(l, stdin, false);
    Fiche f;
    const bool ok = saisir(l, f);
    fermerLecteur(l);
    if (complet != nullptr) *complet = ok;
    return f;
}

}  // namespace

Candidat lireCandidat(bool* complet) { return remplir(saisirCandidat, complet); }

Choix lirechx(bool* complet) { return remplir(saisirChoix, complet); }

void test(ListeCandidat& l, bool* modifie) {
    Lecteur lecteur;
    ouvrirLecteur(lecteur, stdin, false);
    bool change = dialoguer(lecteur, l);
    fermerLecteur(lecteur);
    viderSortie();
    if (modifie != nullptr) *modifie = change;
}
