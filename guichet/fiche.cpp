// fiche.cpp - the candidate's card and its actions.
#include "guichet/fiche.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "guichet/historique.h"
#include "guichet/ecran.h"
#include "part2/reponses.h"
#include "socle/abandon.h"
#include "guichet/tableau.h"
#include "part2/saisie.h"
#include "part2/textes.h"

using namespace textes;

namespace {

// What an action decided: a change to save, with the line that says it is
// saved, or nothing (the reason already said).
struct Decision {
    bool fait = false;
    Changement changement;
    std::string enregistre;
    bool sortie = false;  // the candidate leaves the register: back to the menu
};


bool memeVue(const FicheVue& a, const FicheVue& b) {
    if (!memeFiche(a.fiche, b.fiche) || a.choix.size() != b.choix.size()) return false;
    for (size_t i = 0; i < a.choix.size(); ++i)
        if (!memeChoix(a.choix[i], b.choix[i])) return false;
    return true;
}

// The rank of a choice, from 0, into `rang`; -1 when the clerk cancels.
bool demanderRang(Lecteur& l, const char* format, const FicheVue& v, int& rang) {
    const int n = static_cast<int>(v.choix.size());
    const std::string question = former(format, n);
    for (std::string tape;;) {
        if (!demanderLigne(l, question.c_str(), tape)) return false;
        rang = -1;
        if (tape.empty()) return true;
        int k = 0;
        if (lireNumeroTape(tape, k) && k >= 1 && k <= n) {
            rang = k - 1;
            return true;
        }
        dire(RANG_REFUSE, n);
    }
}

Changement surLeCandidat(SorteChangement sorte, const FicheVue& v) {
    return {.sorte = sorte, .candidat = v.fiche, .enOrdre = true};
}

bool ajouterUnChoix(Lecteur& l, const FicheVue& v, Decision& d) {
    Choix ch;
    bool enDouble = false;
    if (!saisirChoixGuichet(l, nullptr, ch, v.choix, -1, enDouble)) return false;
    if (enDouble) return true;
    d = {.fait = true, .changement = surLeCandidat(SorteChangement::ajoutChoix, v),
         .enregistre = former(ENREGISTRE_AJOUT, ch.ville, ch.departement)};
    d.changement.nouveau = ch;
    return true;
}

bool modifier(Lecteur& l, const FicheVue& v, Decision& d) {
    int rang = 0;
    if (!demanderRang(l, QUESTION_RANG_MODIFIER, v, rang)) return false;
    if (rang < 0) return true;
    Choix ch;
    bool enDouble = false;
    if (!saisirChoixGuichet(l, &v.choix[rang], ch, v.choix, rang, enDouble)) return false;
    if (enDouble) return true;
    if (memeChoix(ch, v.choix[rang])) return true;
    d = {.fait = true, .changement = surLeCandidat(SorteChangement::remplacementChoix, v),
         .enregistre = former(ENREGISTRE_MODIFICATION, v.choix[rang].ville, v.choix[rang].departement, ch.ville,
                             ch.departement, ch.valeur1, ch.valeur2)};
    d.changement.ancien = v.choix[rang];
    d.changement.rang = rang;
    d.changement.nouveau = ch;
    return true;
}

bool supprimer(Lecteur& l, const FicheVue& v, Decision& d) {
    int rang = 0;
    if (!demanderRang(l, QUESTION_RANG_SUPPRIMER, v, rang)) return false;
    if (rang < 0) return true;
    const Choix& ch = v.choix[rang];
    bool oui = false;
    if (!demanderOuiNon(l, former(CONFIRMER_SUPPRESSION, rang + 1, ch.ville, ch.departement).c_str(), false,
                        AIDE_SUPPRESSION, oui))
        return false;
    if (!oui) return true;
    d = {.fait = true, .changement = surLeCandidat(SorteChangement::suppressionChoix, v),
         .enregistre = former(ENREGISTRE_SUPPRESSION, ch.ville, ch.departement)};
    d.changement.ancien = ch;
    d.changement.rang = rang;
    return true;
}

bool corriger(Lecteur& l, const FicheVue& v, Decision& d) {
    const Candidat& a = v.fiche;
    Candidat c = a;
    if (!demanderChamp(l, LIBELLE_NOM, Champ::unMot, a.nom, c.nom) ||
        !demanderChamp(l, LIBELLE_PRENOM, Champ::ligne, a.prenom, c.prenom) ||
        !demanderMoyenne(l, LIBELLE_MATHS, &a.moyMaths, c.moyMaths) ||
        !demanderMoyenne(l, LIBELLE_FRANCAIS, &a.moyFrancais, c.moyFrancais) ||
        !demanderMoyenne(l, LIBELLE_ANGLAIS, &a.moyAnglais, c.moyAnglais) ||
        !demanderMoyenne(l, LIBELLE_SPECIALITE, &a.moySpecialite, c.moySpecialite))
        return false;
    if (memeFiche(a, c)) return true;  // every field kept: nothing to save
    d = {.fait = true, .changement = surLeCandidat(SorteChangement::correctionCandidat, v),
         .enregistre = former(ENREGISTRE_CORRECTION, a.numero, c.nom, c.prenom)};
    d.changement.corrige = c;
    return true;
}

// The question says what goes with the candidate, in words that agree
// with the count.
std::string questionRetrait(const Candidat& a) {
    if (a.nbChoix == 0) return former(CONFIRMER_RETRAIT_SANS_CHOIX, a.numero, a.nom, a.prenom);
    if (a.nbChoix == 1) return former(CONFIRMER_RETRAIT_UN_CHOIX, a.numero, a.nom, a.prenom);
    return former(CONFIRMER_RETRAIT, a.numero, a.nom, a.prenom, a.nbChoix);
}

bool retirer(Lecteur& l, const FicheVue& v, Decision& d) {
    const Candidat& a = v.fiche;
    bool oui = false;
    if (!demanderOuiNon(l, questionRetrait(a).c_str(), false, AIDE_RETRAIT, oui)) return false;
    if (!oui) return true;
    d = {.fait = true, .changement = surLeCandidat(SorteChangement::retraitCandidat, v),
         .enregistre = former(ENREGISTRE_RETRAIT, a.numero, a.nom, a.prenom), .sortie = true};
    return true;
}

// A candidate chooses a course once. Another program may have given the
// candidate the course typed while the clerk typed it: the rule is checked
// on the register as it now is, before the save, which checks it again
// under the lock, so that the clerk is told in the card's own words.
bool enDoubleMaintenant(RegistrePartage& r, const Changement& c) {
    const ListeCandidat l = registreAJour(r);
    if (examinerChangement(l, c) != Refus::formationEnDouble) return false;
    const Choix* deja = formationEnDouble(candidatVise(l, c.candidat), c);
    dire(CHOIX_EN_DOUBLE, deja->ville, deja->departement);
    return true;
}

// The card's `h`: answered by menerFiche itself, which knows the register's journal.
bool voirHistorique(Lecteur&, const FicheVue&, Decision&) { return true; }

using Action = bool (*)(Lecteur&, const FicheVue&, Decision&);

// The card's actions, in the order shown; q goes back to the menu. An
// action is one line here.
struct ActionFiche {
    char lettre;
    const char* libelle;
    Action action;
    bool choixRequis;  // acts on one of the candidate's choices
};

constexpr ActionFiche ACTIONS[] = {
    {'a', ACTION_AJOUTER, ajouterUnChoix, false},
    {'m', ACTION_MODIFIER, modifier, true},
    {'s', ACTION_SUPPRIMER, supprimer, true},
    {'c', ACTION_CORRIGER, corriger, false},
    {'r', ACTION_RETIRER, retirer, false},
    {'h', ACTION_HISTORIQUE, voirHistorique, false},
};

void afficherActions() {
    for (const ActionFiche& a : ACTIONS) printf(MENU_LIGNE, a.lettre, a.libelle);
    dire("%s", ACTION_RETOUR);
}

// The action of the letter typed; nullptr for q. False while the answer is
// none of the card's letters.
bool actionDe(const std::string& tape, const ActionFiche*& action) {
    action = nullptr;
    if (tape.size() != 1) return false;
    if ((tape[0] | 0x20) == 'q') return true;
    for (const ActionFiche& a : ACTIONS)
        if ((tape[0] | 0x20) == a.lettre) {
            action = &a;
            return true;
        }
    return false;
}

bool demanderAction(Lecteur& l, const ActionFiche*& action) {
    for (std::string tape;;) {
        if (!demanderLigne(l, VOTRE_CHOIX, tape)) return false;
        if (actionDe(tape, action)) return true;
        dire(ACTION_INCONNUE, touchesDe(ACTIONS, &ActionFiche::lettre).c_str());
    }
}

}  // namespace

bool enregistrerAuGuichet(RegistrePartage& r, const Changement& c, unsigned lecturesVues) {
    // Read again since the screen showed what the change was typed on: the
    // clerk is told, as when the save itself finds it changed.
    registreAJour(r);
    const bool change = r.lectures != lecturesVues;
    const Application a = appliquerAuRegistre(r, c);
    if (!a) {
        char raison[TAILLE_REFUS];
        decrireRefus(r.liste, c, a.refus, raison);
        // The candidate still has its number, but another program changed
        // its record meanwhile: it is there, only not as the clerk saw it.
        if (a.refus == Refus::candidatAbsent && recherchenum(r.liste, c.candidat.numero) != nullptr)
            snprintf(raison, sizeof raison, REFUS_FICHE_MODIFIEE, c.candidat.numero);
        dire(CHANGEMENT_IMPOSSIBLE, raison);
        direDernierAuteur(r.registre, c.candidat.numero);
        return false;
    }
    bool ligneOuverte = false;
    const Enregistrement e = enregistrerChangements(r, &c, 1, ligneOuverte);
    if (e.enregistre && (e.relu || change)) {
        dire("%s", RELU_ET_ENREGISTRE);
        direDernierAuteur(r.registre, -1, true);
    }
    return e.enregistre;
}

bool saisirChoixGuichet(Lecteur& l, const Choix* actuel, Choix& ch, const std::vector<Choix>& autres, int rang,
                        bool& enDouble) {
    ch = actuel != nullptr ? *actuel : Choix{};
    enDouble = false;
    if (!demanderChamp(l, LIBELLE_VILLE, Champ::unMot, actuel != nullptr ? actuel->ville : nullptr, ch.ville) ||
        !demanderChamp(l, LIBELLE_DEPARTEMENT, Champ::ligne, actuel != nullptr ? actuel->departement : nullptr,
                       ch.departement))
        return false;
    // A course once per candidate: said before the values are typed.
    for (size_t i = 0; i < autres.size(); ++i)
        if (static_cast<int>(i) != rang && memeFormation(autres[i], ch)) {
            dire(CHOIX_EN_DOUBLE, autres[i].ville, autres[i].departement);
            enDouble = true;
            return true;
        }
    return demanderValeur(l, LIBELLE_VALEUR1, ch.valeur1, ch.valeur1) &&
           demanderValeur(l, LIBELLE_VALEUR2, ch.valeur2, ch.valeur2);
}

bool menerFiche(Lecteur& l, RegistrePartage& r, int numero) {
    for (;;) {
        const MaillonCandidat* m = recherchenum(registreAJour(r), numero);
        if (m == nullptr) {
            dire(PLUS_AU_REGISTRE, numero);
            return true;
        }
        const unsigned lecturesVues = r.lectures;
        const FicheVue v = voir(m);
        afficherFiche(v);
        afficherActions();
        const ActionFiche* action = nullptr;
        if (!demanderAction(l, action)) {
            if (!interruptionRecue()) return false;
            oublierInterruption();  // Ctrl-C at the card: back to the menu
            putchar('\n');
            return true;
        }
        if (action == nullptr) return true;
        if (action->action == voirHistorique) {
            afficherHistorique(r.registre, numero);
            continue;
        }
        // Another program may have changed the candidate while the card was
        // read: the clerk decides on the card as it now is.
        const MaillonCandidat* maintenant = recherchenum(registreAJour(r), numero);
        if (maintenant == nullptr) {
            dire(PLUS_AU_REGISTRE, numero);
            return true;
        }
        if (!memeVue(voir(maintenant), v)) {
            dire("%s", FICHE_CHANGEE);
            direDernierAuteur(r.registre, numero);
            continue;
        }
        if (const char* obstacle = obstacleAuxChangements(r)) {
            dire("%s\n", obstacle);
            continue;
        }
        if (action->choixRequis && v.choix.empty()) {
            dire("%s", SANS_CHOIX_A_CHANGER);
            continue;
        }
        Decision d;
        if (!action->action(l, v, d)) {
            if (!interruptionRecue()) return false;
            // Ctrl-C in a form: back to the card, nothing changed.
            oublierInterruption();
            dire("%s", SAISIE_ABANDONNEE);
            continue;
        }
        if (!d.fait || enDoubleMaintenant(r, d.changement)) {
            dire("%s", RIEN_CHANGE);
            continue;
        }
        if (!enregistrerAuGuichet(r, d.changement, lecturesVues)) {
            if (r.fin != Situation::aucune) return false;  // the session is over
            continue;
        }
        fputs(d.enregistre.c_str(), stdout);  // formed escaped
        if (d.sortie) return true;
    }
}
