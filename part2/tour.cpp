// tour.cpp - one turn of the application menu, and test, which runs it once.
#include "part2/tour.h"

#include <cstdio>

#include "part2/reponses.h"
#include "part2/saisie.h"
#include "part2/textes.h"
#include "socle/descripteurs.h"
#include "socle/visible.h"

using namespace textes;

namespace {

void appliquer(const Consultation& vue, const Changement& c, TourDeMenu& t) {
    if (c.sorte == SorteChangement::aucun) return;
    const Application a = vue.appliquer(vue.contexte, c);
    if (!a) {
        // Only a rule of the register refuses a change typed on the register
        // held (the dialogue found what it names there): said, as the
        // screens say it, the stored texts it names escaped.
        char raison[TAILLE_REFUS];
        decrireRefus(vue.tenu(vue.contexte), c, a.refus, raison);
        printf(CHANGEMENT_REFUSE, visible(raison).c_str());
        return;
    }
    t.modifie = true;
    t.listingDu = true;
    t.changements[t.nombre++] = c;
}

// When the deletion took the candidate's last choice, the clerk sees the
// register as it now is before being asked whether to take the candidate
// out; that listing is not the one that ends the turn.
void proposerRetraitApres(Lecteur& lecteur, const Consultation& vue, const Changement& suppression, TourDeMenu& t) {
    const MaillonCandidat* m = candidatVise(vue.tenu(vue.contexte), suppression.candidat);
    if (m == nullptr || m->cand.choix != nullptr) return;
    if (afficherRegistre(vue.tenu(vue.contexte))) putchar('\n');  // the question starts on a line of its own
    t.listingDu = false;
    appliquer(vue, proposerRetrait(lecteur, suppression.candidat), t);
}

}  // namespace

TourDeMenu jouerTour(const Consultation& vue) {
    TourDeMenu t;
    Lecteur lecteur;
    ouvrirLecteurConsole(lecteur, stdin);
    IssueDialogue issue;
    const Changement c = dialoguer(lecteur, vue, issue);
    appliquer(vue, c, t);
    if (t.modifie && c.sorte == SorteChangement::suppressionChoix) proposerRetraitApres(lecteur, vue, c, t);
    // Once a read met the end of input, stdin's flag stays set (and no byte
    // is at hand for fermerLecteur to give back).
    t.entreeRefusee = entreeRefusee(lecteur);
    t.erreurSysteme = lecteur.erreurSysteme;
    t.fini = issue.quitter || feof(stdin) || ferror(stdin) || t.entreeRefusee != nullptr;
    t.ligneOuverte = issue.ligneOuverte;
    fermerLecteur(lecteur);
    return t;
}

void test(ListeCandidat& l, bool* modifie, SuiteDialogue* suite) {
    TourDeMenu t = jouerTour(consulter(&l));
    if (t.listingDu) t.ligneOuverte = afficherRegistre(l);
    viderSortie();
    if (modifie != nullptr) *modifie = t.modifie;
    if (suite != nullptr) {
        suite->fini = t.fini;
        suite->ligneOuverte = t.ligneOuverte;
    }
}
