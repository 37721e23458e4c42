// verrou.cpp - the lock on the register and the identity of the file read.
#include "verrou.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <new>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "memoire.h"

namespace {

const char NOM_FICHIER[] = "part2.don";

// The file that "part2.don" names: through a symbolic link, its target, so
// that the link stays a link and the lock goes with the file. Empty when a
// link cannot be resolved (dangling, a loop).
std::string cheminCible() {
    struct stat st;
    if (lstat(NOM_FICHIER, &st) == 0 && S_ISLNK(st.st_mode)) {
        char* vrai = realpath(NOM_FICHIER, nullptr);
        if (vrai == nullptr) {
            if (errno == ENOMEM) plusDeMemoire();
            return "";
        }
        std::string chemin(vrai);
        free(vrai);
        return chemin;
    }
    return NOM_FICHIER;
}

std::string dossierDe(const std::string& chemin) {
    const size_t barre = chemin.rfind('/');
    if (barre == std::string::npos) return ".";
    return barre == 0 ? "/" : chemin.substr(0, barre);
}

// What the file is, for the line that refuses it.
const char* nature(mode_t mode) {
    if (S_ISDIR(mode)) return "c'est un répertoire";
    if (S_ISFIFO(mode)) return "c'est un tube nommé";
    if (S_ISSOCK(mode)) return "c'est une socket";
    if (S_ISCHR(mode)) return "c'est un périphérique en mode caractère";
    if (S_ISBLK(mode)) return "c'est un périphérique en mode bloc";
    return "c'est un objet d'un type inconnu";
}

void noter(Identite& i, const struct stat& st) {
    i.connue = true;
    i.existe = true;
    i.peripherique = st.st_dev;
    i.inode = st.st_ino;
    i.taille = st.st_size;
    i.modification = st.st_mtim;
}

Lecture refuserNature(mode_t mode) {
    printf("part2.don n'est pas un fichier ordinaire : %s\n", nature(mode));
    return Lecture::pasOrdinaire;
}

}  // namespace

bool prendreRegistre(Registre& r) {
    rendreRegistre(r);
    try {
        r.cible = cheminCible();
        r.dossier = r.cible.empty() ? std::string(".") : dossierDe(r.cible);
    } catch (const std::bad_alloc&) {
        plusDeMemoire();
    }
    r.identite = Identite{};
    const int fd = open(r.dossier.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return true;  // no lock: the run reads, its saves are refused
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        r.verrou = fd;
        return true;
    }
    const int erreur = errno;
    close(fd);
    if (erreur != EWOULDBLOCK) return true;  // a file system without locks: as above
    puts("part2.don est utilisé par un autre programme, réessayez plus tard");
    return false;
}

void rendreRegistre(Registre& r) {
    if (r.verrou >= 0) close(r.verrou);  // closing the only descriptor drops the lock
    r.verrou = -1;
}

Lecture ouvrirRegistre(Registre& r, FILE*& f) {
    f = nullptr;
    const char* chemin = r.cible.empty() ? NOM_FICHIER : r.cible.c_str();
    const int fd = open(chemin, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat st;
    if (fd < 0) {
        const int erreur = errno;
        if (erreur == ENOENT) {
            r.identite = Identite{};
            r.identite.connue = true;  // none, and a save must still find none
            return Lecture::absent;
        }
        // A socket cannot be opened at all: say what it is all the same.
        if (stat(chemin, &st) == 0 && !S_ISREG(st.st_mode)) return refuserNature(st.st_mode);
        errno = erreur;
        return Lecture::refuse;
    }
    if (fstat(fd, &st) != 0) {
        const int erreur = errno;
        close(fd);
        errno = erreur;
        return Lecture::refuse;
    }
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        return refuserNature(st.st_mode);
    }
    // Reads then block as on any file (O_NONBLOCK only kept the open from hanging).
    const int etat = fcntl(fd, F_GETFL);
    if (etat != -1) (void)fcntl(fd, F_SETFL, etat & ~O_NONBLOCK);
    noter(r.identite, st);
    f = fdopen(fd, "r");
    if (f == nullptr) {
        close(fd);
        plusDeMemoire();  // fdopen fails only for want of memory on a descriptor that reads
    }
    return Lecture::ouvert;
}

bool registreInchange(const Registre& r) {
    const Identite& i = r.identite;
    if (!i.connue) return true;
    struct stat st;
    if (r.cible.empty()) return false;
    if (lstat(r.cible.c_str(), &st) != 0) return !i.existe && errno == ENOENT;
    return i.existe && st.st_dev == i.peripherique && st.st_ino == i.inode && st.st_size == i.taille &&
           st.st_mtim.tv_sec == i.modification.tv_sec && st.st_mtim.tv_nsec == i.modification.tv_nsec;
}

void noterSauvegarde(Registre& r, int fd) {
    struct stat st;
    if (fstat(fd, &st) == 0) {
        noter(r.identite, st);
    } else {  // unknown, so the next save of the session refuses rather than guess
        r.identite = Identite{};
        r.identite.connue = r.identite.existe = true;
    }
}
