// pageur.cpp - the listing held back while it fits the screen, then piped
// to the pager.
#include "guichet/pageur.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "socle/descripteurs.h"

extern char** environ;

namespace {

bool estBlancDeCommande(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// A listing of a big register is a hundred megabytes and more: a pipe of
// 64 KB hands it over in as many wake-ups of its reader. A bigger one, as
// far as the system allows a process (it may refuse: then as it was).
void agrandirTube(int fd) {
    struct stat s {};
    if (fstat(fd, &s) == 0 && S_ISFIFO(s.st_mode)) fcntl(fd, F_SETPIPE_SZ, 1 << 20);
}

struct Ecran {
    long lignes = 0;
    long colonnes = 0;
};

long nombreDe(const char* texte) {
    if (texte == nullptr || *texte == '\0') return 0;
    char* fin = nullptr;
    errno = 0;
    const long n = strtol(texte, &fin, 10);
    return *fin == '\0' && errno == 0 && n > 0 ? n : 0;
}

// The screen's rows and columns: the terminal's own, else LINES and
// COLUMNS, else the 24 by 80 of old.
Ecran ecranDeLaSortie() {
    Ecran e;
    winsize w{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &w) == 0) {
        e.lignes = w.ws_row;
        e.colonnes = w.ws_col;
    }
    if (e.lignes <= 0) e.lignes = nombreDe(getenv("LINES"));
    if (e.lignes <= 0) e.lignes = 24;
    if (e.colonnes <= 0) e.colonnes = nombreDe(getenv("COLUMNS"));
    if (e.colonnes <= 0) e.colonnes = 80;
    return e;
}

// The dispositions the program had before the pager, given back after it.
struct Dispositions {
    struct sigaction interruption {};
    struct sigaction quitter {};
    struct sigaction tube {};
    sigset_t aRetablir;  // those the pager gets at their default
};

// Ignores SIGINT, SIGQUIT and SIGPIPE in the program. Those it did not
// ignore already the pager gets at their default: its own Ctrl-C, and its
// end when it writes to a closed pipe of its own.
void ignorerPendantLePageur(Dispositions& d) {
    struct sigaction ignorer {};
    ignorer.sa_handler = SIG_IGN;
    sigemptyset(&ignorer.sa_mask);
    sigemptyset(&d.aRetablir);
    const struct {
        int signal;
        struct sigaction* avant;
    } signaux[] = {{SIGINT, &d.interruption}, {SIGQUIT, &d.quitter}, {SIGPIPE, &d.tube}};
    for (const auto& s : signaux) {
        sigaction(s.signal, &ignorer, s.avant);
        if (s.avant->sa_handler != SIG_IGN) sigaddset(&d.aRetablir, s.signal);
    }
}

void retablirApresLePageur(const Dispositions& d) {
    sigaction(SIGINT, &d.interruption, nullptr);
    sigaction(SIGQUIT, &d.quitter, nullptr);
    sigaction(SIGPIPE, &d.tube, nullptr);
}

struct Pageur {
    pid_t pid = -1;
    int tube = -1;        // the end the listing is written to
    bool parti = false;   // the pager no longer reads: the rest is dropped
    Dispositions avant;
};

// Starts the pager, its standard input the read end of a pipe, with no
// other descriptor of the program: every one the module opens closes on
// exec, this pipe's too. False, with nothing started and the signals as
// they were, when it cannot be: posix_spawnp reports a failed exec.
bool lancerPageur(Pageur& p) {
    const std::vector<std::string> mots = commandeDuPageur(getenv("PAGER"));
    std::vector<char*> argv;
    for (const std::string& m : mots) argv.push_back(const_cast<char*>(m.c_str()));
    argv.push_back(nullptr);
    int tube[2];
    if (pipe2(tube, O_CLOEXEC) != 0) return false;
    // Before the start: a Ctrl-C typed as the pager starts is the pager's.
    ignorerPendantLePageur(p.avant);
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributs;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, tube[0], STDIN_FILENO);
    posix_spawnattr_init(&attributs);
    posix_spawnattr_setsigdefault(&attributs, &p.avant.aRetablir);
    posix_spawnattr_setflags(&attributs, POSIX_SPAWN_SETSIGDEF);
    const int erreur = posix_spawnp(&p.pid, argv[0], &actions, &attributs, argv.data(), environ);
    posix_spawnattr_destroy(&attributs);
    posix_spawn_file_actions_destroy(&actions);
    close(tube[0]);
    if (erreur != 0) {
        close(tube[1]);
        retablirApresLePageur(p.avant);
        return false;
    }
    p.tube = tube[1];
    agrandirTube(p.tube);
    return true;
}

void versLePageur(Pageur& p, const char* octets, size_t n) {
    while (n > 0 && !p.parti) {
        const ssize_t k = write(p.tube, octets, n);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) {
            p.parti = true;  // EPIPE, SIGPIPE being ignored: the clerk quit the pager
            return;
        }
        octets += k;
        n -= static_cast<size_t>(k);
    }
}

// Closing the pipe tells the pager the listing is whole; the menu comes
// back once the clerk has quit it.
void attendreLePageur(Pageur& p) {
    close(p.tube);
    int statut = 0;
    while (waitpid(p.pid, &statut, 0) < 0 && errno == EINTR) {
    }
    retablirApresLePageur(p.avant);
}

// The listing on its way: held back while it fits the screen, then sent
// to the pager, or to standard output when none could be started.
enum class Destination { retenue, pageur, sortie };

struct Page {
    Ecran ecran;
    Destination destination = Destination::retenue;
    std::string retenu;
    long rangees = 0;     // rows the lines held back take, their last one aside
    long caracteres = 0;  // characters of that last line so far
    long apres = 1;       // rows of what the program prints after the listing, the cursor's last
    Pageur pageur;
};

// A line of n characters takes n / colonnes rows, rounded up; an empty one, one.
long rangeesDe(long caracteres, long colonnes) { return caracteres == 0 ? 1 : (caracteres + colonnes - 1) / colonnes; }

// Counts the rows of `octets` on the screen. Characters, not bytes, fill a
// row: the continuation bytes of UTF-8 take no column.
void compter(Page& p, const char* octets, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        if (octets[i] == '\n') {
            p.rangees += rangeesDe(p.caracteres, p.ecran.colonnes);
            p.caracteres = 0;
        } else if ((static_cast<unsigned char>(octets[i]) & 0xC0) != 0x80) {
            ++p.caracteres;
        }
    }
}

// A listing fits when it and what follows it (the menu, a question, or
// only the line the cursor goes to) are on the screen, so that its first
// line is.
bool deborde(const Page& p) {
    const long enCours = p.caracteres > 0 ? rangeesDe(p.caracteres, p.ecran.colonnes) : 0;
    return p.rangees + enCours + p.apres > p.ecran.lignes;
}

// The rows `texte` takes on the screen, its last line (where the cursor
// stays) counted even when empty.
long rangeesDuTexte(const std::string& texte, long colonnes) {
    Page p;
    p.ecran.colonnes = colonnes;
    compter(p, texte.data(), texte.size());
    return p.rangees + rangeesDe(p.caracteres, colonnes);
}

void envoyer(Page& p, const char* octets, size_t n) {
    if (p.destination == Destination::pageur) versLePageur(p.pageur, octets, n);
    else fwrite(octets, 1, n, stdout);  // a failure is standard output's own, reported at the end
}

// What the pager gets: all that was held back, then the rest as it comes.
void passerAuPageur(Page& p) {
    // What the program printed before (the question and its answer) goes
    // to the screen before the pager draws on it.
    viderSortie();
    p.destination = lancerPageur(p.pageur) ? Destination::pageur : Destination::sortie;
    envoyer(p, p.retenu.data(), p.retenu.size());
    std::string().swap(p.retenu);
}

ssize_t ecrirePage(void* cookie, const char* octets, size_t n) {
    Page& p = *static_cast<Page*>(cookie);
    if (p.destination != Destination::retenue) {
        envoyer(p, octets, n);
        // The pager quit: the stream's error tells the writer to stop.
        if (p.destination == Destination::pageur && p.pageur.parti) return -1;
        return static_cast<ssize_t>(n);
    }
    p.retenu.append(octets, n);
    compter(p, octets, n);
    if (deborde(p)) passerAuPageur(p);
    return static_cast<ssize_t>(n);
}

}  // namespace

std::vector<std::string> commandeDuPageur(const char* valeur) {
    std::vector<std::string> mots;
    for (const char* c = valeur != nullptr ? valeur : ""; *c != '\0';) {
        if (estBlancDeCommande(*c)) {
            ++c;
            continue;
        }
        const char* debut = c;
        while (*c != '\0' && !estBlancDeCommande(*c)) ++c;
        mots.emplace_back(debut, c);
    }
    if (mots.empty()) mots = {"less", "-FRX"};
    return mots;
}

void paginer(const std::function<void(FILE*)>& ecrire, const std::string& apres) {
    if (!isatty(STDOUT_FILENO)) {
        agrandirTube(STDOUT_FILENO);
        ecrire(stdout);
        return;
    }
    Page p;
    p.ecran = ecranDeLaSortie();
    p.apres = rangeesDuTexte(apres, p.ecran.colonnes);
    cookie_io_functions_t fonctions{nullptr, ecrirePage, nullptr, nullptr};
    FILE* f = fopencookie(&p, "w", fonctions);
    if (f == nullptr) {
        ecrire(stdout);
        return;
    }
    ecrire(f);
    fclose(f);
    if (p.destination == Destination::retenue) fwrite(p.retenu.data(), 1, p.retenu.size(), stdout);
    if (p.destination == Destination::pageur) attendreLePageur(p.pageur);
}
