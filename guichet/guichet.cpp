// guichet.cpp - the clerk's main menu, the search and the new candidate.
#include "guichet/guichet.h"

#include <algorithm>
#include <iterator>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "guichet/annulation.h"
#include "socle/abandon.h"
#include "socle/descripteurs.h"
#include "guichet/ecran.h"
#include "guichet/fiche.h"
#include "guichet/ordre.h"
#include "socle/messages.h"
#include "guichet/pageur.h"
#include "part2/pliage.h"
#include "part2/reponses.h"
#include "guichet/tableau.h"
#include "part2/textes.h"

using namespace textes;

namespace {

// The main menu's entries, in the order shown; 0 (or q) quits. An entry
// is one line here.
struct EntreeMenu {
    char touche;
    const char* libelle;
    bool (*faire)(Lecteur&, RegistrePartage&);
};

bool rechercher(Lecteur& l, RegistrePartage& r);
bool nouveauCandidat(Lecteur& l, RegistrePartage& r);
bool montrerRegistre(Lecteur& l, RegistrePartage& r);
bool formation(Lecteur& l, RegistrePartage& r);

constexpr EntreeMenu ENTREES_MENU[] = {
    {'1', MENU_RECHERCHER, rechercher},
    {'2', MENU_NOUVEAU, nouveauCandidat},
    {'3', MENU_REGISTRE, montrerRegistre},
    {'4', MENU_FORMATION, formation},
    {'5', MENU_ANNULER, annulerDerniereModification},
};

// The menu for a register of `n` candidates, its prompt last: what a
// listing must leave room for on the screen.
std::string texteDuMenu(int n) {
    std::string menu = former(EN_TETE_REGISTRE, enGroupes(n).c_str(), n > 1 ? "s" : "");
    for (const EntreeMenu& e : ENTREES_MENU) menu += former(MENU_LIGNE, e.touche, e.libelle);
    return menu + MENU_QUITTER + VOTRE_CHOIX;
}

void afficherMenu(int n) {
    const std::string menu = texteDuMenu(n);
    fwrite(menu.data(), 1, menu.size() - strlen(VOTRE_CHOIX), stdout);  // the prompt is the question's
}

// The menu's entry typed; nullptr for 0 or q.
bool demanderEntree(Lecteur& l, const EntreeMenu*& entree) {
    for (std::string tape;;) {
        if (!demanderLigne(l, VOTRE_CHOIX, tape)) return false;
        entree = nullptr;
        if (tape == "0" || tape == "q" || tape == "Q") return true;
        for (const EntreeMenu& e : ENTREES_MENU)
            if (tape.size() == 1 && tape[0] == e.touche) {
                entree = &e;
                return true;
            }
        dire(CHOIX_MENU_INCONNU, touchesDe(ENTREES_MENU, &EntreeMenu::touche).c_str());
    }
}

// Among several found, the one the clerk picks by number; `choisi` false
// when the clerk goes back to the menu. The list goes through the pager
// when it is longer than the screen, its count first.
bool choisirParmi(Lecteur& l, const std::vector<const Candidat*>& trouves, bool& choisi, int& numero) {
    std::vector<int> numeros;
    numeros.reserve(trouves.size());
    for (const Candidat* c : trouves) numeros.push_back(c->numero);
    paginer([&](FILE* f) {
        fputs(former(TROUVES, enGroupes(static_cast<long long>(trouves.size())).c_str()).c_str(), f);
        std::string lignes;
        for (size_t i = 0; i < trouves.size() && !ferror(f); ++i) {
            const Candidat* c = trouves[i];
            lignes += former(LIGNE_TROUVE, c->numero, c->nom, c->prenom, c->nbChoix);
            if (lignes.size() >= (1 << 16) || i + 1 == trouves.size()) {
                fwrite(lignes.data(), 1, lignes.size(), f);
                lignes.clear();
            }
        }
    }, QUESTION_LEQUEL);
    oublierInterruption();  // a Ctrl-C meanwhile was the pager's
    // The register may be read anew while the clerk answers: only the
    // numbers are kept past this point.
    std::sort(numeros.begin(), numeros.end());
    for (std::string tape;;) {
        choisi = false;
        if (!demanderLigne(l, QUESTION_LEQUEL, tape)) return false;
        if (tape.empty()) return true;
        if (lireNumeroTape(tape, numero) && std::binary_search(numeros.begin(), numeros.end(), numero))
            return choisi = true;
        dire("%s", PAS_DANS_LA_LISTE);
    }
}

bool toutEnChiffres(const std::string& tape) {
    return !tape.empty() && tape.find_first_not_of("0123456789") == std::string::npos;
}

bool rechercher(Lecteur& l, RegistrePartage& r) {
    std::string tape;
    if (!demanderLigne(l, QUESTION_RECHERCHE, tape)) return false;
    if (tape.empty()) return true;  // back to the menu
    int numero = 0;
    if (toutEnChiffres(tape)) {
        if (lireNumeroTape(tape, numero) && recherchenum(registreAJour(r), numero) != nullptr)
            return menerFiche(l, r, numero);
        dire(AUCUN_NUMERO, tape.c_str());
        return true;
    }
    const std::vector<const Candidat*> trouves = chercher(candidatsDe(registreAJour(r)), lireRecherche(tape));
    if (trouves.empty()) {
        dire(AUCUN_NOM, tape.c_str());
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
            fputs(toutEnChiffres(tape) ? NUMERO_TROP_GRAND : NUMERO_REFUSE, stdout);
            continue;
        }
        const MaillonCandidat* autre = recherchenum(registreAJour(r), numero);
        if (autre == nullptr) return true;
        dire(NUMERO_DEJA_PRIS, numero, autre->cand.nom, autre->cand.prenom);
    }
}

// The candidates who bear `nom` and `prenom` already, case and accents
// aside; whether the clerk creates another one all the same (Enter: no).
bool accepterHomonymes(Lecteur& l, RegistrePartage& r, const Candidat& c, bool& creer) {
    creer = true;
    const std::string nom = plier(c.nom), prenom = plier(c.prenom);
    std::vector<const Candidat*> homonymes;
    for (ListeCandidat m = registreAJour(r); m != nullptr; m = m->suiv)
        if (plier(m->cand.nom) == nom && plier(m->cand.prenom) == prenom) homonymes.push_back(&m->cand);
    if (homonymes.empty()) return true;
    rangerEnFrancais(homonymes);
    dire("%s", HOMONYMES_AU_REGISTRE);
    for (const Candidat* h : homonymes) dire(LIGNE_TROUVE, h->numero, h->nom, h->prenom, h->nbChoix);
    return demanderOuiNon(l, CREER_QUAND_MEME, false, AIDE_HOMONYME, creer);
}

// A form abandoned by Ctrl-C: said, and the level above comes back.
bool formeAbandonnee() {
    if (!interruptionRecue()) return false;
    oublierInterruption();
    dire("%s", SAISIE_ABANDONNEE);
    return true;
}

// The first choice of a new candidate, once it is saved: Ctrl-C at the
// question or in the form saves no choice and keeps the candidate.
bool premierChoix(Lecteur& l, RegistrePartage& r, int numero) {
    bool avecChoix = false;
    if (!demanderOuiNon(l, AJOUTER_CHOIX_MAINTENANT, true, AIDE_PREMIER_CHOIX, avecChoix)) return false;
    if (!avecChoix) return true;
    const MaillonCandidat* m = recherchenum(registreAJour(r), numero);
    if (m == nullptr) return true;
    const unsigned lecturesVues = r.lectures;
    const FicheVue v = voir(m);
    Choix ch;
    bool enDouble = false;
    if (!saisirChoixGuichet(l, nullptr, ch, v.choix, -1, enDouble)) return formeAbandonnee();
    if (enDouble) return true;
    Changement c{.sorte = SorteChangement::ajoutChoix, .candidat = v.fiche, .enOrdre = true};
    c.nouveau = ch;
    if (enregistrerAuGuichet(r, c, lecturesVues)) dire(ENREGISTRE_AJOUT, ch.ville, ch.departement);
    return r.fin == Situation::aucune;
}

bool nouveauCandidat(Lecteur& l, RegistrePartage& r) {
    if (const char* obstacle = obstacleAuxChangements(r)) {
        dire("%s\n", obstacle);
        return true;
    }
    registreAJour(r);  // brought up to date before the form, which is typed on it
    const unsigned lecturesVues = r.lectures;
    Candidat c{};
    bool creer = true;
    bool propose = false;
    if (!demanderNouveauNumero(l, r, c.numero, propose) || !demanderChamp(l, LIBELLE_NOM, Champ::unMot, nullptr, c.nom) ||
        !demanderChamp(l, LIBELLE_PRENOM, Champ::ligne, nullptr, c.prenom) || !accepterHomonymes(l, r, c, creer))
        return false;
    if (!creer) {
        dire("%s", RIEN_CREE);
        return true;
    }
    if (!demanderMoyenne(l, LIBELLE_MATHS, nullptr, c.moyMaths) ||
        !demanderMoyenne(l, LIBELLE_FRANCAIS, nullptr, c.moyFrancais) ||
        !demanderMoyenne(l, LIBELLE_ANGLAIS, nullptr, c.moyAnglais) ||
        !demanderMoyenne(l, LIBELLE_SPECIALITE, nullptr, c.moySpecialite))
        return false;
    Changement ch{.sorte = SorteChangement::creationCandidat};
    ch.avecChoix = false;
    ch.candidat = c;
    ch.numeroPropose = propose;
    while (!enregistrerAuGuichet(r, ch, lecturesVues)) {
        // A number the clerk typed, taken meanwhile: only the number is asked again.
        if (r.fin != Situation::aucune || r.dernierRefus != Refus::numeroPris) return r.fin == Situation::aucune;
        if (!demanderNouveauNumero(l, r, ch.candidat.numero, ch.numeroPropose)) return false;
    }
    c.numero = r.dernierNumeroCree;  // the next free one, when the one proposed was taken meanwhile
    dire(ENREGISTRE_CREATION, c.numero, c.nom, c.prenom);
    if (!premierChoix(l, r, c.numero)) return false;
    return menerFiche(l, r, c.numero);
}

bool formation(Lecteur& l, RegistrePartage& r) {
    std::string ville, departement;
    if (!demanderLigne(l, QUESTION_FORMATION_VILLE, ville) ||
        !demanderLigne(l, QUESTION_FORMATION_DEPARTEMENT, departement))
        return false;
    const ListeCandidat liste = registreAJour(r);
    paginer([&](FILE* f) { afficherFormation(f, liste, ville.c_str(), departement.c_str()); },
            texteDuMenu(candidatsDuRegistre(r)));
    oublierInterruption();
    return true;
}

// The register, through the pager when it is longer than the terminal's
// screen. A Ctrl-C meanwhile was the pager's, or came while the listing
// was printed: no form was under way, and the menu comes back as usual.
bool montrerRegistre(Lecteur&, RegistrePartage& r) {
    const ListeCandidat liste = registreAJour(r);
    paginer([liste](FILE* f) { afficherTableau(f, liste); }, texteDuMenu(candidatsDuRegistre(r)));
    oublierInterruption();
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
        const EntreeMenu* choix = nullptr;
        const bool choisi = demanderEntree(l, choix);
        const bool suite = choisi && (choix == nullptr || choix->faire(l, r));
        if (r.fin != Situation::aucune) break;  // a save ended the session, said
        if (!suite && interruptionRecue()) {
            oublierInterruption();
            if (!choisi) {
                dire("%s", FIN_DE_SAISIE);  // Ctrl-C at the menu ends the session, as Ctrl-D does
                break;
            }
            dire("%s", SAISIE_ABANDONNEE);
            continue;
        }
        if (!suite) {
            // The end of input, or input that cannot be read on: what was
            // saved stays saved.
            if (const char* refus = entreeRefusee(l)) {
                putchar('\n');
                printf(refus, raisonEnFrancais(l.erreurSysteme));
                statut = STATUT_ECHEC;
            } else {
                dire("%s", FIN_DE_SAISIE);
            }
            break;
        }
        if (choix == nullptr) break;
    }
    fermerLecteur(l);
    viderSortie();
    return statut;
}
