// panne_memoire_test.cpp - heap exhaustion at every allocation of a run.
//
// tpart2 runs with the panne_malloc shim preloaded (tests/panne), which
// refuses the Nth allocation made once part2.don is open for reading, for
// N = 1, 2, ... until a run makes fewer than N. A refusal must end the run
// with "pb malloc" and status 255, nothing printed after it, part2.don byte
// for byte as it was and no temporary file; or be absorbed (stdio then
// reads unbuffered; the loader's sort falls back to sorting by the links
// when its arrays cannot be had), and the run must then be exactly the
// undisturbed one. Never a crash, never a half-written file.
#include <gtest/gtest.h>

#include <string>

#include "outils.h"
#include "registres.h"

namespace {

struct CasPanne {
    std::string fichier;  // a file to copy, or "" for `contenu`
    std::string contenu;
    const char* pourquoi;
    bool lien = false;    // part2.don is a symbolic link to donnees/registre.don
};

const CasPanne CAS_PANNE[] = {
    {DONNEES "/panne_memoire.don", "",
     "unsorted, with choices, and an average of 131 digits, whose text outgrows the scanner's buffer"},
    {EXEMPLES "/part2.don", "", "the shipped sample: accents, equal surnames, a candidate without choices"},
    {CORPUS "/defaut-blocs-manquants.don", "", "a damaged file, refused: the fault path allocates too"},
    {CORPUS "/valide-vide.don", "", "the empty file: only the reader's own buffers"},
    {"", registreEnDesordre(700, 2), "700 candidates and 1400 choices: the node pool grows block by block"},
    {EXEMPLES "/part2.don", "", "part2.don a symbolic link: the save resolves it, which allocates", true},
};

constexpr long MAX_PANNES = 100000;  // a bound on the loop, far above any small file's count

Resultat lancerAvecPanne(const std::string& dossier, [[maybe_unused]] long n) {
    Lancement l;
    l.programme = TPART2;
    l.dossier = dossier;
#ifdef PANNE_MALLOC
    l.environnement = {std::string("LD_PRELOAD=") + PANNE_MALLOC, "PART2_PANNE_MALLOC=" + std::to_string(n)};
#endif
    return lancer(l);
}

bool finitPar(const std::string& s, const std::string& fin) {
    return s.size() >= fin.size() && s.compare(s.size() - fin.size(), fin.size(), fin) == 0;
}

// Whatever the outcome, the directory holds what it held: no temporary
// file, and a link that stays a link.
void verifierDossier(const DossierTemporaire& d, const CasPanne& cas) {
    EXPECT_EQ(estLien(d / "part2.don"), cas.lien);
    const std::vector<std::string> attendues =
        cas.lien ? std::vector<std::string>{"donnees", "part2.don"} : std::vector<std::string>{"part2.don"};
    EXPECT_EQ(d.entrees(), attendues);
}

// The run ended on "pb malloc" and left everything as it was.
void verifierPbMalloc(const Resultat& r, const Resultat& normal, const std::string& ancien,
                      const std::string& fichier) {
    ASSERT_TRUE(finitPar(r.sortie, "pb malloc")) << r.sortie;
    const std::string avant = r.sortie.substr(0, r.sortie.size() - 9);
    EXPECT_EQ(normal.sortie.compare(0, avant.size(), avant), 0)
        << "what came before \"pb malloc\" is not what an undisturbed run prints:\n" << avant;
    EXPECT_EQ(r.statut, 255);
    EXPECT_TRUE(memesOctets(lireFichier(fichier), ancien));
}

}  // namespace

TEST(PanneMemoire, ChaqueAllocationRefuseeLaisseLeFichierIntact) {
#ifndef PANNE_MALLOC
    GTEST_SKIP() << "the shim replaces malloc, which the sanitizers own: ordinary build only";
#endif
    for (const CasPanne& cas : CAS_PANNE) {
        SCOPED_TRACE(cas.fichier + ": " + cas.pourquoi);
        const std::string ancien = cas.fichier.empty() ? cas.contenu : lireFichier(cas.fichier);
        DossierTemporaire d;
        const std::string fichier = poserRegistre(d, ancien, cas.lien);
        const Resultat normal = lancerAvecPanne(d.chemin, 0);
        ASSERT_TRUE(normal.erreurs.empty()) << normal.erreurs;
        const std::string nouveau = lireFichier(fichier);
        verifierDossier(d, cas);

        long n = 1;
        for (; n < MAX_PANNES; ++n) {
            SCOPED_TRACE("allocation " + std::to_string(n) + " refused");
            ecrireFichier(fichier, ancien);
            const Resultat r = lancerAvecPanne(d.chemin, n);
            const std::string injection = "panne_malloc: allocation " + std::to_string(n) + " refusée (";
            if (r.erreurs.empty()) {  // the run made fewer than n allocations
                EXPECT_TRUE(memesOctets(r.sortie, normal.sortie));
                EXPECT_EQ(r.statut, normal.statut);
                EXPECT_TRUE(memesOctets(lireFichier(fichier), nouveau));
                break;
            }
            ASSERT_EQ(r.erreurs.rfind(injection, 0), 0u) << "unexpected on standard error:\n" << r.erreurs;
            ASSERT_EQ(r.erreurs.find('\n'), r.erreurs.size() - 1) << "more than the shim's line:\n" << r.erreurs;
            if (finitPar(r.sortie, "pb malloc")) {
                verifierPbMalloc(r, normal, ancien, fichier);
            } else {
                // Absorbed, inside a library or by the sort, which then sorts
                // by the links: the run must be the undisturbed one.
                EXPECT_TRUE(memesOctets(r.sortie, normal.sortie));
                EXPECT_EQ(r.statut, normal.statut);
                EXPECT_TRUE(memesOctets(lireFichier(fichier), nouveau));
            }
            verifierDossier(d, cas);
            if (testing::Test::HasFailure()) break;  // one broken point is enough to read
        }
        EXPECT_LT(n, MAX_PANNES);
        RecordProperty(std::string("allocations_") + std::to_string(&cas - CAS_PANNE), std::to_string(n - 1));
        printf("%s: %ld allocation points refused one by one\n", cas.pourquoi, n - 1);
    }
}
