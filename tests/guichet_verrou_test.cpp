// guichet_verrou_test.cpp - a clerk's change whose save waits for the lock:
// made again under it by the register's rules, or given up by Ctrl-C.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "guichet_commun.h"
#include "outils.h"
#include "textes_menu.h"

namespace {

using namespace petitRegistre;

// ---------------------------------------------------------------- made again under the lock

// The register's lock, held by the test as another program's save holds
// it: a clerk's save waits for it, and finds part2.don changed once it has it.
struct VerrouTenu {
    std::string fichier;
    int fd = -1;
    void prendre() {
        fd = open(fichier.c_str(), O_RDWR | O_CREAT, 0644);
        struct flock f {};
        f.l_type = F_WRLCK;
        f.l_whence = SEEK_SET;
        if (fd < 0 || fcntl(fd, F_SETLK, &f) != 0) throw std::runtime_error("lock");
    }
    // As a holder gives it back: the file removed first, then the lock.
    void rendre() {
        unlink(fichier.c_str());
        close(fd);
        fd = -1;
    }
    ~VerrouTenu() {
        if (fd >= 0) rendre();
    }
};

struct CasSousLeVerrou {
    const char* pourquoi;
    std::vector<Etape> avantLaSauvegarde;  // from the menu up to the change's last question
    const char* derniereQuestion;          // at which the lock is taken, then
    const char* derniereReponse;           // typed: the save starts and waits
    const char* ensuite;                   // once the lock is given back: back to the menu and quit
    std::string autre;                     // part2.don as the holder of the lock leaves it
    std::string ligne;                     // what the save says
};

const std::string AUTRE_1043 = "5\n" + DUPOND + DUPONT + LEFEVRE + "1043\nAutre\nMarc\n10.00\t 10.00\t 10.00\t 10.00\n0\n" + ZOLA;

// The change passed every check on the register the clerk saw, and its
// save waits for the lock; meanwhile another program makes the change
// impossible. Under the lock, the save reads part2.don again and makes the
// change again through the register's rules, which refuse it: the line
// says why, nothing is saved, the session goes on.
TEST(Guichet, refaiteSousLeVerrouLesReglesDecidentDeNouveau) {
    const CasSousLeVerrou CAS_VERROU[] = {
        {"a course the candidate was given meanwhile: a course once",
         {{"Votre choix : ", false, "1\n"},
          {"Numéro, début du nom (et du prénom), Entrée pour revenir : ", false, "1007\n"},
          {FICHE_DUPONT, false, "a\n"},
          {"Ville : ", false, "nice\nDROIT\n\n"}},
         "Seconde valeur [0] : ", "\n", "q\n0\n", DUPONT_AVEC_NICE,
         "part2.don a été modifié par un autre programme : le candidat 1007 a déjà un choix Nice, Droit, "
         "modification non enregistrée\n"},
    };
    for (const CasSousLeVerrou& cas : CAS_VERROU) {
        SCOPED_TRACE(cas.pourquoi);
        DossierTemporaire d;
        ecrireFichier(d / "part2.don", REGISTRE);
        VerrouTenu verrou{d / "part2.don.verrou"};
        std::vector<Etape> etapes = cas.avantLaSauvegarde;
        etapes.push_back({cas.derniereQuestion, false, cas.derniereReponse, [&] { verrou.prendre(); }});
        const std::string autre = cas.autre;
        const std::string dossier = d.chemin;
        etapes.push_back({"modification)\n", false, cas.ensuite, [&verrou, autre, dossier] {
                              remplacer(dossier, autre)();
                              verrou.rendre();
                          }});
        const Interactif r = piloter(d.chemin, etapes);
        EXPECT_EQ(r.statut, 0) << r.sortie;
        EXPECT_EQ(manquant(r.sortie, {"attente… (Ctrl-C pour ne pas enregistrer cette modification)\n", cas.ligne,
                                      "Votre choix : "}),
                  "")
            << r.sortie;
        EXPECT_EQ(r.sortie.find("Enregistré"), std::string::npos) << r.sortie;
        EXPECT_EQ(lireFichier(d / "part2.don"), cas.autre);
        EXPECT_EQ(d.entrees(), std::vector<std::string>{"part2.don"});
    }
}

// The number proposed, taken by another clerk while the lock was held:
// the form is not lost, the candidate is saved under the next free number
// and the line says both.
TEST(Guichet, numeroProposePrisEntreTempsLeSuivantLeRemplace) {
    DossierTemporaire d;
    ecrireFichier(d / "part2.don", REGISTRE);
    VerrouTenu verrou{d / "part2.don.verrou"};
    const std::string dossier = d.chemin;
    const Interactif r = piloter(d.chemin, {
        {"Votre choix : ", false, "2\n"},
        {"Numéro du candidat [1043] : ", false, "\n"},
        {"Nom : ", false, "Martin\nLéa\n10\n10\n10\n"},
        {"Moyenne de spécialité : ", false, "10\n", [&] { verrou.prendre(); }},
        // The candidate is saved before its first choice is asked for.
        {"modification)\n", false, "n\nq\n0\n", [&verrou, dossier] {
             remplacer(dossier, AUTRE_1043)();
             verrou.rendre();
         }},
    });
    EXPECT_EQ(r.statut, 0) << r.sortie;
    EXPECT_EQ(manquant(r.sortie, {"le numéro 1043 vient d'être pris par un autre poste : candidat enregistré sous le "
                                  "numéro 1044\n",
                                  "Enregistré : candidat 1044 Martin Léa créé\n", "Candidat 1044 : Martin Léa\n"}),
              "")
        << r.sortie;
    const std::string fichier = lireFichier(d / "part2.don");
    EXPECT_NE(fichier.find("1043\nAutre\nMarc\n"), std::string::npos) << fichier;
    EXPECT_NE(fichier.find("1044\nMartin\nLéa\n"), std::string::npos) << fichier;
    EXPECT_EQ(fichier.substr(0, 2), "6\n");
}

// Ctrl-C while a save waits for another program's gives that change up:
// said, nothing saved, the card it came from shown again; the session goes on.
TEST(Guichet, ctrlCPendantLAttenteAbandonneLaModification) {
    DossierTemporaire d;
    ecrireFichier(d / "part2.don", REGISTRE);
    VerrouTenu verrou{d / "part2.don.verrou"};
    const Interactif r = piloter(d.chemin, {
        {"Votre choix : ", false, "1\n"},
        {"Numéro, début du nom (et du prénom), Entrée pour revenir : ", false, "1007\n"},
        {FICHE_DUPONT, false, "a\n"},
        {"Ville : ", false, "Nice\nDroit\n\n"},
        {"Seconde valeur [0] : ", false, "\n", [&] { verrou.prendre(); }},
        {"modification)\n", true, "Modification non enregistrée (Ctrl-C) : rien n'est changé\n"},
        {FICHE_DUPONT, false, "q\n0\n", [&] { verrou.rendre(); }},
    });
    EXPECT_EQ(r.statut, 0) << r.sortie;
    EXPECT_EQ(r.sortie.find("Enregistré"), std::string::npos) << r.sortie;
    EXPECT_EQ(lireFichier(d / "part2.don"), REGISTRE);
    EXPECT_EQ(horsJournal(d.entrees()), std::vector<std::string>{"part2.don"});
}

// The same on the application menu, which SIGINT otherwise ends: the
// change given up, the menu back, the session on; a second change saved.
TEST(Guichet, ctrlCPendantLAttenteSurLeMenuSimple) {
    DossierTemporaire d;
    ecrireFichier(d / "part2.don", REGISTRE);
    VerrouTenu verrou{d / "part2.don.verrou"};
    const Interactif r = piloter(
        d.chemin,
        {
            {attendus::MENU.c_str(), false, "1\n1\nDupont\nNice\n"},
            {attendus::Q_DEPARTEMENT.c_str(), false, "Droit\n", [&] { verrou.prendre(); }},
            {"modification)\n", true, "Modification non enregistrée (Ctrl-C) : rien n'est changé\n"},
            {attendus::MENU.c_str(), false, "1\n1\nDupont\nLille\nDroit\n", [&] { verrou.rendre(); }},
            {"Lille", false, "3\n"},
        },
        "--menu-simple");
    EXPECT_EQ(r.statut, 0) << r.sortie;
    const std::string fichier = lireFichier(d / "part2.don");
    EXPECT_EQ(fichier.find("Nice"), std::string::npos) << fichier;
    EXPECT_NE(fichier.find("Lille"), std::string::npos) << fichier;
}

}  // namespace
