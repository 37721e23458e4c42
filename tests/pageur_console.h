// pageur_console.h - what the tests of the pager share: registers whose
// table is of a chosen length, the clerk's screens run on a pseudo-terminal
// of the test's own, and a pager that records what it got.
#pragma once

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "outils.h"

// Their own namespace: short names (occurrences, taper) that other tests
// use for other things.
namespace console {

// `candidats` candidates, each with `choix` choices: the table is one line
// of titles, then a line a candidate and a line a choice.
std::string registre(int candidats, int choix);

// The table as the screens print it on a pipe, where no pager is ever
// started: what a pager must get, byte for byte.
std::string tableauHorsTerminal(const std::string& dossier);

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

// False, with the reason, when the machine gives no pseudo-terminal.
bool ouvrirConsole(Console& c, const std::string& dossier, unsigned short lignes, unsigned short colonnes,
                   const std::vector<std::string>& environnement, std::string& raison, Branchement b = {});

// Reads what the terminal shows for up to `ms`; false once the program and
// all it started have closed the terminal.
bool lireConsole(Console& c, int ms);
// Reads the terminal until `fini` holds, at most `fois` times 50 ms; false
// when it never does. The bound only keeps a stuck program from hanging
// the suite.
bool attendreQue(Console& c, const std::function<bool()>& fini, int fois = 600);

size_t occurrences(const std::string& texte, const std::string& motif);

// Until the terminal has shown `texte` `fois` times.
bool attendreTexte(Console& c, const std::string& texte, size_t fois = 1);

void taper(Console& c, const std::string& octets);

// Reads the terminal to its end, then the program's status. A pager left
// running after the program holds the terminal open: it fails the test,
// and is ended with the program's whole group.
void finirConsole(Console& c);

inline constexpr char QUESTION[] = "Votre choix : ";

// One session: the table asked for once, then 0. Its screen and status in `c`.
void afficherPuisQuitter(Console& c);

// A pager that records, in the working directory (the register's), its
// arguments, whether the register's lock was held while it ran, and the
// listing it got. Run through sh, so that it needs no execute bit.
extern const char ENREGISTREUR[];

std::string pageurEnregistreur(const DossierTemporaire& d);

// What the screen showed after the table was asked for, up to the menu
// that came back.
std::string apresLaDemande(const Console& c);

}  // namespace console

// Opens the console, or skips the test with the reason when the machine
// gives no pseudo-terminal.
#define OUVRIR_CONSOLE(c, dossier, lignes, colonnes, environnement, ...)                        \
    do {                                                                                      \
        std::string raison;                                                                   \
        if (!ouvrirConsole(c, dossier, lignes, colonnes, environnement, raison __VA_OPT__(, ) __VA_ARGS__)) \
            GTEST_SKIP() << raison;                                                           \
    } while (false)
