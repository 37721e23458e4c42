// vidage.cpp - the thread that puts a file on disk while it is written.
#include "socle/vidage.h"

#include <cerrno>
#include <chrono>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A flush is asked for once this many bytes have been written since the
// last one: each flush also commits the file's new size to the journal,
// and on one processor the writer pays for those commits, so a flush per
// few kilobytes would cost more than it saves. The last bytes, fewer than
// this, are the fsync's.
constexpr off_t PAS = off_t{8} << 20;
// How often the thread looks at the file's size while it grows by less.
constexpr std::chrono::milliseconds PAUSE{2};

// Puts on disk what was written since `vide` bytes were, if that is PAS
// bytes or more (`grandi`); false on failure.
bool viderCeQuiAGrandi(int fd, off_t& vide, bool& grandi) {
    struct stat st;
    if (fstat(fd, &st) != 0) return false;
    grandi = st.st_size - vide >= PAS;
    if (!grandi) return true;
    if (fdatasync(fd) != 0) return errno == EINTR;  // interrupted: flushed on the next turn
    vide = st.st_size;
    return true;
}

void* vider(void* p) {
    Vidage& v = *static_cast<Vidage*>(p);
    off_t vide = 0;
    std::unique_lock<std::mutex> verrou(v.verrou);
    while (!v.arret) {
        verrou.unlock();
        bool grandi = false;
        const bool ok = viderCeQuiAGrandi(v.fd, vide, grandi);
        verrou.lock();
        if (!ok) {
            v.echec = true;
            break;
        }
        if (!grandi) v.reveil.wait_for(verrou, PAUSE, [&v] { return v.arret; });
    }
    return nullptr;
}

}  // namespace

void commencerVidage(Vidage& v, int fd) {
    v.fd = fd;
    v.arret = false;
    v.echec = false;
    (void)lancerAide(v.aide, vider, &v);
}

bool finirVidage(Vidage& v) {
    {
        std::lock_guard<std::mutex> garde(v.verrou);
        v.arret = true;
    }
    v.reveil.notify_one();
    attendreAide(v.aide);
    return !v.echec;
}
