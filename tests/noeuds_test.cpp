// noeuds_test.cpp - the node pools under AddressSanitizer: the memory that
// no live node holds is poisoned, so that the use of a freed node, or of
// the room past the last node made, is reported as freed heap memory is.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "part2/noeuds.h"
#include "part2/part2.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool SOUS_ASAN = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool SOUS_ASAN = true;
#else
constexpr bool SOUS_ASAN = false;
#endif
#else
constexpr bool SOUS_ASAN = false;
#endif

// Reads `octet` so that the compiler keeps the read.
void lire(const void* octet) {
    volatile char c = *static_cast<const volatile char*>(octet);
    (void)c;
}

// Each case makes a few nodes, keeps one alive (so that its block stays
// with the pool, and the read is not one of memory given back to the heap),
// and reads memory that no live node holds.
TEST(Noeuds, MemoireSansNoeudVivantEmpoisonnee) {
    if (!SOUS_ASAN) GTEST_SKIP() << "the poison is AddressSanitizer's";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::vector<std::pair<const char*, std::function<void()>>> cas = {
        {"un candidat libéré",
         [] {
             MaillonCandidat* garde = creerNoeud(Candidat{});
             MaillonCandidat* libre = creerNoeud(Candidat{});
             libererNoeud(libre);
             lire(&libre->cand.nom[3]);
             libererNoeud(garde);
         }},
        {"un choix libéré, au milieu d'autres",
         [] {
             MaillonChoix* a = creerNoeud(Choix{});
             MaillonChoix* b = creerNoeud(Choix{});
             MaillonChoix* c = creerNoeud(Choix{});
             libererNoeud(b);
             lire(&b->ch.departement[0]);
             libererNoeud(a);
             libererNoeud(c);
         }},
        {"la place après le dernier candidat fait",
         [] {
             MaillonCandidat* garde = creerNoeud(Candidat{});
             lire(garde + 1);
             libererNoeud(garde);
         }},
        {"un candidat libéré puis refait, puis libéré encore",
         [] {
             MaillonCandidat* garde = creerNoeud(Candidat{});
             MaillonCandidat* m = creerNoeud(Candidat{});
             libererNoeud(m);
             MaillonCandidat* refait = creerNoeud(Candidat{});
             lire(&refait->cand.numero);  // alive again: no report here
             libererNoeud(refait);
             lire(&m->cand.numero);
             libererNoeud(garde);
         }},
    };
    for (const auto& [quoi, faire] : cas) EXPECT_DEATH(faire(), "use-after-poison") << quoi;
}

// A node alive is not poisoned, whatever was freed around it; outside the
// death tests, so that a wrong poison would end the suite.
TEST(Noeuds, NoeudVivantLisible) {
    std::vector<MaillonCandidat*> noeuds;
    for (int i = 0; i < 200; ++i) noeuds.push_back(creerNoeud(Candidat{}));
    for (size_t i = 0; i < noeuds.size(); i += 2) libererNoeud(noeuds[i]);
    for (size_t i = 0; i < noeuds.size(); i += 2) noeuds[i] = creerNoeud(Candidat{});
    for (MaillonCandidat* m : noeuds) {
        m->cand.numero = 7;
        EXPECT_EQ(m->cand.numero, 7);
        EXPECT_EQ(m->suiv, nullptr);
    }
    for (MaillonCandidat* m : noeuds) libererNoeud(m);
}

}  // namespace
