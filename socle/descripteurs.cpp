// descripteurs.cpp - the standard descriptors of a program of the module.
#include "socle/descripteurs.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "socle/messages.h"

namespace {

const char* nomDuProgramme = "";
const char* ceQuiEstEcrit = "";

bool estFerme(int fd) { return fcntl(fd, F_GETFD) == -1 && errno == EBADF; }

int raison = 0;  // errno of the first failure seen on standard output

// A pipe or socket whose other end is closed.
bool fluxSansLecteur(int fd) {
    pollfd p{fd, POLLOUT, 0};
    return poll(&p, 1, 0) == 1 && (p.revents & POLLERR) != 0;
}

// Run by exit, before the C library flushes the streams itself.
void verifierSortie() {
    if (viderSortie()) return;
    signalerSortieImpossible(nomDuProgramme, ceQuiEstEcrit, raison);
    _exit(255);  // exit cannot be called again from here; the streams are done with
}

}  // namespace

void garderDescripteurs(const char* programme, const char* quoi) {
    for (int fd = 0; fd <= 2; ++fd) {
        if (!estFerme(fd)) continue;
        // The lowest free descriptor is `fd`: those below it are open by now.
        const int nul = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (nul != fd) _exit(255);  // nothing can be said: there is nowhere to say it
    }
    // A file size limit is then the failed write it is, which the save and
    // the check of standard output report, rather than an end without a word.
    signal(SIGXFSZ, SIG_IGN);
    nomDuProgramme = programme;
    ceQuiEstEcrit = quoi;
    atexit(verifierSortie);
}

void nommerSortie(const char* quoi) { ceQuiEstEcrit = quoi; }

bool viderSortie() {
    if (fflush(stdout) != 0 && raison == 0) raison = errno;
    if (!ferror(stdout)) return true;
    // The write that failed may have been one that printf made as its
    // buffer filled, whose errno is long gone: a pipe whose reader went
    // away still tells it.
    if (raison == 0 && fluxSansLecteur(STDOUT_FILENO)) raison = EPIPE;
    return false;
}
