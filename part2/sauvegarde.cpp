// sauvegarde.cpp - the atomic save: the paths, the temporary file, the
// rename and the messages of a failed save.
#include "sauvegarde.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <new>
#include <unistd.h>

namespace {

const char NOM_FICHIER[] = "part2.don";

[[noreturn]] void echecOuverture() {
    puts("pb ouv fichier part2.don");
    exit(-1);
}

[[noreturn]] void echecEcriture(const std::string& temporaire) {
    unlink(temporaire.c_str());
    puts("pb ecriture fichier part2.don");
    exit(-1);
}

// The file that "part2.don" names: through a symbolic link, its target, so
// that the link stays a link. Empty, with errno set, when a link cannot be
// resolved.
std::string cheminCible() {
    struct stat st;
    if (lstat(NOM_FICHIER, &st) == 0 && S_ISLNK(st.st_mode)) {
        char* vrai = realpath(NOM_FICHIER, nullptr);
        // Writing to the link's own name would replace the link by a file.
        if (vrai == nullptr) return "";
        std::string chemin(vrai);
        free(vrai);
        return chemin;
    }
    return NOM_FICHIER;
}

std::string dossierDe(const std::string& chemin) {
    size_t barre = chemin.rfind('/');
    if (barre == std::string::npos) return ".";
    return barre == 0 ? "/" : chemin.substr(0, barre);
}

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

void synchroniserDossier(const std::string& dossier) {
    int fd = open(dossier.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)fsync(fd);  // the rename is done; a failure here cannot be undone
    close(fd);
}

}  // namespace

Ouverture ouvrirSauvegarde(Sauvegarde& s) {
    try {
        s.cible = cheminCible();
        if (s.cible.empty()) return errno == ENOMEM ? Ouverture::sansMemoire : Ouverture::refusee;
        s.temporaire = s.cible + ".tmp";
        s.dossier = dossierDe(s.cible);
    } catch (const std::bad_alloc&) {
        return Ouverture::sansMemoire;
    }
    const Cible etat = examinerCible(s.cible, s.ancien);
    if (etat == Cible::refusee) return Ouverture::refusee;
    s.existe = etat == Cible::inscriptible;
    unlink(s.temporaire.c_str());  // left by a run that was killed
    s.fd = open(s.temporaire.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                s.existe ? 0600 : 0666);
    return s.fd >= 0 ? Ouverture::ouverte : Ouverture::refusee;
}

void echecSauvegarde(Ouverture o) {
    if (o == Ouverture::sansMemoire) {
        fputs("pb malloc", stdout);
        exit(-1);
    }
    echecOuverture();
}

void terminerSauvegarde(Sauvegarde& s, Tampon& t) {
    bool ok = viderTampon(t);
    if (s.existe) {
        // Owner first: changing it may clear the set-id bits that chmod sets.
        if (s.ancien.st_uid != geteuid() || s.ancien.st_gid != getegid())
            (void)fchown(s.fd, s.ancien.st_uid, s.ancien.st_gid);  // allowed only to some
        ok = ok && fchmod(s.fd, s.ancien.st_mode & 07777) == 0;
    }
    ok = ok && fsync(s.fd) == 0;
    ok = close(s.fd) == 0 && ok;
    if (!ok || rename(s.temporaire.c_str(), s.cible.c_str()) != 0) echecEcriture(s.temporaire);
    synchroniserDossier(s.dossier);
}
