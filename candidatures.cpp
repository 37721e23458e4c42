// candidatures - the application menu on "part2.don" in the working
// directory: loads the register, runs one dialogue, and saves the register
// when the dialogue changed it.
#include <cerrno>

#include "part2/part2.h"

namespace {

int compterCandidats(ListeCandidat l) {
    int n = 0;
    for (; l != nullptr; l = l->suiv) ++n;
    return n;
}

}  // namespace

int main() {
    ListeCandidat l = nullptr;
    int n = 0;
    if (FILE* f = fopen("part2.don", "r")) {
        ErreurChargement erreur;
        l = Chargementlistecandidat(f, l, n, &erreur);
        if (erreur.presente) {
            // A save after the dialogue would lose what was not read.
            AfficherErreurChargement(erreur);
            LibererListeCandidat(l);
            return -1;
        }
    } else if (errno != ENOENT) {
        // A file that exists but cannot be read is not an empty register.
        puts("pb ouv fichier part2.don");
        return -1;
    }
    bool modifie = false;
    test(l, &modifie);
    // The header must count the blocks that follow it, whatever the file said.
    if (modifie) Save(l, compterCandidats(l));
    LibererListeCandidat(l);
    return 0;
}
