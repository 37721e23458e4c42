// registre_non_enregistrable_test.cpp - a register that a save would harm
// or cannot replace: a session that only consults it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "concurrence.h"

namespace {

// ---------------------------------------------------------------- a register that cannot be saved

// A register that a save would harm or cannot replace: the session says
// why before anything is typed, refuses entry 1 with that reason, still
// displays the register, and writes nothing anywhere.
TEST(RegistreNonEnregistrable, DitPourquoiEtNeFaitQueConsulter) {
    struct Obstacle {
        const char* nom;
        void (*poser)(const DossierTemporaire& d, const DossierTemporaire& ailleurs);
        std::string ligne;
        std::string affichage;  // what entry 2 prints, up to the next menu
    };
    using namespace dupontZola;
    const Obstacle OBSTACLES[] = {
        {"a hard link in another directory: a save would part the two names",
         [](const DossierTemporaire& d, const DossierTemporaire& ailleurs) {
             ecrireFichier(d / "part2.don", fichier::REGISTRE);
             if (link((d / "part2.don").c_str(), (ailleurs / "copie.don").c_str()) != 0)
                 throw std::runtime_error("link");
         },
         attendus::LIENS_PHYSIQUES, listing::REGISTRE + "\n"},
        {"part2.don.tmp a directory, where the new version must go",
         [](const DossierTemporaire& d, const DossierTemporaire&) {
             ecrireFichier(d / "part2.don", fichier::REGISTRE);
             if (mkdir((d / "part2.don.tmp").c_str(), 0755) != 0) throw std::runtime_error("mkdir");
         },
         attendus::nonEnregistrable("part2.don.tmp est un répertoire"), listing::REGISTRE + "\n"},
        {"a dangling symbolic link: no file to save into",
         [](const DossierTemporaire& d, const DossierTemporaire&) {
             if (symlink("absent.don", (d / "part2.don").c_str()) != 0) throw std::runtime_error("symlink");
         },
         attendus::nonEnregistrable("le lien symbolique part2.don ne mène à aucun fichier"), attendus::REGISTRE_VIDE},
    };
    for (const Obstacle& o : OBSTACLES) {
        SCOPED_TRACE(o.nom);
        DossierTemporaire d, ailleurs;
        o.poser(d, ailleurs);
        const std::vector<std::string> ici = d.entrees(), la = ailleurs.entrees();
        const std::string avant = existe(d / "part2.don") && !estLien(d / "part2.don") ? lireFichier(d / "part2.don") : "";
        const ino_t inodeAvant = inode(d / "part2.don");
        Lancement l;
        l.programme = CANDIDATURES;
        l.dossier = d.chemin;
        l.entree = "1\n2\n";
        l.delaiSecondes = DELAI_ENFANT;
        const Resultat r = lancer(l);
        EXPECT_EQ(r.statut, 0);
        EXPECT_EQ(r.erreurs, "");
        EXPECT_EQ(r.sortie, o.ligne + "\n" + attendus::QUITTER + attendus::MENU + "1" + attendus::consultationSeule(o.ligne) +
                                attendus::MENU + "2" + o.affichage + attendus::MENU);
        EXPECT_EQ(d.entrees(), ici);
        EXPECT_EQ(ailleurs.entrees(), la);
        if (!avant.empty()) {
            EXPECT_EQ(lireFichier(d / "part2.don"), avant);
        }
        EXPECT_EQ(inode(d / "part2.don"), inodeAvant);
    }
}

}  // namespace
