// exportation.h - the register written out as CSV, for a spreadsheet set
// to French to open as it is: candidatures --export.
#pragma once


// Writes the register part2.don of the working directory into `fichier`
// as CSV: a byte order mark, then a header line, then one line a choice
// with its candidate's fields before it (a candidate without choices on
// one line, its choice fields empty), in register order; fields between
// ";", quoted where they hold ";", a double quote, CR or LF; decimal
// commas; CRLF line ends. part2.don is read without the lock (a save
// replaces it whole by a rename, so it always reads whole) and never
// written; a missing part2.don is the empty register. `fichier` is
// written by the replace of a file (remplacement.h): a temporary file of
// a fixed name beside it, a killed export's removed; only a regular file
// or a free name is written, an existing one only when `forcer` (its
// owner, group, mode and extended attributes then kept), and a link stays
// a link. Returns the program's status: 0 after the line "N candidats
// exportés dans FICHIER"; -1 after the line that says why nothing was
// written (`fichier` exists, is one of the register's files under any
// name, is not a regular file, cannot be written or would lose its owner
// or group; part2.don is not a regular file, cannot be opened or read
// faithfully). Ends the process with "pb malloc" when the heap is
// exhausted.
int exporterRegistre(const char* fichier, bool forcer);
