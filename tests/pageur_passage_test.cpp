// pageur_passage_test.cpp - how the table goes through the pager: whole, by
// less by default, PAGER read without a shell, a pager that stops early,
// and no descriptor of the program's in it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "outils.h"
#include "pageur_console.h"
#include "registres.h"

namespace {

using namespace console;

// ---------------------------------------------------------------- how

// The pager gets the whole table and the menu comes back once it is done;
// the register is only read: no lock, no save.
TEST(Pageur, leTableauPasseParLePageurPuisLeMenuRevient) {
    DossierTemporaire d;
    const std::string octets = registre(1000, 1);  // more than a pipe holds
    ecrireFichier(d / "part2.don", octets);
    const ino_t avant = inode(d / "part2.don");
    const std::string tableau = tableauHorsTerminal(d.chemin);
    Console c;
    OUVRIR_CONSOLE(c, d.chemin, 24, 120, {"PAGER=" + pageurEnregistreur(d) + " -a  -b"});
    if (!attendreTexte(c, QUESTION)) ADD_FAILURE() << c.ecran;
    taper(c, "3\n");
    if (!attendreTexte(c, QUESTION, 2)) ADD_FAILURE() << c.ecran;
    taper(c, "3\n");
    if (!attendreTexte(c, QUESTION, 3)) ADD_FAILURE() << c.ecran;
    taper(c, "0\n");
    finirConsole(c);
    EXPECT_EQ(c.statut, 0) << c.ecran;
    EXPECT_TRUE(memesOctets(lireFichier(d / "recu"), tableau));
    EXPECT_EQ(lireFichier(d / "arguments"), "-a\n-b\n");
    EXPECT_FALSE(existe(d / "verrou-vu")) << "the lock was held while the pager ran";
    EXPECT_EQ(apresLaDemande(c), "");
    EXPECT_EQ(occurrences(c.ecran, "Registre part2.don : 1\u00A0000 candidats\n"), 3u) << c.ecran;
    EXPECT_EQ(lireFichier(d / "part2.don"), octets);
    EXPECT_EQ(inode(d / "part2.don"), avant);
}

// PAGER unset, empty or blank: less -FRX, found on the PATH.
TEST(Pageur, lessParDefaut) {
    for (const char* pageur : {static_cast<const char*>(nullptr), "", "  \t "}) {
        SCOPED_TRACE(pageur != nullptr ? "PAGER='" + std::string(pageur) + "'" : "PAGER unset");
        DossierTemporaire d;
        ecrireFichier(d / "part2.don", registre(40, 1));
        const std::string tableau = tableauHorsTerminal(d.chemin);
        mkdir((d / "bin").c_str(), 0755);
        ecrireFichier(d / "bin/less", std::string("#!/bin/sh\n") + ENREGISTREUR);
        chmod((d / "bin/less").c_str(), 0755);
        std::vector<std::string> env = {"PATH=" + (d / "bin") + ":/usr/bin:/bin"};
        if (pageur != nullptr) env.push_back(std::string("PAGER=") + pageur);
        Console c;
        OUVRIR_CONSOLE(c, d.chemin, 24, 120, env);
        afficherPuisQuitter(c);
        EXPECT_EQ(c.statut, 0) << c.ecran;
        EXPECT_EQ(lireFichier(d / "arguments"), "-FRX\n");
        EXPECT_EQ(lireFichier(d / "recu"), tableau);
    }
}

// No shell reads PAGER: its first word is the program, the others its
// arguments, byte for byte. A program that cannot be started leaves the
// table to the screen; one that starts but fails is the pager all the same.
TEST(Pageur, pageurSansShellOuIntrouvable) {
    const struct {
        const char* pageur;
        bool tableauALEcran;             // printed directly, no pager having started
        std::vector<std::string> faits;  // what the pager made in the register's directory
    } cas[] = {
        {"cat", true, {}},  // the pager that only prints: the table on the screen all the same
        {"pageur-qui-n-existe-pas -R", true, {}},
        {"/nulle/part/less", true, {}},
        {"/", true, {}},
        {"cat; touch x", true, {}},  // "cat;" is no program
        {"cat && touch x", false, {}},  // cat fails on the files "&&", "touch" and "x"
        {"cat|touch x", true, {}},
        {"cat $(touch x)", false, {}},
        {"cat `touch x`", false, {}},
        {"touch x; cat", false, {"cat", "x;"}},  // touch makes "x;" and "cat"
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.pageur);
        DossierTemporaire d;
        ecrireFichier(d / "part2.don", registre(40, 1));
        const std::string tableau = tableauHorsTerminal(d.chemin);
        Console console;
        OUVRIR_CONSOLE(console, d.chemin, 24, 120, {std::string("PAGER=") + c.pageur});
        afficherPuisQuitter(console);
        EXPECT_EQ(console.statut, 0) << console.ecran;
        std::vector<std::string> entrees = c.faits;
        entrees.push_back("part2.don");
        std::sort(entrees.begin(), entrees.end());
        EXPECT_EQ(d.entrees(), entrees);
        const std::string montre = apresLaDemande(console);
        if (c.tableauALEcran) EXPECT_EQ(montre, tableau);
        else EXPECT_EQ(montre.find("Nom1040"), std::string::npos) << montre;
    }
}

// A pager that quits before the end of the table (q in less) ends the
// listing, not the program: the menu comes back, the session goes on and
// ends with 0, standard output not taken for failed.
TEST(Pageur, pageurQuiSArreteAvantLaFin) {
    for (const char* pageur : {"true", "head -n 3", "head -c 1"}) {
        SCOPED_TRACE(pageur);
        DossierTemporaire d;
        ecrireFichier(d / "part2.don", registre(1000, 1));
        Console c;
        OUVRIR_CONSOLE(c, d.chemin, 24, 120, {std::string("PAGER=") + pageur});
        if (!attendreTexte(c, QUESTION)) ADD_FAILURE() << c.ecran;
        taper(c, "3\n");
        if (!attendreTexte(c, QUESTION, 2)) ADD_FAILURE() << c.ecran;
        taper(c, "1\n9999\n");  // a question of the screens still answered
        if (!attendreTexte(c, "Aucun candidat ne porte le numéro 9999\n")) ADD_FAILURE() << c.ecran;
        if (!attendreTexte(c, QUESTION, 3)) ADD_FAILURE() << c.ecran;
        taper(c, "0\n");
        finirConsole(c);
        EXPECT_EQ(c.statut, 0) << c.ecran;
        EXPECT_EQ(c.ecran.find("impossible"), std::string::npos) << c.ecran;
        EXPECT_EQ(c.ecran.find("Nom2000"), std::string::npos) << "the table went on on the screen";
    }
}

// The pager starts with the three standard descriptors only, its input
// the pipe: ls lists its own, among which the directory it reads.
TEST(Pageur, aucunDescripteurDuProgrammeDansLePageur) {
    DossierTemporaire d;
    ecrireFichier(d / "part2.don", registre(40, 1));
    Console c;
    OUVRIR_CONSOLE(c, d.chemin, 24, 200, {"PAGER=ls -l /proc/self/fd/"});
    afficherPuisQuitter(c);
    EXPECT_EQ(c.statut, 0) << c.ecran;
    const std::string liste = apresLaDemande(c);
    std::vector<std::string> autres;
    int vus = 0;
    for (size_t debut = 0, fin; (fin = liste.find('\n', debut)) != std::string::npos; debut = fin + 1) {
        const std::string ligne = liste.substr(debut, fin - debut);
        const size_t fleche = ligne.find(" -> ");
        if (fleche == std::string::npos) continue;
        const size_t avant = ligne.rfind(' ', fleche - 1);
        const std::string fd = ligne.substr(avant + 1, fleche - avant - 1), cible = ligne.substr(fleche + 4);
        ++vus;
        if (fd == "0") EXPECT_NE(cible.find("pipe:["), std::string::npos) << ligne;
        else if (fd == "1" || fd == "2") EXPECT_EQ(cible.rfind("/dev/pts/", 0), 0u) << ligne;
        else if (cible.rfind("/proc/", 0) != 0) autres.push_back(ligne);
    }
    EXPECT_GE(vus, 3) << liste;
    EXPECT_TRUE(autres.empty()) << liste;
}

}  // namespace
