// session.h - the clerk's session on part2.don: with descripteurs.h, for
// the program's start, everything candidatures' main needs beyond part2.h.
#pragma once

#include "socle/descripteurs.h"

// Takes the register in the working directory, loads part2.don (no file:
// the empty register), says once how to leave, then runs the menu again
// and again until the user quits or the input ends. Each change the clerk
// types is applied to the register, then saved at once with the listing
// that ends it, so that nothing typed is lost if the terminal goes away
// later. Returns the status of the program: 0 at the end of the session;
// -1, after the message, when part2.don is not a regular file, cannot be
// opened or cannot be read faithfully (nothing is then saved: a save would
// lose what was not read); -1 too, after the message and with the old file
// kept, when a save ends the session: a failed write, or part2.don changed
// again and again under the lock. The load takes no lock, and a save waits
// for another program's as long as it takes.
int menerSession();

// The same session run through the clerk's screens (guichet.h) in the
// place of the application menu: the same loading, rereading and saving.
int menerSessionGuichet();
