// en_tete_test.cpp - the first line of part2.don, the count of candidates:
// a register whose header does not read, through every program that loads
// it (each says the loader's line, ends with 255 and leaves the file byte
// for byte as it was: a name defined twice once made every program but
// tpart2 read such a register with another program's text in place of the
// loader's, and die of SIGSEGV); and the header a session of either menu
// writes after each kind of change, the count of the candidates that follow.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "outils.h"
#include "part2/part2.h"
#include "registres.h"

namespace {

struct EnTeteIllisible {
    const char* pourquoi;
    std::string octets;   // the file's bytes; empty with `creuxOctets`
    size_t creuxOctets;   // > 0: a sparse file of that many zero bytes
    const char* motif;    // what the loader's line says of line 1
};

const EnTeteIllisible EN_TETES[] = {
    {"a letter", "x\n", 0, "nombre de candidats illisible"},
    {"a number in words", "sept\n", 0, "nombre de candidats illisible"},
    {"a sign with no digit", "+\n", 0, "nombre de candidats illisible"},
    {"past a 32-bit integer", "99999999999\n", 0, "nombre de candidats hors limites"},
    {"a zero byte", std::string("\0\n", 2), 0, "nombre de candidats illisible"},
    {"a sparse file of zeros, as a disk that lost its blocks leaves", "", size_t{1} << 20,
     "nombre de candidats illisible"},
};

// A program as a clerk or the night's job starts it; `sortie` names the
// export's file, empty for the others.
struct Programme {
    const char* nom;
    std::string chemin;
    std::vector<std::string> arguments;
    Menu menu;  // for candidatures: the menu it opens when it opens one
    const char* entree;
};

std::vector<Programme> programmes() {
    return {
        {"tpart2", TPART2, {}, Menu::simple, ""},
        {"les écrans du guichet", CANDIDATURES, {}, Menu::ecrans, "0\n"},
        {"le menu simple", CANDIDATURES, {}, Menu::simple, "3\n"},
        {"l'export", CANDIDATURES, {"--export", "sortie.csv"}, Menu::simple, ""},
    };
}

void ecrireRegistre(const std::string& chemin, const EnTeteIllisible& e) {
    if (e.creuxOctets == 0) return ecrireFichier(chemin, e.octets);
    const int fd = open(chemin.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(e.creuxOctets)), 0);
    close(fd);
}

TEST(EnTete, IllisiblePourChaqueProgramme) {
    for (const Programme& p : programmes()) {
        for (const EnTeteIllisible& e : EN_TETES) {
            SCOPED_TRACE(std::string(p.nom) + ", " + e.pourquoi);
            DossierTemporaire d;
            ecrireRegistre(d / "part2.don", e);
            const std::string avant = lireFichier(d / "part2.don");
            Lancement l = sessionSur(p.menu, d.chemin, p.entree);
            l.programme = p.chemin;
            l.arguments = p.arguments;
            l.delaiSecondes = 60;
            const Resultat r = lancer(l);
            const std::string ligne = std::string("part2.don, ligne 1 : ") + e.motif + ", fichier non réécrit\n";
            EXPECT_EQ(r.statut, 255) << r.sortie;
            ASSERT_GE(r.sortie.size(), ligne.size()) << r.sortie;
            EXPECT_EQ(r.sortie.substr(r.sortie.size() - ligne.size()), ligne);
            EXPECT_EQ(lireFichier(d / "part2.don"), avant);
            EXPECT_EQ(d.entrees(), std::vector<std::string>{"part2.don"}) << "nothing made beside it";
        }
    }
}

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
