// session.cpp - the menu run on a register: each dialogue's change applied
// by its caller and followed by the listing of the register; test does
// that once, candidatures' session again and again, saving each change.
#include "session.h"

#include <cstdio>
#include <cstdlib>

#include "changement.h"
#include "fichier.h"
#include "menu.h"
#include "part2.h"
#include "textes.h"
#include "verrou.h"

namespace {

// One turn of the menu, once its changes are applied.
struct Tour {
    bool modifie = false;       // a change was applied to the register
    bool listingDu = false;     // the register is still to be listed, as the end of that change
    bool fini = false;          // the user chose 3, or standard input ended or failed
    bool ligneOuverte = false;  // the output stopped inside a line (a listing ending in "whybitch")
};

void appliquer(ListeCandidat& l, const Changement& c, Tour& t) {
    if (!appliquerChangement(l, c)) return;
    t.modifie = true;
    t.listingDu = true;
}

// When the deletion took the candidate's last choice, the clerk sees the
// register as it now is before being asked whether to take the candidate
// out; that listing is not the one that ends the turn.
void proposerRetraitApres(Lecteur& lecteur, ListeCandidat& l, const Changement& suppression, Tour& t) {
    const MaillonCandidat* m = candidatVise(l, suppression.candidat);
    if (m == nullptr || m->cand.choix != nullptr) return;
    if (afficherRegistre(l)) putchar('\n');  // the question starts on a line of its own
    t.listingDu = false;
    appliquer(l, proposerRetrait(lecteur, suppression.candidat), t);
}

// Runs the menu once on `l` from standard input and applies what was
// typed; the listing that ends a change is left to the caller.
Tour jouerTour(ListeCandidat& l) {
    Tour t;
    Lecteur lecteur;
    ouvrirLecteur(lecteur, stdin, false);
    IssueDialogue issue;
    const Changement c = dialoguer(lecteur, l, issue);
    appliquer(l, c, t);
    if (t.modifie && c.sorte == SorteChangement::suppressionChoix) proposerRetraitApres(lecteur, l, c, t);
    // Once a read met the end of input, stdin's flag stays set (and no byte
    // is at hand for fermerLecteur to give back).
    t.fini = issue.quitter || feof(stdin) || ferror(stdin) || lecteur.erreurES;
    t.ligneOuverte = issue.ligneOuverte;
    fermerLecteur(lecteur);
    return t;
}

// ---------------------------------------------------------------- candidatures

// The session's register lives as long as the process, which hands its
// memory back whole at its end: giving back a million nodes one by one
// would cost a tenth of the run. Held here rather than on the stack so
// that it stays reachable to the very end, where a leak checker looks.
ListeCandidat registreDeSession = nullptr;

int compterCandidats(ListeCandidat l) {
    int n = 0;
    for (; l != nullptr; l = l->suiv) ++n;
    return n;
}

// Loads "part2.don", which `registre` holds, into `l`; no file is the empty
// register. False, after the message, when the file is not a regular file
// or cannot be read faithfully: a save would then lose what was not read.
bool charger(Registre& registre, ListeCandidat& l) {
    int n = 0;
    FILE* f = nullptr;
    switch (ouvrirRegistre(registre, f)) {
    case Lecture::ouvert: break;
    case Lecture::absent: return true;
    case Lecture::pasOrdinaire: return false;  // its line is printed
    case Lecture::refuse:
        // A file that exists but cannot be read is not an empty register.
        puts("pb ouv fichier part2.don");
        return false;
    }
    ErreurChargement erreur;
    l = Chargementlistecandidat(f, l, n, &erreur);
    if (!erreur.presente) return true;
    AfficherErreurChargement(erreur);
    LibererListeCandidat(l);
    l = nullptr;
    return false;
}

// Saves the register, printing the listing that ends the turn when it is
// due in the same walk as the file (the empty register's line, which needs
// no walk, before it). The header must count the blocks that follow it,
// whatever the file said. False when another program changed the file.
bool sauverEnFinDeTour(Registre& registre, ListeCandidat l, Tour& t) {
    const int n = compterCandidats(l);
    if (!t.listingDu) return sauverRegistre(registre, l, n);
    if (l == nullptr) {
        t.ligneOuverte = afficherRegistre(l);
        return sauverRegistre(registre, l, n);
    }
    t.ligneOuverte = finitDansUneLigne(l);
    return listerEtSauverRegistre(registre, l, n);
}

// Ends the process with -1 when the register cannot be saved, or when
// another program changed the file since it was loaded or last saved (the
// change just typed is then lost, and the message says so).
void enregistrer(Registre& registre, ListeCandidat l, Tour& t) {
    if (sauverEnFinDeTour(registre, l, t)) return;
    puts(REGISTRE_MODIFIE_SAISIE);
    exit(-1);
}

// One turn, saved at once when it changed the register. False when the
// session ends, also when the dialogue could not be shown: the answers that
// follow would be typed blind (the end of the process says so, with 255).
bool dialoguerEtEnregistrer(Registre& registre, ListeCandidat& l) {
    Tour t = jouerTour(l);
    viderSortie();
    if (t.modifie) enregistrer(registre, l, t);
    if (t.fini || !viderSortie()) return false;
    if (t.ligneOuverte) putchar('\n');  // the next menu starts on a line of its own
    return true;
}

}  // namespace

void test(ListeCandidat& l, bool* modifie, SuiteDialogue* suite) {
    Tour t = jouerTour(l);
    if (t.listingDu) t.ligneOuverte = afficherRegistre(l);
    viderSortie();
    if (modifie != nullptr) *modifie = t.modifie;
    if (suite != nullptr) {
        suite->fini = t.fini;
        suite->ligneOuverte = t.ligneOuverte;
    }
}

int menerSession() {
    // Held from before the load to after the last save.
    Registre registre;
    if (!prendreRegistre(registre)) return -1;
    if (!charger(registre, registreDeSession)) return -1;
    puts(COMMENT_QUITTER);
    while (dialoguerEtEnregistrer(registre, registreDeSession)) {
    }
    rendreRegistre(registre);
    return 0;
}
