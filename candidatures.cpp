// candidatures - the application menu on "part2.don" in the working
// directory: loads the register, runs one dialogue, and saves the register
// when the dialogue changed it.
#include <cerrno>

#include "part2/descripteurs.h"
#include "part2/part2.h"
#include "part2/verrou.h"

namespace {

int compterCandidats(ListeCandidat l) {
    int n = 0;
    for (; l != nullptr; l = l->suiv) ++n;
    return n;
}

}  // namespace

int main() {
    garderDescripteurs("candidatures", "du dialogue");
    // Held for the whole session, from before the load to after the last save.
    Registre registre;
    if (!prendreRegistre(registre)) return -1;
    ListeCandidat l = nullptr;
    int n = 0;
    FILE* f = nullptr;
    switch (ouvrirRegistre(registre, f)) {
    case Lecture::ouvert: {
        ErreurChargement erreur;
        l = Chargementlistecandidat(f, l, n, &erreur);
        if (erreur.presente) {
            // A save after the dialogue would lose what was not read.
            AfficherErreurChargement(erreur);
            LibererListeCandidat(l);
            return -1;
        }
        break;
    }
    case Lecture::absent: break;  // the empty register
    case Lecture::pasOrdinaire: return -1;
    case Lecture::refuse:
        // A file that exists but cannot be read is not an empty register.
        puts("pb ouv fichier part2.don");
        return -1;
    }
    bool modifie = false;
    test(l, &modifie);
    // The header must count the blocks that follow it, whatever the file said.
    if (modifie && !sauverRegistre(registre, l, compterCandidats(l))) {
        puts(REGISTRE_MODIFIE_SAISIE);
        LibererListeCandidat(l);
        return -1;
    }
    LibererListeCandidat(l);
    rendreRegistre(registre);
    return 0;
}
