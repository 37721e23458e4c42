// controle.cpp - the check pass: load part2.don, list it, write it back.
#include <cstdio>
#include <cstdlib>

#include "part2/fichier.h"
#include "socle/messages.h"
#include "part2/part2.h"
#include "socle/tri.h"
#include "socle/verrou.h"

namespace {

// Opens part2.don through `registre`; null when the pass has nothing to
// read, having said so ("pb ouv file"). Ends the process when part2.don is
// not a regular file.
FILE* ouvrirPourLeControle(Registre& registre) {
    FILE* f = nullptr;
    mode_t type = 0;
    switch (ouvrirRegistre(registre, f, type)) {
    case Lecture::ouvert: return f;
    case Lecture::pasOrdinaire:
        signalerNature(type);
        exit(STATUT_ECHEC);
    case Lecture::absent:
    case Lecture::refuse: break;
    }
    signaler(Situation::illisible);
    return nullptr;
}

}  // namespace

void testchgt() {
    puts("avantouverture");
    // Held from before the file is opened until its rename is done.
    Registre registre;
    if (!prendreRegistre(registre)) terminer(Situation::occupe);
    FILE* f = ouvrirPourLeControle(registre);
    if (f == nullptr) return;
    puts("apres ouverture");
    int n = 0;
    ErreurChargement erreur;
    Ordre ordre;  // the nodes in list order, for a walk on several threads
    ListeCandidat l = chargerRegistre(f, n, &erreur, &ordre);
    puts("apres chargement");
    if (erreur.presente) {
        AffListeCandidat(l);
        puts("apres affichage");
        // Rewriting a file that was not read whole would lose what was not read.
        AfficherErreurChargement(erreur);
        libererOrdre(ordre);
        exit(STATUT_ECHEC);
    }
    const Situation fin = listerEtSauver(registre, l, n, &ordre, "apres affichage");
    rendreRegistre(registre);
    libererOrdre(ordre);
    // The register ends with the process, which hands its blocks back whole:
    // giving back a million nodes one by one would only delay the end.
    if (fin != Situation::aucune) terminer(fin);
}
