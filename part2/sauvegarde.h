// sauvegarde.h - the atomic save of "part2.don": the new version goes to a
// temporary file beside the old one, is put on disk, and only then renamed
// over it, so that at every instant the file is either the old version or
// the complete new one. Knows bytes, not records.
#pragma once

#include <string>
#include <sys/stat.h>

#include "tampon.h"

// A save under way.
struct Sauvegarde {
    std::string cible;
    std::string temporaire;
    std::string dossier;  // made with the others, before anything is written
    struct stat ancien {};
    bool existe = false;
    int fd = -1;          // the temporary file, once opened
};

// How opening a save went. Opening prints nothing and never ends the
// process: the check pass opens before its listing and reports after it.
enum class Ouverture {
    ouverte,
    refusee,      // "part2.don" cannot be written: "pb ouv fichier part2.don"
    sansMemoire,  // the heap failed while the paths were made: "pb malloc"
};

// Opens the temporary file; nothing is created unless it is opened.
Ouverture ouvrirSauvegarde(Sauvegarde& s);
// Ends the process with -1 and the message of `o` (not ouverte).
[[noreturn]] void echecSauvegarde(Ouverture o);
// Writes out what `t` holds (a buffer on s.fd), gives the new file the old
// one's owner and mode, puts it on disk and renames it over the old one. On
// any failure the temporary file is removed, the old one stays, and the
// process ends with -1 and "pb ecriture fichier part2.don".
void terminerSauvegarde(Sauvegarde& s, Tampon& t);
