// verrou.cpp - the lock on the register, and the file it guards.
#include "socle/verrou.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "socle/memoire.h"
#include "socle/messages.h"
#include "socle/remplacement.h"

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

// Where part2.don leads now, into `r`.
// The name is read first: should a link be re-pointed meanwhile, the
// identity then holds the old name, and the next check reads the register
// again rather than miss the change.
void resoudre(Registre& r) {
    r.nom = lireNom(NOM_FICHIER);
    try {
        r.cible = cheminCible();
        r.dossier = r.cible.empty() ? std::string(".") : dossierDe(r.cible);
        r.fichierVerrou = r.cible.empty() ? std::string() : r.cible + ".verrou";
    } catch (const std::bad_alloc&) {
        plusDeMemoire();
    }
}

// Opens the lock file for writing, making it when there is none with the
// register's permission bits and group, so that it opens for writing to
// those who may write the register and to no one else; -1 when it cannot
// be had (refused, not a regular file).
int ouvrirFichierVerrou(const Registre& r) {
    struct stat registre;
    const bool existe = stat(r.cible.c_str(), &registre) == 0;
    const mode_t mode = existe ? (registre.st_mode & 0666) : 0666;
    const int drapeaux = O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = open(r.fichierVerrou.c_str(), drapeaux | O_CREAT | O_EXCL, mode);
    if (fd >= 0) {
        if (existe) (void)fchown(fd, static_cast<uid_t>(-1), registre.st_gid);  // where the maker may
        (void)fchmod(fd, mode);  // the umask may have taken bits the register has
        return fd;
    }
    if (errno != EEXIST) return -1;
    fd = open(r.fichierVerrou.c_str(), drapeaux);
    struct stat st;
    if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        close(fd);
        return -1;
    }
    return fd;
}

enum class Essai { pris, occupe, impossible };

// One try at the lock on `fd`, without waiting.
Essai essayer(int fd) {
    struct flock f {};
    f.l_type = F_WRLCK;
    f.l_whence = SEEK_SET;
    if (fcntl(fd, F_OFD_SETLK, &f) == 0) return Essai::pris;
    return errno == EAGAIN || errno == EACCES ? Essai::occupe : Essai::impossible;
}

// Whether the lock file open on `fd` is still the one the name leads to: a
// holder removes it before it lets go, so a lock taken on a removed or
// replaced file guards nothing.
bool toujoursLeFichierVerrou(int fd, const std::string& chemin) {
    struct stat ouvert, nomme;
    return fstat(fd, &ouvert) == 0 && lstat(chemin.c_str(), &nomme) == 0 && ouvert.st_dev == nomme.st_dev &&
           ouvert.st_ino == nomme.st_ino;
}


// A short sleep between tries, longer as the wait goes on.
void patienterUnPeu(long attendu) {
    const long ms = attendu < 100 ? 5 : attendu < 2000 ? 20 : 50;
    const timespec pause{0, ms * 1000000};
    nanosleep(&pause, nullptr);
}

// The lock file of the lock this process holds, if any, so that it does not
// outlive an exit that comes before rendreRegistre (a message and a status
// from deep in a run): the kernel drops the lock, this removes the file.
// The process holds one lock at a time.
char fichierTenu[PATH_MAX] = "";

void retirerFichierTenu() {
    if (fichierTenu[0] != '\0') (void)unlink(fichierTenu);
    fichierTenu[0] = '\0';
}

void noterFichierTenu(const std::string& chemin) {
    static const bool enregistre = atexit(retirerFichierTenu) == 0;
    (void)enregistre;
    if (chemin.size() < sizeof fichierTenu) memcpy(fichierTenu, chemin.c_str(), chemin.size() + 1);
}

}  // namespace

bool prendreRegistre(Registre& r, void (*patienter)()) {
    rendreRegistre(r);
    resoudre(r);
    if (r.cible.empty()) return true;  // nowhere to save: the run reads, its saves are refused
    timespec debut;
    clock_gettime(CLOCK_MONOTONIC, &debut);
    bool annonce = false;
    for (;;) {
        const int fd = ouvrirFichierVerrou(r);
        if (fd < 0) return true;  // no lock: the run reads, its saves are refused
        const Essai essai = essayer(fd);
        if (essai == Essai::pris && toujoursLeFichierVerrou(fd, r.fichierVerrou)) {
            r.verrou = fd;
            noterFichierTenu(r.fichierVerrou);
            return true;
        }
        close(fd);
        if (essai == Essai::impossible) return true;  // a file system without locks: as above
        const long attendu = millisecondesDepuis(debut);
        if (attendu >= ATTENTE_VERROU_MS) return false;
        if (!annonce && attendu >= ANNONCE_ATTENTE_MS && patienter != nullptr) {
            patienter();
            annonce = true;
        }
        if (essai == Essai::occupe) patienterUnPeu(attendu);
    }
}

void rendreRegistre(Registre& r) {
    if (r.verrou < 0) return;
    // Removed first: whoever waits on this file finds it gone once it has
    // the lock, and starts again on a new one.
    retirerFichierTenu();
    close(r.verrou);  // closing the only descriptor drops the lock
    r.verrou = -1;
}

Lecture ouvrirRegistre(Registre& r, FILE*& f, mode_t& type) {
    if (r.verrou < 0) resoudre(r);
    return ouvrirEnLecture(r.cible.empty() ? NOM_FICHIER : r.cible.c_str(), r.nom, r.identite, f, type);
}

bool registreInchange(const Registre& r) { return fichierInchange(NOM_FICHIER, r.cible, r.identite); }

namespace {

bool memeInode(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

std::string dernierePartie(const std::string& chemin) { return chemin.substr(chemin.rfind('/') + 1); }  // npos + 1 is 0

// `chemin` (its stat in `st` when `existe`) is the register's file `fichier`.
bool memeFichierQue(const std::string& chemin, bool existe, const struct stat& st, const std::string& fichier) {
    struct stat a, b;
    if (existe && stat(fichier.c_str(), &a) == 0 && memeInode(st, a)) return true;
    return dernierePartie(chemin) == dernierePartie(fichier) && stat(dossierDe(chemin).c_str(), &a) == 0 &&
           stat(dossierDe(fichier).c_str(), &b) == 0 && memeInode(a, b);
}

}  // namespace

bool fichierDuRegistre(const std::string& chemin) {
    Registre r;
    resoudre(r);
    struct stat st;
    const bool existe = stat(chemin.c_str(), &st) == 0;
    const std::string ici = NOM_FICHIER;
    for (const std::string& fichier : {ici, ici + ".tmp", ici + ".verrou"})
        if (memeFichierQue(chemin, existe, st, fichier)) return true;
    if (r.cible.empty()) return false;
    for (const std::string& fichier : {r.cible, r.cible + ".tmp", r.fichierVerrou})
        if (memeFichierQue(chemin, existe, st, fichier)) return true;
    return false;
}

long millisecondesDepuis(const timespec& debut) {
    timespec maintenant;
    clock_gettime(CLOCK_MONOTONIC, &maintenant);
    return (maintenant.tv_sec - debut.tv_sec) * 1000 + (maintenant.tv_nsec - debut.tv_nsec) / 1000000;
}
