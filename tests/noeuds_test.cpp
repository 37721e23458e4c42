// noeuds_test.cpp - the node pools under AddressSanitizer: the memory that
// no live node holds is poisoned, so that the use of a freed node, or of
// the room past the last node made, is reported as freed heap memory is.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "socle/noeuds.h"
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

namespace {

// A register of `n` candidates of one choice each, numbered from `premier`.
ListeCandidat registreDe(int n, int premier) {
    ListeCandidat l = nullptr;
    for (int i = n - 1; i >= 0; --i) {
        MaillonCandidat* m = creerNoeud(Candidat{});
        m->cand.numero = premier + i;
        m->cand.choix = creerNoeud(Choix{});
        m->cand.choix->ch.valeur1 = premier + i;
        m->suiv = l;
        l = m;
    }
    return l;
}

// Whether `l` holds the `n` candidates of registreDe(n, premier).
bool intact(ListeCandidat l, int n, int premier) {
    int i = 0;
    for (; l != nullptr; l = l->suiv, ++i)
        if (l->cand.numero != premier + i || l->cand.choix == nullptr || l->cand.choix->ch.valeur1 != premier + i ||
            l->cand.choix->suiv != nullptr)
            return false;
    return i == n;
}

// Nodes set aside stay alive and untouched while others are made and freed;
// taken back, they are freed as any other; given back whole, the nodes made
// since stay alive. More nodes than a block holds, so that several blocks
// of each pool are set aside.
TEST(Noeuds, NoeudsMisDeCote) {
    const int n = 70000;
    ListeCandidat ancien = registreDe(n, 1);
    mettreDeCoteLesNoeuds();
    ListeCandidat nouveau = registreDe(n, 100000);
    LibererListeCandidat(registreDe(100, 500000));  // made and freed while the others are aside
    EXPECT_TRUE(intact(ancien, n, 1));
    reprendreLesNoeudsDeCote();
    LibererListeCandidat(ancien);
    EXPECT_TRUE(intact(nouveau, n, 100000));

    mettreDeCoteLesNoeuds();  // `nouveau` with them, given back whole below
    ListeCandidat troisieme = registreDe(n, 200000);
    abandonnerLesNoeudsDeCote();
    EXPECT_TRUE(intact(troisieme, n, 200000));
    ListeCandidat apres = registreDe(10, 300000);  // the pools still serve
    EXPECT_TRUE(intact(troisieme, n, 200000));
    EXPECT_TRUE(intact(apres, 10, 300000));
    LibererListeCandidat(troisieme);
    LibererListeCandidat(apres);
}

// A node of the blocks given back whole is memory the heap took back.
TEST(Noeuds, NoeudAbandonneSignale) {
    if (!SOUS_ASAN) GTEST_SKIP() << "the report is AddressSanitizer's";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        [] {
            ListeCandidat l = registreDe(3, 1);
            mettreDeCoteLesNoeuds();
            abandonnerLesNoeudsDeCote();
            lire(&l->suiv->cand.numero);
        }(),
        "heap-use-after-free");
}

}  // namespace
