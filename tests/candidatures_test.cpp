// candidatures end to end: the program run in a scratch directory on a
// part2.don, from scripted standard input and in a real terminal.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "outils.h"
#include "registres.h"
#include "textes_menu.h"

using namespace textes;

namespace {

Resultat lancerCandidatures(const std::string& dossier, const std::string& entree, int utilisateur = -1) {
    Lancement l;
    l.programme = CANDIDATURES;
    l.dossier = dossier;
    l.entree = entree;
    l.utilisateur = utilisateur;
    return lancer(l);
}

// Dupont with two choices, Zola with none, as the writer lays them out.
using namespace dupontZola::fichier;
const std::string FICHIER = REGISTRE;
// Zola's count as a hand-edited file may hold it: no block follows.
const std::string COMPTE_NEGATIF = "2\n" + DUPONT + "2\n" + LILLE + LYON + ZOLA + "-2\n";

struct CasFichier {
    const char* pourquoi;
    std::string entree;
    std::string apres;  // part2.don afterwards; empty: not written at all
    std::string relu;   // what the check pass must then list
    std::string avant = FICHIER;
};

const CasFichier CAS_FICHIER[] = {
    {"add: the choice first, the count follows", "1\n1\nDupont\nParis\nDroit\n",
     "2\n" + DUPONT + "3\n" + PARIS + LILLE + LYON + ZOLA + "0\n", "Paris \nDroit \n0 \n0 \n"},
    {"modify: in the old choice's place", "1\n2\n1007\nInformatique\nParis\nDroit\n",
     "2\n" + DUPONT + "2\n" + LILLE + PARIS + ZOLA + "0\n", "Lille \nChimie \n0 \n0 \nParis \nDroit \n0 \n0 \n"},
    {"delete: the count follows", "1\n3\n1007\nChimie\n", "2\n" + DUPONT + "1\n" + LYON + ZOLA + "0\n",
     "16.75\n1\nLyon \nInformatique \n3 \n4 \n"},
    {"add to a candidate whose count was negative: it becomes the list's length", "1\n1\nZola\nParis\nDroit\n",
     "2\n" + DUPONT + "2\n" + LILLE + LYON + ZOLA + "1\n" + PARIS, "15.00\n1\nParis \nDroit \n", COMPTE_NEGATIF},
    {"display changes nothing, even a file not in the writer's layout", "2\n", "", "",
     "1\n7\nMartin\nAnne\n10 12.5\n14 11\n0\n"},
    {"quit", "3\n", "", ""},
    {"end of input in the middle of an add", "1\n1\nDupont\nParis\n", "", ""},
    {"end of input in the middle of a modify", "1\n2\n1007\nChimie\n", "", ""},
    {"an unknown surname", "1\n1\nDurand\nParis\nDroit\n", "", ""},
    {"a refused city", "1\n1\nDupont\nLe Mans\nDroit\n", "", ""},
};

TEST(Candidatures, enregistreCeQueLeDialogueChange) {
    for (const CasFichier& cas : CAS_FICHIER) {
        SCOPED_TRACE(cas.pourquoi);
        DossierTemporaire d;
        ecrireFichier(d / "part2.don", cas.avant);
        const ino_t avant = inode(d / "part2.don");
        Resultat r = lancerCandidatures(d.chemin, cas.entree);
        EXPECT_EQ(r.statut, 0);
        EXPECT_EQ(r.erreurs, "");
        EXPECT_EQ(d.entrees(), std::vector<std::string>{"part2.don"});
        if (cas.apres.empty()) {
            EXPECT_EQ(lireFichier(d / "part2.don"), cas.avant);
            EXPECT_EQ(inode(d / "part2.don"), avant) << "the file was rewritten";
            continue;
        }
        EXPECT_EQ(lireFichier(d / "part2.don"), cas.apres);
        Resultat controle = lancerTpart2(d.chemin);
        EXPECT_EQ(controle.statut, 0);
        EXPECT_NE(controle.sortie.find(cas.relu), std::string::npos) << controle.sortie;
        EXPECT_EQ(controle.sortie.find("non réécrit"), std::string::npos) << controle.sortie;
    }
}

TEST(Candidatures, neDitRienDeSonPropre) {
    DossierTemporaire d;
    ecrireFichier(d / "part2.don", FICHIER);
    Resultat r = lancerCandidatures(d.chemin, "3\n");
    EXPECT_EQ(r.sortie, MENU + "3");
    EXPECT_EQ(r.erreurs, "");
    r = lancerCandidatures(d.chemin, "1\n3\n1007\nChimie\n");
    EXPECT_EQ(r.sortie, SUPPR + Q_A_SUPPRIMER + "1007\nDupont\nJean Marc\n15.25\t11.50\t13.00\t16.75\n1\n" +
                            "Lyon \nInformatique \n3 \n4 \n" + "1042\nZola\nÉmile\n12.50\t14.00\t9.75\t15.00\n" +
                            "0\nwhybitch");
}

TEST(Candidatures, sansFichierLeRegistreEstVide) {
    struct {
        const char* pourquoi;
        std::string entree;
        std::string sortie;
    } const cas[] = {
        {"display prints no candidate", "2\n", MENU + "2"},
        {"nobody to add a choice to", "1\n1\nDupont\nParis\nDroit\n", AJOUT + "Aucun candidat ne porte le nom Dupont\n"},
        {"nobody to delete from", "1\n3\n1007\n", SUPPR + "Aucun candidat ne porte le numéro 1007\n"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.pourquoi);
        DossierTemporaire d;
        Resultat r = lancerCandidatures(d.chemin, c.entree);
        EXPECT_EQ(r.statut, 0);
        EXPECT_EQ(r.sortie, c.sortie);
        EXPECT_TRUE(d.entrees().empty()) << "a file was created";
    }
}

// A file that the loader cannot read faithfully: the check pass's fault
// line, status -1, before any menu; the file is left as it was.
TEST(Candidatures, refuseUnFichierIllisible) {
    const struct {
        const char* pourquoi;
        std::string fichier;
    } cas[] = {
        {"fewer blocks than the header announces", "2\n" + DUPONT + "2\n" + LILLE + LYON},
        {"a choice block cut short", "2\n" + DUPONT + "2\n" + LILLE + "Lyon\n"},
        {"a surname longer than a field", "1\n7\nMartinMartinMartinMartin\nAnne\n1 2 3 4 0\n"},
        {"a surname followed by more text", "1\n7\nMartin Dupont\nAnne\n1 2 3 4 0\n"},
        {"text after the last block", FICHIER + "3\n"},
        {"an average that is not a number", "1\n7\nMartin\nAnne\n1 deux 3 4 0\n"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.pourquoi);
        DossierTemporaire d, controle;
        ecrireFichier(d / "part2.don", c.fichier);
        ecrireFichier(controle / "part2.don", c.fichier);
        Resultat attendu = lancerTpart2(controle.chemin);
        const std::string ligne = attendu.sortie.substr(attendu.sortie.find("apres affichage\n") + 16);
        ASSERT_NE(ligne.find("fichier non réécrit\n"), std::string::npos) << attendu.sortie;

        Resultat r = lancerCandidatures(d.chemin, "1\n1\nDupont\nParis\nDroit\n");
        EXPECT_EQ(r.statut, 255);
        EXPECT_EQ(r.sortie, ligne);
        EXPECT_EQ(lireFichier(d / "part2.don"), c.fichier);
        EXPECT_EQ(d.entrees(), std::vector<std::string>{"part2.don"});
    }
}

TEST(Candidatures, refuseUnFichierQuiNeSeLitPas) {
    UTILISATEUR_SANS_DROITS(utilisateur);
    DossierTemporaire d;
    ecrireFichier(d / "part2.don", FICHIER);
    chmod((d / "part2.don").c_str(), 0);
    // The superuser reads anything: the program then runs as nobody.
    Resultat r = lancerCandidatures(d.chemin, "2\n", utilisateur);
    EXPECT_EQ(r.statut, 255);
    EXPECT_EQ(r.sortie, "pb ouv fichier part2.don\n");
    chmod((d / "part2.don").c_str(), 0644);
    EXPECT_EQ(lireFichier(d / "part2.don"), FICHIER);
}

TEST(Candidatures, unLienResteUnLien) {
    DossierTemporaire d;
    mkdir((d / "donnees").c_str(), 0777);
    ecrireFichier(d / "donnees/vrai.don", FICHIER);
    ASSERT_EQ(symlink("donnees/vrai.don", (d / "part2.don").c_str()), 0);
    Resultat r = lancerCandidatures(d.chemin, "1\n3\n1007\nChimie\n");
    EXPECT_EQ(r.statut, 0);
    struct stat st {};
    ASSERT_EQ(lstat((d / "part2.don").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(lireFichier(d / "donnees/vrai.don"), "2\n" + DUPONT + "1\n" + LYON + ZOLA + "0\n");
}

}  // namespace
