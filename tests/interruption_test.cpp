// interruption_test.cpp - tpart2 killed at any instant of a run.
//
// SIGKILL leaves no chance to clean up, so the only defence is the order of
// the save: the new version is complete on disk in part2.don.tmp before it is
// renamed over part2.don. Whatever the instant of the kill, part2.don must be
// the old file or the complete new one, and the next run that gets to the end
// must leave no temporary file.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "outils.h"
#include "registres.h"

namespace {

using Horloge = std::chrono::steady_clock;
using Micro = std::chrono::microseconds;

// When, in a run left alone, the temporary file appears and the run ends:
// the delays of the kills are drawn around that window.
struct Fenetre {
    Micro debutSauvegarde{0};
    Micro fin{0};
};

Fenetre mesurerFenetre(const DossierTemporaire& d) {
    Fenetre f;
    const auto debut = Horloge::now();
    pid_t pid = demarrer(TPART2, d.chemin);
    bool vu = false;
    int statut = 0;
    while (waitpid(pid, &statut, WNOHANG) == 0) {
        if (!vu && existe(d / "part2.don.tmp")) {
            vu = true;
            f.debutSauvegarde = std::chrono::duration_cast<Micro>(Horloge::now() - debut);
        }
        std::this_thread::sleep_for(Micro(50));
    }
    f.fin = std::chrono::duration_cast<Micro>(Horloge::now() - debut);
    if (!vu) f.debutSauvegarde = Micro(0);
    return f;
}

}  // namespace

TEST(Interruption, TueAnImporteQuelInstantLeFichierEstLAncienOuLeNouveau) {
    const std::string ancien = registreEnDesordre(12000, 1);  // about 1 MB
    DossierTemporaire d;
    ecrireFichier(d / "part2.don", ancien);
    ASSERT_EQ(lancerTpart2(d.chemin).statut, 0);
    const std::string nouveau = lireFichier(d / "part2.don");
    ASSERT_FALSE(nouveau == ancien);
    ecrireFichier(d / "part2.don", ancien);
    const Fenetre fenetre = mesurerFenetre(d);
    ASSERT_EQ(lireFichier(d / "part2.don"), nouveau);

    const unsigned graine = graineDuTest();
    std::mt19937 hasard(graine);
    // Three kills in four land in the save itself, the others anywhere in the run.
    std::uniform_int_distribution<long> dansLaSauvegarde(fenetre.debutSauvegarde.count() * 9 / 10,
                                                         fenetre.fin.count());
    std::uniform_int_distribution<long> nImporteOu(0, fenetre.fin.count());
    const long maxTues = 300;
    const auto limite = Horloge::now() + std::chrono::seconds(30);  // bounds the loop, not a check

    // A temporary file that a kill leaves stays for the next run, which must
    // remove it; a kill while one stays cannot tell its own from the old one.
    long tues = 0, avantSauvegarde = 0, pendant = 0, apres = 0, indecis = 0, finis = 0, nettoyes = 0;
    for (; tues + finis < maxTues && Horloge::now() < limite;) {
        const long delai = (tues + finis) % 4 != 3 ? dansLaSauvegarde(hasard) : nImporteOu(hasard);
        SCOPED_TRACE("graine " + std::to_string(graine) + ", kill after " + std::to_string(delai) + " µs");
        ecrireFichier(d / "part2.don", ancien);
        const bool resteAuDepart = existe(d / "part2.don.tmp");
        pid_t pid = demarrer(TPART2, d.chemin);
        std::this_thread::sleep_for(Micro(delai));
        kill(pid, SIGKILL);
        const int statut = attendre(pid);

        const std::string apresCoup = lireFichier(d / "part2.don");
        const bool estAncien = apresCoup == ancien;
        ASSERT_TRUE(estAncien || apresCoup == nouveau)
            << "part2.don is neither the old file nor the new one (" << apresCoup.size() << " bytes)";
        // A killed holder may also leave its lock file, which the next holder takes and removes.
        std::vector<std::string> entrees = d.entrees();
        std::erase(entrees, "part2.don.verrou");
        const bool temporaire = entrees == std::vector<std::string>{"part2.don", "part2.don.tmp"};
        ASSERT_TRUE(temporaire || entrees == std::vector<std::string>{"part2.don"});
        if (!estAncien) {
            EXPECT_FALSE(temporaire) << "the rename leaves no temporary file";
            if (resteAuDepart) ++nettoyes;
        }
        if (statut == 0) {
            ++finis;
            EXPECT_FALSE(estAncien);
            continue;
        }
        ASSERT_EQ(statut, 128 + SIGKILL);
        ++tues;
        if (!estAncien) ++apres;
        else if (!temporaire) ++avantSauvegarde;
        else if (resteAuDepart) ++indecis;
        else ++pendant;
    }
    printf("%ld kills: %ld before the save, %ld during it, %ld after the rename, %ld during or before "
           "with a leftover; %ld runs ended first; %ld leftovers removed by the next run; "
           "save from %ld to %ld µs into a run\n",
           tues, avantSauvegarde, pendant, apres, indecis, finis, nettoyes,
           static_cast<long>(fenetre.debutSauvegarde.count()), static_cast<long>(fenetre.fin.count()));

    // Whatever the last kill left, a run to the end cleans up.
    ecrireFichier(d / "part2.don", ancien);
    ASSERT_EQ(lancerTpart2(d.chemin).statut, 0);
    EXPECT_TRUE(memesOctets(lireFichier(d / "part2.don"), nouveau));
    EXPECT_EQ(d.entrees(), std::vector<std::string>{"part2.don"});
}

namespace {

// What a killed run may have left as part2.don.tmp.
struct Reste {
    const char* nom;
    void (*poser)(const DossierTemporaire& d);
};

const Reste RESTES[] = {
    {"half a save", [](const DossierTemporaire& d) { ecrireFichier(d / "part2.don.tmp", "3\n12\nDupo"); }},
    {"an empty file", [](const DossierTemporaire& d) { ecrireFichier(d / "part2.don.tmp", ""); }},
    {"a read-only file",
     [](const DossierTemporaire& d) {
         ecrireFichier(d / "part2.don.tmp", "0\n");
         chmod((d / "part2.don.tmp").c_str(), 0444);
     }},
    {"a symbolic link to another file, which must stay untouched",
     [](const DossierTemporaire& d) {
         ecrireFichier(d / "autre", "autre\n");
         if (symlink("autre", (d / "part2.don.tmp").c_str()) != 0) throw std::runtime_error("symlink");
     }},
};

}  // namespace

TEST(Interruption, LeFichierTemporaireLaisseEstRetireParLaSuivante) {
    const std::string ancien = lireFichier(EXEMPLES "/part2.don");
    std::string nouveau;
    {
        DossierTemporaire t;
        ecrireFichier(t / "part2.don", ancien);
        ASSERT_EQ(lancerTpart2(t.chemin).statut, 0);
        nouveau = lireFichier(t / "part2.don");
    }
    for (const Reste& reste : RESTES) {
        SCOPED_TRACE(reste.nom);
        DossierTemporaire d;
        ecrireFichier(d / "part2.don", ancien);
        reste.poser(d);
        const bool autre = existe(d / "autre");
        const Resultat r = lancerTpart2(d.chemin);
        EXPECT_EQ(r.statut, 0) << r.sortie;
        EXPECT_TRUE(memesOctets(lireFichier(d / "part2.don"), nouveau));
        if (autre) {
            EXPECT_EQ(lireFichier(d / "autre"), "autre\n");
            EXPECT_EQ(d.entrees(), (std::vector<std::string>{"autre", "part2.don"}));
        } else {
            EXPECT_EQ(d.entrees(), std::vector<std::string>{"part2.don"});
        }
    }
}
