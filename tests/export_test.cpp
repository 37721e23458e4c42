// export_test.cpp - candidatures --export: the CSV bytes, the refusals,
// what a run leaves on disk; and the options both programs refuse.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "outils.h"
#include "registres.h"

namespace {

const std::string BOM = "\xEF\xBB\xBF";
const std::string EN_TETE = BOM +
                            "Numéro;Nom;Prénom;Moyenne maths;Moyenne français;Moyenne anglais;"
                            "Moyenne spécialité;Ville;Département;Valeur 1;Valeur 2\r\n";

// Namesakes (file order kept), a first name with a ";", a department with
// double quotes and one with a ";", a candidate without choices, negative
// values and averages, a decimal to pad, a surname with an accent, choices
// out of department order.
const std::string REGISTRE =
    "4\n"
    "12\nMartin\nAnne;Marie\n12.5\t 14\t 9.75\t -1.5\n2\n"
    "Lyon\nLettres \"modernes\"\n-3\n7\n"
    "Paris\nDroit\n0\n-12\n"
    "3\nMartin\nPaul\n10\t 10\t 10\t 10\n1\nLille\nChimie\n1\n2\n"
    "7\nBernard\nLuc Henri\n8.25\t 11\t 13\t 15\n0\n"
    "20\nÉmery\nÉmile\n16\t 12\t 11\t 20\n1\nNancy\nArts; lettres\n4\n5\n";

const std::string CSV = EN_TETE +
                        "7;Bernard;Luc Henri;8,25;11,00;13,00;15,00;;;;\r\n"
                        "12;Martin;\"Anne;Marie\";12,50;14,00;9,75;-1,50;Paris;Droit;0;-12\r\n"
                        "12;Martin;\"Anne;Marie\";12,50;14,00;9,75;-1,50;Lyon;\"Lettres \"\"modernes\"\"\";-3;7\r\n"
                        "3;Martin;Paul;10,00;10,00;10,00;10,00;Lille;Chimie;1;2\r\n"
                        "20;Émery;Émile;16,00;12,00;11,00;20,00;Nancy;\"Arts; lettres\";4;5\r\n";

Resultat lancerDans(const char* programme, const std::string& dossier, std::vector<std::string> arguments,
                    std::string entree = "") {
    Lancement l;
    l.programme = programme;
    l.dossier = dossier;
    l.arguments = std::move(arguments);
    l.entree = std::move(entree);
    l.delaiSecondes = 20;  // a bound against a hang only
    return lancer(l);
}

// What stands in the directory before a run: part2.don (absent when
// null), and an inscrits.csv when `ancien` is not null.
struct Avant {
    const char* registre;
    const char* ancien;
};

void preparer(const DossierTemporaire& d, const Avant& a) {
    if (a.registre != nullptr) ecrireFichier(d / "part2.don", a.registre);
    if (a.ancien != nullptr) ecrireFichier(d / "inscrits.csv", a.ancien);
}

// Each run: its output and status, the directory's entries afterwards,
// inscrits.csv afterwards (empty: none), and part2.don never touched.
TEST(Export, Issues) {
    const std::string un = "1\n7\nBernard\nLuc Henri\n8.25\t 11\t 13\t 15\n0\n";
    const std::string abime = "2\n7\nBernard\nLuc Henri\n8.25\t 11\t 13\t 15\n0\n12\nMartin\n";
    const struct {
        const char* pourquoi;
        std::string registre;  // "-": no part2.don
        const char* ancien;    // an inscrits.csv already there, or null
        std::vector<std::string> arguments;
        std::string sortie;
        int statut;
        std::vector<std::string> entrees;
        std::string csv;
    } cas[] = {
        {"the register", REGISTRE, nullptr, {"--export", "inscrits.csv"},
         "4 candidats exportés dans inscrits.csv\n", 0, {"inscrits.csv", "part2.don"}, CSV},
        {"one candidate: singular", un, nullptr, {"--export", "inscrits.csv"},
         "1 candidat exporté dans inscrits.csv\n", 0, {"inscrits.csv", "part2.don"},
         EN_TETE + "7;Bernard;Luc Henri;8,25;11,00;13,00;15,00;;;;\r\n"},
        {"no part2.don: the empty register", "-", nullptr, {"--export", "inscrits.csv"},
         "0 candidats exportés dans inscrits.csv\n", 0, {"inscrits.csv"}, EN_TETE},
        {"an empty part2.don", "", nullptr, {"--export", "inscrits.csv"},
         "0 candidats exportés dans inscrits.csv\n", 0, {"inscrits.csv", "part2.don"}, EN_TETE},
        {"a file there, no --force", REGISTRE, "ancien\n", {"--export", "inscrits.csv"},
         "inscrits.csv existe déjà : ajouter --force pour le remplacer\n", 255, {"inscrits.csv", "part2.don"},
         "ancien\n"},
        {"a file there, --force", REGISTRE, "ancien\n", {"--export", "inscrits.csv", "--force"},
         "4 candidats exportés dans inscrits.csv\n", 0, {"inscrits.csv", "part2.don"}, CSV},
        {"--force first", REGISTRE, "ancien\n", {"--force", "--export", "inscrits.csv"},
         "4 candidats exportés dans inscrits.csv\n", 0, {"inscrits.csv", "part2.don"}, CSV},
        {"a damaged part2.don", abime, nullptr, {"--export", "inscrits.csv"},
         "part2.don, ligne 8 : prénom manquant, fichier non réécrit\n", 255,
         {"part2.don"}, ""},
        {"a damaged part2.don, a file there, --force", abime, "ancien\n", {"--export", "inscrits.csv", "--force"},
         "part2.don, ligne 8 : prénom manquant, fichier non réécrit\n", 255,
         {"inscrits.csv", "part2.don"}, "ancien\n"},
        {"the register itself", REGISTRE, nullptr, {"--export", "part2.don", "--force"},
         "part2.don est un fichier du registre : exporter dans un autre fichier\n", 255, {"part2.don"}, ""},
        {"the register's temporary file", REGISTRE, nullptr, {"--export", "./part2.don.tmp"},
         "./part2.don.tmp est un fichier du registre : exporter dans un autre fichier\n", 255, {"part2.don"}, ""},
        {"a directory that does not exist", REGISTRE, nullptr, {"--export", "absent/inscrits.csv"},
         "exportation dans absent/inscrits.csv impossible : No such file or directory\n", 255, {"part2.don"}, ""},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.pourquoi);
        DossierTemporaire d;
        const bool sansRegistre = c.registre == "-";
        preparer(d, {sansRegistre ? nullptr : c.registre.c_str(), c.ancien});
        Resultat r = lancerDans(CANDIDATURES, d.chemin, c.arguments);
        EXPECT_EQ(r.sortie, c.sortie);
        EXPECT_EQ(r.erreurs, "");
        EXPECT_EQ(r.statut, c.statut);
        EXPECT_EQ(d.entrees(), c.entrees);
        EXPECT_EQ(existe(d / "inscrits.csv") ? lireFichier(d / "inscrits.csv") : "", c.csv);
        if (!sansRegistre) {
            EXPECT_EQ(lireFichier(d / "part2.don"), c.registre);
        }
    }
}

// Many candidates, cut into slices on the threads in rounds: the same
// bytes whatever the number of threads, each line where it belongs.
TEST(Export, GrandRegistreSurTousLesFils) {
    constexpr int N = 30000;
    std::string registre = std::to_string(N) + "\n";
    std::string attendu = EN_TETE;
    char ligne[256];
    for (int i = 0; i < N; ++i) {
        const int choix = i % 4;
        snprintf(ligne, sizeof ligne, "%d\nN%06d\nP %d\n%d.25\t %d.5\t 0\t -%d\n%d\n", i, i, i, i % 20, i % 7,
                 i % 3, choix);
        registre += ligne;
        char debut[128];
        snprintf(debut, sizeof debut, "%d;N%06d;P %d;%d,25;%d,50;0,00;-%d,00;", i, i, i, i % 20, i % 7, i % 3);
        if (choix == 0) attendu += std::string(debut) + ";;;\r\n";
        for (int k = 0; k < choix; ++k) {
            snprintf(ligne, sizeof ligne, "V%d\nD%d\n%d\n%d\n", k, k, i, -k);
            registre += ligne;
            snprintf(ligne, sizeof ligne, "%sV%d;D%d;%d;%d\r\n", debut, k, k, i, -k);
            attendu += ligne;
        }
    }
    for (const char* processeurs : {"1", "2", "14"}) {
        SCOPED_TRACE(std::string("PART2_PROCESSEURS=") + processeurs);
        DossierTemporaire d;
        ecrireFichier(d / "part2.don", registre);
        Lancement l;
        l.programme = CANDIDATURES;
        l.dossier = d.chemin;
        l.arguments = {"--export", "inscrits.csv"};
        l.environnement = {std::string("PART2_PROCESSEURS=") + processeurs};
        l.delaiSecondes = 60;
        Resultat r = lancer(l);
        EXPECT_EQ(r.statut, 0);
        EXPECT_EQ(r.sortie, "30000 candidats exportés dans inscrits.csv\n");
        EXPECT_TRUE(memesOctets(lireFichier(d / "inscrits.csv"), attendu));
    }
}

// A write that fails (a file size limit, at the header, inside the first
// line, deep inside the file) leaves nothing, and the old file with
// --force, byte for byte.
TEST(Export, EcritureImpossible) {
    for (long limite : {0L, 100L, static_cast<long>(EN_TETE.size()) + 30, 30000L}) {
        for (bool ancien : {false, true}) {
            SCOPED_TRACE("limit " + std::to_string(limite) + (ancien ? ", --force over a file" : ""));
            DossierTemporaire d;
            std::string registre = "300\n";
            for (int i = 0; i < 300; ++i)
                registre += std::to_string(i) + "\nNom" + std::to_string(i) +
                            "\nPrénom composé\n12.5\t 14\t 9.75\t 15\n2\nLyon\nInformatique\n0\n0\nLille\nChimie\n0\n0\n";
            ecrireFichier(d / "part2.don", registre);
            if (ancien) ecrireFichier(d / "inscrits.csv", "ancien\n");
            Lancement l;
            l.programme = CANDIDATURES;
            l.dossier = d.chemin;
            l.arguments = {"--export", "inscrits.csv", "--force"};
            l.limiteTailleFichier = limite;
            l.delaiSecondes = 20;
            Resultat r = lancer(l);
            EXPECT_EQ(r.sortie, "exportation dans inscrits.csv impossible : File too large\n");
            EXPECT_EQ(r.statut, 255);
            const std::vector<std::string> restent =
                ancien ? std::vector<std::string>{"inscrits.csv", "part2.don"} : std::vector<std::string>{"part2.don"};
            EXPECT_EQ(d.entrees(), restent);
            if (ancien) {
                EXPECT_EQ(lireFichier(d / "inscrits.csv"), "ancien\n");
            }
            EXPECT_EQ(lireFichier(d / "part2.don"), registre);
        }
    }
}

// --force keeps what the file replaced was: its mode, and a link stays a
// link, the file it leads to replaced.
TEST(Export, RemplacementGardeModeEtLien) {
    DossierTemporaire d;
    ecrireFichier(d / "part2.don", REGISTRE);
    ASSERT_EQ(mkdir((d / "partage").c_str(), 0755), 0);
    ecrireFichier(d / "partage/inscrits.csv", "ancien\n");
    ASSERT_EQ(chmod((d / "partage/inscrits.csv").c_str(), 0640), 0);
    ASSERT_EQ(symlink("partage/inscrits.csv", (d / "inscrits.csv").c_str()), 0);
    Resultat r = lancerDans(CANDIDATURES, d.chemin, {"--export", "inscrits.csv", "--force"});
    EXPECT_EQ(r.statut, 0);
    EXPECT_TRUE(estLien(d / "inscrits.csv"));
    EXPECT_EQ(lireFichier(d / "partage/inscrits.csv"), CSV);
    struct stat st;
    ASSERT_EQ(stat((d / "partage/inscrits.csv").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(entreesDe(d / "partage"), std::vector<std::string>{"inscrits.csv"});
}

// The export reads without the lock: a writer that holds it does not hold
// the export back.
TEST(Export, SansVerrou) {
    DossierTemporaire d;
    ecrireFichier(d / "part2.don", REGISTRE);
    const int fd = open((d / "part2.don.verrou").c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    struct flock verrou {};
    verrou.l_type = F_WRLCK;
    verrou.l_whence = SEEK_SET;
    ASSERT_EQ(fcntl(fd, F_SETLK, &verrou), 0);
    // Held by this process: the child meets it held by another.
    Resultat r = lancerDans(CANDIDATURES, d.chemin, {"--export", "inscrits.csv"});
    close(fd);
    EXPECT_EQ(r.statut, 0);
    EXPECT_EQ(lireFichier(d / "inscrits.csv"), CSV);
}

// part2.don that is no regular file is refused as the other runs refuse it.
TEST(Export, RegistreQuiNEstPasUnFichier) {
    DossierTemporaire d;
    ASSERT_EQ(mkdir((d / "part2.don").c_str(), 0755), 0);
    Resultat r = lancerDans(CANDIDATURES, d.chemin, {"--export", "inscrits.csv"});
    EXPECT_EQ(r.sortie, "part2.don n'est pas un fichier ordinaire : c'est un répertoire\n");
    EXPECT_EQ(r.statut, 255);
    EXPECT_EQ(d.entrees(), std::vector<std::string>{"part2.don"});
}

// --- Destinations ----------------------------------------------------------

// Makes, in `d` holding the register, what the export is pointed at; false
// when this machine cannot (a device node needs the privilege).
using Preparer = bool (*)(const DossierTemporaire& d);

bool posePeripherique(const DossierTemporaire& d) {
    // The numbers of /dev/full: the node is made here, never opened.
    return mknod((d / "inscrits.csv").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0;
}
bool poseTube(const DossierTemporaire& d) { return mkfifo((d / "inscrits.csv").c_str(), 0666) == 0; }
bool poseSocket(const DossierTemporaire& d) {
    sockaddr_un adresse{};
    adresse.sun_family = AF_UNIX;
    const std::string chemin = d / "inscrits.csv";
    if (chemin.size() >= sizeof adresse.sun_path) return false;
    memcpy(adresse.sun_path, chemin.c_str(), chemin.size() + 1);
    const int s = socket(AF_UNIX, SOCK_STREAM, 0);
    const bool ok = s >= 0 && bind(s, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) == 0;
    if (s >= 0) close(s);
    return ok;
}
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
            poserRegistre(d, REGISTRE, c.lie);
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
                EXPECT_EQ(lireFichier(d / "donnees/registre.don"), REGISTRE);
            } else {
                EXPECT_EQ(lireFichier(d / "part2.don"), REGISTRE);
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
    ecrireFichier(d / "liste.tmp", REGISTRE);
    ASSERT_EQ(symlink("liste.tmp", (d / "part2.don").c_str()), 0);
    const Resultat r = lancerDans(CANDIDATURES, d.chemin, {"--export", "liste", "--force"});
    EXPECT_EQ(r.sortie, "liste est un fichier du registre : exporter dans un autre fichier\n");
    EXPECT_EQ(r.statut, 255);
    EXPECT_EQ(lireFichier(d / "liste.tmp"), REGISTRE);
    EXPECT_EQ(d.entrees(), (std::vector<std::string>{"liste.tmp", "part2.don"}));
}

// The temporary file has a fixed name beside the file replaced: one left
// by a killed export is removed by the next export of the same file, and
// one a live export holds locked is waited for, never taken.
TEST(Export, TemporaireLaisseParUnExportTue) {
    for (const bool lie : {false, true}) {
        SCOPED_TRACE(lie ? "inscrits.csv a link into partage/" : "inscrits.csv itself");
        DossierTemporaire d;
        ecrireFichier(d / "part2.don", REGISTRE);
        const std::string cible = lie ? d / "partage/inscrits.csv" : d / "inscrits.csv";
        if (lie) {
            ASSERT_EQ(mkdir((d / "partage").c_str(), 0755), 0);
            ASSERT_EQ(symlink("partage/inscrits.csv", (d / "inscrits.csv").c_str()), 0);
        }
        ecrireFichier(cible, "ancien\n");
        ecrireFichier(cible + ".tmp", "moitié d'un export tué");
        const Resultat r = lancerDans(CANDIDATURES, d.chemin, {"--export", "inscrits.csv", "--force"});
        EXPECT_EQ(r.sortie, "4 candidats exportés dans inscrits.csv\n");
        EXPECT_EQ(r.statut, 0);
        EXPECT_EQ(lireFichier(cible), CSV);
        EXPECT_FALSE(existe(cible + ".tmp"));
        EXPECT_EQ(estLien(d / "inscrits.csv"), lie);
    }
}

TEST(Export, TemporaireDUnExportVivantAttendu) {
    DossierTemporaire d;
    ecrireFichier(d / "part2.don", REGISTRE);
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
    EXPECT_EQ(r.sortie, "4 candidats exportés dans inscrits.csv\n");
    EXPECT_EQ(r.statut, 0);
    EXPECT_EQ(lireFichier(d / "inscrits.csv"), CSV);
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
    ecrireFichier(d / "part2.don", REGISTRE);
    ecrireFichier(d / "inscrits.csv", "ancien\n");
    ASSERT_EQ(chown((d / "inscrits.csv").c_str(), static_cast<uid_t>(u), p->pw_gid), 0);
    ASSERT_EQ(chmod((d / "inscrits.csv").c_str(), 0600), 0);
    const Resultat r = lancerDans(CANDIDATURES, d.chemin, {"--export", "inscrits.csv", "--force"});
    EXPECT_EQ(r.statut, 0);
    EXPECT_EQ(lireFichier(d / "inscrits.csv"), CSV);
    struct stat st {};
    ASSERT_EQ(stat((d / "inscrits.csv").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, static_cast<uid_t>(u));
    EXPECT_EQ(st.st_gid, p->pw_gid);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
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
              EN_TETE + "1;A;B;inf;nan;1000000015047466219876688855040,00;-5,00;;;;\r\n"
                        "2;C;D;-inf;-nan;339999995214436424907732413799364296704,00;100000000,00;;;;\r\n"
                        "3;E;F;0,00;-0,00;10000000,00;20,00;;;;\r\n");
}

const std::string USAGE_TPART2 = "Usage : tpart2 [--help | --version]\n";
const std::string USAGE_CANDIDATURES =
    "Usage : candidatures [--help | --version | --menu-simple | --export FICHIER [--force]]\n";

// A mistyped option, or options that cannot go together: the line that
// says which, the usage line, status 2, and nothing read, made or rewritten.
TEST(Options, Refusees) {
    const struct {
        const char* programme;
        std::vector<std::string> arguments;
        std::string ligne;
    } cas[] = {
        {TPART2, {"--hlep"}, "tpart2 : option inconnue « --hlep »\n"},
        {TPART2, {"-x"}, "tpart2 : option inconnue « -x »\n"},
        {TPART2, {"fichier", "--"}, "tpart2 : option inconnue « -- »\n"},
        {TPART2, {"--hlep", "--help"}, "tpart2 : option inconnue « --hlep »\n"},
        {TPART2, {"--export", "inscrits.csv"}, "tpart2 : option inconnue « --export »\n"},
        {TPART2, {"--menu-simple"}, "tpart2 : option inconnue « --menu-simple »\n"},
        {TPART2, {"--force"}, "tpart2 : option inconnue « --force »\n"},
        {CANDIDATURES, {"--hlep"}, "candidatures : option inconnue « --hlep »\n"},
        {CANDIDATURES, {"--export=inscrits.csv"}, "candidatures : option inconnue « --export=inscrits.csv »\n"},
        {CANDIDATURES, {"--menu-simple", "-v"}, "candidatures : option inconnue « -v »\n"},
        {CANDIDATURES, {"--export"}, "candidatures : l'option « --export » demande un nom de fichier\n"},
        {CANDIDATURES, {"--export", "--force"}, "candidatures : l'option « --export » demande un nom de fichier\n"},
        {CANDIDATURES, {"--export", "-"}, "candidatures : l'option « --export » demande un nom de fichier\n"},
        {CANDIDATURES, {"--force"}, "candidatures : l'option « --force » ne s'emploie qu'avec « --export »\n"},
        {CANDIDATURES, {"--menu-simple", "--export", "inscrits.csv"},
         "candidatures : les options « --export » et « --menu-simple » s'excluent\n"},
    };
    for (const auto& c : cas) {
        const bool tpart2 = std::string(c.programme) == TPART2;
        std::string trace = tpart2 ? "tpart2" : "candidatures";
        for (const std::string& a : c.arguments) trace += " " + a;
        SCOPED_TRACE(trace);
        DossierTemporaire d;
        // Out of order: a run would rewrite it.
        ecrireFichier(d / "part2.don", dupontZola::fichier::REGISTRE.substr(0, 2) + dupontZola::fichier::ZOLA +
                                           "0\n" + dupontZola::fichier::DUPONT + "0\n");
        const std::string avant = lireFichier(d / "part2.don");
        const ino_t numero = inode(d / "part2.don");
        Resultat r = lancerDans(c.programme, d.chemin, c.arguments, "1\n1\nZola\nLille\nDroit\n3\n");
        EXPECT_EQ(r.sortie, c.ligne + (tpart2 ? USAGE_TPART2 : USAGE_CANDIDATURES));
        EXPECT_EQ(r.erreurs, "");
        EXPECT_EQ(r.statut, 2);
        EXPECT_EQ(d.entrees(), std::vector<std::string>{"part2.don"});
        EXPECT_EQ(lireFichier(d / "part2.don"), avant);
        EXPECT_EQ(inode(d / "part2.don"), numero);
    }
}

// A lone "-", arguments that are no options, and --menu-simple: the run
// is the one without them, output, status and file.
TEST(Options, IgnoreesOuSansEffet) {
    const std::string registre = "2\n" + dupontZola::fichier::ZOLA + "0\n" + dupontZola::fichier::DUPONT + "2\n" +
                                 dupontZola::fichier::LYON + dupontZola::fichier::LILLE;
    const std::string entree = "1\n1\nZola\nLille\nDroit\n2\n3\n";
    const struct {
        const char* programme;
        std::vector<std::string> arguments;
    } cas[] = {
        {TPART2, {"-"}},
        {TPART2, {"fichier", "-", "autre"}},
        {CANDIDATURES, {"-"}},
        {CANDIDATURES, {"inscrits.csv"}},
        {CANDIDATURES, {"--menu-simple"}},
        {CANDIDATURES, {"-", "--menu-simple", "fichier"}},
    };
    for (const auto& c : cas) {
        std::string trace = c.programme;
        for (const std::string& a : c.arguments) trace += " " + a;
        SCOPED_TRACE(trace);
        DossierTemporaire sans;
        DossierTemporaire avec;
        ecrireFichier(sans / "part2.don", registre);
        ecrireFichier(avec / "part2.don", registre);
        Resultat attendu = lancerDans(c.programme, sans.chemin, {}, entree);
        Resultat r = lancerDans(c.programme, avec.chemin, c.arguments, entree);
        EXPECT_EQ(r.sortie, attendu.sortie);
        EXPECT_EQ(r.statut, attendu.statut);
        EXPECT_EQ(r.statut, 0);
        EXPECT_EQ(lireFichier(avec / "part2.don"), lireFichier(sans / "part2.don"));
        EXPECT_NE(lireFichier(avec / "part2.don"), registre);  // the run did rewrite it
        EXPECT_EQ(avec.entrees(), std::vector<std::string>{"part2.don"});
    }
}

}  // namespace
