// guichet_commun.cpp - the helpers of the tests of the clerk's screens
// (guichet_commun.h).
#include "guichet_commun.h"

#include <csignal>
#include <cstring>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "outils.h"

std::string manquant(const std::string& sortie, const std::vector<std::string>& attendus) {
    size_t depuis = 0;
    for (const std::string& a : attendus) {
        const size_t ou = sortie.find(a, depuis);
        if (ou == std::string::npos) return a;
        depuis = ou + a.size();
    }
    return "";
}

namespace {

// SIGINT until the output shows `preuve`. A signal that lands between the
// child's last look at it and its read is only seen by the read the next
// one interrupts, so a quiet child gets another; a child that took the
// first has already said so, and gets no second.
bool interrompreJusqua(pid_t pid, int fd, std::string& sortie, size_t& depuis, const std::string& preuve) {
    kill(pid, SIGINT);
    for (;;) {
        const size_t ou = sortie.find(preuve, depuis);
        if (ou != std::string::npos) {
            depuis = ou + preuve.size();
            return true;
        }
        pollfd p{fd, POLLIN, 0};
        const int pret = poll(&p, 1, 5000);
        if (pret == 0) {
            kill(pid, SIGINT);
            continue;
        }
        char tampon[4096];
        const ssize_t n = pret > 0 ? read(fd, tampon, sizeof tampon) : -1;
        if (n <= 0) return false;
        sortie.append(tampon, static_cast<size_t>(n));
    }
}

// Reads the child's output until it holds `attendu` after `depuis`; false
// when the output ends first (the child's alarm bounds the wait).
bool attendreTexte(int fd, std::string& sortie, size_t& depuis, const std::string& attendu) {
    for (;;) {
        const size_t ou = sortie.find(attendu, depuis);
        if (ou != std::string::npos) {
            depuis = ou + attendu.size();
            return true;
        }
        char tampon[4096];
        const ssize_t n = read(fd, tampon, sizeof tampon);
        if (n <= 0) return false;
        sortie.append(tampon, static_cast<size_t>(n));
    }
}

}  // namespace

Interactif piloter(const std::string& dossier, const std::vector<Etape>& etapes, const char* option) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe");
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork");
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
        signal(SIGINT, SIG_DFL);
        if (chdir(dossier.c_str()) != 0) _exit(120);
        alarm(30);  // a step that never comes ends the child instead of hanging the test
        execl(CANDIDATURES, CANDIDATURES, option, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    signal(SIGPIPE, SIG_IGN);
    Interactif r;
    size_t depuis = 0;
    for (const Etape& e : etapes) {
        if (!attendreTexte(out[0], r.sortie, depuis, e.attendu)) break;
        if (e.avant) e.avant();
        if (e.interrompre ? !interrompreJusqua(pid, out[0], r.sortie, depuis, e.tape)
                          : write(in[1], e.tape, strlen(e.tape)) < 0)
            break;
    }
    close(in[1]);
    size_t rien = 0;
    attendreTexte(out[0], r.sortie, rien, std::string(1, '\0'));  // to the end of the output
    close(out[0]);
    r.statut = attendre(pid);
    return r;
}

std::function<void()> remplacer(const std::string& dossier, const std::string& octets) {
    return [=] {
        ecrireFichier(dossier + "/part2.don.autre", octets);
        if (rename((dossier + "/part2.don.autre").c_str(), (dossier + "/part2.don").c_str()) != 0)
            throw std::runtime_error("rename");
    };
}
