// identite.cpp - the identity of the file read, and its opening.
#include "socle/identite.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "socle/memoire.h"

namespace {

void noterIdentite(Identite& i, const struct stat& st) {
    i.connue = true;
    i.existe = true;
    i.peripherique = st.st_dev;
    i.inode = st.st_ino;
    i.taille = st.st_size;
    i.liens = st.st_nlink;
    i.modification = st.st_mtim;
    i.changement = st.st_ctim;
}

bool memeInstant(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

bool nomsEgaux(const Nom& a, const Nom& b) {
    if (a.lien != b.lien) return false;
    return !a.lien ||
           (a.peripherique == b.peripherique && a.inode == b.inode && a.vers == b.vers && a.suite == b.suite);
}

// Closes `fd` keeping the errno that the caller reports.
void fermerEnGardantErrno(int fd) {
    const int erreur = errno;
    close(fd);
    errno = erreur;
}

// The links after the first, from `chemin` whose link holds `vers`, into
// `suite`; as many as the kernel follows at most.
void suivreLaChaine(const char* chemin, std::string vers, std::string& suite) {
    std::string lien = chemin;
    for (int pas = 0; pas < 40 && !vers.empty(); ++pas) {
        const size_t barre = lien.rfind('/');
        lien = vers[0] == '/' || barre == std::string::npos ? vers : lien.substr(0, barre + 1) + vers;
        struct stat st;
        if (lstat(lien.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return;
        char cible[PATH_MAX];
        const ssize_t lus = readlink(lien.c_str(), cible, sizeof cible);
        vers.assign(cible, lus > 0 ? static_cast<size_t>(lus) : 0);
        suite += std::to_string(st.st_dev) + ':' + std::to_string(st.st_ino) + ':' + vers;
        suite.push_back('\0');
    }
}

}  // namespace

Nom lireNom(const char* chemin) {
    Nom n;
    struct stat st;
    if (lstat(chemin, &st) != 0 || !S_ISLNK(st.st_mode)) return n;
    n.lien = true;
    n.peripherique = st.st_dev;
    n.inode = st.st_ino;
    char vers[PATH_MAX];
    const ssize_t lus = readlink(chemin, vers, sizeof vers);
    try {
        if (lus > 0) n.vers.assign(vers, static_cast<size_t>(lus));
        suivreLaChaine(chemin, n.vers, n.suite);
    } catch (const std::bad_alloc&) {
        plusDeMemoire();
    }
    return n;
}

Lecture ouvrirEnLecture(const char* chemin, const Nom& nom, Identite& i, FILE*& f, mode_t& type) {
    f = nullptr;
    const int fd = open(chemin, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat st;
    if (fd < 0) {
        const int erreur = errno;
        if (erreur == ENOENT) {
            i = Identite{};
            i.connue = true;  // none, and a save must still find none
            i.nom = nom;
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
    noterIdentite(i, st);
    try {
        i.nom = nom;
    } catch (const std::bad_alloc&) {
        plusDeMemoire();
    }
    f = fdopen(fd, "r");
    if (f == nullptr) {
        close(fd);
        plusDeMemoire();  // fdopen fails only for want of memory on a descriptor that reads
    }
    return Lecture::ouvert;
}

bool fichierInchange(const char* nom, const std::string& chemin, const Identite& i) {
    if (!i.connue) return true;
    if (chemin.empty() || !nomsEgaux(lireNom(nom), i.nom)) return false;
    struct stat st;
    if (lstat(chemin.c_str(), &st) != 0) return !i.existe && errno == ENOENT;
    return i.existe && st.st_dev == i.peripherique && st.st_ino == i.inode && st.st_size == i.taille &&
           memeInstant(st.st_mtim, i.modification) && memeInstant(st.st_ctim, i.changement);
}

void noterFichierEcrit(Identite& i, const struct stat* st) {
    if (st != nullptr) {
        noterIdentite(i, *st);
    } else {  // unknown, so the next save of the session refuses rather than guess
        const Nom nom = i.nom;
        i = Identite{};
        i.connue = i.existe = true;
        i.nom = nom;
    }
}
