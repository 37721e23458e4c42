// menu.cpp - the dialogues of the application menu. What the clerk types
// is looked up in the register and handed back as a change: nothing here
// modifies the register, so that the caller decides what to apply it to.
#include "part2/menu.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "part2/saisie.h"
#include "part2/textes.h"
#include "socle/visible.h"

using namespace textes;

namespace {

ListeCandidat registreDe(const Consultation& v) { return v.registre(v.contexte); }

// The record as the dialogue saw it, without the choices, which a change
// does not own.
Candidat ficheVue(const Candidat& c) {
    Candidat vu = c;
    vu.choix = nullptr;
    return vu;
}

// Rank of the node `m` in the list `l`, which holds it.
int rangDe(ListeChoix l, const MaillonChoix* m) {
    int rang = 0;
    for (; l != m; l = l->suiv) ++rang;
    return rang;
}

// A change aimed at the choice `ancien` of the candidate `m`.
Changement surChoix(SorteChangement sorte, const MaillonCandidat* m, const MaillonChoix* ancien) {
    return {.sorte = sorte, .candidat = ficheVue(m->cand), .ancien = ancien->ch,
            .rang = rangDe(m->cand.choix, ancien)};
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
const MaillonCandidat* demanderCandidat(Lecteur& l, const Consultation& v) {
    int numero = 0;
    if (!demanderNumero(l, numero)) return nullptr;
    const MaillonCandidat* m = recherchenum(registreDe(v), numero);
    if (m == nullptr) printf(NUMERO_INCONNU, numero);
    return m;
}

// Asks for a department and finds the first of the candidate's choices in
// it. Null when the input ends, with a message when there is none.
const MaillonChoix* demanderChoixDe(Lecteur& l, const Candidat& c, const char* question) {
    char departement[TAILLE_TEXTE];
    if (!demanderTexte(l, question, departement)) return nullptr;
    const MaillonChoix* m = c.choix;
    while (m != nullptr && strcmp(m->ch.departement, departement) != 0) m = m->suiv;
    if (m == nullptr) printf(DEPARTEMENT_INCONNU, visible(departement).c_str());
    return m;
}

// Asks for a candidate by number, then for one of its choices by
// department; the candidate in `m`. Null when either is not found or the
// input ends.
const MaillonChoix* demanderChoixExistant(Lecteur& l, const Consultation& v, const char* question,
                                          const MaillonCandidat*& m) {
    m = demanderCandidat(l, v);
    return m != nullptr ? demanderChoixDe(l, m->cand, question) : nullptr;
}

bool memeNom(const MaillonCandidat* m, const char* nom) {
    return m != nullptr && strcmp(m->cand.nom, nom) == 0;
}

// `premier` is the first candidate of its surname; the others follow it, the
// register being in surname order. Alone, it is the one; with namesakes,
// they are listed and the user picks one by number. Null when the input
// ends or the number is none of theirs, with a message.
const MaillonCandidat* choisirHomonyme(Lecteur& l, const MaillonCandidat* premier) {
    const char* nom = premier->cand.nom;
    if (!memeNom(premier->suiv, nom)) return premier;
    const std::string montre = visible(nom);
    printf(HOMONYMES, montre.c_str());
    for (const MaillonCandidat* m = premier; memeNom(m, nom); m = m->suiv)
        printf(HOMONYME, m->cand.numero, visible(m->cand.prenom).c_str());
    int numero = 0;
    if (!demanderNumero(l, numero)) return nullptr;
    for (const MaillonCandidat* m = premier; memeNom(m, nom); m = m->suiv)
        if (m->cand.numero == numero) return m;
    printf(HOMONYME_INCONNU, montre.c_str(), numero);
    return nullptr;
}

// Asks for a candidate number until it is no other candidate's.
bool demanderNumeroLibre(Lecteur& l, const Consultation& v, int& numero) {
    for (;;) {
        if (!demanderEntier(l, QUESTION_NUMERO, numero)) return false;
        const MaillonCandidat* autre = recherchenum(registreDe(v), numero);
        if (autre == nullptr) return true;
        printf(NUMERO_PRIS, numero, visible(autre->cand.nom).c_str(), visible(autre->cand.prenom).c_str());
    }
}

// In the add path, for a surname that nobody bears: offers to create the
// candidate, with the surname typed (asked again while the file could not
// store it), the rest of the candidate form and one choice. Nothing when
// the input ends first.
Changement proposerCreation(Lecteur& l, const Consultation& v, const char (&nom)[TAILLE_TEXTE]) {
    if (!demanderOui(l, QUESTION_CREER)) return {};
    Candidat c{};
    memcpy(c.nom, nom, TAILLE_TEXTE);
    while (!unSeulMot(c.nom)) {
        afficher(NOM_REFUSE);
        if (!demanderMot(l, QUESTION_NOM, c.nom)) return {};
    }
    Choix ch;
    if (!demanderNumeroLibre(l, v, c.numero) || !saisirSuiteCandidat(l, c) ||
        !saisirChoixEnregistrable(l, ch))
        return {};
    return {.sorte = SorteChangement::creationCandidat, .candidat = c, .nouveau = ch, .avecChoix = true};
}

// Entry 1 of the submenu: a new choice first in the list of a candidate
// found by surname, or a new candidate.
Changement demanderAjoutChoix(Lecteur& l, const Consultation& v) {
    afficher(QUESTION_ETUDIANT);
    char nom[TAILLE_TEXTE];
    if (!saisirTexte(l, nom, Texte::mot)) return {};
    const MaillonCandidat* m = recherchenom(registreDe(v), nom);
    if (m == nullptr) {
        printf(NOM_INCONNU, visible(nom).c_str());
        return proposerCreation(l, v, nom);
    }
    m = choisirHomonyme(l, m);
    Choix ch;
    if (m == nullptr || !saisirChoixEnregistrable(l, ch)) return {};
    return {.sorte = SorteChangement::ajoutChoix, .candidat = ficheVue(m->cand), .nouveau = ch};
}

// Entry 2: a new choice in the place of one of the candidate's choices.
Changement modifierChoix(Lecteur& l, const Consultation& v) {
    const MaillonCandidat* m = nullptr;
    const MaillonChoix* ancien = demanderChoixExistant(l, v, QUESTION_A_MODIFIER, m);
    if (ancien == nullptr) return {};
    Changement c = surChoix(SorteChangement::remplacementChoix, m, ancien);
    if (!saisirChoixEnregistrable(l, c.nouveau)) return {};
    return c;
}

// Entry 3: one of the candidate's choices taken out.
Changement supprimerChoix(Lecteur& l, const Consultation& v) {
    const MaillonCandidat* m = nullptr;
    const MaillonChoix* ancien = demanderChoixExistant(l, v, QUESTION_A_SUPPRIMER, m);
    if (ancien == nullptr) return {};
    return surChoix(SorteChangement::suppressionChoix, m, ancien);
}

}  // namespace

bool finitDansUneLigne(ListeCandidat l) {
    while (l->suiv != nullptr) l = l->suiv;
    return l->cand.choix == nullptr;
}

bool afficherRegistre(ListeCandidat l) {
    if (l == nullptr) {
        afficher(REGISTRE_VIDE);
        return false;
    }
    AffListeCandidatEchappe(l);
    return finitDansUneLigne(l);
}

Consultation consulter(ListeCandidat* l) {
    return {.registre = [](void* contexte) { return *static_cast<ListeCandidat*>(contexte); },
            .appliquer = [](void* contexte, const Changement& c) {
                return appliquerChangement(*static_cast<ListeCandidat*>(contexte), c);
            },
            .tenu = [](void* contexte) { return *static_cast<ListeCandidat*>(contexte); },
            .contexte = l};
}

Changement dialoguer(Lecteur& lecteur, const Consultation& vue, IssueDialogue& issue) {
    afficher(MENU);
    int choix = 0;
    if (!choisirEntree(lecteur, choix)) return {};
    if (choix == 3) {
        issue.quitter = true;
        return {};
    }
    if (choix == 2) {
        issue.ligneOuverte = afficherRegistre(registreDe(vue));
        return {};
    }
    if (const char* obstacle = vue.obstacle != nullptr ? vue.obstacle(vue.contexte) : nullptr) {
        printf(CONSULTATION_SEULE, obstacle);
        return {};
    }
    afficher(SOUS_MENU);
    int sous = 0;
    const Reponse r = scannerEntier(lecteur, sous);
    if (r == Reponse::fin) return {};
    if (r == Reponse::ok && sous == 1) return demanderAjoutChoix(lecteur, vue);
    if (r == Reponse::ok && sous == 2) return modifierChoix(lecteur, vue);
    if (r == Reponse::ok && sous == 3) return supprimerChoix(lecteur, vue);
    // The main menu comes back after this, for a caller that runs it again.
    afficher(ERREUR_SAISIE);
    return {};
}

Changement proposerRetrait(Lecteur& lecteur, const Candidat& vu) {
    if (!demanderOui(lecteur, QUESTION_RETIRER)) return {};
    Candidat sansChoix = ficheVue(vu);
    sansChoix.nbChoix = 0;  // as the listing just showed it: a removal then takes no one's choices
    return {.sorte = SorteChangement::retraitCandidat, .candidat = sansChoix};
}
