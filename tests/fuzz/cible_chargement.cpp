// cible_chargement.cpp - libFuzzer target: the loader on arbitrary bytes,
// held to the round-trip property (aller_retour.h). A broken property
// aborts, so libFuzzer keeps the input as a crash.
#include <cstdio>
#include <cstdlib>

#include "aller_retour.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* octets, size_t taille) {
    std::string echec = verifierAllerRetour(octets, taille);
    if (!echec.empty()) {
        fprintf(stderr, "propriété d'aller-retour violée : %s\n", echec.c_str());
        abort();
    }
    return 0;
}
