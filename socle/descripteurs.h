// descripteurs.h - the standard descriptors of a program of the module.
#pragma once

// To call first in main, before anything is opened. Opens /dev/null on any
// of the descriptors 0, 1 and 2 that is closed, so that no file the program
// opens can take one of them (and receive the listing). Then has the end of
// the process check standard output: when a write to it failed, or its
// last flush does, the line "<programme> : écriture <quoi> impossible :
// <reason>" (`quoi` as "de la liste") goes to standard error, the one
// channel left, and the process ends with -1 whatever status it was ending
// with. Ends the process with -1 at once when /dev/null cannot be opened.
// SIGXFSZ is ignored from then on: a file size limit fails a write, which
// is reported, instead of ending the process without a word.
void garderDescripteurs(const char* programme, const char* quoi);

// What the line above says is written, from now on (as "de l'aide").
void nommerSortie(const char* quoi);

// Flushes standard output; false when that or any earlier write to it
// failed. The reason of the first failure it sees is kept for the line
// above: a failed flush may drop the bytes it could not write, and errno
// would be long gone by the end. For every flush of the console's prompts.
bool viderSortie();
