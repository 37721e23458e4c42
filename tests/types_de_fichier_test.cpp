// types_de_fichier_test.cpp - part2.don that is not a regular file.
//
// Opening a FIFO for reading waits for a writer, a device may never end,
// a socket cannot be opened at all: each program must say what part2.don
// is, end with 255 at once and write nothing. Every run is bounded by a
// timeout.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "outils.h"
#include "registres.h"
#include "textes_menu.h"

namespace {

const char PAS_ORDINAIRE[] = "part2.don n'est pas un fichier ordinaire : ";

// Makes the object, named `nom` in `d`; false when this machine cannot.
using Poser = bool (*)(const DossierTemporaire& d, const std::string& nom);

bool poserTube(const DossierTemporaire& d, const std::string& nom) { return mkfifo((d / nom).c_str(), 0666) == 0; }

bool poserDossier(const DossierTemporaire& d, const std::string& nom) { return mkdir((d / nom).c_str(), 0777) == 0; }

// A socket bound to the name: a file of type socket stays once it is closed.
bool poserSocket(const DossierTemporaire& d, const std::string& nom) { return poserSocketA(d / nom); }

// /dev/zero: read as a file, it would never end.
bool poserPeripherique(const DossierTemporaire& d, const std::string& nom) {
    if (mknod((d / nom).c_str(), S_IFCHR | 0666, makedev(1, 5)) == 0) return true;
    return false;  // only root may make a device node
}

const struct Type {
    const char* nom;
    Poser poser;
    const char* nature;
} TYPES[] = {
    {"a FIFO", poserTube, "c'est un tube nommé"},
    {"a directory", poserDossier, "c'est un répertoire"},
    {"a socket", poserSocket, "c'est une socket"},
    {"a character device", poserPeripherique, "c'est un périphérique en mode caractère"},
};

struct Programme {
    const char* chemin;
    const char* avant;  // what it prints before the refusal
    std::string entree;
};

const Programme PROGRAMMES[] = {
    {TPART2, "avantouverture\n", ""},
    {CANDIDATURES, "", "1\n1\nDupont\nParis\nDroit\n"},
};

Resultat lancerBorne(const Programme& p, const std::string& dossier) {
    Lancement l;
    l.programme = p.chemin;
    l.dossier = dossier;
    l.entree = p.entree;
    l.delaiSecondes = 10;  // a run that blocks ends with 128 + SIGALRM
    return lancer(l);
}

TEST(TypesDeFichier, RefusesSansAttendreNiEcrire) {
    for (const Programme& p : PROGRAMMES) {
        for (const Type& t : TYPES) {
            for (const bool lien : {false, true}) {
                SCOPED_TRACE(std::string(p.chemin) + ", part2.don " + (lien ? "a symbolic link to " : "") + t.nom);
                DossierTemporaire d;
                const std::string nom = lien ? "objet" : "part2.don";
                if (!t.poser(d, nom)) {
                    if (geteuid() == 0) ADD_FAILURE() << "could not make " << t.nom;
                    continue;  // a device node needs root
                }
                if (lien) {
                    ASSERT_EQ(symlink("objet", (d / "part2.don").c_str()), 0);
                }
                const std::vector<std::string> avant = d.entrees();
                const Resultat r = lancerBorne(p, d.chemin);
                EXPECT_EQ(r.sortie, p.avant + std::string(PAS_ORDINAIRE) + t.nature + "\n");
                EXPECT_EQ(r.statut, 255);
                EXPECT_EQ(r.erreurs, "");
                EXPECT_EQ(d.entrees(), avant) << "nothing is created beside it";
            }
        }
    }
}

// Devices outside the directory, through a link: the usual ones are there
// whoever runs the tests.
TEST(TypesDeFichier, LienVersUnPeripherique) {
    for (const Programme& p : PROGRAMMES) {
        for (const char* peripherique : {"/dev/null", "/dev/zero", "/dev/tty"}) {
            SCOPED_TRACE(std::string(p.chemin) + " on " + peripherique);
            if (!existe(peripherique)) continue;
            DossierTemporaire d;
            ASSERT_EQ(symlink(peripherique, (d / "part2.don").c_str()), 0);
            const Resultat r = lancerBorne(p, d.chemin);
            EXPECT_EQ(r.sortie, p.avant + std::string(PAS_ORDINAIRE) + "c'est un périphérique en mode caractère\n");
            EXPECT_EQ(r.statut, 255);
            EXPECT_TRUE(estLien(d / "part2.don"));
        }
    }
}

// A link to nothing is a missing file, as before: tpart2 says it cannot
// open it and ends with 0; candidatures starts from the empty register.
TEST(TypesDeFichier, LienVersRien) {
    DossierTemporaire d;
    ASSERT_EQ(symlink("absent", (d / "part2.don").c_str()), 0);
    const Resultat r = lancerBorne(PROGRAMMES[0], d.chemin);
    EXPECT_EQ(r.sortie, "avantouverture\npb ouv file");
    EXPECT_EQ(r.statut, 0);
    Programme affichage = PROGRAMMES[1];
    affichage.entree = "2\n";
    const Resultat s = lancerBorne(affichage, d.chemin);
    EXPECT_NE(s.sortie.find(attendus::MENU), std::string::npos) << s.sortie;
    EXPECT_EQ(s.statut, 0);
    EXPECT_EQ(d.entrees(), std::vector<std::string>{"part2.don"});
}

}  // namespace
