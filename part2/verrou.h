// verrou.h - the register held by a run: one writer at a time, and a save
// that replaces only the file that was read.
//
// A run that may write part2.don first takes an exclusive flock(2) on the
// directory that holds it (the target's directory when part2.don is a
// symbolic link). The lock is on the directory, not on the file, because a
// save renames a new file over the old one: a lock on the old inode would
// no longer guard the name. The directory is opened read-only, so taking it
// needs no write permission and leaves nothing on disk, and the kernel drops
// it when its holder ends, however it ends. Programs that do not take it
// (an editor, `cat >>`) are not held back: for them the identity of the
// file read (identite.h) tells a save that part2.don has changed. Over a
// network file system the lock may not be seen by other machines.
//
// Use: prendreRegistre once, before part2.don is opened; ouvrirRegistre to
// read it; a save of fichier.h for each save (a session saves as often as
// it likes: each save makes the new file the reference of the next);
// rendreRegistre at the end, or let the process end.
#pragma once

#include <cstdio>
#include <string>

#include "identite.h"

// The register a run holds.
struct Registre {
    int verrou = -1;      // the locked directory, open; -1 when no lock is held
    std::string cible;    // the file part2.don names; empty when a link cannot be resolved
    std::string dossier;  // the directory that holds it
    Identite identite;
};

// Takes the lock on the register in the working directory. False, having
// printed nothing, when another program holds it: the caller then says so
// and touches nothing. Never waits. When no lock can be had at all (a
// directory that cannot be opened for reading, a file system without
// locks) returns true with `verrou` at -1: the run may read, and its saves
// are refused as in a directory it cannot write.
bool prendreRegistre(Registre& r);

// Gives the lock back.
void rendreRegistre(Registre& r);

// Opens part2.don (its target, through a link) as ouvrirEnLecture does,
// noting its identity in `r`.
Lecture ouvrirRegistre(Registre& r, FILE*& f, mode_t& type);

// Whether part2.don is still the file `r` describes.
inline bool registreInchange(const Registre& r) { return fichierInchange(r.cible, r.identite); }
