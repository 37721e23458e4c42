// identite.h - what part2.don was when a run read it or last wrote it, so
// that a save can tell whether another program has changed it since, and
// the opening of the file that is read.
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

enum class Lecture {
    ouvert,        // `f` reads the file
    absent,        // no such file (nor a link's target)
    pasOrdinaire,  // a FIFO, socket, device or directory: `*type` says which
    refuse,        // it exists and cannot be opened for reading (errno says why)
};

// Opens `chemin` for reading without blocking (a FIFO or device must not
// hang the run) and, when it is a regular file, notes its identity in `i`;
// when there is none, notes that there must still be none. Anything else
// than a regular file is closed again at once, its st_mode in `*type`.
// Prints nothing; ends the process with "pb malloc" when the stream cannot
// be had for want of memory.
Lecture ouvrirEnLecture(const char* chemin, Identite& i, FILE*& f, mode_t& type);

// Whether `chemin` is still the file `i` describes (true when `i`
// describes nothing read).
bool fichierInchange(const std::string& chemin, const Identite& i);
// The file open on `fd`, about to be renamed over the old one, is from now
// on the one `i` describes (a rename keeps its inode, size and times).
void noterFichierEcrit(Identite& i, int fd);
