// export_destinations_test.cpp - what candidatures --export writes over:
// only a regular file or a free name, never one of the register's files
// under any name, a killed export's temporary file removed, the owner kept.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "outils.h"
#include "registres.h"

namespace {

const std::string ENTETE_CSV =
    "\xEF\xBB\xBF"
    "Numéro;Nom;Prénom;Moyenne maths;Moyenne français;Moyenne anglais;Moyenne spécialité;"
    "Ville;Département;Valeur 1;Valeur 2\r\n";
const std::string UN_CANDIDAT = "1\n7\nBernard\nLuc Henri\n8.25\t 11\t 13\t 15\n0\n";
const std::string CSV_UN = ENTETE_CSV + "7;Bernard;Luc Henri;8,25;11,00;13,00;15,00;;;;\r\n";

Resultat lancerDans(const char* programme, const std::string& dossier, std::vector<std::string> arguments) {
    Lancement l;
    l.programme = programme;
    l.dossier = dossier;
    l.arguments = std::move(arguments);
    l.delaiSecondes = 20;  // a bound against a hang only
    return lancer(l);
}

// Makes, in `d` holding the register, what the export is pointed at; false
// when this machine cannot (a device node needs the privilege).
using Preparer = bool (*)(const DossierTemporaire& d);

bool posePeripherique(const DossierTemporaire& d) {
    // The numbers of /dev/full: the node is made here, never opened.
    return mknod((d / "inscrits.csv").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0;
}
bool poseTube(const DossierTemporaire& d) { return mkfifo((d / "inscrits.csv").c_str(), 0666) == 0; }
bool poseSocket(const DossierTemporaire& d) { return poserSocketA(d / "inscrits.csv"); }
bool poseDossier(const DossierTemporaire& d) { return mkdir((d / "inscrits.csv").c_str(), 0755) == 0; }
bool poseLienVersRien(const DossierTemporaire& d) { return symlink("absent.csv", (d / "inscrits.csv").c_str()) == 0; }
bool poseLienVersTube(const DossierTemporaire& d) {
    return mkfifo((d / "tube").c_str(), 0666) == 0 && symlink("tube", (d / "inscrits.csv").c_str()) == 0;
}
bool poseLienVersDossier(const DossierTemporaire& d) {
    return mkdir((d / "sous").c_str(), 0755) == 0 && symlink("sous", (d / "inscrits.csv").c_str()) == 0;
}
bool poseLienPhysique(const DossierTemporaire& d) { return link((d / "part2.don").c_str(), (d / "inscrits.csv").c_str()) == 0; }
bool poseLienVersLeRegistre(const DossierTemporaire& d) { return symlink("part2.don", (d / "inscrits.csv").c_str()) == 0; }
// A lock file left by a killed holder, beside the register a link leads to.
bool poseLienVersSonVerrou(const DossierTemporaire& d) {
    ecrireFichier(d / "donnees/registre.don.verrou", "");
    return symlink("donnees/registre.don.verrou", (d / "inscrits.csv").c_str()) == 0;
}
bool rien(const DossierTemporaire&) { return true; }

// Each destination that is no regular file, or is one of the register's
// files under another name, is refused whether or not --force is given,
// and nothing is touched: the directory's entries, the register, what the
// name was.
TEST(Export, DestinationsRefusees) {
    const std::string duRegistre = " est un fichier du registre : exporter dans un autre fichier\n";
    const std::string pasOrdinaire = "inscrits.csv n'est pas un fichier ordinaire : ";
    const struct {
        const char* pourquoi;
        bool lie;          // part2.don a link to donnees/registre.don
        Preparer preparer;
        const char* fichier;
        std::string sortie;
    } cas[] = {
        {"a character device node", false, posePeripherique, "inscrits.csv",
         pasOrdinaire + "c'est un périphérique en mode caractère\n"},
        {"a FIFO: opened, it would hang the run", false, poseTube, "inscrits.csv", pasOrdinaire + "c'est un tube nommé\n"},
        {"a socket", false, poseSocket, "inscrits.csv", pasOrdinaire + "c'est une socket\n"},
        {"a directory", false, poseDossier, "inscrits.csv", pasOrdinaire + "c'est un répertoire\n"},
        {"a link that leads nowhere: replaced, it would stop being a link", false, poseLienVersRien, "inscrits.csv",
         pasOrdinaire + "c'est un lien symbolique qui ne mène à aucun fichier\n"},
        {"a link to a FIFO", false, poseLienVersTube, "inscrits.csv", pasOrdinaire + "c'est un tube nommé\n"},
        {"a link to a directory", false, poseLienVersDossier, "inscrits.csv", pasOrdinaire + "c'est un répertoire\n"},
        {"part2.don by a hard link", false, poseLienPhysique, "inscrits.csv", "inscrits.csv" + duRegistre},
        {"part2.don by a symbolic link", false, poseLienVersLeRegistre, "inscrits.csv", "inscrits.csv" + duRegistre},
        {"the file part2.don leads to", true, rien, "donnees/registre.don", "donnees/registre.don" + duRegistre},
        {"the temporary file beside the file part2.don leads to: the next save removes it", true, rien,
         "donnees/registre.don.tmp", "donnees/registre.don.tmp" + duRegistre},
        {"the lock file beside the file part2.don leads to", true, rien, "donnees/registre.don.verrou",
         "donnees/registre.don.verrou" + duRegistre},
        {"the same by a link to it", true, poseLienVersSonVerrou, "inscrits.csv", "inscrits.csv" + duRegistre},
        {"the same reached from its own directory", true, rien, "donnees/../donnees/registre.don.tmp",
         "donnees/../donnees/registre.don.tmp" + duRegistre},
        {"the lock file beside part2.don itself", true, rien, "part2.don.verrou", "part2.don.verrou" + duRegistre},
    };
    for (const auto& c : cas) {
        for (const bool forcer : {true, false}) {
            SCOPED_TRACE(std::string(c.pourquoi) + (forcer ? ", --force" : ""));
            DossierTemporaire d;
            poserRegistre(d, UN_CANDIDAT, c.lie);
            if (!c.preparer(d)) {
                if (geteuid() == 0) ADD_FAILURE() << "could not make it";
                else printf("skipped without the privilege: %s\n", c.pourquoi);
                continue;
            }
            const std::vector<std::string> avant = d.entrees();
            const std::vector<std::string> donnees = c.lie ? entreesDe(d / "donnees") : std::vector<std::string>{};
            struct stat st0 {};
            lstat((d / "inscrits.csv").c_str(), &st0);
            std::vector<std::string> arguments = {"--export", c.fichier};
            if (forcer) arguments.push_back("--force");
            const Resultat r = lancerDans(CANDIDATURES, d.chemin, arguments);
            EXPECT_EQ(r.sortie, c.sortie);
            EXPECT_EQ(r.erreurs, "");
            EXPECT_EQ(r.statut, 255);
            EXPECT_EQ(d.entrees(), avant);
            if (c.lie) {
                EXPECT_EQ(entreesDe(d / "donnees"), donnees);
                EXPECT_EQ(lireFichier(d / "donnees/registre.don"), UN_CANDIDAT);
            } else {
                EXPECT_EQ(lireFichier(d / "part2.don"), UN_CANDIDAT);
            }
            struct stat st {};
            lstat((d / "inscrits.csv").c_str(), &st);
            EXPECT_EQ(st.st_mode, st0.st_mode) << "what the name was is kept";
            EXPECT_EQ(st.st_ino, st0.st_ino);
        }
    }
}

// A register whose file ends in ".tmp": the export of the name without
// it would take the register for a temporary file left by a killed run.
TEST(Export, RegistreAuNomDeTemporaire) {
    DossierTemporaire d;
    ecrireFichier(d / "liste.tmp", UN_CANDIDAT);
    ASSERT_EQ(symlink("liste.tmp", (d / "part2.don").c_str()), 0);
    const Resultat r = lancerDans(CANDIDATURES, d.chemin, {"--export", "liste", "--force"});
    EXPECT_EQ(r.sortie, "liste est un fichier du registre : exporter dans un autre fichier\n");
    EXPECT_EQ(r.statut, 255);
    EXPECT_EQ(lireFichier(d / "liste.tmp"), UN_CANDIDAT);
    EXPECT_EQ(d.entrees(), (std::vector<std::string>{"liste.tmp", "part2.don"}));
}

// The temporary file has a fixed name beside the file replaced: one left
// by a killed export is removed by the next export of the same file, and
// one a live export holds locked is waited for, never taken.
TEST(Export, TemporaireLaisseParUnExportTue) {
    for (const bool lie : {false, true}) {
        SCOPED_TRACE(lie ? "inscrits.csv a link into partage/" : "inscrits.csv itself");
        DossierTemporaire d;
        ecrireFichier(d / "part2.don", UN_CANDIDAT);
        const std::string cible = lie ? d / "partage/inscrits.csv" : d / "inscrits.csv";
        if (lie) {
            ASSERT_EQ(mkdir((d / "partage").c_str(), 0755), 0);
            ASSERT_EQ(symlink("partage/inscrits.csv", (d / "inscrits.csv").c_str()), 0);
        }
        ecrireFichier(cible, "ancien\n");
        ecrireFichier(cible + ".tmp", "moitié d'un export tué");
        const Resultat r = lancerDans(CANDIDATURES, d.chemin, {"--export", "inscrits.csv", "--force"});
        EXPECT_EQ(r.sortie, "1 candidat exporté dans inscrits.csv\n");
        EXPECT_EQ(r.statut, 0);
        EXPECT_EQ(lireFichier(cible), CSV_UN);
        EXPECT_FALSE(existe(cible + ".tmp"));
        EXPECT_EQ(estLien(d / "inscrits.csv"), lie);
    }
}

TEST(Export, TemporaireDUnExportVivantAttendu) {
    DossierTemporaire d;
    ecrireFichier(d / "part2.don", UN_CANDIDAT);
    ecrireFichier(d / "inscrits.csv.tmp", "en cours");
    // Held as a live export holds it, until its rename.
    const int fd = open((d / "inscrits.csv.tmp").c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    struct flock f {};
    f.l_type = F_WRLCK;
    ASSERT_EQ(fcntl(fd, F_OFD_SETLK, &f), 0);
    Lancement l;
    l.programme = CANDIDATURES;
    l.dossier = d.chemin;
    l.arguments = {"--export", "inscrits.csv"};
    l.delaiSecondes = 20;
    Resultat r;
    std::thread export_([&] { r = lancer(l); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(lireFichier(d / "inscrits.csv.tmp"), "en cours") << "a live export's file was taken";
    EXPECT_FALSE(existe(d / "inscrits.csv"));
    // The live export ends, its file gone by its rename.
    ASSERT_EQ(rename((d / "inscrits.csv.tmp").c_str(), (d / "autre.csv").c_str()), 0);
    close(fd);
    export_.join();
    EXPECT_EQ(r.sortie, "1 candidat exporté dans inscrits.csv\n");
    EXPECT_EQ(r.statut, 0);
    EXPECT_EQ(lireFichier(d / "inscrits.csv"), CSV_UN);
    EXPECT_EQ(lireFichier(d / "autre.csv"), "en cours");
    EXPECT_EQ(d.entrees(), (std::vector<std::string>{"autre.csv", "inscrits.csv", "part2.don"}));
}

// Root's --force over a user's file: the user still owns it, with its
// group and mode, and can still read it.
TEST(Export, RootGardeLeProprietaire) {
    if (geteuid() != 0) GTEST_SKIP() << "not run as root: files of other users cannot be made";
    const int u = utilisateurOrdinaire();
    if (u < 0) GTEST_SKIP() << "no unprivileged user (nobody) exists";
    const passwd* p = getpwuid(static_cast<uid_t>(u));
    ASSERT_NE(p, nullptr);
    DossierTemporaire d;
    ecrireFichier(d / "part2.don", UN_CANDIDAT);
    ecrireFichier(d / "inscrits.csv", "ancien\n");
    ASSERT_EQ(chown((d / "inscrits.csv").c_str(), static_cast<uid_t>(u), p->pw_gid), 0);
    ASSERT_EQ(chmod((d / "inscrits.csv").c_str(), 0600), 0);
    const Resultat r = lancerDans(CANDIDATURES, d.chemin, {"--export", "inscrits.csv", "--force"});
    EXPECT_EQ(r.statut, 0);
    EXPECT_EQ(lireFichier(d / "inscrits.csv"), CSV_UN);
    struct stat st {};
    ASSERT_EQ(stat((d / "inscrits.csv").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, static_cast<uid_t>(u));
    EXPECT_EQ(st.st_gid, p->pw_gid);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// What the replace refuses once the destination is a regular file or a
// free name: a temporary name taken by a directory, and another user's
// file that the exporter cannot give back to its owner, who would lose
// writing it. Nothing is touched.
TEST(Export, RemplacementRefuse) {
    UTILISATEUR_SANS_DROITS(sansDroits);
    const passwd* racine = getpwuid(0);
    ASSERT_NE(racine, nullptr);
    const std::string nomRacine = racine->pw_name;
    const struct {
        const char* pourquoi;
        bool autrui;  // run as the unprivileged user over root's inscrits.csv
        std::string sortie;
    } cas[] = {
        {"inscrits.csv.tmp a directory", false, "inscrits.csv.tmp est un répertoire : exportation impossible\n"},
        {"another user's file: it would be the exporter's", true,
         "inscrits.csv perdrait son propriétaire " + nomRacine +
             ", qui ne pourrait plus le lire ni l'écrire : exportation impossible\n"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.pourquoi);
        if (c.autrui && sansDroits < 0) {
            printf("skipped, not run as root: %s\n", c.pourquoi);
            continue;
        }
        DossierTemporaire d;
        ASSERT_EQ(chmod(d.chemin.c_str(), 0777), 0);
        ecrireFichier(d / "part2.don", UN_CANDIDAT);
        ecrireFichier(d / "inscrits.csv", "ancien\n");
        // The group had no access: its rule does not refuse first.
        ASSERT_EQ(chmod((d / "inscrits.csv").c_str(), 0604), 0);
        if (!c.autrui) {
            ASSERT_EQ(mkdir((d / "inscrits.csv.tmp").c_str(), 0755), 0);
        }
        const std::vector<std::string> avant = d.entrees();
        Lancement l;
        l.programme = CANDIDATURES;
        l.dossier = d.chemin;
        l.arguments = {"--export", "inscrits.csv", "--force"};
        l.utilisateur = c.autrui ? sansDroits : -1;
        l.delaiSecondes = 20;
        const Resultat r = lancer(l);
        EXPECT_EQ(r.sortie, c.sortie);
        EXPECT_EQ(r.statut, 255);
        EXPECT_EQ(d.entrees(), avant);
        EXPECT_EQ(lireFichier(d / "inscrits.csv"), "ancien\n");
    }
}

// Averages written by another program, out of 0..20 or not finite, are
// exported as printf writes them, without undefined behaviour (the
// sanitizer build runs this too).
TEST(Export, MoyennesHorsLimites) {
    DossierTemporaire d;
    ecrireFichier(d / "part2.don",
                  "3\n1\nA\nB\ninf\t nan\t 1e30\t -5\n0\n2\nC\nD\n-inf\t -nan\t 3.4e38\t 99999999\n0\n"
                  "3\nE\nF\n1e-30\t -0\t 1e7\t 20\n0\n");
    const Resultat r = lancerDans(CANDIDATURES, d.chemin, {"--export", "inscrits.csv"});
    EXPECT_EQ(r.sortie, "3 candidats exportés dans inscrits.csv\n");
    EXPECT_EQ(r.erreurs, "");
    EXPECT_EQ(r.statut, 0);
    EXPECT_EQ(lireFichier(d / "inscrits.csv"),
              ENTETE_CSV + "1;A;B;inf;nan;1000000015047466219876688855040,00;-5,00;;;;\r\n"
                        "2;C;D;-inf;-nan;339999995214436424907732413799364296704,00;100000000,00;;;;\r\n"
                        "3;E;F;0,00;-0,00;10000000,00;20,00;;;;\r\n");
}

}  // namespace
