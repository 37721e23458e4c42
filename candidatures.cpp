// candidatures - the application menu on "part2.don" in the working
// directory: loads the register, then runs the menu again and again until
// the user quits or the input ends, saving the register after each dialogue
// that changed it. The register is held for the whole session.
#include <cstdio>
#include <cstdlib>

#include "part2/descripteurs.h"
#include "part2/fichier.h"
#include "part2/noeuds.h"
#include "part2/part2.h"
#include "part2/saisie.h"
#include "part2/verrou.h"

namespace {

// Said once, before the first menu, which lists only entries 1 and 2.
const char COMMENT_QUITTER[] = "Pour quitter, répondre 3 au menu, ou terminer la saisie (Ctrl-D).";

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

// Writes the register to "part2.don" through `registre`; ends the process
// with -1 when it cannot, or when another program changed the file since
// it was loaded or last saved (the change just typed is then lost, and the
// message says so). The header must count the blocks that follow it,
// whatever the file said. With `lister`, prints the listing of the register
// that the dialogue left, in the same walk as the file.
void enregistrer(Registre& registre, ListeCandidat l, bool lister) {
    const int n = compterCandidats(l);
    if (lister ? listerEtSauverRegistre(registre, l, n) : sauverRegistre(registre, l, n)) return;
    puts(REGISTRE_MODIFIE_SAISIE);
    exit(-1);
}

// One dialogue, saved at once when it changed the register, so that nothing
// typed is lost if the terminal goes away later. False when the session ends,
// also when the dialogue could not be shown: the answers that follow would
// be typed blind (the end of the process says so, with 255).
bool dialoguerEtEnregistrer(Registre& registre, ListeCandidat& l) {
    bool modifie = false;
    bool lister = false;  // the listing that ends a change, printed with the save
    SuiteDialogue suite;
    dialoguerSansListingFinal(l, modifie, suite, lister);
    if (modifie) enregistrer(registre, l, lister);
    if (suite.fini || !viderSortie()) return false;
    if (suite.ligneOuverte) putchar('\n');  // the next menu starts on a line of its own
    return true;
}

void session(Registre& registre, ListeCandidat& l) {
    puts(COMMENT_QUITTER);
    while (dialoguerEtEnregistrer(registre, l)) {
    }
}

}  // namespace

int main(int argc, char** argv) {
    garderDescripteurs("candidatures", "du dialogue");
    int statut = 0;
    if (traiterOptions(Programme::candidatures, argc, argv, statut)) return statut;
    // Held from before the load to after the last save.
    Registre registre;
    if (!prendreRegistre(registre)) return -1;
    ListeCandidat l = nullptr;
    if (!charger(registre, l)) return -1;
    session(registre, l);
    rendreRegistre(registre);
    return 0;
}
