// pageur_console.cpp - the helpers of the tests of the pager
// (pageur_console.h).
#include "pageur_console.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

// Runs the program under test as the foreground session of a pseudo-terminal and drives it from
// the master side. ouvrirConsole forks it, and the test then types bytes in and polls the screen,
// which gathers in Console::ecran and is only ever added to, so waits count occurrences from the
// start of the session. finirConsole comes last: it drains the terminal before it reaps the child.
// The same table taken through a pipe serves as the reference for what a pager receives.
extern char** environ;

namespace console {

std::string registre(int candidats, int choix) {
    std::string s = std::to_string(candidats) + "\n";
    for (int i = 0; i < candidats; ++i) {
        // Numbers and names run from 1001, so a test can look for the last one: Nom1040 for 40
        // candidates, Nom2000 for 1000.
        s += std::to_string(1001 + i) + "\nNom" + std::to_string(1001 + i) + "\nPrénom\n10.00\t 11.00\t 12.00\t 13.00\n";
        s += std::to_string(choix) + "\n";
        for (int j = 0; j < choix; ++j) s += "Lille\nDépartement" + std::to_string(j) + "\n0\n0\n";
    }
    return s;
}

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
    // Nothing echoes the typed 3 on a pipe, so the table starts right after the first question and
    // stops where the menu's heading returns.
    const size_t debut = r.sortie.find(question) + question.size();
    return r.sortie.substr(debut, r.sortie.find("Registre part2.don", debut) - debut);
}

namespace {

bool nomReserve(const std::string& entree, const std::vector<std::string>& remplacees) {
    // The "=" is kept in the name, so that PATH= does not match a longer name that begins with
    // PATH.
    const std::string nom = entree.substr(0, entree.find('=') + 1);
    for (const char* reserve : {"PAGER=", "LINES=", "COLUMNS=", "LESS="})
        if (nom == reserve) return true;
    for (const std::string& r : remplacees)
        if (r.compare(0, nom.size(), nom) == 0) return true;
    return false;
}

}  // namespace

bool ouvrirConsole(Console& c, const std::string& dossier, unsigned short lignes, unsigned short colonnes,
                   const std::vector<std::string>& environnement, std::string& raison, Branchement b) {
    c.maitre = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (c.maitre < 0 || grantpt(c.maitre) != 0 || unlockpt(c.maitre) != 0) {
        raison = std::string("no pseudo-terminal: ") + strerror(errno);
        return false;
    }
    // ptsname returns a static buffer, hence the copy, taken before the fork.
    const std::string esclave = ptsname(c.maitre);
    const winsize taille{lignes, colonnes, 0, 0};
    ioctl(c.maitre, TIOCSWINSZ, &taille);
    // Everything the child needs is made before the fork: between it and
    // exec the child only makes system calls.
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
        if (!nomReserve(*e, environnement)) env.emplace_back(*e);
    // The inherited entries of the same names were left out above, so the program finds no older
    // value ahead of these.
    env.insert(env.end(), environnement.begin(), environnement.end());
    std::vector<char*> envp;
    // envp points into the strings of env, which must not change from here to execve.
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(CANDIDATURES), nullptr};
    int entree[2] = {-1, -1}, sortie[2] = {-1, -1};
    if ((!b.entreeTerminal && pipe2(entree, O_CLOEXEC) != 0) || (!b.sortieTerminal && pipe2(sortie, O_CLOEXEC) != 0))
        throw std::runtime_error("pipe");
    c.pid = fork();
    if (c.pid < 0) throw std::runtime_error("fork");
    if (c.pid == 0) {
        // A new session has no controlling terminal, which TIOCSCTTY requires; it also makes the
        // child's pid its group id, which kill(-pid) relies on.
        setsid();
        const int fd = open(esclave.c_str(), O_RDWR);
        if (fd < 0 || ioctl(fd, TIOCSCTTY, 0) != 0) _exit(121);
        for (int i = 0; i <= 2; ++i) dup2(fd, i);
        // The pipes go over the terminal copies made just above, so this order matters; -1 means
        // the terminal stays.
        if (entree[0] >= 0) dup2(entree[0], STDIN_FILENO);
        if (sortie[1] >= 0) dup2(sortie[1], STDOUT_FILENO);
        // Only what the program opens itself may reach the pager.
        if (close_range(3, ~0U, 0) != 0)
            for (int i = 3; i < 1024; ++i) close(i);
        // As a shell starts it; the tests' launcher leaves SIGPIPE ignored.
        for (int s : {SIGINT, SIGQUIT, SIGPIPE}) signal(s, SIG_DFL);
        if (chdir(dossier.c_str()) != 0) _exit(120);
        alarm(60);  // a screen that never comes ends the child instead of hanging the suite
        // The pending alarm survives execve but is not inherited by a fork, so it bounds the
        // program and not a pager it starts.
        execve(CANDIDATURES, argv, envp.data());
        _exit(127);
    }
    c.versEntree = entree[1];
    c.depuisSortie = sortie[0];
    // Were the test to keep sortie[1], reading depuisSortie would never reach its end.
    for (int fd : {entree[0], sortie[1]})
        if (fd >= 0) close(fd);
    return true;
}

bool lireConsole(Console& c, int ms) {
    pollfd p{c.maitre, POLLIN, 0};
    // A silent terminal counts as still open.
    if (poll(&p, 1, ms) <= 0) return true;
    char tampon[4096];
    const ssize_t n = read(c.maitre, tampon, sizeof tampon);
    if (n <= 0) return false;  // EIO: no process holds the terminal any longer
    // The terminal writes "\n" as "\r\n"; without the "\r" the screen compares equal to the table
    // read from a pipe.
    for (ssize_t i = 0; i < n; ++i)
        if (tampon[i] != '\r') c.ecran += tampon[i];
    return true;
}

bool attendreQue(Console& c, const std::function<bool()>& fini, int fois) {
    for (int i = 0; i < fois; ++i) {
        if (fini()) return true;
        // Once the terminal is closed, waiting is pointless, but a condition on files may have
        // come true meanwhile.
        if (!lireConsole(c, 50)) return fini();
    }
    return false;
}

size_t occurrences(const std::string& texte, const std::string& motif) {
    size_t n = 0;
    // Moving on by one byte counts overlapping matches too: "aa" is found twice in "aaa".
    for (size_t p = texte.find(motif); p != std::string::npos; p = texte.find(motif, p + 1)) ++n;
    return n;
}

bool attendreTexte(Console& c, const std::string& texte, size_t fois) {
    return attendreQue(c, [&] { return occurrences(c.ecran, texte) >= fois; });
}

void taper(Console& c, const std::string& octets) {
    if (write(c.maitre, octets.data(), octets.size()) != static_cast<ssize_t>(octets.size())) ADD_FAILURE() << "write";
}

void finirConsole(Console& c) {
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool ouvert = true;
    while (ouvert && std::chrono::steady_clock::now() < limite) ouvert = lireConsole(c, 200);
    if (ouvert) {
        ADD_FAILURE() << "the terminal is still open; the screen:\n" << c.ecran;
        // Done before the wait below, which would otherwise block on a program that is still
        // running.
        kill(-c.pid, SIGKILL);
    }
    c.statut = attendre(c.pid);
    // Keeps the destructor from signalling and waiting for a pid already reaped.
    c.pid = -1;
}

void afficherPuisQuitter(Console& c) {
    if (!attendreTexte(c, QUESTION)) ADD_FAILURE() << "no menu; the screen:\n" << c.ecran;
    taper(c, "3\n");
    // Two, because the first menu's question is still in ecran.
    if (!attendreTexte(c, QUESTION, 2)) ADD_FAILURE() << "no menu after the table; the screen:\n" << c.ecran;
    taper(c, "0\n");
    finirConsole(c);
}

const char ENREGISTREUR[] =
    "printf '%s\\n' \"$@\" > arguments\n"
    "if [ -e part2.don.verrou ]; then echo verrou > verrou-vu; fi\n"
    "cat > recu\n";

std::string pageurEnregistreur(const DossierTemporaire& d) {
    ecrireFichier(d / "enregistreur.sh", ENREGISTREUR);
    return "/bin/sh " + (d / "enregistreur.sh");
}

std::string apresLaDemande(const Console& c) {
    // The "3\n" is the terminal's echo of what was typed, so an empty result means either that it
    // never showed or that nothing was printed before the menu.
    const std::string demande = std::string(QUESTION) + "3\n";
    const size_t debut = c.ecran.find(demande);
    if (debut == std::string::npos) return "";
    const size_t depuis = debut + demande.size();
    return c.ecran.substr(depuis, c.ecran.find("Registre part2.don", depuis) - depuis);
}

}  // namespace console
