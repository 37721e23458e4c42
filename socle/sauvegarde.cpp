// sauvegarde.cpp - the atomic save: the paths, the temporary file and the
// rename.
#include "socle/sauvegarde.h"

#include "socle/attributs.h"

#include <cerrno>
#include <fcntl.h>
#include <new>
#include <unistd.h>

namespace {

// The old file must itself accept writing: renaming over it would replace
// a read-only file in a writable directory. Fills `st` when it exists.
enum class Cible { absente, inscriptible, refusee };

Cible examinerCible(const std::string& cible, struct stat& st) {
    int fd = open(cible.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? Cible::absente : Cible::refusee;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    close(fd);
    return ok ? Cible::inscriptible : Cible::refusee;
}

bool inscriptible(const std::string& chemin) { return faccessat(AT_FDCWD, chemin.c_str(), W_OK, AT_EACCESS) == 0; }

}  // namespace

const char* obstacleASauvegarder(const Registre& r) {
    if (r.cible.empty()) return "le lien symbolique part2.don ne mène à aucun fichier";
    if (!inscriptible(r.dossier)) return "son dossier n'accepte pas d'écriture";
    struct stat st;
    if (lstat(r.cible.c_str(), &st) == 0 && (!S_ISREG(st.st_mode) || !inscriptible(r.cible)))
        return "le fichier n'accepte pas d'écriture";
    if (lstat((r.cible + ".tmp").c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return "part2.don.tmp est un répertoire";
        struct stat dossier;
        // In a sticky directory only its owner, the file's and root may remove it.
        if (stat(r.dossier.c_str(), &dossier) == 0 && (dossier.st_mode & S_ISVTX) && geteuid() != 0 &&
            st.st_uid != geteuid() && dossier.st_uid != geteuid())
            return "part2.don.tmp appartient à un autre utilisateur";
    }
    if (lstat(r.fichierVerrou.c_str(), &st) == 0 && (!S_ISREG(st.st_mode) || !inscriptible(r.fichierVerrou)))
        return "son verrou part2.don.verrou n'accepte pas d'écriture";
    return nullptr;
}

namespace {

// Removes a temporary file left by a run that was killed; what stands
// there and cannot be removed is said.
Situation retirerReste(const std::string& temporaire) {
    if (unlink(temporaire.c_str()) == 0 || errno == ENOENT) return Situation::aucune;
    if (errno == EISDIR) return Situation::temporaireRepertoire;
    struct stat st;
    if (lstat(temporaire.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return Situation::temporaireRepertoire;
    return errno == EPERM ? Situation::temporaireAutrui : Situation::refusee;
}

// The opening, with the signals held.
Situation ouvrirTemporaire(Sauvegarde& s, Registre& r) {
    if (r.verrou < 0 || r.cible.empty()) return Situation::refusee;  // only the holder writes
    try {
        s.temporaire = r.cible + ".tmp";
    } catch (const std::bad_alloc&) {
        return Situation::plusDeMemoire;
    }
    const Cible etat = examinerCible(r.cible, s.ancien);
    if (etat == Cible::refusee) return Situation::refusee;
    s.existe = etat == Cible::inscriptible;
    const Situation reste = retirerReste(s.temporaire);
    if (reste != Situation::aucune) return reste;
    s.fd = open(s.temporaire.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                s.existe ? 0600 : 0666);
    if (s.fd < 0) return Situation::refusee;
    if (s.existe && garderProprietaire(s.fd, s.ancien) == Garde::groupePerdu) {
        close(s.fd);
        s.fd = -1;
        unlink(s.temporaire.c_str());
        return Situation::groupePerdu;
    }
    commencerVidage(s.vidage, s.fd);
    return Situation::aucune;
}

}  // namespace

Situation ouvrirSauvegarde(Sauvegarde& s, Registre& r) {
    s.registre = &r;
    tenirSignaux(s.signaux);
    const Situation ouverture = ouvrirTemporaire(s, r);
    if (ouverture != Situation::aucune) relacherSignaux(s.signaux);
    return ouverture;
}

Situation terminerSauvegarde(Sauvegarde& s, Tampon& t) {
    bool ok = viderTampon(t);
    ok = finirVidage(s.vidage) && ok;
    if (s.existe) ok = ok && garderAttributsEtMode(s.fd, s.registre->cible.c_str(), s.ancien);
    ok = ok && fsync(s.fd) == 0;
    // As late as can be: a program that ignores the lock may have written since the load.
    const bool inchange = !ok || registreInchange(*s.registre);
    // The status change time of the new file moves with its rename, so its
    // identity is read after it, through a second descriptor; the first is
    // closed before, as a failed close is a failed save.
    const int apres = ok && inchange ? dup(s.fd) : -1;
    ok = close(s.fd) == 0 && ok && apres >= 0;
    if (!inchange || !ok || rename(s.temporaire.c_str(), s.registre->cible.c_str()) != 0) {
        if (apres >= 0) close(apres);
        unlink(s.temporaire.c_str());
        relacherSignaux(s.signaux);
        return inchange ? Situation::echecEcriture : Situation::modifie;
    }
    noterFichierEcrit(s.registre->identite, apres);
    close(apres);
    // The directory, so that the rename is on disk too; done, a failure cannot be undone.
    const int dossier = open(s.registre->dossier.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dossier >= 0) {
        (void)fsync(dossier);
        close(dossier);
    }
    relacherSignaux(s.signaux);
    return Situation::aucune;
}
