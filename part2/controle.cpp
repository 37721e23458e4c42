// controle.cpp - the check pass: load "part2.don", list it, write it back.
#include <cstdlib>

#include "parcours.h"
#include "part2.h"

#if defined(__SANITIZE_ADDRESS__)
#define PART2_LIBERER_EN_FIN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PART2_LIBERER_EN_FIN 1
#endif
#endif
#ifndef PART2_LIBERER_EN_FIN
#define PART2_LIBERER_EN_FIN 0
#endif

void testchgt() {
    int n = 0;
    ListeCandidat l = nullptr;
    puts("avantouverture");
    FILE* f = fopen("part2.don", "r");
    if (f == nullptr) {
        fputs("pb ouv file", stdout);
        return;
    }
    puts("apres ouverture");
    ErreurChargement erreur;
    l = Chargementlistecandidat(f, l, n, &erreur);
    puts("apres chargement");
    if (erreur.presente) {
        AffListeCandidat(l);
        puts("apres affichage");
        // Rewriting a file that was not read whole would lose what was not read.
        printf("part2.don, ligne %ld : %s, fichier non réécrit\n", erreur.ligne, erreur.motif);
        LibererListeCandidat(l);
        exit(-1);
    }
    // AffListeCandidat, the line "apres affichage", then Save, in one walk.
    AfficherEtSauver(l, n, "apres affichage");
    // The register ends with the process, which hands its memory back
    // whole: freeing a million nodes one by one first would only cost time.
    // Under the leak checker it is freed, so that a leak still shows.
#if PART2_LIBERER_EN_FIN
    LibererListeCandidat(l);
#endif
}
