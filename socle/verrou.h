// verrou.h - the register held by a run: one writer at a time, and a save
// that replaces only the file that was read.
//
// A run that writes part2.don takes an exclusive lock (fcntl, on its open
// file description) on the lock file part2.don.verrou beside it, in the
// target's directory when part2.don is a symbolic link, for the length of
// the write alone: a file replaced whole by a rename is always complete,
// so reading it needs no lock, and no reader ever waits or holds a writer
// back. The lock is on
// a file of its own, not on part2.don, because a save renames a new file
// over the old one: a lock on the old inode would no longer guard the name.
// The lock file is opened for writing and open to the writers alone (see
// attendreRegistre). It is removed when the lock is given back, so that nothing
// stays on disk; a taker that finds it removed or replaced under its lock
// starts again on the new one. The kernel drops the lock when its holder
// ends, however it ends: a killed holder leaves at most the lock file,
// which the next holder takes and removes.
//
// Programs that do not take it (an editor, `cat >>`) are not held back:
// for them the identity of the file read (identite.h) tells a save that
// part2.don has changed. Over a network file system the lock may not be
// seen by other machines.
//
// Use: ouvrirRegistre to read part2.don, without the lock; before a save,
// attendreRegistre or prendreRegistre, then registreInchange to tell
// whether another program saved since the read; rendreRegistre once the
// save is renamed, or let the process end.
#pragma once

#include <ctime>

#include <cstdio>
#include <string>

#include "socle/identite.h"
#include "socle/messages.h"

// How long a taker with a bound waits for the holder of the lock, in
// milliseconds: 30000, or PART2_ATTENTE_MS when it is set to a number from
// 1 up (read once), so that the tests can shorten every wait without a
// second build. The waits without a bound speak at a thirtieth of it (a
// second), then every third of it (ten seconds).
long attenteVerrouMs();
// Milliseconds of the monotonic clock since `debut`, for the waits above.
long millisecondesDepuis(const timespec& debut);

// The register a run holds.
struct Registre {
    int verrou = -1;        // the lock file, open and locked; -1 when no lock is held
    std::string cible;      // the file part2.don names; empty when a link cannot be resolved
    std::string dossier;    // the directory that holds it
    std::string fichierVerrou;  // the lock file beside it
    Nom nom;                // what the name was just before it was resolved
    Identite identite;
    // Why the lock file found there cannot serve as the lock (a link, a
    // FIFO, wider permission bits or another owner that this run may not
    // mend); aucune otherwise.
    FauteVerrou fauteVerrou = FauteVerrou::aucune;
};

// How a taker waits.
struct Patience {
    long limiteMs = -1;             // < 0: as long as it takes
    void (*annoncer)() = nullptr;   // after a thirtieth of attenteVerrouMs(), then every third of it
    bool (*renoncer)() = nullptr;   // asked between tries: true gives the wait up
};

enum class Prise {
    tenu,          // the lock is held (r.verrou)
    sansVerrou,    // none can be had where the run may not write: it may read, its saves are refused
    occupe,        // still held by another program at the end of the bound
    renonce,       // the taker gave up (Patience::renoncer)
    verrouFautif,  // the lock file cannot serve: r.fauteVerrou says why
};

// Resolves part2.don in the working directory to the file it names, then
// takes the lock on it, waiting as `p` says while another program holds
// it. The lock file, when it is made, is made at once with read and write
// for each class that may write the register and nothing for the others
// (0600 beside a 0644 register, 0660 beside a 0664 one), with the
// register's group, so that who may only read the register cannot open
// it, nor hold its writers back with a read lock. One found wider, of
// another group or of an owner that may not write the register is mended
// by a taker that may (its owner, or root); otherwise verrouFautif.
// Prints nothing.
Prise attendreRegistre(Registre& r, const Patience& p);

// attendreRegistre bounded by attenteVerrouMs(), `patienter` called once,
// when not null, after a second. False when it is still held after that;
// true otherwise, `verrou` at -1 when no lock could be had (sansVerrou,
// verrouFautif: r.fauteVerrou then says why).
bool prendreRegistre(Registre& r, void (*patienter)() = nullptr);

// Gives the lock back and removes the lock file.
void rendreRegistre(Registre& r);

// Opens part2.don as ouvrirEnLecture does, noting its identity in `r`:
// while the lock is held, the file it was taken on; otherwise the file the
// name leads to now, which a reader may read whole while a writer works,
// since a save replaces it whole by a rename.
Lecture ouvrirRegistre(Registre& r, FILE*& f, mode_t& type);

// Whether part2.don, the name and the file it leads to, is still what `r`
// read or last saved.
bool registreInchange(const Registre& r);

// Whether `chemin` is one of the register's files, made or not: part2.don
// under any name (a hard link, a link to it), or part2.don, its temporary
// file or its lock file, beside part2.don or beside the file its link
// leads to. Files that exist are compared by device and inode, names by
// their directory's device and inode and their last part. Resolves
// part2.don as a run would, and takes no lock.
bool fichierDuRegistre(const std::string& chemin);
