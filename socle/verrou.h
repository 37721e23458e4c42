// verrou.h - the register held by a run: one writer at a time, and a save
// that replaces only the file that was read.
//
// A run that writes part2.don first takes an exclusive lock (fcntl, on its
// open file description) on the lock file part2.don.verrou beside it, in
// the target's directory when part2.don is a symbolic link. The lock is on
// a file of its own, not on part2.don, because a save renames a new file
// over the old one: a lock on the old inode would no longer guard the name.
// The lock file is opened for writing and made with the register's own
// permission bits, so who may only read the register cannot hold its
// writers back. It is removed when the lock is given back, so that nothing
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
// Use: prendreRegistre before part2.don is read for a save and before
// each save; ouvrirRegistre to read it, with or without the lock;
// rendreRegistre once the save is renamed, or let the process end.
#pragma once

#include <ctime>

#include <cstdio>
#include <string>

#include "socle/identite.h"

// How long a taker waits for the holder of the lock, in milliseconds.
inline constexpr int ATTENTE_VERROU_MS = 30000;
// Milliseconds of the monotonic clock since `debut`, for the waits above.
long millisecondesDepuis(const timespec& debut);
// After this long waiting, a taker's `patienter` is called, once.
inline constexpr int ANNONCE_ATTENTE_MS = 1000;

// The register a run holds.
struct Registre {
    int verrou = -1;        // the lock file, open and locked; -1 when no lock is held
    std::string cible;      // the file part2.don names; empty when a link cannot be resolved
    std::string dossier;    // the directory that holds it
    std::string fichierVerrou;  // the lock file beside it
    Nom nom;                // what the name was just before it was resolved
    Identite identite;
};

// Resolves part2.don in the working directory to the file it names, then
// takes the lock on it, waiting up to ATTENTE_VERROU_MS while another
// program holds it (with `patienter` called once, when not null, after
// ANNONCE_ATTENTE_MS). False, having printed nothing, when it is still held
// after that: the caller then says so and touches nothing. When no lock
// can be had at all (a directory in which the lock file cannot be made, a
// lock file that cannot be opened for writing, a file system without
// locks) returns true with `verrou` at -1: the run may read, and its saves
// are refused as in a directory it cannot write. The identity of the file
// read is kept.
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
