// abandon.h - Ctrl-C at the clerk's screens: the form being typed is
// abandoned and the main menu comes back, instead of the program ending
// with the answers typed so far lost without a word.
#pragma once

#include <csignal>

// From now on SIGINT marks the interruption instead of ending the process,
// and interrupts the read under way. Left alone when SIGINT is ignored (a
// program started in the background): whoever started it wants it so.
void surveillerInterruption();
// Whether SIGINT came since the last call of oublierInterruption.
bool interruptionRecue();
// The same, for a read that just failed with `erreur` (0: it did not).
// EINTR comes from SIGINT, the only signal caught here without SA_RESTART;
// some runtimes (ThreadSanitizer's) run its handler only at the program's
// next call into them, after the read has returned: its mark is waited for
// a moment then.
bool interruptionDe(int erreur);
void oublierInterruption();

// SIGINT watched as surveillerInterruption does for the time of one wait,
// then given back what it did before: the application menu, which SIGINT
// ends, lets a clerk give up a save that waits for another program's
// without ending the session.
struct InterruptionSurveillee {
    InterruptionSurveillee();
    ~InterruptionSurveillee();
    InterruptionSurveillee(const InterruptionSurveillee&) = delete;
    InterruptionSurveillee& operator=(const InterruptionSurveillee&) = delete;
    struct sigaction avant {};
    bool rendre = false;
};
