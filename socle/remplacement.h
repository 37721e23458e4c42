// remplacement.h - a file replaced whole: the new version goes to a
// temporary file of a fixed name beside it (the file's name then ".tmp"),
// is put on disk, given the old one's owner, group, extended attributes
// and mode, then renamed over it, and the directory put on disk, so that
// at every instant the name leads to the old version or the complete new
// one. The signals that would end it half done are held from the first
// byte to the rename. Used by the register's save, under its lock, and by
// the export, which takes none. The check pass writes its file unnamed
// (sansNom) before it takes the lock, and names it under the lock: a run
// killed meanwhile leaves nothing, so nothing needs holding until the name
// is given. Knows files, not what is written to them.
#pragma once

#include <string>
#include <sys/stat.h>

#include "socle/attributs.h"
#include "socle/messages.h"
#include "socle/signaux.h"
#include "socle/vidage.h"

// A replace under way. The caller names `cible` (the file itself: a
// symbolic link's end), `dossier`, `existe` and `ancien`, by
// examinerDestination or by its own checks, and `gardeParVerrou`.
struct Remplacement {
    std::string cible;       // the file replaced, or the name it will take
    std::string dossier;     // the directory that holds it
    std::string temporaire;  // cible + ".tmp", made by ouvrirRemplacement (sansNom: named by nommerRemplacement)
    bool existe = false;     // `cible` is a regular file, of stat `ancien`
    struct stat ancien {};
    // True when a lock of the caller's guards the temporary file, so that
    // whatever stands at its name was left by a killed run. When false,
    // the temporary file is locked by its maker until it is renamed: one
    // that can be locked is a killed run's, one that cannot is a live one's.
    bool gardeParVerrou = false;
    // True for a file made without a name in `dossier` (O_TMPFILE), which
    // vanishes with its last descriptor: ouvrirRemplacement holds no
    // signals, and nommerRemplacement gives it `temporaire` under the
    // caller's lock (gardeParVerrou then holds).
    bool sansNom = false;
    int fd = -1;             // the temporary file, once opened
    int garde = -1;          // a second descriptor on it, that keeps its lock through the rename
    Garde proprietaire = Garde::gardee;  // what ouvrirRemplacement could keep of the owner
    Vidage vidage;           // puts it on disk while it is written, from the open on
    Signaux signaux;         // held from the open to the rename or the abandon
    int raison = 0;          // errno of the first failure
    struct stat nouveau {};  // the new file, read after its rename
    bool nouveauConnu = false;
};

// What the destination `nom` is, for a replace that must not write
// anything but a regular file.
enum class EtatDestination {
    nouvelle,      // nothing of that name: it will be made
    fichier,       // a regular file, or a link whose end is one
    pasOrdinaire,  // a device, FIFO, socket, directory, or a link to one: `type` says which
    sansFichier,   // a symbolic link that leads nowhere (dangling, a loop)
    inaccessible,  // its directory cannot be searched (errno in `r.raison`)
};

// Resolves `nom` into `r` (cible, dossier, existe, ancien): a symbolic
// link stays a link, the file it leads to is the one replaced. Touches
// nothing. `type` receives the st_mode of what is not a regular file
// (S_IFLNK for a link that leads nowhere).
EtatDestination examinerDestination(Remplacement& r, const char* nom, mode_t& type);

// Holds the signals, makes the temporary file beside `cible` (a killed
// run's left there removed first), gives it the old file's owner and
// group, and starts putting it on disk as it is written. aucune once it
// is open on r.fd; temporaireRepertoire or temporaireAutrui when what
// stands at the temporary name cannot be removed; occupe when another
// run writes the same file (only without gardeParVerrou); groupePerdu or
// proprietairePerdu when the new file could not keep the group or the
// owner of the old one, who would lose an access they had; refusee, with
// r.raison, when it cannot be made; plusDeMemoire. On any failure nothing
// is left and the signals are let go.
// With sansNom, nothing is held and nothing is named: the file is made
// unnamed in `dossier`; refusee, with r.raison, where the system cannot
// make one there (EOPNOTSUPP, EISDIR, EINVAL on some file systems) or
// the directory refuses it.
Situation ouvrirRemplacement(Remplacement& r);

// Under the caller's lock, a file opened with sansNom and finished
// (finirRemplacement): holds the signals, removes what a killed run left
// at the temporary name, and gives the file that name. aucune once it is
// named, ready for mettreEnPlace; otherwise as ouvrirRemplacement says
// (refusee, with r.raison, also when it cannot be linked: neither the
// capability to link a descriptor nor /proc), the file closed, which
// makes it vanish, and the signals let go.
Situation nommerRemplacement(Remplacement& r);

// After the caller's last write (`ecrit`: all of them succeeded): stops
// the flushes, gives the new file the old one's attributes and mode, puts
// it on disk and closes it. False, with r.raison, on a failure: the
// temporary file is then removed and the signals let go.
bool finirRemplacement(Remplacement& r, bool ecrit);

// Renames the temporary file over `cible` (when `remplacer` is false, only
// onto a name still free: a file made there meanwhile is kept, EEXIST),
// then puts the directory on disk. True once the new file is in place,
// r.nouveau then describing it; false, with r.raison, the temporary file
// removed. The signals are let go either way.
bool mettreEnPlace(Remplacement& r, bool remplacer);

// Gives up a replace opened and finished, before mettreEnPlace: the
// temporary file removed (an unnamed one vanishes as it is closed), the
// signals let go.
void abandonnerRemplacement(Remplacement& r);

// The directory that holds `chemin`: "." for a bare name.
std::string dossierDe(const std::string& chemin);
