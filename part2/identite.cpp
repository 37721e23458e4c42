// identite.cpp - the identity of the file read, and its opening.
#include "identite.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "memoire.h"

namespace {

void noter(Identite& i, const struct stat& st) {
    i.connue = true;
    i.existe = true;
    i.peripherique = st.st_dev;
    i.inode = st.st_ino;
    i.taille = st.st_size;
    i.modification = st.st_mtim;
}

// Closes `fd` keeping the errno that the caller reports.
void fermerEnGardantErrno(int fd) {
    const int erreur = errno;
    close(fd);
    errno = erreur;
}

}  // namespace

Lecture ouvrirEnLecture(const char* chemin, Identite& i, FILE*& f, mode_t& type) {
    f = nullptr;
    const int fd = open(chemin, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat st;
    if (fd < 0) {
        const int erreur = errno;
        if (erreur == ENOENT) {
            i = Identite{};
            i.connue = true;  // none, and a save must still find none
            return Lecture::absent;
        }
        // A socket cannot be opened at all: say what it is all the same.
        if (stat(chemin, &st) == 0 && !S_ISREG(st.st_mode)) {
            type = st.st_mode;
            return Lecture::pasOrdinaire;
        }
        errno = erreur;
        return Lecture::refuse;
    }
    if (fstat(fd, &st) != 0) {
        fermerEnGardantErrno(fd);
        return Lecture::refuse;
    }
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        type = st.st_mode;
        return Lecture::pasOrdinaire;
    }
    // Reads then block as on any file (O_NONBLOCK only kept the open from hanging).
    const int etat = fcntl(fd, F_GETFL);
    if (etat != -1) (void)fcntl(fd, F_SETFL, etat & ~O_NONBLOCK);
    noter(i, st);
    f = fdopen(fd, "r");
    if (f == nullptr) {
        close(fd);
        plusDeMemoire();  // fdopen fails only for want of memory on a descriptor that reads
    }
    return Lecture::ouvert;
}

bool fichierInchange(const std::string& chemin, const Identite& i) {
    if (!i.connue) return true;
    if (chemin.empty()) return false;
    struct stat st;
    if (lstat(chemin.c_str(), &st) != 0) return !i.existe && errno == ENOENT;
    return i.existe && st.st_dev == i.peripherique && st.st_ino == i.inode && st.st_size == i.taille &&
           st.st_mtim.tv_sec == i.modification.tv_sec && st.st_mtim.tv_nsec == i.modification.tv_nsec;
}

void noterFichierEcrit(Identite& i, int fd) {
    struct stat st;
    if (fstat(fd, &st) == 0) {
        noter(i, st);
    } else {  // unknown, so the next save of the session refuses rather than guess
        i = Identite{};
        i.connue = i.existe = true;
    }
}
