// menu_aleatoire_formulaires_test.cpp - the forms fed random answers in
// process, under the same sanitizers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "menu_aleatoire.h"
#include "part2/part2.h"

namespace {

// ---------------------------------------------------------------- the forms, in process

// The candidate form is not reached from the menu: it is fed here, in
// process, under the same sanitizers. It must return with its texts within
// their fields, and only stop short at the end of input or at a zero byte
// in a text, which it leaves unread.
TEST(MenuAleatoire, formulairesEnProcessus) {
    Alea a(0x5eed0003);
    const std::vector<std::string> REPONSES = {"12", "12,5", "1e3", "-0", "nan", "inf", "2147483648", "x",
                                               "Jean Marc", "", "1.5.5", ",5", "+", "3\r"};
    for (long k = nombreEssais(300); k > 0 && !HasFailure(); --k) {
        std::string entree;
        if (a.pourcent(50)) {
            entree = octetsAleatoires(a, a.sous(300), a.pourcent(70));
        } else {
            for (size_t n = a.sous(14); n > 0; --n) entree += repondre(a, a.parmi(REPONSES));
            if (a.pourcent(30)) entree = muter(a, entree);
        }
        SCOPED_TRACE("input " + visible(entree));
        bool complet = true;
        Candidat c{};
        std::string reste = avecEntree(entree, [&] { c = lireCandidat(&complet); }).reste;
        EXPECT_LT(strnlen(c.nom, TAILLE_TEXTE), static_cast<size_t>(TAILLE_TEXTE));
        EXPECT_LT(strnlen(c.prenom, TAILLE_TEXTE), static_cast<size_t>(TAILLE_TEXTE));
        EXPECT_EQ(c.choix, nullptr);
        EXPECT_TRUE(complet || reste.empty() || reste[0] == '\0') << visible(reste);

        Choix ch{};
        complet = true;
        reste = avecEntree(entree, [&] { ch = lirechx(&complet); }).reste;
        EXPECT_LT(strnlen(ch.ville, TAILLE_TEXTE), static_cast<size_t>(TAILLE_TEXTE));
        EXPECT_LT(strnlen(ch.departement, TAILLE_TEXTE), static_cast<size_t>(TAILLE_TEXTE));
        EXPECT_EQ(ch.valeur1, 0);
        EXPECT_EQ(ch.valeur2, 0);
        EXPECT_TRUE(complet || reste.empty() || reste[0] == '\0') << visible(reste);
    }
}

}  // namespace
