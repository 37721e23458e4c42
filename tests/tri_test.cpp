// tri_test.cpp - the sort of a register just loaded, by keys and by links:
// order, stability, nothing lost or invented.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "outils.h"
#include "registres.h"
#include "part2/fichier.h"
#include "part2/part2.h"
#include "part2/tri.h"

namespace {


std::string texteDe(const Attendus& c) {
    std::string texte = std::to_string(c.size()) + "\n";
    for (const auto& [nom, numero] : c)
        texte += std::to_string(numero) + "\n" + nom + "\nP\n1.00\t 2.00\t 3.00\t 4.00\n0\n";
    return texte;
}

void trierCommeLeRegistre(Attendus& c) {
    std::stable_sort(c.begin(), c.end(), [](const auto& a, const auto& b) {
        return strcmp(a.first.c_str(), b.first.c_str()) < 0;
    });
}

// A register big enough for the sort by keys, in file order, sorted, and in
// reverse: ascending surnames, equal surnames in file order, nothing lost
// or invented (each candidate carries its serial number).
TEST(TriParCles, OrdreEtStabilite) {
    for (size_t nombre : {size_t{300}, size_t{5000}}) {
        Attendus hasard = candidatsDifficiles(nombre);
        Attendus trie = hasard;
        trierCommeLeRegistre(trie);
        Attendus inverse(trie.rbegin(), trie.rend());
        for (const Attendus* fichier : {&hasard, &trie, &inverse}) {
            Attendus attendus = *fichier;
            trierCommeLeRegistre(attendus);
            // Without the array of nodes the records are moved into list
            // order; with it the nodes are relinked.
            for (bool avecOrdre : {false, true}) {
                int n = 0;
                ErreurChargement e;
                Ordre ordre;
                ListeCandidat l = chargerRegistre(fluxSur(texteDe(*fichier)), n, &e, avecOrdre ? &ordre : nullptr);
                ASSERT_FALSE(e.presente) << e.motif;
                size_t i = 0;
                for (MaillonCandidat* m = l; m != nullptr; m = m->suiv, ++i) {
                    ASSERT_LT(i, attendus.size());
                    ASSERT_EQ(m->cand.nom, attendus[i].first) << i << (avecOrdre ? " (relinked)" : "");
                    ASSERT_EQ(m->cand.numero, attendus[i].second) << i << (avecOrdre ? " (relinked)" : "");
                }
                EXPECT_EQ(i, nombre);
                libererOrdre(ordre);
                LibererListeCandidat(l);
            }
        }
    }
}

}  // namespace
