// candidatures - the application menu on "part2.don" in the working
// directory: loads the register, then runs the menu again and again until
// the user quits or the input ends, saving the register after each dialogue
// that changed it.
#include <cerrno>
#include <cstdio>

#include "part2/part2.h"

namespace {

// Said once, before the first menu, which lists only entries 1 and 2.
const char COMMENT_QUITTER[] = "Pour quitter, répondre 3 au menu, ou terminer la saisie (Ctrl-D).";

int compterCandidats(ListeCandidat l) {
    int n = 0;
    for (; l != nullptr; l = l->suiv) ++n;
    return n;
}

// Loads "part2.don" into `l`; no file is the empty register. False, after
// the message, when the file cannot be read faithfully: a save would then
// lose what was not read.
bool charger(ListeCandidat& l) {
    int n = 0;
    FILE* f = fopen("part2.don", "r");
    if (f == nullptr) {
        if (errno == ENOENT) return true;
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

// Writes the register to "part2.don"; ends the process with -1 when it
// cannot. The header must count the blocks that follow it, whatever the
// file said.
void enregistrer(ListeCandidat l) { Save(l, compterCandidats(l)); }

// One dialogue, saved at once when it changed the register, so that nothing
// typed is lost if the terminal goes away later. False when the session ends.
bool dialoguerEtEnregistrer(ListeCandidat& l) {
    bool modifie = false;
    SuiteDialogue suite;
    test(l, &modifie, &suite);
    if (modifie) enregistrer(l);
    if (suite.fini) return false;
    if (suite.ligneOuverte) putchar('\n');  // the next menu starts on a line of its own
    return true;
}

void session(ListeCandidat& l) {
    puts(COMMENT_QUITTER);
    while (dialoguerEtEnregistrer(l)) {
    }
}

}  // namespace

int main(int argc, char** argv) {
    int statut = 0;
    if (traiterOptions(Programme::candidatures, argc, argv, statut)) return statut;
    ListeCandidat l = nullptr;
    if (!charger(l)) return -1;
    session(l);
    LibererListeCandidat(l);
    return 0;
}
