// sauvegarde.cpp - the atomic save: the paths, the temporary file and the
// rename.
#include "socle/sauvegarde.h"

#include "socle/attributs.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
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

// The attributes that no rename can get past (chattr +a, +i), which the
// permission bits do not show.
const char* attributBloquant(const std::string& chemin) {
    const int fd = open(chemin.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    int drapeaux = 0;
    const bool lus = ioctl(fd, FS_IOC_GETFLAGS, &drapeaux) == 0;
    close(fd);
    if (lus && (drapeaux & FS_IMMUTABLE_FL)) return "le fichier est immuable (attribut i)";
    if (lus && (drapeaux & FS_APPEND_FL)) return "le fichier n'accepte que des ajouts (attribut a)";
    return nullptr;
}

}  // namespace

const char* obstacleASauvegarder(const Registre& r) {
    if (r.cible.empty()) return "le lien symbolique part2.don ne mène à aucun fichier";
    if (!inscriptible(r.dossier)) return "son dossier n'accepte pas d'écriture";
    struct stat st;
    if (lstat(r.cible.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        if (const char* attribut = attributBloquant(r.cible)) return attribut;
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
    if (lstat(r.cible.c_str(), &st) == 0 && gardePrevue(st) == Garde::proprietairePerdu) {
        static char raison[192];
        char proprietaire[64];
        nommerUtilisateur(st.st_uid, proprietaire, sizeof proprietaire);
        snprintf(raison, sizeof raison, "il perdrait son propriétaire %s, qui ne pourrait plus le lire ni l'écrire",
                 proprietaire);
        return raison;
    }
    return nullptr;
}

namespace {

// The replace aimed at the file part2.don leads to, for `r`'s save.
Situation viserCible(Sauvegarde& s, Registre& r) {
    s.registre = &r;
    if (r.cible.empty()) return Situation::refusee;
    Remplacement& m = s.remplacement;
    try {
        m.cible = r.cible;
        m.dossier = r.dossier;
    } catch (const std::bad_alloc&) {
        return Situation::plusDeMemoire;
    }
    return Situation::aucune;
}

}  // namespace

Situation ouvrirSauvegarde(Sauvegarde& s, Registre& r) {
    s.registre = &r;
    if (r.verrou < 0) return Situation::refusee;  // only the holder writes
    if (const Situation visee = viserCible(s, r); visee != Situation::aucune) return visee;
    Remplacement& m = s.remplacement;
    const Cible etat = examinerCible(r.cible, m.ancien);
    if (etat == Cible::refusee) return Situation::refusee;
    m.existe = etat == Cible::inscriptible;
    m.gardeParVerrou = true;
    const Situation ouverture = ouvrirRemplacement(m);
    s.fd = m.fd;
    return ouverture;
}

namespace {

// The last bytes out, the attributes, the file on disk: false, the reason
// noted, on a failure, nothing then left.
bool finirEcritureSauvegarde(Sauvegarde& s, Tampon& t) {
    Remplacement& m = s.remplacement;
    const bool ecrit = viderTampon(t);
    if (!ecrit && raisonDuDernierEchec() != 0) m.raison = raisonDuDernierEchec();
    if (finirRemplacement(m, ecrit)) return true;
    noterRaisonEcriture(m.raison);
    return false;
}

// The file at the temporary name, complete on disk: renamed over the old
// one if part2.don is still what was read.
Situation placerSauvegarde(Sauvegarde& s) {
    Remplacement& m = s.remplacement;
    // As late as can be: a program that ignores the lock may have written since the load.
    if (!registreInchange(*s.registre)) {
        abandonnerRemplacement(m);
        return Situation::modifie;
    }
    if (!mettreEnPlace(m, true)) {
        noterRaisonEcriture(m.raison);
        return Situation::echecEcriture;
    }
    noterFichierEcrit(s.registre->identite, m.nouveauConnu ? &m.nouveau : nullptr);
    return Situation::aucune;
}

}  // namespace

Situation terminerSauvegarde(Sauvegarde& s, Tampon& t) {
    if (!finirEcritureSauvegarde(s, t)) return Situation::echecEcriture;
    return placerSauvegarde(s);
}

Situation preparerSauvegarde(Sauvegarde& s, Registre& r) {
    if (const Situation visee = viserCible(s, r); visee != Situation::aucune) return visee;
    Remplacement& m = s.remplacement;
    // A new file, or one this run may not write: the usual save says what it says.
    if (examinerCible(r.cible, m.ancien) != Cible::inscriptible) return Situation::refusee;
    m.existe = true;
    m.gardeParVerrou = true;  // named under the lock only
    m.sansNom = true;
    const Situation ouverture = ouvrirRemplacement(m);
    s.fd = m.fd;
    return ouverture;
}

bool finirSauvegardePreparee(Sauvegarde& s, Tampon& t) { return finirEcritureSauvegarde(s, t); }

namespace {

// The old file as it was when the prepared save took its owner and mode.
bool cibleCommeAvant(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_uid == b.st_uid && a.st_gid == b.st_gid &&
           a.st_mode == b.st_mode && a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

}  // namespace

Situation placerSauvegardePreparee(Sauvegarde& s, bool& aRefaire) {
    Remplacement& m = s.remplacement;
    aRefaire = false;
    struct stat maintenant;
    const Cible etat = s.registre->verrou < 0 ? Cible::refusee : examinerCible(m.cible, maintenant);
    if (etat == Cible::refusee) {
        abandonnerRemplacement(m);
        return Situation::refusee;
    }
    if (!registreInchange(*s.registre)) {
        abandonnerRemplacement(m);
        return Situation::modifie;
    }
    if (etat == Cible::absente || !cibleCommeAvant(maintenant, m.ancien) || m.cible != s.registre->cible) {
        abandonnerRemplacement(m);
        aRefaire = true;
        return Situation::refusee;
    }
    const Situation nom = nommerRemplacement(m);
    if (nom != Situation::aucune) {
        aRefaire = true;
        return nom;
    }
    return placerSauvegarde(s);
}

void abandonnerSauvegardePreparee(Sauvegarde& s) { abandonnerRemplacement(s.remplacement); }
