// en_tete_test.cpp - a register whose first line does not read, through
// every program that loads it: each says the loader's line, ends with 255
// and leaves the file byte for byte as it was. A name defined twice once
// made every program but tpart2 read such a register with another
// program's text in place of the loader's, and die of SIGSEGV.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "outils.h"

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
    bool ecrans;
    const char* entree;
};

std::vector<Programme> programmes() {
    return {
        {"tpart2", TPART2, {}, false, ""},
        {"les écrans du guichet", CANDIDATURES, {}, true, "0\n"},
        {"le menu simple", CANDIDATURES, {"--menu-simple"}, false, "3\n"},
        {"l'export", CANDIDATURES, {"--export", "sortie.csv"}, false, ""},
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
            Lancement l;
            l.programme = p.chemin;
            l.arguments = p.arguments;
            l.dossier = d.chemin;
            l.entree = p.entree;
            l.ecrans = p.ecrans;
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

}  // namespace
