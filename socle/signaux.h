// signaux.h - the signals that would end a save half done, held from its
// first byte to its rename. Knows signals and standard output, not files.
#pragma once

#include <csignal>

// The mask of the calling thread before the signals were held.
struct Signaux {
    sigset_t avant;
    bool tenus = false;
};

// Holds SIGINT, SIGTERM, SIGHUP, SIGQUIT and SIGPIPE on the calling thread,
// and so on the threads it starts meanwhile: a signal sent to the process
// then waits. Call before the save's threads start.
void tenirSignaux(Signaux& s);
// Lets them go: a signal that came meanwhile takes effect now, but for
// SIGPIPE, which a write to a closed standard output raised: it is taken,
// and ignored from then on, so that the failed output is reported as such
// (descripteurs.h) instead of ending the process without a word.
void relacherSignaux(Signaux& s);
