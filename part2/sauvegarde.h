// sauvegarde.h - the atomic save of "part2.don": the new version goes to a
// temporary file beside the old one, is put on disk, and only then renamed
// over it, so that at every instant the file is either the old version or
// the complete new one. Only the holder of the register's lock (verrou.h)
// saves, so the temporary file is its own: one left there was left by a
// holder that was killed. Knows bytes, not records.
#pragma once

#include <string>
#include <sys/stat.h>

#include "tampon.h"
#include "verrou.h"
#include "vidage.h"

// A save under way.
struct Sauvegarde {
    Registre* registre = nullptr;  // the register held: its lock, its file and what it was
    std::string temporaire;        // made before anything is written
    struct stat ancien {};
    bool existe = false;
    int fd = -1;          // the temporary file, once opened
    Vidage vidage;        // puts it on disk while it is written, from the open on
};

// How opening a save went. Opening prints nothing and never ends the
// process: the check pass opens before its listing and reports after it.
enum class Ouverture {
    ouverte,
    refusee,      // "part2.don" cannot be written: "pb ouv fichier part2.don"
    sansMemoire,  // the heap failed while the paths were made: "pb malloc"
};

// Opens the temporary file of the register `r` holds; nothing is created
// unless it is opened. Refused when `r` holds no lock.
Ouverture ouvrirSauvegarde(Sauvegarde& s, Registre& r);
// Ends the process with -1 and the message of `o` (not ouverte).
[[noreturn]] void echecSauvegarde(Ouverture o);
// Writes out what `t` holds (a buffer on s.fd), stops the flushes of
// s.vidage (one that failed is a failed save), gives the new file the old
// one's owner and mode, puts it on disk and renames it over the old one, if
// part2.don is still the file the register describes (registreInchange,
// just before the rename); false, with the temporary file removed and
// nothing printed, when it is not. After the rename the register describes
// the new file. On any failure the temporary file is removed, the old one
// stays, and the process ends with -1 and "pb ecriture fichier part2.don".
bool terminerSauvegarde(Sauvegarde& s, Tampon& t);
