// vidage.h - a file put on disk while it is still being written. A thread
// of its own asks for what has been written so far to be put on disk, again
// and again, so that the disk works while the writer formats, and the
// fsync at the end waits for the last bytes only instead of the whole file.
// Knows a file descriptor, not what is written to it.
#pragma once

#include <condition_variable>
#include <mutex>

#include "socle/parallele.h"

struct Vidage {
    int fd = -1;
    Aide aide;             // its stack is null when no thread runs
    std::mutex verrou;     // guards the two flags below
    std::condition_variable reveil;
    bool arret = false;    // the writer is done: no more flushes
    bool echec = false;    // a flush failed
};

// Starts flushing `fd` as it grows. Without a thread, nothing is flushed
// before the end, which then costs what it cost before: a hint only.
void commencerVidage(Vidage& v, int fd);
// Stops the flushes and waits for the one under way; false when one of
// them failed. The kernel reports a failed write-back to one flush only,
// so the fsync after this one could succeed on data that is not on disk:
// the caller must count this failure as its own.
bool finirVidage(Vidage& v);
