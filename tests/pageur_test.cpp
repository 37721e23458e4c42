// The register's table through a pager: the clerk's screens run on a
// pseudo-terminal of the test's own, whose size the test sets, with pagers
// that are small shell scripts recording what they got.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include "outils.h"
#include "registres.h"
#include "guichet/pageur.h"

extern char** environ;

namespace {

// ---------------------------------------------------------------- the command

TEST(Pageur, commandeCoupeeAuxBlancsSansShell) {
    const struct {
        const char* valeur;
        std::vector<std::string> mots;
    } cas[] = {
        {nullptr, {"less", "-FRX"}},
        {"", {"less", "-FRX"}},
        {" \t\n ", {"less", "-FRX"}},
        {"cat", {"cat"}},
        {"less -R", {"less", "-R"}},
        {"\t most  -s\n", {"most", "-s"}},
        {"touch x; cat", {"touch", "x;", "cat"}},
        {"cat $(touch x) `touch y` *", {"cat", "$(touch", "x)", "`touch", "y`", "*"}},
        {"'less' \"-R x\"", {"'less'", "\"-R", "x\""}},
        {"less\\ -R", {"less\\", "-R"}},
        {"~/pager $HOME", {"~/pager", "$HOME"}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.valeur != nullptr ? c.valeur : "(unset)");
        EXPECT_EQ(commandeDuPageur(c.valeur), c.mots);
    }
}

// ---------------------------------------------------------------- registers

// `candidats` candidates, each with `choix` choices: the table is one line
// of titles, then a line a candidate and a line a choice.
std::string registre(int candidats, int choix) {
    std::string s = std::to_string(candidats) + "\n";
    for (int i = 0; i < candidats; ++i) {
        s += std::to_string(1001 + i) + "\nNom" + std::to_string(1001 + i) + "\nPrénom\n10.00\t 11.00\t 12.00\t 13.00\n";
        s += std::to_string(choix) + "\n";
        for (int j = 0; j < choix; ++j) s += "Lille\nDépartement" + std::to_string(j) + "\n0\n0\n";
    }
    return s;
}

// The table as the screens print it on a pipe, where no pager is ever
// started: what a pager must get, byte for byte.
std::string tableauHorsTerminal(const std::string& dossier) {
    Lancement l;
    l.programme = CANDIDATURES;
    l.ecrans = true;
    l.dossier = dossier;
    l.entree = "3\n0\n";
    l.delaiSecondes = 60;
    const Resultat r = lancer(l);
    EXPECT_EQ(r.statut, 0) << r.sortie;
    const std::string question = "Votre choix : ";
    const size_t debut = r.sortie.find(question) + question.size();
    return r.sortie.substr(debut, r.sortie.find("Registre part2.don", debut) - debut);
}

// ---------------------------------------------------------------- the terminal

// Plain candidatures on a pseudo-terminal whose size is `lignes` by
// `colonnes` (0: a terminal that does not tell). The environment is the
// test's own without PAGER, LINES, COLUMNS and LESS, `environnement` over it.
struct Console {
    int maitre = -1;
    pid_t pid = -1;
    std::string ecran;  // all the terminal showed, its carriage returns taken out
    int statut = -1;
    // With Branchement: the test's end of the pipe that is the program's
    // standard input (written), or output (read), in the terminal's place.
    int versEntree = -1;
    int depuisSortie = -1;

    Console() = default;
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;
    ~Console() {
        if (pid > 0) {
            kill(-pid, SIGKILL);  // the program and its pager: a session of their own
            attendre(pid);
        }
        if (maitre >= 0) close(maitre);
        for (int fd : {versEntree, depuisSortie})
            if (fd >= 0) close(fd);
    }
};

// Which of the program's standard input and output are the terminal; the
// other is a pipe to the test. Standard error is always the terminal.
struct Branchement {
    bool entreeTerminal = true;
    bool sortieTerminal = true;
};

// Whether the entry NAME=value of the test's environment is left out of
// the program's: PAGER, LINES, COLUMNS, LESS, and those the test sets.
bool nomReserve(const std::string& entree, const std::vector<std::string>& remplacees) {
    const std::string nom = entree.substr(0, entree.find('=') + 1);
    for (const char* reserve : {"PAGER=", "LINES=", "COLUMNS=", "LESS="})
        if (nom == reserve) return true;
    for (const std::string& r : remplacees)
        if (r.compare(0, nom.size(), nom) == 0) return true;
    return false;
}

// False, with the reason, when the machine gives no pseudo-terminal.
bool ouvrirConsole(Console& c, const std::string& dossier, unsigned short lignes, unsigned short colonnes,
                   const std::vector<std::string>& environnement, std::string& raison, Branchement b = {}) {
    c.maitre = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (c.maitre < 0 || grantpt(c.maitre) != 0 || unlockpt(c.maitre) != 0) {
        raison = std::string("no pseudo-terminal: ") + strerror(errno);
        return false;
    }
    const std::string esclave = ptsname(c.maitre);
    const winsize taille{lignes, colonnes, 0, 0};
    ioctl(c.maitre, TIOCSWINSZ, &taille);
    // Everything the child needs is made before the fork: between it and
    // exec the child only makes system calls.
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
        if (!nomReserve(*e, environnement)) env.emplace_back(*e);
    env.insert(env.end(), environnement.begin(), environnement.end());
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(CANDIDATURES), nullptr};
    int entree[2] = {-1, -1}, sortie[2] = {-1, -1};
    if ((!b.entreeTerminal && pipe2(entree, O_CLOEXEC) != 0) || (!b.sortieTerminal && pipe2(sortie, O_CLOEXEC) != 0))
        throw std::runtime_error("pipe");
    c.pid = fork();
    if (c.pid < 0) throw std::runtime_error("fork");
    if (c.pid == 0) {
        setsid();
        const int fd = open(esclave.c_str(), O_RDWR);
        if (fd < 0 || ioctl(fd, TIOCSCTTY, 0) != 0) _exit(121);
        for (int i = 0; i <= 2; ++i) dup2(fd, i);
        if (entree[0] >= 0) dup2(entree[0], STDIN_FILENO);
        if (sortie[1] >= 0) dup2(sortie[1], STDOUT_FILENO);
        // Only what the program opens itself may reach the pager.
        if (close_range(3, ~0U, 0) != 0)
            for (int i = 3; i < 1024; ++i) close(i);
        // As a shell starts it; the tests' launcher leaves SIGPIPE ignored.
        for (int s : {SIGINT, SIGQUIT, SIGPIPE}) signal(s, SIG_DFL);
        if (chdir(dossier.c_str()) != 0) _exit(120);
        alarm(60);  // a screen that never comes ends the child instead of hanging the suite
        execve(CANDIDATURES, argv, envp.data());
        _exit(127);
    }
    c.versEntree = entree[1];
    c.depuisSortie = sortie[0];
    for (int fd : {entree[0], sortie[1]})
        if (fd >= 0) close(fd);
    return true;
}

// Reads what the terminal shows for up to `ms`; false once the program and
// all it started have closed the terminal.
bool lireConsole(Console& c, int ms) {
    pollfd p{c.maitre, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return true;
    char tampon[4096];
    const ssize_t n = read(c.maitre, tampon, sizeof tampon);
    if (n <= 0) return false;  // EIO: no process holds the terminal any longer
    for (ssize_t i = 0; i < n; ++i)
        if (tampon[i] != '\r') c.ecran += tampon[i];
    return true;
}

// Reads the terminal until `fini` holds, at most `fois` times 50 ms; false
// when it never does. The bound only keeps a stuck program from hanging
// the suite.
bool attendreQue(Console& c, const std::function<bool()>& fini, int fois = 600) {
    for (int i = 0; i < fois; ++i) {
        if (fini()) return true;
        if (!lireConsole(c, 50)) return fini();
    }
    return false;
}

size_t occurrences(const std::string& texte, const std::string& motif) {
    size_t n = 0;
    for (size_t p = texte.find(motif); p != std::string::npos; p = texte.find(motif, p + 1)) ++n;
    return n;
}

// Until the terminal has shown `texte` `fois` times.
bool attendreTexte(Console& c, const std::string& texte, size_t fois = 1) {
    return attendreQue(c, [&] { return occurrences(c.ecran, texte) >= fois; });
}

void taper(Console& c, const std::string& octets) {
    if (write(c.maitre, octets.data(), octets.size()) != static_cast<ssize_t>(octets.size())) ADD_FAILURE() << "write";
}

// Reads the terminal to its end, then the program's status. A pager left
// running after the program holds the terminal open: it fails the test,
// and is ended with the program's whole group.
void finirConsole(Console& c) {
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool ouvert = true;
    while (ouvert && std::chrono::steady_clock::now() < limite) ouvert = lireConsole(c, 200);
    if (ouvert) {
        ADD_FAILURE() << "the terminal is still open; the screen:\n" << c.ecran;
        kill(-c.pid, SIGKILL);
    }
    c.statut = attendre(c.pid);
    c.pid = -1;
}

const char QUESTION[] = "Votre choix : ";

// One session: the table asked for once, then 0. Its screen and status in `c`.
void afficherPuisQuitter(Console& c) {
    if (!attendreTexte(c, QUESTION)) ADD_FAILURE() << "no menu; the screen:\n" << c.ecran;
    taper(c, "3\n");
    if (!attendreTexte(c, QUESTION, 2)) ADD_FAILURE() << "no menu after the table; the screen:\n" << c.ecran;
    taper(c, "0\n");
    finirConsole(c);
}

#define OUVRIR_CONSOLE(c, dossier, lignes, colonnes, environnement, ...)                        \
    do {                                                                                      \
        std::string raison;                                                                   \
        if (!ouvrirConsole(c, dossier, lignes, colonnes, environnement, raison __VA_OPT__(, ) __VA_ARGS__)) \
            GTEST_SKIP() << raison;                                                           \
    } while (false)

// A pager that records, in the working directory (the register's), its
// arguments, whether the register's lock was held while it ran, and the
// listing it got. Run through sh, so that it needs no execute bit.
const char ENREGISTREUR[] =
    "printf '%s\\n' \"$@\" > arguments\n"
    "if [ -e part2.don.verrou ]; then echo verrou > verrou-vu; fi\n"
    "cat > recu\n";

std::string pageurEnregistreur(const DossierTemporaire& d) {
    ecrireFichier(d / "enregistreur.sh", ENREGISTREUR);
    return "/bin/sh " + (d / "enregistreur.sh");
}

// What the screen showed after the table was asked for, up to the menu
// that came back.
std::string apresLaDemande(const Console& c) {
    const std::string demande = std::string(QUESTION) + "3\n";
    const size_t debut = c.ecran.find(demande);
    if (debut == std::string::npos) return "";
    const size_t depuis = debut + demande.size();
    return c.ecran.substr(depuis, c.ecran.find("Registre part2.don", depuis) - depuis);
}

// ---------------------------------------------------------------- when

// Not a terminal: standard output as it always was, whatever PAGER says.
TEST(Pageur, horsTerminalJamaisDePageur) {
    DossierTemporaire d;
    ecrireFichier(d / "part2.don", registre(300, 2));
    const std::string attendu = tableauHorsTerminal(d.chemin);
    ASSERT_NE(attendu.find("Nom1300"), std::string::npos) << attendu;
    for (const std::string& pageur : {pageurEnregistreur(d), std::string("true"), std::string("pageur-absent")}) {
        SCOPED_TRACE(pageur);
        Lancement l;
        l.programme = CANDIDATURES;
        l.ecrans = true;
        l.dossier = d.chemin;
        l.entree = "3\n0\n";
        l.environnement = {"PAGER=" + pageur, "LINES=5"};
        l.delaiSecondes = 60;
        const Resultat r = lancer(l);
        EXPECT_EQ(r.statut, 0);
        EXPECT_EQ(r.erreurs, "");
        EXPECT_NE(r.sortie.find(std::string(QUESTION) + attendu + "Registre part2.don"), std::string::npos);
        EXPECT_FALSE(existe(d / "recu"));
    }
}

// On a terminal, the table goes through the pager once it would push its
// first line off the screen, the line left for the cursor after it counted;
// a line wider than the screen takes several rows.
TEST(Pageur, surTerminalSelonLaTailleDeLEcran) {
    const struct {
        const char* pourquoi;
        unsigned short lignes, colonnes;  // the terminal's size; 0 when it does not tell
        std::vector<std::string> environnement;
        int candidats;  // with no choice: the table has one line more
        bool pagine;
    } cas[] = {
        {"16 lines and the menu's 8 rows on 24 fit", 24, 120, {}, 15, false},
        {"17 lines and the menu on 24 rows do not", 24, 120, {}, 16, true},
        {"a tall terminal", 60, 120, {}, 50, false},
        {"a short one", 10, 120, {}, 12, true},
        {"the terminal's rows before LINES", 40, 120, {"LINES=5"}, 20, false},
        {"LINES when the terminal does not tell", 0, 120, {"LINES=50"}, 40, false},
        {"LINES smaller", 0, 120, {"LINES=30"}, 40, true},
        {"24 rows when neither tells, fitting", 0, 120, {}, 15, false},
        {"24 rows when neither tells, too long", 0, 120, {}, 16, true},
        {"24 rows when LINES is no number", 0, 120, {"LINES=beaucoup"}, 23, true},
        {"lines of 77 characters take two rows of 44, the menu's longest entry too", 24, 44, {}, 8, true},
        {"and so fit half as many", 24, 44, {}, 6, false},
        {"COLUMNS when the terminal does not tell", 0, 0, {"LINES=30", "COLUMNS=40"}, 25, true},
        {"80 columns when neither tells", 0, 0, {"LINES=30"}, 21, false},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.pourquoi);
        DossierTemporaire d;
        ecrireFichier(d / "part2.don", registre(c.candidats, 0));
        const std::string tableau = tableauHorsTerminal(d.chemin);
        std::vector<std::string> env = c.environnement;
        env.push_back("PAGER=" + pageurEnregistreur(d));
        Console console;
        OUVRIR_CONSOLE(console, d.chemin, c.lignes, c.colonnes, env);
        afficherPuisQuitter(console);
        EXPECT_EQ(console.statut, 0) << console.ecran;
        EXPECT_EQ(existe(d / "recu"), c.pagine);
        if (c.pagine) {
            EXPECT_EQ(lireFichier(d / "recu"), tableau);
            EXPECT_EQ(apresLaDemande(console), "");
        } else {
            EXPECT_EQ(apresLaDemande(console), tableau);
        }
    }
}

// Only standard output decides: a terminal that types the answers does not
// call for a pager when the listing goes down a pipe, and one that shows
// the listing does whatever the answers come from. The table is 31 lines
// on a screen of 24 rows.
TEST(Pageur, laSortieSeuleDecideDuPageur) {
    const struct {
        const char* pourquoi;
        Branchement branchement;
        bool pagine;
    } cas[] = {
        {"input a terminal, output a pipe: no pager", {.entreeTerminal = true, .sortieTerminal = false}, false},
        {"output a terminal, input a pipe: the pager", {.entreeTerminal = false, .sortieTerminal = true}, true},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.pourquoi);
        DossierTemporaire d;
        ecrireFichier(d / "part2.don", registre(30, 0));
        const std::string tableau = tableauHorsTerminal(d.chemin);
        Console console;
        OUVRIR_CONSOLE(console, d.chemin, 24, 120, {"PAGER=" + pageurEnregistreur(d)}, c.branchement);
        const std::string reponses = "3\n0\n";
        if (console.versEntree >= 0) {
            EXPECT_EQ(write(console.versEntree, reponses.data(), reponses.size()),
                      static_cast<ssize_t>(reponses.size()));
            close(console.versEntree);
            console.versEntree = -1;
        } else {
            taper(console, reponses);
        }
        std::string sortie;
        if (console.depuisSortie >= 0) {
            char tampon[4096];
            for (ssize_t n; (n = read(console.depuisSortie, tampon, sizeof tampon)) > 0;) sortie.append(tampon, n);
        }
        finirConsole(console);
        EXPECT_EQ(console.statut, 0) << console.ecran << sortie;
        EXPECT_EQ(existe(d / "recu"), c.pagine) << console.ecran << sortie;
        if (c.pagine) EXPECT_EQ(lireFichier(d / "recu"), tableau);
        else EXPECT_NE(sortie.find(std::string(QUESTION) + tableau + "Registre part2.don"), std::string::npos) << sortie;
    }
}

// ---------------------------------------------------------------- how

// The pager gets the whole table and the menu comes back once it is done;
// the register is only read: no lock, no save.
TEST(Pageur, leTableauPasseParLePageurPuisLeMenuRevient) {
    DossierTemporaire d;
    const std::string octets = registre(1000, 1);  // more than a pipe holds
    ecrireFichier(d / "part2.don", octets);
    const ino_t avant = inode(d / "part2.don");
    const std::string tableau = tableauHorsTerminal(d.chemin);
    Console c;
    OUVRIR_CONSOLE(c, d.chemin, 24, 120, {"PAGER=" + pageurEnregistreur(d) + " -a  -b"});
    if (!attendreTexte(c, QUESTION)) ADD_FAILURE() << c.ecran;
    taper(c, "3\n");
    if (!attendreTexte(c, QUESTION, 2)) ADD_FAILURE() << c.ecran;
    taper(c, "3\n");
    if (!attendreTexte(c, QUESTION, 3)) ADD_FAILURE() << c.ecran;
    taper(c, "0\n");
    finirConsole(c);
    EXPECT_EQ(c.statut, 0) << c.ecran;
    EXPECT_TRUE(memesOctets(lireFichier(d / "recu"), tableau));
    EXPECT_EQ(lireFichier(d / "arguments"), "-a\n-b\n");
    EXPECT_FALSE(existe(d / "verrou-vu")) << "the lock was held while the pager ran";
    EXPECT_EQ(apresLaDemande(c), "");
    EXPECT_EQ(occurrences(c.ecran, "Registre part2.don : 1\u00A0000 candidats\n"), 3u) << c.ecran;
    EXPECT_EQ(lireFichier(d / "part2.don"), octets);
    EXPECT_EQ(inode(d / "part2.don"), avant);
}

// PAGER unset, empty or blank: less -FRX, found on the PATH.
TEST(Pageur, lessParDefaut) {
    for (const char* pageur : {static_cast<const char*>(nullptr), "", "  \t "}) {
        SCOPED_TRACE(pageur != nullptr ? "PAGER='" + std::string(pageur) + "'" : "PAGER unset");
        DossierTemporaire d;
        ecrireFichier(d / "part2.don", registre(40, 1));
        const std::string tableau = tableauHorsTerminal(d.chemin);
        mkdir((d / "bin").c_str(), 0755);
        ecrireFichier(d / "bin/less", std::string("#!/bin/sh\n") + ENREGISTREUR);
        chmod((d / "bin/less").c_str(), 0755);
        std::vector<std::string> env = {"PATH=" + (d / "bin") + ":/usr/bin:/bin"};
        if (pageur != nullptr) env.push_back(std::string("PAGER=") + pageur);
        Console c;
        OUVRIR_CONSOLE(c, d.chemin, 24, 120, env);
        afficherPuisQuitter(c);
        EXPECT_EQ(c.statut, 0) << c.ecran;
        EXPECT_EQ(lireFichier(d / "arguments"), "-FRX\n");
        EXPECT_EQ(lireFichier(d / "recu"), tableau);
    }
}

// No shell reads PAGER: its first word is the program, the others its
// arguments, byte for byte. A program that cannot be started leaves the
// table to the screen; one that starts but fails is the pager all the same.
TEST(Pageur, pageurSansShellOuIntrouvable) {
    const struct {
        const char* pageur;
        bool tableauALEcran;             // printed directly, no pager having started
        std::vector<std::string> faits;  // what the pager made in the register's directory
    } cas[] = {
        {"cat", true, {}},  // the pager that only prints: the table on the screen all the same
        {"pageur-qui-n-existe-pas -R", true, {}},
        {"/nulle/part/less", true, {}},
        {"/", true, {}},
        {"cat; touch x", true, {}},  // "cat;" is no program
        {"cat && touch x", false, {}},  // cat fails on the files "&&", "touch" and "x"
        {"cat|touch x", true, {}},
        {"cat $(touch x)", false, {}},
        {"cat `touch x`", false, {}},
        {"touch x; cat", false, {"cat", "x;"}},  // touch makes "x;" and "cat"
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.pageur);
        DossierTemporaire d;
        ecrireFichier(d / "part2.don", registre(40, 1));
        const std::string tableau = tableauHorsTerminal(d.chemin);
        Console console;
        OUVRIR_CONSOLE(console, d.chemin, 24, 120, {std::string("PAGER=") + c.pageur});
        afficherPuisQuitter(console);
        EXPECT_EQ(console.statut, 0) << console.ecran;
        std::vector<std::string> entrees = c.faits;
        entrees.push_back("part2.don");
        std::sort(entrees.begin(), entrees.end());
        EXPECT_EQ(d.entrees(), entrees);
        const std::string montre = apresLaDemande(console);
        if (c.tableauALEcran) EXPECT_EQ(montre, tableau);
        else EXPECT_EQ(montre.find("Nom1040"), std::string::npos) << montre;
    }
}

// A pager that quits before the end of the table (q in less) ends the
// listing, not the program: the menu comes back, the session goes on and
// ends with 0, standard output not taken for failed.
TEST(Pageur, pageurQuiSArreteAvantLaFin) {
    for (const char* pageur : {"true", "head -n 3", "head -c 1"}) {
        SCOPED_TRACE(pageur);
        DossierTemporaire d;
        ecrireFichier(d / "part2.don", registre(1000, 1));
        Console c;
        OUVRIR_CONSOLE(c, d.chemin, 24, 120, {std::string("PAGER=") + pageur});
        if (!attendreTexte(c, QUESTION)) ADD_FAILURE() << c.ecran;
        taper(c, "3\n");
        if (!attendreTexte(c, QUESTION, 2)) ADD_FAILURE() << c.ecran;
        taper(c, "1\n9999\n");  // a question of the screens still answered
        if (!attendreTexte(c, "Aucun candidat ne porte le numéro 9999\n")) ADD_FAILURE() << c.ecran;
        if (!attendreTexte(c, QUESTION, 3)) ADD_FAILURE() << c.ecran;
        taper(c, "0\n");
        finirConsole(c);
        EXPECT_EQ(c.statut, 0) << c.ecran;
        EXPECT_EQ(c.ecran.find("impossible"), std::string::npos) << c.ecran;
        EXPECT_EQ(c.ecran.find("Nom2000"), std::string::npos) << "the table went on on the screen";
    }
}

// The pager starts with the three standard descriptors only, its input
// the pipe: ls lists its own, among which the directory it reads.
TEST(Pageur, aucunDescripteurDuProgrammeDansLePageur) {
    DossierTemporaire d;
    ecrireFichier(d / "part2.don", registre(40, 1));
    Console c;
    OUVRIR_CONSOLE(c, d.chemin, 24, 200, {"PAGER=ls -l /proc/self/fd/"});
    afficherPuisQuitter(c);
    EXPECT_EQ(c.statut, 0) << c.ecran;
    const std::string liste = apresLaDemande(c);
    std::vector<std::string> autres;
    int vus = 0;
    for (size_t debut = 0, fin; (fin = liste.find('\n', debut)) != std::string::npos; debut = fin + 1) {
        const std::string ligne = liste.substr(debut, fin - debut);
        const size_t fleche = ligne.find(" -> ");
        if (fleche == std::string::npos) continue;
        const size_t avant = ligne.rfind(' ', fleche - 1);
        const std::string fd = ligne.substr(avant + 1, fleche - avant - 1), cible = ligne.substr(fleche + 4);
        ++vus;
        if (fd == "0") EXPECT_NE(cible.find("pipe:["), std::string::npos) << ligne;
        else if (fd == "1" || fd == "2") EXPECT_EQ(cible.rfind("/dev/pts/", 0), 0u) << ligne;
        else if (cible.rfind("/proc/", 0) != 0) autres.push_back(ligne);
    }
    EXPECT_GE(vus, 3) << liste;
    EXPECT_TRUE(autres.empty()) << liste;
}

// ---------------------------------------------------------------- Ctrl-C

// A pager that waits, its SIGINT caught as less does: it says so in
// "pret" once it has read the table (with "apres") or before it reads it
// (with "avant", the program then held on a full pipe), then waits for
// "fin"; each SIGINT is a line of "signaux".
const char PATIENT[] =
    "trap 'echo INT >> signaux' INT\n"
    "if [ \"$1\" = apres ]; then cat > recu; fi\n"
    ": > pret\n"
    "while [ ! -e fin ]; do sleep 0.05; done\n"
    "if [ \"$1\" = avant ]; then cat > recu; fi\n";

// Asks for the table of `d`'s register, whose pager is PATIENT, types
// Ctrl-C while the pager runs, then lets the pager end: until the menu is
// back.
void ctrlCPendantLePageur(Console& c, const DossierTemporaire& d) {
    if (!attendreTexte(c, QUESTION)) ADD_FAILURE() << c.ecran;
    taper(c, "3\n");
    if (!attendreQue(c, [&] { return existe(d / "pret"); })) ADD_FAILURE() << "the pager never started";
    taper(c, "\x03");
    if (!attendreQue(c, [&] { return existe(d / "signaux"); })) ADD_FAILURE() << "the pager got no SIGINT";
    // The menu waits for the pager's end, however long the clerk reads.
    for (int i = 0; i < 6; ++i) lireConsole(c, 50);
    EXPECT_EQ(occurrences(c.ecran, QUESTION), 1u) << c.ecran;
    ecrireFichier(d / "fin", "");
    if (!attendreTexte(c, QUESTION, 2)) ADD_FAILURE() << c.ecran;
}

std::string pageurPatient(const DossierTemporaire& d, const char* quand) {
    ecrireFichier(d / "patient.sh", PATIENT);
    return "PAGER=/bin/sh " + (d / "patient.sh") + " " + quand;
}

// Ctrl-C typed while the pager runs is the pager's: the program neither
// ends nor abandons anything, the pager gets the whole table, and the menu
// comes back as usual, where the end of input is said as such.
TEST(Pageur, ctrlCPendantLePageurEstAuPageur) {
    for (const char* quand : {"avant", "apres"}) {
        SCOPED_TRACE(quand);
        DossierTemporaire d;
        ecrireFichier(d / "part2.don", registre(1000, 1));
        const std::string tableau = tableauHorsTerminal(d.chemin);
        Console c;
        OUVRIR_CONSOLE(c, d.chemin, 24, 120, {pageurPatient(d, quand)});
        ctrlCPendantLePageur(c, d);
        taper(c, "\x04");  // the end of input
        finirConsole(c);
        EXPECT_EQ(c.statut, 0) << c.ecran;
        EXPECT_EQ(c.ecran.find("Saisie abandonnée"), std::string::npos) << c.ecran;
        EXPECT_NE(c.ecran.find("Fin de la saisie"), std::string::npos) << c.ecran;
        EXPECT_TRUE(memesOctets(lireFichier(d / "recu"), tableau));
    }
}

// Once the pager is done, Ctrl-C abandons a form again.
TEST(Pageur, apresLePageurCtrlCAbandonneUnFormulaire) {
    DossierTemporaire d;
    ecrireFichier(d / "part2.don", registre(1000, 1));
    Console c;
    OUVRIR_CONSOLE(c, d.chemin, 24, 120, {pageurPatient(d, "apres")});
    ctrlCPendantLePageur(c, d);
    taper(c, "2\n\n");
    if (!attendreTexte(c, "Nom : ")) ADD_FAILURE() << c.ecran;
    // Sent again until taken: one that comes just before the read waits
    // for the next.
    const auto abandonnee = [&] { return occurrences(c.ecran, "Saisie abandonnée.\n") > 0; };
    for (int i = 0; i < 30 && !abandonnee(); ++i) {
        taper(c, "\x03");
        attendreQue(c, abandonnee, 20);
    }
    EXPECT_NE(c.ecran.find("Saisie abandonnée.\n", c.ecran.rfind("Nom : ")), std::string::npos) << c.ecran;
    if (!attendreTexte(c, QUESTION, 3)) ADD_FAILURE() << c.ecran;
    taper(c, "0\n");
    finirConsole(c);
    EXPECT_EQ(c.statut, 0) << c.ecran;
}

}  // namespace
