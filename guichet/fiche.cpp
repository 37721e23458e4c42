// fiche.cpp - the candidate's card and its actions.
#include "guichet/fiche.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "guichet/pliage.h"
#include "part2/reponses.h"
#include "guichet/tableau.h"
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

template <class... Valeurs>
std::string ligne(const char* format, Valeurs... valeurs) {
    char texte[256];
    snprintf(texte, sizeof texte, format, valeurs...);
    return texte;
}

bool memeVue(const FicheVue& a, const FicheVue& b) {
    if (!memeFiche(a.fiche, b.fiche) || a.choix.size() != b.choix.size()) return false;
    for (size_t i = 0; i < a.choix.size(); ++i)
        if (!memeChoix(a.choix[i], b.choix[i])) return false;
    return true;
}

bool memeFormation(const Choix& a, const Choix& b) {
    return plier(a.ville) == plier(b.ville) && plier(a.departement) == plier(b.departement);
}

// A candidate chooses a course once: `ch` against its choices but the one
// at `sauf` (-1: none).
bool enDouble(const FicheVue& v, const Choix& ch, int sauf) {
    for (size_t i = 0; i < v.choix.size(); ++i)
        if (static_cast<int>(i) != sauf && memeFormation(v.choix[i], ch)) {
            printf(CHOIX_EN_DOUBLE, v.choix[i].ville, v.choix[i].departement);
            return true;
        }
    return false;
}

// The rank of a choice, from 0, into `rang`; -1 when the clerk cancels.
bool demanderRang(Lecteur& l, const char* format, const FicheVue& v, int& rang) {
    const int n = static_cast<int>(v.choix.size());
    const std::string question = ligne(format, n);
    for (std::string tape;;) {
        if (!demanderLigne(l, question.c_str(), tape)) return false;
        rang = -1;
        if (tape.empty()) return true;
        int k = 0;
        if (lireNumeroTape(tape, k) && k >= 1 && k <= n) {
            rang = k - 1;
            return true;
        }
        printf(RANG_REFUSE, n);
    }
}

Changement surLeCandidat(SorteChangement sorte, const FicheVue& v) {
    return {.sorte = sorte, .candidat = v.fiche, .enOrdre = true};
}

bool ajouter(Lecteur& l, const FicheVue& v, Decision& d) {
    Choix ch;
    if (!saisirChoixGuichet(l, nullptr, ch)) return false;
    if (enDouble(v, ch, -1)) return true;
    d = {.fait = true, .changement = surLeCandidat(SorteChangement::ajoutChoix, v),
         .enregistre = ligne(ENREGISTRE_AJOUT, ch.ville, ch.departement)};
    d.changement.nouveau = ch;
    return true;
}

bool modifier(Lecteur& l, const FicheVue& v, Decision& d) {
    int rang = 0;
    if (!demanderRang(l, QUESTION_RANG_MODIFIER, v, rang)) return false;
    if (rang < 0) return true;
    Choix ch;
    if (!saisirChoixGuichet(l, &v.choix[rang], ch)) return false;
    if (memeChoix(ch, v.choix[rang]) || enDouble(v, ch, rang)) return true;
    d = {.fait = true, .changement = surLeCandidat(SorteChangement::remplacementChoix, v),
         .enregistre = ligne(ENREGISTRE_MODIFICATION, v.choix[rang].ville, v.choix[rang].departement, ch.ville,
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
    if (!demanderOuiNon(l, ligne(CONFIRMER_SUPPRESSION, rang + 1, ch.ville, ch.departement).c_str(), oui))
        return false;
    if (!oui) return true;
    d = {.fait = true, .changement = surLeCandidat(SorteChangement::suppressionChoix, v),
         .enregistre = ligne(ENREGISTRE_SUPPRESSION, ch.ville, ch.departement)};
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
         .enregistre = ligne(ENREGISTRE_CORRECTION, a.numero, c.nom, c.prenom)};
    d.changement.corrige = c;
    return true;
}

// The question says what goes with the candidate, in words that agree
// with the count.
std::string questionRetrait(const Candidat& a) {
    if (a.nbChoix == 0) return ligne(CONFIRMER_RETRAIT_SANS_CHOIX, a.numero, a.nom, a.prenom);
    if (a.nbChoix == 1) return ligne(CONFIRMER_RETRAIT_UN_CHOIX, a.numero, a.nom, a.prenom);
    return ligne(CONFIRMER_RETRAIT, a.numero, a.nom, a.prenom, a.nbChoix);
}

bool retirer(Lecteur& l, const FicheVue& v, Decision& d) {
    const Candidat& a = v.fiche;
    bool oui = false;
    if (!demanderOuiNon(l, questionRetrait(a).c_str(), oui)) return false;
    if (!oui) return true;
    d = {.fait = true, .changement = surLeCandidat(SorteChangement::radiationCandidat, v),
         .enregistre = ligne(ENREGISTRE_RETRAIT, a.numero, a.nom, a.prenom), .sortie = true};
    return true;
}

// Another program may have given the candidate the course typed while the
// clerk typed it: checked again on the register as it now is.
bool enDoubleMaintenant(const Poste& poste, int numero, const Changement& c) {
    if (c.sorte != SorteChangement::ajoutChoix && c.sorte != SorteChangement::remplacementChoix) return false;
    const MaillonCandidat* m = recherchenum(poste.registre(poste.contexte), numero);
    if (m == nullptr) return false;  // the save says the candidate is gone
    const FicheVue v = voir(m);
    int sauf = -1;
    if (c.sorte == SorteChangement::remplacementChoix)
        for (size_t i = 0; i < v.choix.size() && sauf < 0; ++i)
            if (memeChoix(v.choix[i], c.ancien)) sauf = static_cast<int>(i);
    return enDouble(v, c.nouveau, sauf);
}

using Action = bool (*)(Lecteur&, const FicheVue&, Decision&);

// The action of the letter typed; nullptr for q. False while the answer is
// none of the card's letters.
bool actionDe(const std::string& tape, Action& action, bool& choixRequis) {
    choixRequis = false;
    action = nullptr;
    if (tape.size() != 1) return false;
    switch (tape[0] | 0x20) {
    case 'a': action = ajouter; return true;
    case 'm': action = modifier; choixRequis = true; return true;
    case 's': action = supprimer; choixRequis = true; return true;
    case 'c': action = corriger; return true;
    case 'r': action = retirer; return true;
    case 'q': return true;
    }
    return false;
}

bool demanderAction(Lecteur& l, Action& action, bool& choixRequis) {
    for (std::string tape;;) {
        if (!demanderLigne(l, VOTRE_CHOIX, tape)) return false;
        if (actionDe(tape, action, choixRequis)) return true;
        fputs(ACTION_INCONNUE, stdout);
    }
}

}  // namespace

bool saisirChoixGuichet(Lecteur& l, const Choix* actuel, Choix& ch) {
    ch = actuel != nullptr ? *actuel : Choix{};
    return demanderChamp(l, LIBELLE_VILLE, Champ::unMot, actuel != nullptr ? actuel->ville : nullptr, ch.ville) &&
           demanderChamp(l, LIBELLE_DEPARTEMENT, Champ::ligne, actuel != nullptr ? actuel->departement : nullptr,
                         ch.departement) &&
           demanderValeur(l, LIBELLE_VALEUR1, ch.valeur1, ch.valeur1) &&
           demanderValeur(l, LIBELLE_VALEUR2, ch.valeur2, ch.valeur2);
}

bool menerFiche(Lecteur& l, const Poste& poste, int numero) {
    for (;;) {
        const MaillonCandidat* m = recherchenum(poste.registre(poste.contexte), numero);
        if (m == nullptr) {
            printf(PLUS_AU_REGISTRE, numero);
            return true;
        }
        const unsigned lecturesVues = poste.lectures(poste.contexte);
        const FicheVue v = voir(m);
        afficherFiche(v);
        fputs(ACTIONS_FICHE, stdout);
        Action action = nullptr;
        bool choixRequis = false;
        if (!demanderAction(l, action, choixRequis)) return false;
        if (action == nullptr) return true;
        // Another program may have changed the candidate while the card was
        // read: the clerk decides on the card as it now is.
        const MaillonCandidat* maintenant = recherchenum(poste.registre(poste.contexte), numero);
        if (maintenant == nullptr) {
            printf(PLUS_AU_REGISTRE, numero);
            return true;
        }
        if (!memeVue(voir(maintenant), v)) {
            fputs(FICHE_CHANGEE, stdout);
            continue;
        }
        if (const char* obstacle = poste.obstacle(poste.contexte)) {
            printf("%s\n", obstacle);
            continue;
        }
        if (choixRequis && v.choix.empty()) {
            fputs(SANS_CHOIX_A_CHANGER, stdout);
            continue;
        }
        Decision d;
        if (!action(l, v, d)) return false;
        if (!d.fait || enDoubleMaintenant(poste, numero, d.changement)) {
            fputs(RIEN_CHANGE, stdout);
            continue;
        }
        if (!poste.enregistrer(poste.contexte, d.changement, lecturesVues)) continue;
        fputs(d.enregistre.c_str(), stdout);
        if (d.sortie) return true;
    }
}
