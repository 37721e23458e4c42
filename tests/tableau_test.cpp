// Averages that no menu lets a clerk type, held by a register written by
// another program (donnees/moyennes_hors_bornes.don: inf, -inf, nan, -5,
// 1e3, 1e30, and a candidate whose infinities cancel out): the screens
// list them, rank them and show them as stored. Run under the asan preset,
// an overflow or a conversion out of range ends the program, which these
// tests then see.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "outils.h"

namespace {

const std::string HORS_BORNES = DONNEES "/moyennes_hors_bornes.don";

Resultat surLeRegistre(const DossierTemporaire& d, bool ecrans, const std::string& entree) {
    ecrireFichier(d / "part2.don", lireFichier(HORS_BORNES));
    Lancement l;
    l.programme = CANDIDATURES;
    l.ecrans = ecrans;
    l.dossier = d.chemin;
    l.entree = entree;
    l.delaiSecondes = 60;
    return lancer(l);
}

TEST(Tableau, moyennesHorsBornesClasseesEtMontreesTellesQuelles) {
    const struct {
        const char* pourquoi;
        bool ecrans;
        std::string entree;
        std::string attendu;  // in the output
    } cas[] = {
        {"a course: the bound first, then the mean as stored; no number last, ties by surname", true,
         "4\nLyon\n\n0\n",
         "Formation Lyon, tous : 8 candidats, par moyenne\n"
         "Moyenne     Numéro  Nom                 Prénom              Département\n"
         "    inf       1001  Infini              A                   Droit\n"
         "250000003761866554969172213760,00       1002  Enorme              B                   Droit\n"
         " 257,50       1003  Mille               C                   Droit\n"
         "  12,00       1007  Normal              G                   Droit\n"
         "   6,25       1004  Negatif             D                   Droit\n"
         "   -inf       1006  MoinsInfini         F                   Droit\n"
         "    nan       1005  Nan                 E                   Droit\n"
         "    nan       1008  Opposes             H                   Droit\n"
         "Registre part2.don"},
        {"any course lists them the same, the course beneath", true, "4\n\n\n0\n",
         "    inf       1001  Infini              A\n                    Lyon, Droit\n"
         "250000003761866554969172213760,00       1002  Enorme              B\n"},
        {"the table", true, "3\n0\n",
         "   1001 Infini              A                     inf 10,00 10,00 10,00     1\n"
         "        - Lyon, Droit (0, 0)\n"
         "   1003 Mille               C                  1000,00 10,00 10,00 10,00     1\n"},
        {"the table, negative and no number", true, "3\n0\n",
         "   1005 Nan                 E                     nan 10,00 10,00 10,00     1\n"
         "        - Lyon, Droit (0, 0)\n"
         "   1004 Negatif             D                   -5,00 10,00 10,00 10,00     1\n"},
        {"the card", true, "1\n1008\nq\n0\n",
         "Candidat 1008 : Opposes H\nMoyennes : maths inf, français -inf, anglais\n"
         "339999995214436424907732413799364296704,00, spécialité\n-339999995214436424907732413799364296704,00\n"},
        {"the application menu's listing", false, "2\n3\n", "1005\nNan\nE\nnan\t10.00\t10.00\t10.00\n"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.pourquoi);
        DossierTemporaire d;
        const Resultat r = surLeRegistre(d, c.ecrans, c.entree);
        EXPECT_EQ(r.statut, 0);
        EXPECT_EQ(r.erreurs, "");
        EXPECT_NE(r.sortie.find(c.attendu), std::string::npos) << r.sortie;
        EXPECT_EQ(lireFichier(d / "part2.don"), lireFichier(HORS_BORNES)) << "only read";
    }
}

}  // namespace
