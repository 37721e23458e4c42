// pageur_ctrl_c_test.cpp - Ctrl-C while the pager runs is the pager's, and
// abandons a form again once it is done.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "outils.h"
#include "pageur_console.h"
#include "registres.h"

namespace {

using namespace console;

// ---------------------------------------------------------------- Ctrl-C

// A pager that waits, its SIGINT caught as less does: it says so in
// "pret" once it has read the table (with "apres") or before it reads it
// (with "avant", the program then held on a full pipe), then waits for
// "fin"; each SIGINT is a line of "signaux".
const char PATIENT[] =
    "trap 'echo INT >> signaux' INT\n"
    "if [ \"$1\" = apres ]; then cat > recu; fi\n"
    ": > pret\n"
    "while [ ! -e fin ]; do sleep 0.05; done\n"
    "if [ \"$1\" = avant ]; then cat > recu; fi\n";

// Asks for the table of `d`'s register, whose pager is PATIENT, types
// Ctrl-C while the pager runs, then lets the pager end: until the menu is
// back.
void ctrlCPendantLePageur(Console& c, const DossierTemporaire& d) {
    if (!attendreTexte(c, QUESTION)) ADD_FAILURE() << c.ecran;
    taper(c, "3\n");
    if (!attendreQue(c, [&] { return existe(d / "pret"); })) ADD_FAILURE() << "the pager never started";
    taper(c, "\x03");
    if (!attendreQue(c, [&] { return existe(d / "signaux"); })) ADD_FAILURE() << "the pager got no SIGINT";
    // The menu waits for the pager's end, however long the clerk reads.
    for (int i = 0; i < 6; ++i) lireConsole(c, 50);
    EXPECT_EQ(occurrences(c.ecran, QUESTION), 1u) << c.ecran;
    ecrireFichier(d / "fin", "");
    if (!attendreTexte(c, QUESTION, 2)) ADD_FAILURE() << c.ecran;
}

std::string pageurPatient(const DossierTemporaire& d, const char* quand) {
    ecrireFichier(d / "patient.sh", PATIENT);
    return "PAGER=/bin/sh " + (d / "patient.sh") + " " + quand;
}

// Ctrl-C typed while the pager runs is the pager's: the program neither
// ends nor abandons anything, the pager gets the whole table, and the menu
// comes back as usual, where the end of input is said as such.
TEST(Pageur, ctrlCPendantLePageurEstAuPageur) {
    for (const char* quand : {"avant", "apres"}) {
        SCOPED_TRACE(quand);
        DossierTemporaire d;
        ecrireFichier(d / "part2.don", registre(1000, 1));
        const std::string tableau = tableauHorsTerminal(d.chemin);
        Console c;
        OUVRIR_CONSOLE(c, d.chemin, 24, 120, {pageurPatient(d, quand)});
        ctrlCPendantLePageur(c, d);
        taper(c, "\x04");  // the end of input
        finirConsole(c);
        EXPECT_EQ(c.statut, 0) << c.ecran;
        EXPECT_EQ(c.ecran.find("Saisie abandonnée"), std::string::npos) << c.ecran;
        EXPECT_NE(c.ecran.find("Fin de la saisie"), std::string::npos) << c.ecran;
        EXPECT_TRUE(memesOctets(lireFichier(d / "recu"), tableau));
    }
}

// Once the pager is done, Ctrl-C abandons a form again.
TEST(Pageur, apresLePageurCtrlCAbandonneUnFormulaire) {
    DossierTemporaire d;
    ecrireFichier(d / "part2.don", registre(1000, 1));
    Console c;
    OUVRIR_CONSOLE(c, d.chemin, 24, 120, {pageurPatient(d, "apres")});
    ctrlCPendantLePageur(c, d);
    taper(c, "2\n\n");
    if (!attendreTexte(c, "Nom : ")) ADD_FAILURE() << c.ecran;
    // Sent again until taken: one that comes just before the read waits
    // for the next.
    const auto abandonnee = [&] { return occurrences(c.ecran, "Saisie abandonnée.\n") > 0; };
    for (int i = 0; i < 30 && !abandonnee(); ++i) {
        taper(c, "\x03");
        attendreQue(c, abandonnee, 20);
    }
    EXPECT_NE(c.ecran.find("Saisie abandonnée.\n", c.ecran.rfind("Nom : ")), std::string::npos) << c.ecran;
    if (!attendreTexte(c, QUESTION, 3)) ADD_FAILURE() << c.ecran;
    taper(c, "0\n");
    finirConsole(c);
    EXPECT_EQ(c.statut, 0) << c.ecran;
}

}  // namespace
