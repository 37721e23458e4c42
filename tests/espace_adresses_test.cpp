// espace_adresses_test.cpp - the threads never cost a run.
//
// Under an address-space limit (ulimit -v) the threads of a big run, their
// stacks and buffers may not all fit: the run must then go on with fewer
// threads, or read in one go, and give the same bytes. So the limit is
// found at which tpart2 on one thread just passes, and the run on every
// thread must pass under it too.
#include <gtest/gtest.h>

#include <string>

#include "outils.h"
#include "registres.h"

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool SOUS_SANITISEUR = true;
#else
constexpr bool SOUS_SANITISEUR = false;
#endif

Resultat lancerSous(const std::string& dossier, const std::string& registre, long limite, bool unSeulFil) {
    ecrireFichier(dossier + "/part2.don", registre);
    Lancement l;
    l.programme = TPART2;
    l.dossier = dossier;
    l.limiteEspace = limite;
    l.delaiSecondes = 60;
    if (unSeulFil) l.environnement.push_back("PART2_PROCESSEURS=1");
    return lancer(l);
}

TEST(EspaceDAdresses, OuUnFilPasseTousPassent) {
    if (SOUS_SANITISEUR)
        GTEST_SKIP() << "the sanitizers reserve terabytes of address space: no limit can be set under them";
    const std::string registre = registreEnDesordre(40000, 2);  // about 4.5 MB: read in parts
    DossierTemporaire d;
    const Resultat libre = lancerSous(d.chemin, registre, -1, true);
    ASSERT_EQ(libre.statut, 0);
    const std::string attendu = lireFichier(d / "part2.don");

    // The least limit, to 256 KB, at which one thread passes.
    long passe = long{1} << 30, echoue = long{1} << 20;
    ASSERT_EQ(lancerSous(d.chemin, registre, passe, true).statut, 0);
    ASSERT_NE(lancerSous(d.chemin, registre, echoue, true).statut, 0);
    while (passe - echoue > (long{256} << 10)) {
        const long milieu = echoue + (passe - echoue) / 2;
        (lancerSous(d.chemin, registre, milieu, true).statut == 0 ? passe : echoue) = milieu;
    }
    // A little above: the run on one thread is not the same process to the
    // byte (the count of processors, the environment).
    const long limite = passe + (long{1} << 20);
    printf("one thread passes under %ld KB of address space\n", passe >> 10);
    const Resultat r = lancerSous(d.chemin, registre, limite, false);
    EXPECT_EQ(r.statut, 0) << r.sortie.substr(r.sortie.size() > 200 ? r.sortie.size() - 200 : 0);
    EXPECT_TRUE(memesOctets(r.sortie, libre.sortie));
    EXPECT_TRUE(memesOctets(lireFichier(d / "part2.don"), attendu));
    EXPECT_EQ(d.entrees(), std::vector<std::string>{"part2.don"});
}

}  // namespace
