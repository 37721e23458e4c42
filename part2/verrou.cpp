// verrou.cpp - the lock on the register, and the file it guards.
#include "verrou.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <new>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "memoire.h"
#include "messages.h"

namespace {

// The file that part2.don names: through a symbolic link, its target, so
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
    return erreur != EWOULDBLOCK;  // a file system without locks: as above
}

void rendreRegistre(Registre& r) {
    if (r.verrou >= 0) close(r.verrou);  // closing the only descriptor drops the lock
    r.verrou = -1;
}

Lecture ouvrirRegistre(Registre& r, FILE*& f, mode_t& type) {
    return ouvrirEnLecture(r.cible.empty() ? NOM_FICHIER : r.cible.c_str(), r.identite, f, type);
}
