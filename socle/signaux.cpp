// signaux.cpp - holding the signals of a save.
#include "socle/signaux.h"

#include <ctime>
#include <initializer_list>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

namespace {

sigset_t signauxTenus() {
    sigset_t ensemble;
    sigemptyset(&ensemble);
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) sigaddset(&ensemble, s);
    return ensemble;
}

// A pipe or socket on standard output whose other end is closed.
bool sortieSansLecteur() {
    pollfd p{STDOUT_FILENO, POLLOUT, 0};
    return poll(&p, 1, 0) == 1 && (p.revents & POLLERR) != 0;
}

}  // namespace

void tenirSignaux(Signaux& s) {
    if (s.tenus) return;
    const sigset_t ensemble = signauxTenus();
    s.tenus = pthread_sigmask(SIG_BLOCK, &ensemble, &s.avant) == 0;
}

void relacherSignaux(Signaux& s) {
    if (!s.tenus) return;
    sigset_t enAttente;
    // The write that met the closed pipe may have been a helper thread's,
    // whose signal this thread does not see: the pipe still tells.
    if ((sigpending(&enAttente) == 0 && sigismember(&enAttente, SIGPIPE) == 1) || sortieSansLecteur()) {
        signal(SIGPIPE, SIG_IGN);
        sigset_t tube;
        sigemptyset(&tube);
        sigaddset(&tube, SIGPIPE);
        const timespec tout{0, 0};
        (void)sigtimedwait(&tube, nullptr, &tout);
    }
    pthread_sigmask(SIG_SETMASK, &s.avant, nullptr);
    s.tenus = false;
}
