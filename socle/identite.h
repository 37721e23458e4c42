// identite.h - what part2.don was when a run read it or last wrote it, so
// that a save, or a session about to show the register, can tell whether
// another program has changed it since; and the opening of the file read.
#pragma once

#include <cstdio>
#include <ctime>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

// What the name part2.don is: itself the file, or a symbolic link, whose
// own inode and target say when it was re-pointed (ln -sfn) or replaced.
struct Nom {
    bool lien = false;
    dev_t peripherique = 0;  // the link's own
    ino_t inode = 0;
    std::string vers;        // what the link holds, as readlink gives it
    // The links it leads through to the file (part2.don -> a -> reg), each
    // as its device, inode and target: re-pointing any of them is seen.
    std::string suite;
};

// What part2.don was when it was read or last saved.
struct Identite {
    bool connue = false;  // false: nothing was read, nothing to compare
    bool existe = false;  // there was a file (false: none, and there must still be none)
    Nom nom;              // the name, as it was resolved to the file
    dev_t peripherique = 0;
    ino_t inode = 0;
    off_t taille = 0;
    nlink_t liens = 0;    // hard links to the file
    // Both times, to the nanosecond: a change in place whose modification
    // time was put back (touch -r, cp -p) still moves the status change time.
    timespec modification{};
    timespec changement{};
};

enum class Lecture {
    ouvert,        // `f` reads the file
    absent,        // no such file (nor a link's target)
    pasOrdinaire,  // a FIFO, socket, device or directory: `type` says which
    refuse,        // it exists and cannot be opened for reading (errno says why)
};

// What the name `chemin` is now: whether it is a link, and which.
Nom lireNom(const char* chemin);

// Opens `chemin` for reading without blocking (a FIFO or device must not
// hang the run) and, when it is a regular file, notes its identity in `i`,
// with `nom` for the name that led to it; when there is none, notes that
// there must still be none. Anything else than a regular file is closed
// again at once, its st_mode in `type`. Prints nothing; ends the process
// with "pb malloc" when the stream cannot be had for want of memory.
Lecture ouvrirEnLecture(const char* chemin, const Nom& nom, Identite& i, FILE*& f, mode_t& type);

// Whether the name `nom` still leads to `chemin` as it did, and `chemin` is
// still the file `i` describes (true when `i` describes nothing read).
bool fichierInchange(const char* nom, const std::string& chemin, const Identite& i);
// The file of stat `st`, just renamed over the old one, is from now on the
// one `i` describes (read after the rename, which moves its status change
// time; null when it could not be read). The name is as it was.
void noterFichierEcrit(Identite& i, const struct stat* st);
