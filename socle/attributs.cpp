// attributs.cpp - the old file's owner, group, extended attributes and mode
// given to its new version.
#include "socle/attributs.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>

void nommerUtilisateur(uid_t uid, char* nom, size_t taille) {
    const passwd* p = getpwuid(uid);
    if (p != nullptr && p->pw_name != nullptr) snprintf(nom, taille, "%s", p->pw_name);
    else snprintf(nom, taille, "%lu", static_cast<unsigned long>(uid));
}

namespace {

// Whether the user `uid` is in the group `gid`, as its primary group or
// one it is a member of.
bool membreDuGroupe(uid_t uid, gid_t gid) {
    const passwd* p = getpwuid(uid);
    if (p == nullptr) return false;
    if (p->pw_gid == gid) return true;
    const group* g = getgrgid(gid);
    if (g == nullptr || g->gr_mem == nullptr) return false;
    for (char** m = g->gr_mem; *m != nullptr; ++m)
        if (strcmp(*m, p->pw_name) == 0) return true;
    return false;
}

// Whether the owner of the old file of stat `st`, no longer its owner on
// a new file of group `groupe` and the same mode, would lose reading or
// writing.
bool proprietairePerdrait(const struct stat& st, gid_t groupe) {
    const mode_t avant = (st.st_mode >> 6) & 06;
    const mode_t apres = membreDuGroupe(st.st_uid, groupe) ? (st.st_mode >> 3) & 06 : st.st_mode & 06;
    return (avant & ~apres) != 0;
}

}  // namespace

// chown to both fails whole when the owner cannot be given, so the group
// is tried on its own after it. The users and groups are looked up only
// when the owner is another: once a replace, never a record.
Garde garderProprietaire(int fd, const struct stat& st) {
    if (st.st_uid == geteuid() && st.st_gid == getegid()) return Garde::gardee;
    if (fchown(fd, st.st_uid, st.st_gid) == 0) return Garde::gardee;
    const bool autrui = st.st_uid != geteuid();
    if (st.st_gid == getegid() || fchown(fd, static_cast<uid_t>(-1), st.st_gid) == 0)
        return autrui && proprietairePerdrait(st, st.st_gid) ? Garde::proprietairePerdu : Garde::gardee;
    // The saver's own file then: only a loss when others shared it through the group.
    if (autrui && (st.st_mode & (S_IRGRP | S_IWGRP)) != 0) return Garde::groupePerdu;
    return autrui && proprietairePerdrait(st, getegid()) ? Garde::proprietairePerdu : Garde::gardee;
}

Garde gardePrevue(const struct stat& st) {
    if (st.st_uid == geteuid() || geteuid() == 0) return Garde::gardee;  // root gives the owner
    bool groupe = st.st_gid == getegid();
    gid_t groupes[256];
    const int n = getgroups(256, groupes);
    for (int i = 0; !groupe && i < n; ++i) groupe = groupes[i] == st.st_gid;
    if (!groupe && (st.st_mode & (S_IRGRP | S_IWGRP)) != 0) return Garde::groupePerdu;
    return proprietairePerdrait(st, groupe ? st.st_gid : getegid()) ? Garde::proprietairePerdu : Garde::gardee;
}

namespace {

// Namespaces whose attributes only the system may set: a saver that may
// not carries on without them, as it would without the privilege.
bool reserveAuSysteme(const char* nom) {
    return strncmp(nom, "trusted.", 8) == 0 || strncmp(nom, "security.", 9) == 0;
}

// The bytes of attribute `nom` of `chemin` into `valeur` (malloc'd, grown
// as needed); -1 on failure.
ssize_t lireAttribut(const char* chemin, const char* nom, char*& valeur, size_t& capacite) {
    for (;;) {
        // Asked with no room, getxattr gives the size instead of the bytes.
        if (capacite > 0) {
            const ssize_t n = getxattr(chemin, nom, valeur, capacite);
            if (n >= 0 || errno != ERANGE) return n;
        }
        const ssize_t voulu = getxattr(chemin, nom, nullptr, 0);
        if (voulu < 0) return -1;
        char* plus = static_cast<char*>(realloc(valeur, static_cast<size_t>(voulu) + 1));
        if (plus == nullptr) return -1;
        valeur = plus;
        capacite = static_cast<size_t>(voulu) + 1;
    }
}

// Every extended attribute of `chemin` onto `fd`; false when one could not
// be read or set (a file system without them has none to copy).
bool copierAttributsEtendus(int fd, const char* chemin) {
    const ssize_t taille = listxattr(chemin, nullptr, 0);
    if (taille <= 0) return taille == 0 || errno == ENOTSUP;
    char* noms = static_cast<char*>(malloc(static_cast<size_t>(taille)));
    if (noms == nullptr) return false;
    const ssize_t lus = listxattr(chemin, noms, static_cast<size_t>(taille));
    bool ok = lus >= 0;
    char* valeur = nullptr;
    size_t capacite = 0;
    for (ssize_t i = 0; ok && i < lus; i += static_cast<ssize_t>(strlen(noms + i)) + 1) {
        const char* nom = noms + i;
        const ssize_t n = lireAttribut(chemin, nom, valeur, capacite);
        if (n < 0) {
            ok = errno == ENODATA;  // removed meanwhile
            continue;
        }
        if (fsetxattr(fd, nom, valeur, static_cast<size_t>(n), 0) != 0)
            ok = reserveAuSysteme(nom) && (errno == EPERM || errno == EACCES || errno == ENOTSUP);
    }
    free(valeur);
    free(noms);
    return ok;
}

}  // namespace

bool garderAttributsEtMode(int fd, const char* ancien, const struct stat& st) {
    // The ACL goes with the attributes; the mode after it, as the old one
    // holds the ACL's mask in its group bits.
    return copierAttributsEtendus(fd, ancien) && fchmod(fd, st.st_mode & 07777) == 0;
}
