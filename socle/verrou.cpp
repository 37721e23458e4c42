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

// The umask, read once: a lock file made beside a register that does not
// exist yet is for those who may write the register the save will make.
mode_t masqueDeCreation() {
    static const mode_t masque = [] {
        const mode_t m = umask(022);
        umask(m);
        return m;
    }();
    return masque;
}

// Read and write for each class that may write a file of mode `mode`.
mode_t modeDuVerrou(mode_t mode) {
    mode_t m = 0;
    if (mode & S_IWUSR) m |= 0600;
    if (mode & S_IWGRP) m |= 0060;
    if (mode & S_IWOTH) m |= 0006;
    return m;
}

// Whether this run may write part2.don and its directory: only then is a
// lock file that does not open its concern, not the register's.
bool peutEcrireLeRegistre(const Registre& r) {
    return faccessat(AT_FDCWD, r.dossier.c_str(), W_OK, AT_EACCESS) == 0 &&
           (faccessat(AT_FDCWD, r.cible.c_str(), W_OK, AT_EACCESS) == 0 || errno == ENOENT);
}

void noterFaute(Registre& r, FauteVerrou faute) { r.fauteVerrou = faute; }

// The lock file found open on `fd`, of stat `st`, made as a new one would
// be: mended by its owner or root; false, with the fault noted, otherwise.
bool remettreEnEtat(Registre& r, int fd, const struct stat& st, const struct stat* registre, mode_t mode) {
    const bool groupeVoulu = registre != nullptr && (mode & 0060) != 0;
    const bool groupeFaux = groupeVoulu && st.st_gid != registre->st_gid;
    const bool tropLarge = (st.st_mode & 07777 & ~mode) != 0;
    // Its owner could open it for reading whatever its bits: one that may
    // not write the register must not own it.
    const bool proprietaireFaux = registre != nullptr && st.st_uid != registre->st_uid && st.st_uid != geteuid() &&
                                  st.st_uid != 0 && !groupeVoulu && (mode & 0006) == 0;
    if (!groupeFaux && !tropLarge && !proprietaireFaux) return true;
    const bool maitre = geteuid() == 0 || st.st_uid == geteuid();
    if (!maitre) {
        noterFaute(r, proprietaireFaux ? FauteVerrou::autreProprietaire : FauteVerrou::tropOuvert);
        return false;
    }
    // The bits first, narrower than both the old and the new group need.
    if (fchmod(fd, mode & 0600) != 0) {
        noterFaute(r, FauteVerrou::tropOuvert);
        return false;
    }
    const uid_t proprietaire = proprietaireFaux ? registre->st_uid : static_cast<uid_t>(-1);
    if ((groupeFaux || proprietaireFaux) &&
        fchown(fd, proprietaire, groupeVoulu ? registre->st_gid : static_cast<gid_t>(-1)) != 0)
        mode &= ~static_cast<mode_t>(0060);  // the group's bits only for the register's group
    (void)fchmod(fd, mode);
    return true;
}

// What the lock file is, when it cannot be opened or is no regular file.
FauteVerrou natureDuVerrou(int erreur, mode_t type) {
    if (erreur == ELOOP || S_ISLNK(type)) return FauteVerrou::lien;
    if (erreur == ENXIO || S_ISFIFO(type)) return FauteVerrou::tube;
    if (erreur == EISDIR || S_ISDIR(type)) return FauteVerrou::repertoire;
    if (S_ISSOCK(type) || S_ISCHR(type) || S_ISBLK(type)) return FauteVerrou::special;
    return FauteVerrou::aucune;
}

// Opens the lock file for writing, making it when there is none (see
// attendreRegistre); -1 when it cannot be had, with r.fauteVerrou when the
// lock file itself is at fault; -2 when it went away between two calls.
int ouvrirFichierVerrou(Registre& r) {
    struct stat registre;
    const bool existe = stat(r.cible.c_str(), &registre) == 0;
    const mode_t mode = modeDuVerrou(existe ? registre.st_mode : (0666 & ~masqueDeCreation()));
    const int drapeaux = O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    // Made for its owner alone, then opened to the register's group once
    // it has that group: never wider than it must be, not for an instant.
    int fd = open(r.fichierVerrou.c_str(), drapeaux | O_CREAT | O_EXCL, mode & 0600);
    if (fd >= 0) {
        mode_t voulu = mode;
        struct stat fait;
        if (existe && (mode & 0060) && fstat(fd, &fait) == 0 && fait.st_gid != registre.st_gid &&
            fchown(fd, static_cast<uid_t>(-1), registre.st_gid) != 0)
            voulu &= ~static_cast<mode_t>(0060);
        // Made by root for the register's owner, who must open it next time.
        if (existe && geteuid() == 0) (void)fchown(fd, registre.st_uid, registre.st_gid);
        if (voulu != (mode & 0600 & ~masqueDeCreation())) (void)fchmod(fd, voulu);
        return fd;
    }
    if (errno != EEXIST) return -1;
    fd = open(r.fichierVerrou.c_str(), drapeaux);
    const int erreur = errno;
    struct stat st {};
    if (fd < 0) {
        if (erreur == ENOENT) return -2;
        if (lstat(r.fichierVerrou.c_str(), &st) != 0) st.st_mode = 0;
        if (const FauteVerrou nature = natureDuVerrou(erreur, st.st_mode); nature != FauteVerrou::aucune)
            noterFaute(r, nature);
        else if (erreur == EACCES && peutEcrireLeRegistre(r))
            noterFaute(r, FauteVerrou::ferme);
        return -1;
    }
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        const FauteVerrou nature = natureDuVerrou(0, st.st_mode);
        noterFaute(r, nature != FauteVerrou::aucune ? nature : FauteVerrou::special);
        return -1;
    }
    if (!remettreEnEtat(r, fd, st, existe ? &registre : nullptr, mode)) {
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

Prise attendreRegistre(Registre& r, const Patience& p) {
    rendreRegistre(r);
    resoudre(r);
    r.fauteVerrou = FauteVerrou::aucune;
    if (r.cible.empty()) return Prise::sansVerrou;  // nowhere to save: the run reads, its saves are refused
    timespec debut;
    clock_gettime(CLOCK_MONOTONIC, &debut);
    const long unite = attenteVerrouMs() / 30 > 0 ? attenteVerrouMs() / 30 : 1;
    long annonce = unite;
    for (;;) {
        const int fd = ouvrirFichierVerrou(r);
        if (fd == -2) continue;  // removed by its holder as it let go: a new one is made
        if (fd < 0) return r.fauteVerrou == FauteVerrou::aucune ? Prise::sansVerrou : Prise::verrouFautif;
        const Essai essai = essayer(fd);
        if (essai == Essai::pris && toujoursLeFichierVerrou(fd, r.fichierVerrou)) {
            r.verrou = fd;
            noterFichierTenu(r.fichierVerrou);
            return Prise::tenu;
        }
        close(fd);
        if (essai == Essai::impossible) return Prise::sansVerrou;  // a file system without locks: as above
        const long attendu = millisecondesDepuis(debut);
        if (p.limiteMs >= 0 && attendu >= p.limiteMs) return Prise::occupe;
        if (attendu >= annonce && p.annoncer != nullptr) {
            p.annoncer();
            while (annonce <= attendu) annonce += 10 * unite;
        }
        if (p.renoncer != nullptr && p.renoncer()) return Prise::renonce;
        if (essai == Essai::occupe) patienterUnPeu(attendu);
    }
}

namespace {

void (*annonceUnique)() = nullptr;

// The bounded wait speaks once.
void annoncerUneFois() {
    if (annonceUnique != nullptr) annonceUnique();
    annonceUnique = nullptr;
}

}  // namespace

bool prendreRegistre(Registre& r, void (*patienter)()) {
    annonceUnique = patienter;
    const Prise prise =
        attendreRegistre(r, {.limiteMs = attenteVerrouMs(), .annoncer = patienter != nullptr ? annoncerUneFois : nullptr});
    annonceUnique = nullptr;
    return prise != Prise::occupe;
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

long attenteVerrouMs() {
    static const long attente = [] {
        const char* impose = getenv("PART2_ATTENTE_MS");
        char* fin = nullptr;
        const long v = impose != nullptr ? strtol(impose, &fin, 10) : 0;
        return impose != nullptr && *impose != '\0' && *fin == '\0' && v > 0 ? v : 30000L;
    }();
    return attente;
}

long millisecondesDepuis(const timespec& debut) {
    timespec maintenant;
    clock_gettime(CLOCK_MONOTONIC, &maintenant);
    return (maintenant.tv_sec - debut.tv_sec) * 1000 + (maintenant.tv_nsec - debut.tv_nsec) / 1000000;
}
