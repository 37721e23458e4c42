// pageur_test.cpp - the register's table through a pager, and when: the
// clerk's screens run on a pseudo-terminal of the test's own, whose size
// the test sets, with pagers that are small shell scripts recording what
// they got.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "guichet/pageur.h"

#include "outils.h"
#include "pageur_console.h"
#include "registres.h"

namespace {

using namespace console;

// ---------------------------------------------------------------- the command

TEST(Pageur, commandeCoupeeAuxBlancsSansShell) {
    const struct {
        const char* valeur;
        std::vector<std::string> mots;
    } cas[] = {
        {nullptr, {"less", "-FRX"}},
        {"", {"less", "-FRX"}},
        {" \t\n ", {"less", "-FRX"}},
        {"cat", {"cat"}},
        {"less -R", {"less", "-R"}},
        {"\t most  -s\n", {"most", "-s"}},
        {"touch x; cat", {"touch", "x;", "cat"}},
        {"cat $(touch x) `touch y` *", {"cat", "$(touch", "x)", "`touch", "y`", "*"}},
        {"'less' \"-R x\"", {"'less'", "\"-R", "x\""}},
        {"less\\ -R", {"less\\", "-R"}},
        {"~/pager $HOME", {"~/pager", "$HOME"}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.valeur != nullptr ? c.valeur : "(unset)");
        EXPECT_EQ(commandeDuPageur(c.valeur), c.mots);
    }
}

// ---------------------------------------------------------------- when

// Not a terminal: standard output as it always was, whatever PAGER says.
TEST(Pageur, horsTerminalJamaisDePageur) {
    DossierTemporaire d;
    ecrireFichier(d / "part2.don", registre(300, 2));
    const std::string attendu = tableauHorsTerminal(d.chemin);
    ASSERT_NE(attendu.find("Nom1300"), std::string::npos) << attendu;
    for (const std::string& pageur : {pageurEnregistreur(d), std::string("true"), std::string("pageur-absent")}) {
        SCOPED_TRACE(pageur);
        Lancement l;
        l.programme = CANDIDATURES;
        l.ecrans = true;
        l.dossier = d.chemin;
        l.entree = "3\n0\n";
        l.environnement = {"PAGER=" + pageur, "LINES=5"};
        l.delaiSecondes = 60;
        const Resultat r = lancer(l);
        EXPECT_EQ(r.statut, 0);
        EXPECT_EQ(r.erreurs, "");
        EXPECT_NE(r.sortie.find(std::string(QUESTION) + attendu + "Registre part2.don"), std::string::npos);
        EXPECT_FALSE(existe(d / "recu"));
    }
}

// On a terminal, the table goes through the pager once it would push its
// first line off the screen, the line left for the cursor after it counted;
// a line wider than the screen takes several rows.
TEST(Pageur, surTerminalSelonLaTailleDeLEcran) {
    const struct {
        const char* pourquoi;
        unsigned short lignes, colonnes;  // the terminal's size; 0 when it does not tell
        std::vector<std::string> environnement;
        int candidats;  // with no choice: the table has one line more
        bool pagine;
    } cas[] = {
        {"16 lines and the menu's 8 rows on 24 fit", 24, 120, {}, 15, false},
        {"17 lines and the menu on 24 rows do not", 24, 120, {}, 16, true},
        {"a tall terminal", 60, 120, {}, 50, false},
        {"a short one", 10, 120, {}, 12, true},
        {"the terminal's rows before LINES", 40, 120, {"LINES=5"}, 20, false},
        {"LINES when the terminal does not tell", 0, 120, {"LINES=50"}, 40, false},
        {"LINES smaller", 0, 120, {"LINES=30"}, 40, true},
        {"24 rows when neither tells, fitting", 0, 120, {}, 15, false},
        {"24 rows when neither tells, too long", 0, 120, {}, 16, true},
        {"24 rows when LINES is no number", 0, 120, {"LINES=beaucoup"}, 23, true},
        {"lines of 77 characters take two rows of 44, the menu's longest entry too", 24, 44, {}, 8, true},
        {"and so fit half as many", 24, 44, {}, 6, false},
        {"COLUMNS when the terminal does not tell", 0, 0, {"LINES=30", "COLUMNS=40"}, 25, true},
        {"80 columns when neither tells", 0, 0, {"LINES=30"}, 21, false},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.pourquoi);
        DossierTemporaire d;
        ecrireFichier(d / "part2.don", registre(c.candidats, 0));
        const std::string tableau = tableauHorsTerminal(d.chemin);
        std::vector<std::string> env = c.environnement;
        env.push_back("PAGER=" + pageurEnregistreur(d));
        Console console;
        OUVRIR_CONSOLE(console, d.chemin, c.lignes, c.colonnes, env);
        afficherPuisQuitter(console);
        EXPECT_EQ(console.statut, 0) << console.ecran;
        EXPECT_EQ(existe(d / "recu"), c.pagine);
        if (c.pagine) {
            EXPECT_EQ(lireFichier(d / "recu"), tableau);
            EXPECT_EQ(apresLaDemande(console), "");
        } else {
            EXPECT_EQ(apresLaDemande(console), tableau);
        }
    }
}

// Only standard output decides: a terminal that types the answers does not
// call for a pager when the listing goes down a pipe, and one that shows
// the listing does whatever the answers come from. The table is 31 lines
// on a screen of 24 rows.
TEST(Pageur, laSortieSeuleDecideDuPageur) {
    const struct {
        const char* pourquoi;
        Branchement branchement;
        bool pagine;
    } cas[] = {
        {"input a terminal, output a pipe: no pager", {.entreeTerminal = true, .sortieTerminal = false}, false},
        {"output a terminal, input a pipe: the pager", {.entreeTerminal = false, .sortieTerminal = true}, true},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.pourquoi);
        DossierTemporaire d;
        ecrireFichier(d / "part2.don", registre(30, 0));
        const std::string tableau = tableauHorsTerminal(d.chemin);
        Console console;
        OUVRIR_CONSOLE(console, d.chemin, 24, 120, {"PAGER=" + pageurEnregistreur(d)}, c.branchement);
        const std::string reponses = "3\n0\n";
        if (console.versEntree >= 0) {
            EXPECT_EQ(write(console.versEntree, reponses.data(), reponses.size()),
                      static_cast<ssize_t>(reponses.size()));
            close(console.versEntree);
            console.versEntree = -1;
        } else {
            taper(console, reponses);
        }
        std::string sortie;
        if (console.depuisSortie >= 0) {
            char tampon[4096];
            for (ssize_t n; (n = read(console.depuisSortie, tampon, sizeof tampon)) > 0;) sortie.append(tampon, n);
        }
        finirConsole(console);
        EXPECT_EQ(console.statut, 0) << console.ecran << sortie;
        EXPECT_EQ(existe(d / "recu"), c.pagine) << console.ecran << sortie;
        if (c.pagine) EXPECT_EQ(lireFichier(d / "recu"), tableau);
        else EXPECT_NE(sortie.find(std::string(QUESTION) + tableau + "Registre part2.don"), std::string::npos) << sortie;
    }
}

}  // namespace
