// guichet.cpp - the clerk's main menu, the search and the new candidate.
#include "guichet/guichet.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "socle/abandon.h"
#include "socle/descripteurs.h"
#include "guichet/fiche.h"
#include "socle/messages.h"
#include "guichet/pageur.h"
#include "part2/pliage.h"
#include "part2/reponses.h"
#include "guichet/tableau.h"
#include "part2/textes.h"

using namespace textes;

namespace {

void afficherMenu(int n) {
    printf(EN_TETE_REGISTRE, n, n > 1 ? "s" : "");
    fputs(MENU_GUICHET, stdout);
}

// The menu's entry typed: 0 to 4; q stands for 0.
bool demanderEntree(Lecteur& l, int& entree) {
    for (std::string tape;;) {
        if (!demanderLigne(l, VOTRE_CHOIX, tape)) return false;
        if (tape.size() == 1 && (tape[0] == 'q' || tape[0] == 'Q')) {
            entree = 0;
            return true;
        }
        if (tape.size() == 1 && tape[0] >= '0' && tape[0] <= '4') {
            entree = tape[0] - '0';
            return true;
        }
        fputs(CHOIX_MENU_INCONNU, stdout);
    }
}

// The candidates whose surname begins with `debut` as the clerk typed it,
// in register order: one pass over the register, which must not be read
// again while they are used.
std::vector<const Candidat*> parNom(ListeCandidat l, const std::string& debut) {
    const std::string cherche = plier(debut.c_str());
    std::vector<const Candidat*> trouves;
    for (; l != nullptr; l = l->suiv)
        if (commencePar(plier(l->cand.nom), cherche)) trouves.push_back(&l->cand);
    return trouves;
}

// Among several found, the one the clerk picks by number; `choisi` false
// when the clerk goes back to the menu.
bool choisirParmi(Lecteur& l, const std::vector<const Candidat*>& trouves, bool& choisi, int& numero) {
    printf(TROUVES, static_cast<int>(trouves.size()));
    std::vector<int> numeros;
    numeros.reserve(trouves.size());
    for (const Candidat* c : trouves) {
        printf(LIGNE_TROUVE, c->numero, c->nom, c->prenom, c->nbChoix);
        numeros.push_back(c->numero);
    }
    // The register may be read anew while the clerk answers: only the
    // numbers are kept past this point.
    std::sort(numeros.begin(), numeros.end());
    for (std::string tape;;) {
        choisi = false;
        if (!demanderLigne(l, QUESTION_LEQUEL, tape)) return false;
        if (tape.empty()) return true;
        if (lireNumeroTape(tape, numero) && std::binary_search(numeros.begin(), numeros.end(), numero))
            return choisi = true;
        fputs(PAS_DANS_LA_LISTE, stdout);
    }
}

bool rechercher(Lecteur& l, RegistrePartage& r) {
    std::string tape;
    do {
        if (!demanderLigne(l, QUESTION_RECHERCHE, tape)) return false;
        if (tape.empty()) fputs(REPONSE_OBLIGATOIRE, stdout);
    } while (tape.empty());
    int numero = 0;
    if (lireNumeroTape(tape, numero)) {
        if (recherchenum(registreAJour(r), numero) != nullptr) return menerFiche(l, r, numero);
        printf(AUCUN_NUMERO, tape.c_str());
        return true;
    }
    const std::vector<const Candidat*> trouves = parNom(registreAJour(r), tape);
    if (trouves.empty()) {
        printf(AUCUN_NOM, tape.c_str());
        return true;
    }
    if (trouves.size() == 1) return menerFiche(l, r, trouves[0]->numero);
    bool choisi = false;
    if (!choisirParmi(l, trouves, choisi, numero)) return false;
    return !choisi || menerFiche(l, r, numero);
}

// `propose`: the clerk took the number proposed with Enter.
bool demanderNouveauNumero(Lecteur& l, RegistrePartage& r, int& numero, bool& propose) {
    for (std::string tape;;) {
        const int libre = premierNumeroLibre(registreAJour(r));
        char question[96];
        if (libre > 0) snprintf(question, sizeof question, QUESTION_NOUVEAU_NUMERO, libre);
        else snprintf(question, sizeof question, "%s", QUESTION_NOUVEAU_NUMERO_SANS);
        if (!demanderLigne(l, question, tape)) return false;
        propose = tape.empty() && libre > 0;
        if (propose) numero = libre;
        else if (!lireNumeroTape(tape, numero)) {
            fputs(NUMERO_REFUSE, stdout);
            continue;
        }
        const MaillonCandidat* autre = recherchenum(registreAJour(r), numero);
        if (autre == nullptr) return true;
        printf(NUMERO_DEJA_PRIS, numero, autre->cand.nom, autre->cand.prenom);
    }
}

// The candidates who bear `nom` already, case and accents aside; whether
// the clerk creates another one all the same.
bool accepterHomonymes(Lecteur& l, RegistrePartage& r, const char* nom, bool& creer) {
    creer = true;
    const std::string plie = plier(nom);
    bool vu = false;
    for (ListeCandidat m = registreAJour(r); m != nullptr; m = m->suiv) {
        if (plier(m->cand.nom) != plie) continue;
        if (!vu) fputs(HOMONYMES_AU_REGISTRE, stdout);
        vu = true;
        printf(LIGNE_TROUVE, m->cand.numero, m->cand.nom, m->cand.prenom, m->cand.nbChoix);
    }
    return !vu || demanderOuiNon(l, CREER_QUAND_MEME, creer);
}

bool nouveauCandidat(Lecteur& l, RegistrePartage& r) {
    if (const char* obstacle = obstacleAuxChangements(r)) {
        printf("%s\n", obstacle);
        return true;
    }
    registreAJour(r);  // brought up to date before the form, which is typed on it
    const unsigned lecturesVues = r.lectures;
    Candidat c{};
    bool creer = true;
    bool propose = false;
    if (!demanderNouveauNumero(l, r, c.numero, propose) || !demanderChamp(l, LIBELLE_NOM, Champ::unMot, nullptr, c.nom) ||
        !accepterHomonymes(l, r, c.nom, creer))
        return false;
    if (!creer) {
        fputs(RIEN_CREE, stdout);
        return true;
    }
    bool avecChoix = false;
    Changement ch{.sorte = SorteChangement::creationCandidat};
    if (!demanderChamp(l, LIBELLE_PRENOM, Champ::ligne, nullptr, c.prenom) ||
        !demanderMoyenne(l, LIBELLE_MATHS, nullptr, c.moyMaths) ||
        !demanderMoyenne(l, LIBELLE_FRANCAIS, nullptr, c.moyFrancais) ||
        !demanderMoyenne(l, LIBELLE_ANGLAIS, nullptr, c.moyAnglais) ||
        !demanderMoyenne(l, LIBELLE_SPECIALITE, nullptr, c.moySpecialite) ||
        !demanderOuiNon(l, AJOUTER_CHOIX_MAINTENANT, avecChoix) ||
        (avecChoix && !saisirChoixGuichet(l, nullptr, ch.nouveau)))
        return false;
    ch.avecChoix = avecChoix;
    ch.candidat = c;
    ch.numeroPropose = propose;
    while (!enregistrerAuGuichet(r, ch, lecturesVues)) {
        // A number the clerk typed, taken meanwhile: only the number is asked again.
        if (r.fin != Situation::aucune || r.dernierRefus != Refus::numeroPris) return r.fin == Situation::aucune;
        if (!demanderNouveauNumero(l, r, ch.candidat.numero, ch.numeroPropose)) return false;
    }
    c.numero = r.dernierNumeroCree;  // the next free one, when the one proposed was taken meanwhile
    printf(ENREGISTRE_CREATION, c.numero, c.nom, c.prenom);
    return menerFiche(l, r, c.numero);
}

bool formation(Lecteur& l, RegistrePartage& r) {
    std::string ville, departement;
    if (!demanderLigne(l, QUESTION_FORMATION_VILLE, ville) ||
        !demanderLigne(l, QUESTION_FORMATION_DEPARTEMENT, departement))
        return false;
    afficherFormation(registreAJour(r), ville.c_str(), departement.c_str());
    return true;
}

// The register, through the pager when it is longer than the terminal's
// screen. A Ctrl-C meanwhile was the pager's, or came while the listing
// was printed: no form was under way, and the menu comes back as usual.
void montrerRegistre(ListeCandidat l) {
    paginer([l](FILE* f) { afficherTableau(f, l); });
    oublierInterruption();
}

// One entry of the menu; false when the input ended.
bool entree(Lecteur& l, RegistrePartage& r, int choix) {
    switch (choix) {
    case 1: return rechercher(l, r);
    case 2: return nouveauCandidat(l, r);
    case 3: montrerRegistre(registreAJour(r)); return true;
    case 4: return formation(l, r);
    }
    return true;
}

}  // namespace

int menerGuichet(RegistrePartage& r) {
    Lecteur l;
    ouvrirLecteurConsole(l, stdin);
    surveillerInterruption();
    int statut = 0;
    for (;;) {
        registreAJour(r);  // brought up to date before it is counted
        afficherMenu(candidatsDuRegistre(r));
        int choix = 0;
        const bool choisi = demanderEntree(l, choix);
        const bool suite = choisi && entree(l, r, choix);
        if (r.fin != Situation::aucune) break;  // a save ended the session, said
        if (!suite && interruptionRecue()) {
            if (!choisi) {
                putchar('\n');  // Ctrl-C at the menu quits, as 0 does
                break;
            }
            oublierInterruption();
            fputs(SAISIE_ABANDONNEE, stdout);
            continue;
        }
        if (!suite) {
            // The end of input, or input that cannot be read on: what was
            // saved stays saved.
            if (const char* refus = entreeRefusee(l)) {
                putchar('\n');
                printf(refus, strerror(l.erreurSysteme));
                statut = STATUT_ECHEC;
            } else {
                fputs(FIN_DE_SAISIE, stdout);
            }
            break;
        }
        if (choix == 0) break;
    }
    fermerLecteur(l);
    viderSortie();
    return statut;
}
