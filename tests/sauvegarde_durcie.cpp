// sauvegarde_durcie.cpp - the helpers of the cases of a hardened save
// (sauvegarde_durcie.h).
#include "sauvegarde_durcie.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include "outils.h"

// The file is read on the first call only; the reference stays good until the program ends, so
// callers may keep it.
const std::string& echantillon() {
    static const std::string r = lireFichier(EXEMPLES "/part2.don");
    return r;
}

Seul reference(const char* programme, const std::string& registre, const std::string& entree) {
    return seulSurRegistre(programme, registre, entree, 120);
}

// Each step that finds nothing sets pourquoiPas and returns at once, so a caller must see it empty
// before using the other fields.
Personnes trouverPersonnes() {
    Personnes p;
    if (geteuid() != 0) {
        p.pourquoiPas = "not run as root: files of other users cannot be made";
        return p;
    }
    p.u2 = utilisateurOrdinaire();
    const passwd* u2 = p.u2 >= 0 ? getpwuid(static_cast<uid_t>(p.u2)) : nullptr;
    if (u2 == nullptr) {
        p.pourquoiPas = "no unprivileged user (nobody) exists";
        return p;
    }
    // Copied before the getpwnam calls below, which may overwrite the entry u2 points to.
    p.groupeU2 = u2->pw_gid;
    for (const char* nom : {"daemon", "bin", "sys"}) {
        const passwd* u = getpwnam(nom);
        // u1 must be neither root nor u2, or the file's owner and the user who saves it would not
        // be two ordinary users.
        if (u != nullptr && u->pw_uid != 0 && static_cast<int>(u->pw_uid) != p.u2) {
            p.u1 = static_cast<int>(u->pw_uid);
            p.groupeU1 = u->pw_gid;
            break;
        }
    }
    if (p.u1 < 0) {
        p.pourquoiPas = "no second unprivileged user (daemon, bin, sys) exists";
        return p;
    }
    for (const char* nom : {"users", "staff", "adm", "daemon", "bin"}) {
        const group* g = getgrnam(nom);
        // Only u2's primary group and group 0 are ruled out.
        if (g != nullptr && g->gr_gid != 0 && g->gr_gid != p.groupeU2) {
            p.g = g->gr_gid;
            return p;
        }
    }
    p.pourquoiPas = "no group (users, staff, adm, daemon, bin) other than nobody's own exists";
    return p;
}
