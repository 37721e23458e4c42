// tri_test.cpp - the sort of a register just loaded, by keys and by links:
// order, stability, nothing lost or invented.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "outils.h"
#include "registres.h"
#include "part2/fichier.h"
#include "part2/part2.h"
#include "socle/tri.h"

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
                if (avecOrdre) {
                    ASSERT_EQ(ordre.nombre, nombre);  // the walks in slices go through it
                }
                for (MaillonCandidat* m = l; m != nullptr; m = m->suiv, ++i) {
                    ASSERT_LT(i, attendus.size());
                    if (avecOrdre) {
                        ASSERT_EQ(ordre.noeuds[i], m) << i;
                    }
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


// Surnames that tie on their first bytes, then point opposite ways in the
// bytes the keys hold further on (the two of the bucket, the six after them
// in the first word, the four of the second, the rest of a long surname
// past the twelve), or that are a prefix of one another, or whose bytes
// are above 127. Each case's surnames, drawn at random into a register
// that the key sort takes, must come out in the order written (strcmp's),
// equal ones in file order: from the loader in this process, for the menu
// and for the check pass, and from tpart2 in a fresh one, whose pools hold
// nothing before the load.
TEST(TriParCles, OctetsQuiDepartagent) {
    struct Cas {
        const char* quoi;
        std::vector<std::string> ordre;  // the surnames, in the register's order
    };
    const std::vector<Cas> cas = {
        {"les deux premiers octets partagés", {"Du", "Dubz", "Duca", "Dupont"}},
        {"le troisième octet puis le quatrième en sens contraires", {"Maa", "Mabz", "Macy", "Mad"}},
        {"les octets 3 à 7", {"Lefa", "Lefevre", "Leffz", "Legrand", "Leh"}},
        {"huit octets partagés, la suite au second mot", {"Abcdefgh", "Abcdefgha", "Abcdefghz", "Abcdefgi"}},
        {"le douzième octet", {"Bernardinea", "Bernardineaa", "Bernardineaz", "Bernardineb"}},
        {"douze octets partagés, des noms longs",
         {"Abcdefghijkl", "Abcdefghijkla", "Abcdefghijklaz", "Abcdefghijklb", "Abcdefghijklmnopqrs",
          "Abcdefghijklz"}},
        {"des octets au-dessus de 127", {"Du", "DuZ", "Duz", "Du\xc3\xa9", "Zoe", "\xc3\x89mile"}},
    };
    const size_t nombre = 3000;
    for (const Cas& c : cas) {
        Attendus fichier;
        uint64_t etat = 5;
        for (size_t i = 0; i < nombre; ++i) {
            etat = etat * 6364136223846793005ULL + 1442695040888963407ULL;
            fichier.emplace_back(c.ordre[(etat >> 33) % c.ordre.size()], static_cast<int>(i));
        }
        Attendus attendus = fichier;
        trierCommeLeRegistre(attendus);
        std::vector<std::string> distincts;
        for (const auto& a : attendus)
            if (distincts.empty() || distincts.back() != a.first) distincts.push_back(a.first);
        ASSERT_EQ(distincts, c.ordre) << c.quoi << ": the case is not in the register's order";

        for (bool avecOrdre : {false, true}) {  // records moved, or nodes relinked
            int n = 0;
            ErreurChargement e;
            Ordre ordre;
            ListeCandidat l = chargerRegistre(fluxSur(texteDe(fichier)), n, &e, avecOrdre ? &ordre : nullptr);
            ASSERT_FALSE(e.presente) << e.motif;
            Attendus lus;
            for (MaillonCandidat* m = l; m != nullptr; m = m->suiv) lus.emplace_back(m->cand.nom, m->cand.numero);
            const auto ecart = std::mismatch(lus.begin(), lus.end(), attendus.begin(), attendus.end());
            EXPECT_TRUE(ecart.first == lus.end() && ecart.second == attendus.end())
                << c.quoi << (avecOrdre ? " (relinked)" : "") << ": first difference at rank "
                << (ecart.first - lus.begin()) << ", "
                << (ecart.first != lus.end() ? ecart.first->first : "(end)") << " where "
                << (ecart.second != attendus.end() ? ecart.second->first : "(end)") << " was expected";
            libererOrdre(ordre);
            LibererListeCandidat(l);
        }

        DossierTemporaire d;
        ecrireFichier(d / "part2.don", texteDe(fichier));
        const Resultat r = lancerTpart2(d.chemin);
        EXPECT_EQ(r.statut, 0) << c.quoi;
        EXPECT_TRUE(lireFichier(d / "part2.don") == texteDe(attendus)) << c.quoi << " (tpart2)";
    }
}


// The candidate of rank k in surname order, each field its own.
std::string blocDuRang(size_t k) {
    char bloc[256];
    const size_t choix = 1 + k % 3;
    int n = snprintf(bloc, sizeof bloc, "%zu\nN%05zu\nPrénom %zu\n%zu.25\t %zu.50\t 1.00\t 2.00\n%zu\n", 100000 + k,
                     k, k, k % 20, (k / 20) % 20, choix);
    std::string texte(bloc, static_cast<size_t>(n));
    for (size_t c = 0; c < choix; ++c) {
        n = snprintf(bloc, sizeof bloc, "V%zu\nD%zu\n%zu\n%zu\n", k, c, k % 97, c);
        texte.append(bloc, static_cast<size_t>(n));
    }
    return texte;
}

// source[k] is the place in the file of the candidate of rank k.
using Permutation = std::vector<size_t>;

// Every place in a cycle with the next one of the same parity: one long
// cycle through the odd places, which are never multiples of an even step.
Permutation paritesTournees(size_t nombre, bool pairesAussi) {
    Permutation p(nombre);
    for (size_t k = 0; k < nombre; ++k) {
        const bool tourne = k % 2 == 1 || pairesAussi;
        p[k] = !tourne ? k : (k + 2 < nombre ? k + 2 : k % 2);
    }
    return p;
}

// The moves of records between nodes, for the menu's register, follow the
// cycles of the permutation from file order to surname order: one cycle
// through every place, exchanges of two (a file in reverse), long cycles
// through odd places only, short cycles of three, a random one. Each record
// must reach its place whole, with its own choices, and the list must be
// in order.
TEST(TriParCles, EnregistrementsEntiersDansLOrdre) {
    const size_t nombre = 3001;
    std::vector<std::pair<const char*, std::function<Permutation()>>> cas = {
        {"une rotation de tout le registre",
         [&] {
             Permutation p(nombre);
             for (size_t k = 0; k < nombre; ++k) p[k] = (k + 1) % nombre;
             return p;
         }},
        {"des échanges deux à deux",
         [&] {
             Permutation p(nombre);
             for (size_t k = 0; k < nombre; ++k) p[k] = nombre - 1 - k;
             return p;
         }},
        {"un long cycle par les places impaires", [&] { return paritesTournees(nombre, false); }},
        {"un long cycle par les impaires, un par les paires", [&] { return paritesTournees(nombre, true); }},
        {"des cycles de trois places impaires, les paires inversées",
         [&] {
             Permutation p(nombre);
             for (size_t k = 0; k < nombre; k += 2) p[k] = (nombre - 1) - k;  // nombre is odd
             for (size_t k = 1; k + 4 < nombre; k += 6) {
                 p[k] = k + 2;
                 p[k + 2] = k + 4;
                 p[k + 4] = k;
             }
             for (size_t k = 1; k < nombre; k += 2)
                 if (p[k] == 0) p[k] = k;  // odd places beyond the last group
             return p;
         }},
        {"au hasard",
         [&] {
             Permutation p(nombre);
             for (size_t k = 0; k < nombre; ++k) p[k] = k;
             uint64_t etat = 11;
             for (size_t k = nombre - 1; k > 0; --k) {
                 etat = etat * 6364136223846793005ULL + 1442695040888963407ULL;
                 std::swap(p[k], p[(etat >> 33) % (k + 1)]);
             }
             return p;
         }},
    };
    for (const auto& [nomCas, faire] : cas) {
        const Permutation source = faire();
        std::vector<size_t> rangA(nombre, nombre);  // the rank of the candidate at each place of the file
        for (size_t k = 0; k < nombre; ++k) rangA[source[k]] = k;
        ASSERT_EQ(std::count(rangA.begin(), rangA.end(), nombre), 0) << nomCas;
        std::string texte = std::to_string(nombre) + "\n";
        for (size_t j = 0; j < nombre; ++j) texte += blocDuRang(rangA[j]);
        int n = 0;
        ErreurChargement e;
        ListeCandidat l = chargerRegistre(fluxSur(texte), n, &e, nullptr);
        ASSERT_FALSE(e.presente) << e.motif;
        std::string relu;
        size_t k = 0;
        for (MaillonCandidat* m = l; m != nullptr; m = m->suiv, ++k) {
            ASSERT_LT(k, nombre) << nomCas;
            char ligne[160];
            snprintf(ligne, sizeof ligne, "%d\n%s\n%s\n%.2f\t %.2f\t %.2f\t %.2f\n%d\n", m->cand.numero,
                     m->cand.nom, m->cand.prenom, m->cand.moyMaths, m->cand.moyFrancais, m->cand.moyAnglais,
                     m->cand.moySpecialite, m->cand.nbChoix);
            relu = ligne;
            for (MaillonChoix* c = m->cand.choix; c != nullptr; c = c->suiv) {
                snprintf(ligne, sizeof ligne, "%s\n%s\n%d\n%d\n", c->ch.ville, c->ch.departement, c->ch.valeur1,
                         c->ch.valeur2);
                relu += ligne;
            }
            ASSERT_EQ(relu, blocDuRang(k)) << nomCas << ", rang " << k;
        }
        EXPECT_EQ(k, nombre) << nomCas;
        LibererListeCandidat(l);
    }
}

}  // namespace
