// remplacement.cpp - the temporary file, its lock, the rename.
#include "socle/remplacement.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <new>
#include <unistd.h>

#include "socle/verrou.h"

std::string dossierDe(const std::string& chemin) {
    const size_t barre = chemin.rfind('/');
    if (barre == std::string::npos) return ".";
    return barre == 0 ? "/" : chemin.substr(0, barre);
}

EtatDestination examinerDestination(Remplacement& r, const char* nom, mode_t& type) {
    r.cible = nom;
    r.existe = false;
    struct stat st;
    if (lstat(nom, &st) != 0) {
        r.dossier = dossierDe(r.cible);
        if (errno == ENOENT) return EtatDestination::nouvelle;
        r.raison = errno;
        return EtatDestination::inaccessible;
    }
    if (S_ISLNK(st.st_mode)) {
        char* vers = realpath(nom, nullptr);
        if (vers == nullptr) {
            if (errno == ENOMEM) throw std::bad_alloc();
            type = S_IFLNK;
            return EtatDestination::sansFichier;
        }
        r.cible = vers;
        free(vers);
        if (stat(r.cible.c_str(), &st) != 0) {
            type = S_IFLNK;
            return EtatDestination::sansFichier;
        }
    }
    r.dossier = dossierDe(r.cible);
    if (!S_ISREG(st.st_mode)) {
        type = st.st_mode;
        return EtatDestination::pasOrdinaire;
    }
    r.existe = true;
    r.ancien = st;
    return EtatDestination::fichier;
}

namespace {

bool echouer(Remplacement& r, int raison) {
    if (r.raison == 0) r.raison = raison != 0 ? raison : EIO;
    return false;
}

// Removes what stands at the temporary name and cannot be a live run's
// temporary file; what cannot be removed is said.
Situation retirerReste(Remplacement& r) {
    if (unlink(r.temporaire.c_str()) == 0 || errno == ENOENT) return Situation::aucune;
    if (errno == EISDIR) return Situation::temporaireRepertoire;
    struct stat st;
    if (lstat(r.temporaire.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return Situation::temporaireRepertoire;
    if (errno == EPERM) return Situation::temporaireAutrui;
    echouer(r, errno);
    return Situation::refusee;
}

// Under the caller's lock: whatever stands there is a killed run's.
Situation creerSousVerrou(Remplacement& r, mode_t droits) {
    const Situation reste = retirerReste(r);
    if (reste != Situation::aucune) return reste;
    r.fd = open(r.temporaire.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, droits);
    if (r.fd >= 0) return Situation::aucune;
    echouer(r, errno);
    return Situation::refusee;
}

// The outcome of one try at a temporary file of one's own without a
// caller's lock: `encore` when the name moved under the try.
enum class EssaiTemporaire { pris, encore, occupe, echec };

// One try: the file made (O_EXCL) or found, then locked, then checked to
// be still the one the name leads to. A file found and locked is a killed
// run's: a live one holds its lock until its rename. It is removed under
// the lock, and the next try makes a new one.
EssaiTemporaire essayerTemporaire(Remplacement& r, mode_t droits, Situation& pourquoi) {
    const char* nom = r.temporaire.c_str();
    int fd = open(nom, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, droits);
    const bool cree = fd >= 0;
    if (!cree) {
        if (errno != EEXIST) return echouer(r, errno), pourquoi = Situation::refusee, EssaiTemporaire::echec;
        struct stat st;
        if (lstat(nom, &st) != 0)
            return errno == ENOENT ? EssaiTemporaire::encore : (echouer(r, errno), pourquoi = Situation::refusee, EssaiTemporaire::echec);
        if (!S_ISREG(st.st_mode)) {  // no run's temporary file: never opened, only removed
            pourquoi = retirerReste(r);
            return pourquoi == Situation::aucune ? EssaiTemporaire::encore : EssaiTemporaire::echec;
        }
        fd = open(nom, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT) return EssaiTemporaire::encore;
        if (fd < 0 && errno == EACCES) return pourquoi = Situation::temporaireAutrui, EssaiTemporaire::echec;
        if (fd < 0) return echouer(r, errno), pourquoi = Situation::refusee, EssaiTemporaire::echec;
    }
    struct flock f {};
    f.l_type = F_WRLCK;
    f.l_whence = SEEK_SET;
    if (fcntl(fd, F_OFD_SETLK, &f) != 0 && (errno == EAGAIN || errno == EACCES)) {
        close(fd);
        return EssaiTemporaire::occupe;
    }
    // A file system without locks: nothing tells a live run's file from a killed one's.
    struct stat ouvert, nomme;
    if (fstat(fd, &ouvert) != 0 || lstat(nom, &nomme) != 0 || ouvert.st_dev != nomme.st_dev ||
        ouvert.st_ino != nomme.st_ino || !S_ISREG(ouvert.st_mode)) {
        close(fd);
        return EssaiTemporaire::encore;
    }
    if (!cree) {
        const bool retire = unlink(nom) == 0 || errno == ENOENT;
        const int raison = errno;
        close(fd);
        if (retire) return EssaiTemporaire::encore;
        pourquoi = raison == EPERM ? Situation::temporaireAutrui : Situation::refusee;
        if (raison != EPERM) echouer(r, raison);
        return EssaiTemporaire::echec;
    }
    r.fd = fd;
    return EssaiTemporaire::pris;
}

// Tries until the file is one's own, waiting for a live run that writes
// the same file, the signals held during each try only, so that a wait
// can still be interrupted.
Situation creerEnLePrenant(Remplacement& r, mode_t droits) {
    timespec debut;
    clock_gettime(CLOCK_MONOTONIC, &debut);
    for (;;) {
        Situation pourquoi = Situation::refusee;
        const EssaiTemporaire essai = essayerTemporaire(r, droits, pourquoi);
        if (essai == EssaiTemporaire::pris) return Situation::aucune;
        if (essai == EssaiTemporaire::echec) return pourquoi;
        // A name that keeps moving is as busy as one held.
        if (millisecondesDepuis(debut) >= attenteVerrouMs()) return Situation::occupe;
        if (essai == EssaiTemporaire::occupe) {
            relacherSignaux(r.signaux);
            const timespec pause{0, 20 * 1000000};
            nanosleep(&pause, nullptr);
            tenirSignaux(r.signaux);
        }
    }
}

// Without a name, there is nothing another run could meet, nor anything a
// kill would leave.
Situation creerSansNom(Remplacement& r, mode_t droits) {
    r.fd = open(r.dossier.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, droits);
    if (r.fd >= 0) return Situation::aucune;
    echouer(r, errno);
    return Situation::refusee;
}

Situation creerTemporaire(Remplacement& r, mode_t droits) {
    if (r.sansNom) return creerSansNom(r, droits);
    try {
        r.temporaire = r.cible + ".tmp";
    } catch (const std::bad_alloc&) {
        return Situation::plusDeMemoire;
    }
    return r.gardeParVerrou ? creerSousVerrou(r, droits) : creerEnLePrenant(r, droits);
}

Situation ouvrirTemporaireDe(Remplacement& r) {
    const mode_t droits = r.existe ? 0600 : 0666;
    const Situation ouverture = creerTemporaire(r, droits);
    if (ouverture != Situation::aucune) return ouverture;
    if (r.existe) {
        r.proprietaire = garderProprietaire(r.fd, r.ancien);
        if (r.proprietaire != Garde::gardee) {
            if (!r.sansNom) unlink(r.temporaire.c_str());  // before the close: the lock still held
            close(r.fd);
            r.fd = -1;
            return r.proprietaire == Garde::groupePerdu ? Situation::groupePerdu : Situation::proprietairePerdu;
        }
    }
    commencerVidage(r.vidage, r.fd);
    return Situation::aucune;
}

}  // namespace

Situation ouvrirRemplacement(Remplacement& r) {
    if (!r.sansNom) tenirSignaux(r.signaux);
    const Situation ouverture = ouvrirTemporaireDe(r);
    if (ouverture != Situation::aucune) relacherSignaux(r.signaux);
    return ouverture;
}

void abandonnerRemplacement(Remplacement& r) {
    // Removed before its descriptors close: its lock held until it is gone.
    if (!r.temporaire.empty()) unlink(r.temporaire.c_str());
    if (r.fd >= 0) close(r.fd);
    if (r.garde >= 0) close(r.garde);
    r.fd = r.garde = -1;
    relacherSignaux(r.signaux);
}

bool finirRemplacement(Remplacement& r, bool ecrit) {
    // Its thread must end whatever happened; the kernel tells a lost
    // write-back to one flush only, so a failed one is the replace's.
    const bool vide = finirVidage(r.vidage);
    bool ok = ecrit || echouer(r, errno);
    if (ok && !vide) ok = echouer(r, EIO);
    // After the last write, which may clear set-id bits.
    if (ok && r.existe && !garderAttributsEtMode(r.fd, r.cible.c_str(), r.ancien)) ok = echouer(r, errno);
    if (ok && fsync(r.fd) != 0) ok = echouer(r, errno);
    // The second descriptor keeps the lock and reads the new file after
    // its rename, which moves its status change time; the first is closed
    // now, as a failed close is a failed replace.
    if (ok && (r.garde = dup(r.fd)) < 0) ok = echouer(r, errno);
    if (ok && close(r.fd) != 0) ok = echouer(r, errno);
    if (ok) r.fd = -1;
    else abandonnerRemplacement(r);
    return ok;
}

namespace {

// Gives the unnamed file open on `fd` the name `nom`: through its
// descriptor where the run may (CAP_DAC_READ_SEARCH), else through /proc.
bool lierSansNom(int fd, const char* nom) {
    if (linkat(fd, "", AT_FDCWD, nom, AT_EMPTY_PATH) == 0) return true;
    if (errno != ENOENT && errno != EPERM && errno != EINVAL) return false;
    char chemin[40];
    snprintf(chemin, sizeof chemin, "/proc/self/fd/%d", fd);
    return linkat(AT_FDCWD, chemin, AT_FDCWD, nom, AT_SYMLINK_FOLLOW) == 0;
}

}  // namespace

Situation nommerRemplacement(Remplacement& r) {
    tenirSignaux(r.signaux);
    Situation nomme = Situation::aucune;
    try {
        r.temporaire = r.cible + ".tmp";
    } catch (const std::bad_alloc&) {
        nomme = Situation::plusDeMemoire;
    }
    if (nomme == Situation::aucune) nomme = retirerReste(r);
    if (nomme == Situation::aucune && !lierSansNom(r.garde, r.temporaire.c_str())) {
        echouer(r, errno);
        nomme = Situation::refusee;
    }
    if (nomme == Situation::aucune) return nomme;
    r.temporaire.clear();  // what stands at the name, if anything, is not this run's
    close(r.garde);
    r.garde = -1;
    relacherSignaux(r.signaux);
    return nomme;
}

namespace {

// Onto a name still free: a file made there since the check is kept.
int renommerSansRemplacer(const Remplacement& r) {
    const char* de = r.temporaire.c_str();
    if (renameat2(AT_FDCWD, de, AT_FDCWD, r.cible.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    // A file system without it: a hard link is refused as well on a name taken.
    if (link(de, r.cible.c_str()) != 0) return -1;
    unlink(de);
    return 0;
}

}  // namespace

bool mettreEnPlace(Remplacement& r, bool remplacer) {
    const int renomme = remplacer ? rename(r.temporaire.c_str(), r.cible.c_str()) : renommerSansRemplacer(r);
    if (renomme != 0) {
        echouer(r, errno);
        abandonnerRemplacement(r);
        return false;
    }
    r.nouveauConnu = fstat(r.garde, &r.nouveau) == 0;
    close(r.garde);
    r.garde = -1;
    // The directory, so that the rename is on disk too; done, a failure cannot be undone.
    const int dossier = open(r.dossier.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dossier >= 0) {
        (void)fsync(dossier);
        close(dossier);
    }
    relacherSignaux(r.signaux);
    return true;
}
