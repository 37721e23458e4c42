// saisie.cpp - the keyboard forms and the application menu.
//
// Standard input is read through a byte-mode reader, so the dialogue takes
// from the stream exactly what it reads and nothing more: what the user
// typed ahead stays for the next read, whoever makes it. Every answer is a
// whole line: a number is the only thing on its line, and what follows a
// text on its line is never fed to the next question. Everything is printed
// through stdout's own FILE*, like the listing, so the prompts and the
// listing keep their order; stdout is flushed before every read so that a
// prompt is on the screen before the read blocks.
#include <cstdio>
#include <cstring>

#include "descripteurs.h"
#include "lecteur.h"
#include "part2.h"
#include "saisie.h"

namespace {

// ---------------------------------------------------------------- texts

const char MENU[] = "Menu :\n(1) Gestion Candidature\n(2) Affichage Candidature\n";
const char ERREUR_SAISIE[] = "Erreur de saisie veuillez refaire votre choix ! \n";
const char ENTREES_APRES_ERREUR[] = "(1) Gestion Candidature\n(2) Affichage Candidature\n(3) Quitter\n";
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
const char QUESTION_CREER[] = "Créer ce candidat ? (o/n)\n";
const char QUESTION_RETIRER[] = "Retirer ce candidat du registre ? (o/n)\n";

const char VILLE_REFUSEE[] = "Ville refusée : un seul mot sans espace, comme le fichier l'enregistre\n";
const char NOM_REFUSE[] = "Nom refusé : un seul mot sans espace, comme le fichier l'enregistre\n";
const char NUMERO_ILLISIBLE[] = "Numéro de candidat illisible, rien n'est modifié\n";
const char REGISTRE_VIDE[] = "Le registre ne contient aucun candidat\n";

void afficher(const char* texte) { fputs(texte, stdout); }

// ---------------------------------------------------------------- reads

// Outcome of one keyboard read.
enum class Reponse {
    ok,
    fin,        // end of input, or the stream failed: the dialogue ends
    illisible,  // not a number alone on its line, or out of range; the line has been dropped
};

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

// A whole-line "%d". Blank lines before the number are skipped, as the scan
// does; the number must then be alone on its line.
Reponse scannerEntier(Lecteur& l, int& v) {
    viderSortie();
    return classer(l, lireEntier(l, v));
}

// A whole-line "%f", with the decimal comma that a French user types.
Reponse scannerMoyenne(Lecteur& l, float& v) {
    viderSortie();
    return classer(l, lireReel(l, v, true));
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

// How a typed text is read.
enum class Texte {
    ligne,  // the whole line as typed: a line read
    mot,    // a name: blank lines and blanks before it skipped, blanks after it dropped
};

// Reads a text answer into `champ`. A text longer than the field keeps the
// longest prefix of at most 19 bytes that ends on a character boundary and
// says so on the next line; the rest of the line is dropped. False at the
// end of input, and at a zero byte within the field, which is left unread
// (stored, it would cut the text short).
bool saisirTexte(Lecteur& l, char (&champ)[TAILLE_TEXTE], Texte sorte) {
    viderSortie();
    if (sorte == Texte::mot) sauterBlancs(l);
    if (regarder(l) < 0) return false;
    unsigned char vus[VUS_TEXTE];
    size_t n = 0, utiles = 0;  // bytes of the line; those up to its last byte that counts
    for (int c = regarder(l); c >= 0 && c != '\n'; c = regarder(l)) {
        if (c == '\0' && n < MAX_TEXTE) return false;
        if (n < VUS_TEXTE) vus[n] = static_cast<unsigned char>(c);
        ++n;
        if (sorte == Texte::ligne || !estBlanc(c)) utiles = n;
        prendre(l);
    }
    if (l.erreurES) return false;
    if (regarder(l) == '\n') prendre(l);
    const size_t garde = utiles <= MAX_TEXTE ? utiles : coupure(vus, utiles);
    memcpy(champ, vus, garde);
    champ[garde] = '\0';
    if (garde < utiles) printf("Texte coupé à %zu octets : « %s »\n", garde, champ);
    return true;
}

// Prints `question` and reads a number, asking again while the answer is
// not one. False at the end of input.
bool demanderEntier(Lecteur& l, const char* question, int& v) {
    for (;;) {
        afficher(question);
        Reponse r = scannerEntier(l, v);
        if (r != Reponse::illisible) return r == Reponse::ok;
    }
}

// The same for an average.
bool demanderMoyenne(Lecteur& l, const char* question, float& v) {
    for (;;) {
        afficher(question);
        Reponse r = scannerMoyenne(l, v);
        if (r != Reponse::illisible) return r == Reponse::ok;
    }
}

bool demanderTexte(Lecteur& l, const char* question, char (&champ)[TAILLE_TEXTE]) {
    afficher(question);
    return saisirTexte(l, champ, Texte::ligne);
}

// Prints `question` and reads a line: true for `o` or `oui` in any case,
// blanks around it allowed; false for anything else and at the end of input.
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

// ---------------------------------------------------------------- forms

// The fields of a candidate after its number and surname.
bool saisirSuiteCandidat(Lecteur& l, Candidat& c) {
    return demanderTexte(l, QUESTION_PRENOM, c.prenom) &&
           demanderMoyenne(l, QUESTION_MATHS, c.moyMaths) &&
           demanderMoyenne(l, QUESTION_FRANCAIS, c.moyFrancais) &&
           demanderMoyenne(l, QUESTION_ANGLAIS, c.moyAnglais) &&
           demanderMoyenne(l, QUESTION_SPECIALITE, c.moySpecialite) &&
           demanderEntier(l, QUESTION_NB_CHOIX, c.nbChoix);
}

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

// ---------------------------------------------------------------- menu

// One dialogue of the menu: the reader, the register, and how it went.
struct Dialogue {
    Lecteur lecteur;
    ListeCandidat* liste;
    bool modifie = false;      // the register changed
    bool quitter = false;      // the user chose 3
    bool ligneOuverte = false; // the last thing printed stopped inside a line
    bool listingLaissable = false;  // the caller prints the listing that ends a change
    bool listingLaisse = false;     // that listing was left to it
};

// The file stores a surname or a city as one word: one that is empty or
// holds white space would be saved in a form that no longer reads back.
bool unSeulMot(const char* texte) {
    if (*texte == '\0') return false;
    for (const char* p = texte; *p != '\0'; ++p)
        if (estBlanc(static_cast<unsigned char>(*p))) return false;
    return true;
}

// The form, for a choice that goes into the register: a city that the file
// cannot store is refused at once and the form starts again.
bool saisirChoixEnregistrable(Lecteur& l, Choix& c) {
    c = Choix{};
    for (;;) {
        if (!demanderTexte(l, QUESTION_VILLE, c.ville)) return false;
        if (unSeulMot(c.ville)) break;
        afficher(VILLE_REFUSEE);
    }
    return demanderTexte(l, QUESTION_DEPARTEMENT, c.departement);
}

// The file needs the count to match the list.
void recompterChoix(Candidat& c) {
    int n = 0;
    for (ListeChoix m = c.choix; m != nullptr; m = m->suiv) ++n;
    c.nbChoix = n;
}

// Whether the listing of the register `l`, not empty, stops inside a line:
// it then ends with "whybitch", its last candidate having no choice.
bool finitDansUneLigne(ListeCandidat l) {
    while (l->suiv != nullptr) l = l->suiv;
    return l->cand.choix == nullptr;
}

// The whole register, or a line that says it is empty.
void afficherRegistre(Dialogue& d) {
    ListeCandidat l = *d.liste;
    if (l == nullptr) {
        afficher(REGISTRE_VIDE);
        d.ligneOuverte = false;
        return;
    }
    AffListeCandidat(l);
    d.ligneOuverte = finitDansUneLigne(l);
}

// The register after a change, as the last thing the dialogue prints: left
// to a caller that prints it along with the save, in the same walk, or
// printed now.
void afficherRegistreEnFin(Dialogue& d) {
    if (!d.listingLaissable || *d.liste == nullptr) return afficherRegistre(d);
    d.listingLaisse = true;
    d.ligneOuverte = finitDansUneLigne(*d.liste);
}

// A question starts on a line of its own.
void finirLigneAffichee(Dialogue& d) {
    if (d.ligneOuverte) putchar('\n');
    d.ligneOuverte = false;
}

// The main menu's choice. The first answer is echoed; then, until the
// answer is 1, 2 or 3, the error block is printed and the answer read
// again without echo. False at the end of input.
bool choisirEntree(Lecteur& l, int& choix) {
    Reponse r = scannerEntier(l, choix);
    if (r == Reponse::ok) printf("%d", choix);
    while (r == Reponse::illisible || (r == Reponse::ok && (choix < 1 || choix > 3))) {
        afficher(ERREUR_SAISIE);
        afficher(ENTREES_APRES_ERREUR);
        r = scannerEntier(l, choix);
    }
    return r == Reponse::ok;
}

// Asks for a candidate number; false at the end of input, and with a
// message when the answer is not a number.
bool demanderNumero(Lecteur& l, int& numero) {
    afficher(QUESTION_CANDIDAT);
    Reponse r = scannerEntier(l, numero);
    if (r == Reponse::illisible) afficher(NUMERO_ILLISIBLE);
    return r == Reponse::ok;
}

// Asks for a candidate number and finds the candidate. Null when the input
// ends, with a message when the answer is no candidate's number.
MaillonCandidat* demanderCandidat(Lecteur& l, ListeCandidat liste) {
    int numero = 0;
    if (!demanderNumero(l, numero)) return nullptr;
    MaillonCandidat* m = recherchenum(liste, numero);
    if (m == nullptr) printf("Aucun candidat ne porte le numéro %d\n", numero);
    return m;
}

// Asks for a department and finds the first of the candidate's choices in
// it. Null when the input ends, with a message when there is none.
MaillonChoix* demanderChoixDe(Lecteur& l, const Candidat& c, const char* question) {
    char departement[TAILLE_TEXTE];
    if (!demanderTexte(l, question, departement)) return nullptr;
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

// After a change to the choices of `c`: the count follows the list.
void noterChangement(Dialogue& d, Candidat& c) {
    recompterChoix(c);
    d.modifie = true;
}

// The same, when the change ends the dialogue: the whole register is shown.
void conclureChangement(Dialogue& d, Candidat& c) {
    noterChangement(d, c);
    afficherRegistreEnFin(d);
}

bool memeNom(const MaillonCandidat* m, const char* nom) {
    return m != nullptr && strcmp(m->cand.nom, nom) == 0;
}

// `premier` is the first candidate of its surname; the others follow it, the
// register being in surname order. Alone, it is the one; with namesakes,
// they are listed and the user picks one by number. Null when the input
// ends or the number is none of theirs, with a message.
MaillonCandidat* choisirHomonyme(Lecteur& l, MaillonCandidat* premier) {
    const char* nom = premier->cand.nom;
    if (!memeNom(premier->suiv, nom)) return premier;
    printf("Plusieurs candidats portent le nom %s :\n", nom);
    for (MaillonCandidat* m = premier; memeNom(m, nom); m = m->suiv)
        printf("%d %s\n", m->cand.numero, m->cand.prenom);
    int numero = 0;
    if (!demanderNumero(l, numero)) return nullptr;
    for (MaillonCandidat* m = premier; memeNom(m, nom); m = m->suiv)
        if (m->cand.numero == numero) return m;
    printf("Aucun candidat %s ne porte le numéro %d, rien n'est modifié\n", nom, numero);
    return nullptr;
}

// Asks for a candidate number until it is no other candidate's.
bool demanderNumeroLibre(Lecteur& l, ListeCandidat liste, int& numero) {
    for (;;) {
        if (!demanderEntier(l, QUESTION_NUMERO, numero)) return false;
        const MaillonCandidat* autre = recherchenum(liste, numero);
        if (autre == nullptr) return true;
        printf("Le numéro %d est déjà celui de %s %s\n", numero, autre->cand.nom, autre->cand.prenom);
    }
}

// In the add path, for a surname that nobody bears: offers to create the
// candidate, with the surname typed (asked again while the file could not
// store it), the rest of the candidate form and one choice. It goes into
// the register after the candidates whose surname is not greater; its
// count is that of its list. Nothing is created when the input ends.
void proposerCreation(Dialogue& d, const char (&nom)[TAILLE_TEXTE]) {
    Lecteur& l = d.lecteur;
    if (!demanderOui(l, QUESTION_CREER)) return;
    Candidat c{};
    memcpy(c.nom, nom, TAILLE_TEXTE);
    while (!unSeulMot(c.nom)) {
        afficher(NOM_REFUSE);
        if (!demanderTexte(l, QUESTION_NOM, c.nom)) return;
    }
    Choix ch;
    if (!demanderNumeroLibre(l, *d.liste, c.numero) || !saisirSuiteCandidat(l, c) ||
        !saisirChoixEnregistrable(l, ch))
        return;
    c.choix = InsertTC(nullptr, ch);
    recompterChoix(c);
    *d.liste = Insert(*d.liste, c);
    d.modifie = true;
    afficherRegistreEnFin(d);
}

// Entry 1 of the submenu: a new choice first in the list of a candidate
// found by surname, or a new candidate.
void ajouterChoix(Dialogue& d) {
    Lecteur& l = d.lecteur;
    afficher(QUESTION_ETUDIANT);
    char nom[TAILLE_TEXTE];
    if (!saisirTexte(l, nom, Texte::mot)) return;
    MaillonCandidat* m = recherchenom(*d.liste, nom);
    if (m == nullptr) {
        printf("Aucun candidat ne porte le nom %s\n", nom);
        proposerCreation(d, nom);
        return;
    }
    m = choisirHomonyme(l, m);
    Choix ch;
    if (m == nullptr || !saisirChoixEnregistrable(l, ch)) return;
    m->cand.choix = InsertTC(m->cand.choix, ch);
    conclureChangement(d, m->cand);
}

// Entry 2: a new choice in the place of one of the candidate's choices.
void modifierChoix(Dialogue& d) {
    MaillonCandidat* m = nullptr;
    MaillonChoix* ancien = demanderChoixExistant(d.lecteur, *d.liste, QUESTION_A_MODIFIER, m);
    if (ancien == nullptr) return;
    Choix nouveau;
    if (!saisirChoixEnregistrable(d.lecteur, nouveau)) return;
    ancien->ch = nouveau;
    conclureChangement(d, m->cand);
}

// Entry 3: removes one of the candidate's choices; after its last one,
// offers to remove the candidate from the register.
void supprimerChoix(Dialogue& d) {
    MaillonCandidat* m = nullptr;
    MaillonChoix* ancien = demanderChoixExistant(d.lecteur, *d.liste, QUESTION_A_SUPPRIMER, m);
    if (ancien == nullptr) return;
    m->cand.choix = SupprimerChoix(m->cand.choix, ancien);
    if (m->cand.choix != nullptr) return conclureChangement(d, m->cand);
    // After its last choice, the register is shown before the question.
    noterChangement(d, m->cand);
    afficherRegistre(d);
    finirLigneAffichee(d);
    if (!demanderOui(d.lecteur, QUESTION_RETIRER)) return;
    *d.liste = SupprimerCandidat(*d.liste, m);
    afficherRegistreEnFin(d);
}

void dialoguer(Dialogue& d) {
    afficher(MENU);
    int choix = 0;
    if (!choisirEntree(d.lecteur, choix)) return;
    if (choix == 3) {
        d.quitter = true;
        return;
    }
    if (choix == 2) {
        afficherRegistre(d);
        return;
    }
    afficher(SOUS_MENU);
    int sous = 0;
    const Reponse r = scannerEntier(d.lecteur, sous);
    if (r == Reponse::fin) return;
    if (r == Reponse::ok && sous == 1) return ajouterChoix(d);
    if (r == Reponse::ok && sous == 2) return modifierChoix(d);
    if (r == Reponse::ok && sous == 3) return supprimerChoix(d);
    // The main menu comes back after this, for a caller that runs it again.
    afficher(ERREUR_SAISIE);
}

// Runs a form on standard input; `*complet`, when given, tells whether every
// field was typed before the end of input.
template <class Fiche>
Fiche remplir(bool (*saisir)(Lecteur&, Fiche&), bool* complet) {
    Lecteur l;
    ouvrirLecteur(l, stdin, false);
    Fiche f;
    const bool ok = saisir(l, f);
    fermerLecteur(l);
    viderSortie();
    if (complet != nullptr) *complet = ok;
    return f;
}

// test, and with `listingLaisse` dialoguerSansListingFinal.
void dialoguerUneFois(ListeCandidat& l, bool* modifie, SuiteDialogue* suite, bool* listingLaisse) {
    Dialogue d;
    d.liste = &l;
    d.listingLaissable = listingLaisse != nullptr;
    ouvrirLecteur(d.lecteur, stdin, false);
    dialoguer(d);
    // Once a read met the end of input, stdin's flag stays set (and no byte
    // is at hand for fermerLecteur to give back).
    const bool entreeFinie = feof(stdin) || ferror(stdin) || d.lecteur.erreurES;
    fermerLecteur(d.lecteur);
    viderSortie();
    if (modifie != nullptr) *modifie = d.modifie;
    if (suite != nullptr) {
        suite->fini = d.quitter || entreeFinie;
        suite->ligneOuverte = d.ligneOuverte;
    }
    if (listingLaisse != nullptr) *listingLaisse = d.listingLaisse;
}

}  // namespace

Candidat lireCandidat(bool* complet) { return remplir(saisirCandidat, complet); }

Choix lirechx(bool* complet) { return remplir(saisirChoix, complet); }

void test(ListeCandidat& l, bool* modifie, SuiteDialogue* suite) { dialoguerUneFois(l, modifie, suite, nullptr); }

void dialoguerSansListingFinal(ListeCandidat& l, bool& modifie, SuiteDialogue& suite, bool& listingLaisse) {
    dialoguerUneFois(l, &modifie, &suite, &listingLaisse);
}
