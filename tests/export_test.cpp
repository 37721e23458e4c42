// export_test.cpp - candidatures --export: the CSV bytes, the refusals,
// what a run leaves on disk; and the options both programs refuse.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "outils.h"
#include "registres.h"

namespace {

// Runs the two programs as child processes in temporary directories and compares their output,
// exit status and remaining files with literal expectations. The export tests write a part2.don,
// launch candidatures with --export, and check the CSV against EN_TETE, CSV or rows built beside
// the input. The option tests check that a refused command line touches nothing and that an
// ignored argument changes nothing. lancerDans covers runs with ordinary settings; tests that need
// a thread count or a file size limit fill in a Lancement themselves. Tests share only constants,
// so they can run in any order.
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

// What REGISTRE must become: one row per choice, with the candidate's columns repeated, or one row
// ending in four empty fields when there is no choice. Paris precedes Lyon because Droit sorts
// before Lettres. Émery comes after Martin, since the first UTF-8 byte of É (0xC3) is above the
// ASCII letters. A field holding a semicolon or a double quote is quoted, its inner quotes
// doubled. This string is built from EN_TETE at start-up, so EN_TETE must stay defined above it.
const std::string CSV = EN_TETE +
                        "7;Bernard;Luc Henri;8,25;11,00;13,00;15,00;;;;\r\n"
                        "12;Martin;\"Anne;Marie\";12,50;14,00;9,75;-1,50;Paris;Droit;0;-12\r\n"
                        "12;Martin;\"Anne;Marie\";12,50;14,00;9,75;-1,50;Lyon;\"Lettres \"\"modernes\"\"\";-3;7\r\n"
                        "3;Martin;Paul;10,00;10,00;10,00;10,00;Lille;Chimie;1;2\r\n"
                        "20;Émery;Émile;16,00;12,00;11,00;20,00;Nancy;\"Arts; lettres\";4;5\r\n";

// Fills a Lancement with what varies between these tests and leaves its other fields at their
// defaults. The arguments and the input are taken by value and moved in, so a caller can pass a
// braced list directly.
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
    // Both pointers are borrowed: the strings behind them must live until preparer has written the
    // files.
    const char* registre;
    const char* ancien;
};

// Null and empty differ here: null creates no file, while an empty string creates one of zero
// bytes. The cases with a missing and with an empty part2.don rely on this.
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
         "exportation dans absent/inscrits.csv impossible : fichier ou dossier introuvable\n", 255, {"part2.don"}, ""},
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
    // Candidate i has i % 4 choices. For i = 5 the averages are 5.25, 5.5, 0 and -2, with one
    // choice, so the expected row is 5;N000005;P 5;5,25;5,50;0,00;-2,00;V0;D0;5;0. The zero-padded
    // surnames and the rising D numbers already follow the export's order, so the expected text
    // can be built in the same pass as the register.
    for (int i = 0; i < N; ++i) {
        const int choix = i % 4;
        // When i is a multiple of 3 the last average is written -0, and the expected row keeps the
        // sign: -0,00.
        snprintf(ligne, sizeof ligne, "%d\nN%06d\nP %d\n%d.25\t %d.5\t 0\t -%d\n%d\n", i, i, i, i % 20, i % 7,
                 i % 3, choix);
        registre += ligne;
        // Holds the columns repeated on each of the candidate's rows. It needs its own buffer
        // because ligne is overwritten twice per choice, and the second time debut is one of the
        // sources.
        char debut[128];
        snprintf(debut, sizeof debut, "%d;N%06d;P %d;%d,25;%d,50;0,00;-%d,00;", i, i, i, i % 20, i % 7, i % 3);
        // debut already ends with a separator, so three more make the four empty fields of a
        // candidate without choices. The loop below then adds nothing.
        if (choix == 0) attendu += std::string(debut) + ";;;\r\n";
        for (int k = 0; k < choix; ++k) {
            snprintf(ligne, sizeof ligne, "V%d\nD%d\n%d\n%d\n", k, k, i, -k);
            registre += ligne;
            snprintf(ligne, sizeof ligne, "%sV%d;D%d;%d;%d\r\n", debut, k, k, i, -k);
            attendu += ligne;
        }
    }
    // Each count gets a new directory, so no inscrits.csv is in the way and --force is not needed.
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
        // The count is spelled out here and must follow N if that changes.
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
            EXPECT_EQ(r.sortie, "exportation dans inscrits.csv impossible : limite de taille de fichier atteinte\n");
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
    // Set explicitly because the mode given at creation depends on the umask. 0640 also differs
    // from the common 0644, so a replacement created with default rights would show.
    ASSERT_EQ(chmod((d / "partage/inscrits.csv").c_str(), 0640), 0);
    // The target is relative and is resolved from the directory holding the link, here the root of
    // d.
    ASSERT_EQ(symlink("partage/inscrits.csv", (d / "inscrits.csv").c_str()), 0);
    Resultat r = lancerDans(CANDIDATURES, d.chemin, {"--export", "inscrits.csv", "--force"});
    EXPECT_EQ(r.statut, 0);
    // Renaming a new file over the link itself would turn it into a regular file and leave the old
    // content in partage.
    EXPECT_TRUE(estLien(d / "inscrits.csv"));
    EXPECT_EQ(lireFichier(d / "partage/inscrits.csv"), CSV);
    struct stat st;
    ASSERT_EQ(stat((d / "partage/inscrits.csv").c_str(), &st), 0);
    // The mask drops the file type bits and keeps the permissions with the setuid, setgid and
    // sticky bits.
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
    // Zeroed, so start and length are both 0, which for fcntl means the whole file.
    struct flock verrou {};
    verrou.l_type = F_WRLCK;
    verrou.l_whence = SEEK_SET;
    // F_SETLK fails at once instead of waiting. The lock belongs to this process and is not
    // inherited across fork, so the child really does face another process's lock.
    ASSERT_EQ(fcntl(fd, F_SETLK, &verrou), 0);
    // Held by this process: the child meets it held by another.
    Resultat r = lancerDans(CANDIDATURES, d.chemin, {"--export", "inscrits.csv"});
    // Must come after the run: closing the descriptor releases the lock, and the test would then
    // prove nothing.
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
    // The refusal must come before any inscrits.csv is created.
    EXPECT_EQ(d.entrees(), std::vector<std::string>{"part2.don"});
}

// The usage line, in the wording that --help begins with.
const std::string USAGE_TPART2 = "Utilisation : tpart2 [--help | -h | --version]\n";
const std::string USAGE_CANDIDATURES =
    "Utilisation : candidatures [--help | -h | --version | --menu-simple |\n"
    "                            --export FICHIER [--force] | --journal [NUMÉRO]]\n";

// A mistyped option, or options that cannot go together: the line that
// says which, the usage line, status 2, and nothing read, made or rewritten.
TEST(Options, Refusees) {
    // Some rows fix a precedence: an unknown option wins over a later --help, and --force straight
    // after --export is not taken as the file name.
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
        // Wrapped in a string so that the contents are compared, not the addresses of two
        // character arrays.
        const bool tpart2 = std::string(c.programme) == TPART2;
        std::string trace = tpart2 ? "tpart2" : "candidatures";
        for (const std::string& a : c.arguments) trace += " " + a;
        SCOPED_TRACE(trace);
        DossierTemporaire d;
        // Out of order: a run would rewrite it.
        ecrireFichier(d / "part2.don", dupontZola::fichier::REGISTRE.substr(0, 2) + dupontZola::fichier::ZOLA +
                                           "0\n" + dupontZola::fichier::DUPONT + "0\n");
        const std::string avant = lireFichier(d / "part2.don");
        // A rewrite through a temporary file and a rename could give back the same bytes; the
        // inode number would still change.
        const ino_t numero = inode(d / "part2.don");
        // Answers are supplied so that a session started despite the refusal would have something
        // to act on, and would show in the output or the file.
        Resultat r = lancerDans(c.programme, d.chemin, c.arguments, "1\n1\nZola\nLille\nDroit\n3\n");
        EXPECT_EQ(r.sortie, c.ligne + (tpart2 ? USAGE_TPART2 : USAGE_CANDIDATURES));
        EXPECT_EQ(r.erreurs, "");
        // Differs from the 255 expected when an export fails, so a caller can tell a wrong command
        // line from a failed run.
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
        EXPECT_EQ(avec.entrees(), entreesDuRegistre(c.programme == std::string(CANDIDATURES)));
    }
}

}  // namespace
