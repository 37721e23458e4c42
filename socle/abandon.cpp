// abandon.cpp - SIGINT as the clerk's way out of a form.
#include "socle/abandon.h"

#include <cerrno>
#include <csignal>
#include <ctime>

namespace {

volatile sig_atomic_t recue = 0;

void marquer(int) { recue = 1; }

// Marks SIGINT from now on, `avant` receiving what it did; false when it
// is left alone.
bool marquerInterruption(struct sigaction& avant) {
    if (sigaction(SIGINT, nullptr, &avant) != 0 || avant.sa_handler == SIG_IGN) return false;
    struct sigaction action {};
    action.sa_handler = marquer;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: the blocked read returns, and the form with it
    return sigaction(SIGINT, &action, nullptr) == 0;
}

}  // namespace

void surveillerInterruption() {
    struct sigaction avant {};
    marquerInterruption(avant);
}

InterruptionSurveillee::InterruptionSurveillee() {
    // Already watched (the screens): nothing to give back, and a mark made
    // before stays theirs.
    rendre = marquerInterruption(avant) && avant.sa_handler != marquer;
    if (rendre) recue = 0;
}

InterruptionSurveillee::~InterruptionSurveillee() {
    if (rendre) sigaction(SIGINT, &avant, nullptr);
}

bool interruptionRecue() { return recue != 0; }

bool interruptionDe(int erreur) {
    // Each pause is a call into the runtime, where a late handler runs; a
    // thousand of them bound the wait when the EINTR came from elsewhere.
    constexpr timespec PAUSE{0, 1000000};
    constexpr int PAUSES = 1000;
    for (int attente = 0; recue == 0 && erreur == EINTR && attente < PAUSES; ++attente) nanosleep(&PAUSE, nullptr);
    return recue != 0;
}

void oublierInterruption() { recue = 0; }
