// The header of part2.don, as a session of either menu writes it after
// each kind of change: the count of the candidates that follow it.
#include <gtest/gtest.h>

#include <string>

#include "outils.h"
#include "part2/part2.h"
#include "registres.h"

namespace {

// The count a session writes as the file's header is the count of the
// candidates that follow it, whatever change was made, on either menu: the
// file reads back whole, and the check pass rewrites it.
TEST(EnTete, EgalAuxCandidatsApresChaqueSorteDeChangement) {
    const struct {
        const char* pourquoi;
        Menu menu;
        std::string entree;
        int candidats;
    } CAS_SORTES[] = {
        {"a choice added", Menu::simple, "1\n1\nZola\nParis\nDroit\n", 2},
        {"a choice replaced", Menu::simple, "1\n2\n1007\nChimie\nParis\nDroit\n", 2},
        {"a choice deleted", Menu::simple, "1\n3\n1007\nChimie\n", 2},
        {"a candidate created with its choice", Menu::simple, "1\n1\nDurand\no\n12\nPaul\n10\n11\n12\n13\n0\nParis\nDroit\n", 3},
        {"the last choice deleted, then the candidate taken out", Menu::simple,
         "1\n3\n1007\nChimie\n1\n3\n1007\nInformatique\no\n", 1},
        {"a candidate created without a choice", Menu::ecrans, "2\n\nMartin\nLéa\n10\n10\n10\n10\nn\nq\n0\n", 3},
        {"a candidate created with a choice", Menu::ecrans, "2\n\nMartin\nLéa\n10\n10\n10\n10\no\nNice\nDroit\n\n\nq\n0\n", 3},
        {"a candidate taken out with its choices", Menu::ecrans, "1\n1007\nr\no\n0\n", 1},
        {"a candidate without choices taken out", Menu::ecrans, "1\n1042\nr\no\n0\n", 1},
        {"a candidate corrected, moved in surname order", Menu::ecrans, "1\n1042\nc\nAbel\n\n\n\n\n\nq\n0\n", 2},
        {"choices added, deleted and replaced on the card", Menu::ecrans,
         "1\n1042\na\nNice\nDroit\n\n\na\nRome\nArt\n\n\ns\n1\no\nm\n1\nParis\n\n\n\nq\n0\n", 2},
    };
    for (const auto& c : CAS_SORTES) {
        SCOPED_TRACE(c.pourquoi);
        const DossierTemporaire d;
        ecrireFichier(d / "part2.don", dupontZola::fichier::REGISTRE);
        Lancement l = sessionSur(c.menu, d.chemin, c.entree);
        l.delaiSecondes = 20;
        const Resultat r = lancer(l);
        EXPECT_EQ(r.statut, 0) << r.sortie;
        const std::string apres = lireFichier(d / "part2.don");
        EXPECT_NE(apres, dupontZola::fichier::REGISTRE) << "no change was made";
        int n = 0;
        ErreurChargement erreur;
        ListeCandidat lu = Chargementlistecandidat(fluxSur(apres), nullptr, n, &erreur);
        EXPECT_FALSE(erreur.presente) << erreur.motif;
        int blocs = 0;
        for (ListeCandidat m = lu; m != nullptr; m = m->suiv) ++blocs;
        LibererListeCandidat(lu);
        EXPECT_EQ(n, c.candidats);
        EXPECT_EQ(blocs, c.candidats);
        const Resultat controle = lancerTpart2(d.chemin);
        EXPECT_EQ(controle.statut, 0) << controle.sortie;
        EXPECT_EQ(controle.sortie.find("non réécrit"), std::string::npos) << controle.sortie;
    }
}

}  // namespace
