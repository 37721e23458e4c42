// outils.h - helpers shared by the tests: files, scratch directories,
// running a program, capturing standard output, feeding standard input.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

std::string lireFichier(const std::string& chemin);
void ecrireFichier(const std::string& chemin, const std::string& octets);
bool existe(const std::string& chemin);
// A socket bound at `chemin`: a file of type socket, which stays once the
// socket is closed. False when it cannot be made (a path too long for it).
bool poserSocketA(const std::string& chemin);
// The inode of `chemin` (following links), 0 when there is none: a file
// rewritten by a save has a new one.
ino_t inode(const std::string& chemin);
// Names of the entries of a directory, "." and ".." left out, sorted.
std::vector<std::string> entreesDe(const std::string& dossier);

// The working directory is `dossier` while this lives, and the one before
// again when it goes, whatever way the scope is left (a failed ASSERT
// included). Throws when either change fails.
struct DansDossier {
    explicit DansDossier(const std::string& dossier);
    ~DansDossier();
    DansDossier(const DansDossier&) = delete;
    DansDossier& operator=(const DansDossier&) = delete;
    std::string ancien;
};

// A fresh directory under TMPDIR, removed with everything in it at the end.
struct DossierTemporaire {
    std::string chemin;
    DossierTemporaire();
    ~DossierTemporaire();
    DossierTemporaire(const DossierTemporaire&) = delete;
    DossierTemporaire& operator=(const DossierTemporaire&) = delete;
    std::string operator/(const std::string& nom) const { return chemin + "/" + nom; }
    // Names of the entries, sorted.
    std::vector<std::string> entrees() const;
};

// The menu a session of candidatures runs on: a test that starts a session
// names the one it drives (sessionSur, executer).
enum class Menu {
    simple,  // --menu-simple: the application menu
    ecrans,  // no option: the clerk's screens
};

// How a child process is started.
struct Lancement {
    std::string programme;
    std::vector<std::string> arguments;  // after the program's name
    std::string dossier;                 // working directory
    std::string entree;                  // standard input; closed after it
    std::string entreeDepuis;            // when set, standard input is this file (as /dev/zero), not `entree`
    long limiteTailleFichier = -1;       // RLIMIT_FSIZE in bytes, SIGXFSZ ignored, when >= 0
    bool sigxfszIgnore = true;           // with the limit: false leaves SIGXFSZ at its default (the end of
                                         // the process), as a shell's ulimit -f does
    long limiteEspace = -1;              // RLIMIT_AS in bytes, when >= 0
    int utilisateur = -1;                // uid to drop to, with its group, when >= 0 (see utilisateurOrdinaire)
    std::vector<gid_t> groupes;          // the supplementary groups of that user (none by default)
    std::string sortieVers;              // when set, standard output is this file (as /dev/full), not a pipe
    bool sortieSansLecteur = false;      // standard output a pipe whose reader is gone, SIGPIPE ignored
    std::vector<std::string> environnement;  // extra NAME=value entries
    unsigned delaiSecondes = 0;          // when > 0, SIGALRM ends the child after so many seconds
    size_t sortieMax = static_cast<size_t>(-1);  // bytes kept of each output; the rest is read and dropped
    // candidatures on its clerk's screens, as a clerk starts it: no
    // --menu-simple added. A test that drives a session sets it through
    // sessionSur, which names the menu.
    bool ecrans = false;
};

// candidatures started in `dossier` on `menu`, reading `entree`.
Lancement sessionSur(Menu menu, const std::string& dossier, const std::string& entree);

struct Resultat {
    std::string sortie;  // standard output
    std::string erreurs; // standard error
    int statut = -1;     // exit status, or 128 + signal (128 + SIGALRM: out of time)
};

// The arguments a test starts `programme` with, `arguments` after them:
// candidatures without options opens the clerk's screens, so a run with no
// option on Menu::simple is given --menu-simple, the application menu.
// Options (an argument starting with "-", a lone "-" aside) are left as
// they are: they decide themselves. On Menu::ecrans nothing is added.
// (Menu::simple is the default for the tests that run candidatures for
// other ends than a session: its options, its streams, its export.)
std::vector<std::string> argumentsDeDepart(const std::string& programme, const std::vector<std::string>& arguments,
                                           Menu menu = Menu::simple);
// execv of `programme` with argumentsDeDepart and no other argument, for a
// child that starts it itself; returns only when exec fails.
void executer(const char* programme, Menu menu = Menu::simple);

// Runs a child, every output read, until it ends. A child that drops to
// another user runs a copy of the program in a directory of its own that
// any user can reach: the build tree may lie under a private directory.
Resultat lancer(const Lancement& l);

// Starts `programme` in `dossier`, standard input, output and error on
// /dev/null, and returns at once: for a test that ends it itself.
pid_t demarrer(const std::string& programme, const std::string& dossier);
// Waits for the child `pid`; its exit status, or 128 + the signal that ended it.
int attendre(pid_t pid);

// The seed of a random test: PART2_GRAINE when set (to replay a run),
// otherwise a fresh one. Printed either way, with how to replay it.
unsigned graineDuTest();

// The uid of an unprivileged user ("nobody"), for the tests that need the
// permission bits to count when run as root; -1 when there is none.
int utilisateurOrdinaire();

// For a test run as root, the user it drops to for permission bits to count,
// or the skip of the test with its reason when there is none; -1 when the
// test is not run as root and needs no other user.
#define UTILISATEUR_SANS_DROITS(variable)                                                   \
    int variable = -1;                                                                     \
    if (geteuid() == 0) {                                                                  \
        variable = utilisateurOrdinaire();                                                 \
        if (variable < 0) GTEST_SKIP() << "run as root and no unprivileged user (nobody) " \
                                          "exists to whom permission bits apply";          \
    }

// candidatures on its clerk's screens in `dossier`, fed `entree`, as the
// user `utilisateur` when >= 0, within 30 s.
Resultat surLesEcrans(const std::string& dossier, const std::string& entree, int utilisateur = -1);
// candidatures --journal (or `arguments`) in `dossier`, as `utilisateur` when >= 0, within 30 s.
Resultat leJournal(const std::string& dossier, const std::vector<std::string>& arguments = {"--journal"},
                   int utilisateur = -1);

// Runs tpart2 in `dossier`.
Resultat lancerTpart2(const std::string& dossier);

// What `f` prints on standard output.
std::string capturerSortie(const std::function<void()>& f);

// What `f` printed with standard input reading `entree`, and what of it
// was left unread; standard input reads /dev/null afterwards.
struct Dialogue {
    std::string sortie;  // all that was printed
    std::string reste;   // standard input not taken
};
Dialogue avecEntree(const std::string& entree, const std::function<void()>& f);

// A read stream over `octets`, for the loader.
FILE* fluxSur(const std::string& octets);

// Whether `s` is well-formed UTF-8 (shortest forms, no surrogates).
bool utf8Valide(const std::string& s);

// The entries of a register's directory after a session: part2.don, with
// its journal once a change was saved.
std::vector<std::string> entreesDuRegistre(bool changeEnregistre);
// `entrees` without part2.don.journal: for a test that looks at what a run
// leaves beside the register other than its journal.
std::vector<std::string> horsJournal(std::vector<std::string> entrees);
