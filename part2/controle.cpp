// controle.cpp - the check pass: load "part2.don", list it, write it back.
#include <cstdlib>

#include "fichier.h"
#include "noeuds.h"
#include "parcours.h"
#include "part2.h"
#include "tri.h"
#include "verrou.h"

void AfficherErreurChargement(const ErreurChargement& erreur) {
    printf("part2.don, ligne %ld : %s, fichier non réécrit\n", erreur.ligne, erreur.motif);
}

void testchgt() {
    int n = 0;
    ListeCandidat l = nullptr;
    puts("avantouverture");
    // Held from before the file is opened until its rename is done.
    Registre registre;
    if (!prendreRegistre(registre)) exit(-1);
    FILE* f = nullptr;
    switch (ouvrirRegistre(registre, f)) {
    case Lecture::ouvert: break;
    case Lecture::pasOrdinaire: exit(-1);
    case Lecture::absent:
    case Lecture::refuse:
        fputs("pb ouv file", stdout);
        return;
    }
    puts("apres ouverture");
    ErreurChargement erreur;
    Ordre ordre;  // the nodes in list order, for a walk on several threads
    l = chargerRegistre(f, n, &erreur, &ordre);
    puts("apres chargement");
    if (erreur.presente) {
        AffListeCandidat(l);
        puts("apres affichage");
        // Rewriting a file that was not read whole would lose what was not read.
        AfficherErreurChargement(erreur);
        libererOrdre(ordre);
        LibererListeCandidat(l);
        exit(-1);
    }
    // AffListeCandidat, the line "apres affichage", then Save, in one walk.
    AfficherEtSauver(l, n, "apres affichage", &ordre, &registre);
    rendreRegistre(registre);
    libererOrdre(ordre);
}
