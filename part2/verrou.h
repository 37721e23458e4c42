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
// (an editor, `cat >>`) are not held back: for them the identity below
// tells a save that part2.don has changed. Over a network file system the
// lock may not be seen by other machines.
//
// Use: prendreRegistre once, before part2.don is opened; ouvrirRegistre to
// read it; sauverRegistre (part2.h) for each save (a session saves as often
// as it likes: each save makes the new file the reference of the next);
// rendreRegistre at the end, or let the process end.
#pragma once

#include <cstdio>
#include <ctime>
#include <string>
#include <sys/types.h>

// What part2.don was when it was read or last saved: a save compares it with
// the file there just before its rename.
struct Identite {
    bool connue = false;  // false: nothing was read, nothing to compare
    bool existe = false;  // there was a file (false: none, and there must still be none)
    dev_t peripherique = 0;
    ino_t inode = 0;
    off_t taille = 0;
    timespec modification{};
};

// The register a run holds.
struct Registre {
    int verrou = -1;      // the locked directory, open; -1 when no lock is held
    std::string cible;    // the file part2.don names; empty when a link cannot be resolved
    std::string dossier;  // the directory that holds it
    Identite identite;
};

// Takes the lock on the register in the working directory. Returns false
// when another program holds it, having printed the line "part2.don est
// utilisé par un autre programme, réessayez plus tard"; the caller then ends
// with -1 and touches nothing. Never waits. When no lock can be had at all
// (a directory that cannot be opened for reading, a file system without
// locks) returns true with `verrou` at -1: the run may read, and its saves
// are refused as in a directory it cannot write ("pb ouv fichier part2.don").
bool prendreRegistre(Registre& r);

// Gives the lock back.
void rendreRegistre(Registre& r);

enum class Lecture {
    ouvert,        // `f` reads part2.don
    absent,        // no part2.don (nor a link's target)
    pasOrdinaire,  // a FIFO, socket, device or directory: the line saying so is printed
    refuse,        // it exists and cannot be opened for reading (errno says why)
};

// Opens part2.don for reading without blocking (a FIFO or device must not
// hang the run) and, when it is a regular file, notes its identity in `r`.
// Anything else than a regular file is closed again at once and its line,
// for instance "part2.don n'est pas un fichier ordinaire : c'est un tube
// nommé", printed on standard output.
Lecture ouvrirRegistre(Registre& r, FILE*& f);

// Whether part2.don is still the file `r` describes (true when `r`
// describes nothing read).
bool registreInchange(const Registre& r);
// For the save, just before its rename: the new file, open on `fd`, is
// from now on the one `r` describes (a rename keeps its inode, size and
// modification time).
void noterSauvegarde(Registre& r, int fd);

// The line of a register changed behind the lock, for the check pass.
inline constexpr char REGISTRE_MODIFIE[] =
    "part2.don a été modifié par un autre programme, fichier non réécrit";
// The same for candidatures, whose last change is then lost.
inline constexpr char REGISTRE_MODIFIE_SAISIE[] =
    "part2.don a été modifié par un autre programme : la modification saisie n'est pas enregistrée";
