// guichet_ctrl_c_test.cpp - Ctrl-C on the clerk's screens: one level up at
// each, and the application menu kept by --menu-simple.
#include <gtest/gtest.h>

#include <string>

#include "guichet_commun.h"
#include "outils.h"
#include "textes_menu.h"

namespace {

using namespace petitRegistre;

// ---------------------------------------------------------------- Ctrl-C

// Ctrl-C backs out one level: a form to the menu or the card it came
// from, a question answered no, the card to the menu, the menu out of the
// session. A new candidate is saved once its own form is whole: Ctrl-C at
// the question of a first choice keeps it.
TEST(Guichet, ctrlCRemonteDUnNiveau) {
    DossierTemporaire d;
    ecrireFichier(d / "part2.don", REGISTRE);
    const Interactif r = piloter(d.chemin, {
        {"Votre choix : ", false, "2\n"},
        {"Numéro du candidat [1043] : ", false, "\n"},
        {"Nom : ", false, "Martin\n"},
        {"Prénom : ", true, "Saisie abandonnée.\n"},
        {"Registre part2.don : 4 candidats\n", false, ""},
        {"Votre choix : ", false, "1\n"},
        {"Entrée pour revenir : ", false, "zola\n"},
        {"Candidat 1042 : Zola Émile\n", false, "c\n"},
        {"Nom [Zola] : ", true, "Saisie abandonnée.\nCandidat 1042 : Zola Émile\n"},
        {"Votre choix : ", false, "r\n"},
        {"du registre ? (o/N) : ", true, "Rien n'est modifié\n"},
        {"Votre choix : ", true, "Registre part2.don : 4 candidats\n"},
        {"Votre choix : ", false, "2\n"},
        {"Numéro du candidat [1043] : ", false, "\n"},
        {"Nom : ", false, "Martin\n"},
        {"Prénom : ", false, "Léa\n10\n10\n10\n10\n"},
        {"Ajouter un choix maintenant ? (O/n) : ", true, "Candidat 1043 : Martin Léa\n"},
        {"Votre choix : ", false, "q\n"},
        {"Votre choix : ", true, "Fin de la saisie : session terminée"},
    });
    EXPECT_EQ(r.statut, 0) << r.sortie;
    EXPECT_EQ(manquant(r.sortie, {"Prénom : \nSaisie abandonnée.\n", "Nom [Zola] : \nSaisie abandonnée.\n",
                                  "(o/N) : \nRien n'est modifié\n", "Votre choix : \nRegistre part2.don : 4 candidats\n",
                                  "Enregistré : candidat 1043 Martin Léa créé\n", "(O/n) : \nCandidat 1043",
                                  "Votre choix : \nFin de la saisie : session terminée"}),
              "")
        << r.sortie;
    EXPECT_EQ(lireFichier(d / "part2.don"),
              "5\n" + DUPOND + DUPONT + LEFEVRE + "1043\nMartin\nLéa\n10.00\t 10.00\t 10.00\t 10.00\n0\n" + ZOLA)
        << "nothing abandoned is saved; the candidate whose own form was whole is";
}

// --menu-simple is the application menu, not the screens.
TEST(Guichet, menuSimpleGardeLeMenu) {
    DossierTemporaire d;
    ecrireFichier(d / "part2.don", REGISTRE);
    Lancement l;
    l.programme = CANDIDATURES;
    l.arguments = {"--menu-simple"};
    l.dossier = d.chemin;
    l.entree = "3\n";
    const Resultat r = lancer(l);
    EXPECT_EQ(r.statut, 0);
    EXPECT_NE(r.sortie.find("Menu :\n(1) Gestion Candidature\n"), std::string::npos) << r.sortie;
    EXPECT_EQ(r.sortie.find("Registre part2.don"), std::string::npos) << r.sortie;
}

}  // namespace
