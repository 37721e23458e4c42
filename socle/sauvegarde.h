// sauvegarde.h - the atomic save of "part2.don": the replace of a file
// (remplacement.h) of the file part2.don leads to, inside the register's
// lock and with its identity checked just before the rename. Only the
// holder of the register's lock (verrou.h) saves, so the temporary file is
// its own: one left there was left by a holder that was killed. The check
// pass writes its file before it takes the lock, unnamed (a prepared
// save), and names it once the lock is held. Knows bytes, not records.
#pragma once

#include <string>
#include <sys/stat.h>

#include "socle/messages.h"
#include "socle/remplacement.h"
#include "socle/tampon.h"
#include "socle/verrou.h"

// A save under way.
struct Sauvegarde {
    Registre* registre = nullptr;  // the register held: its lock, its file and what it was
    Remplacement remplacement;     // of the file part2.don leads to
    int fd = -1;                   // the temporary file, once opened
};

// Why a save of the register `r` describes (resolved by prendreRegistre
// or ouvrirRegistre) would be refused, in French, as a session says it
// before anything is typed; nullptr when nothing stands in the way that
// can be seen before trying. Touches nothing.
const char* obstacleASauvegarder(const Registre& r);
// Opens the temporary file of the register `r` holds; nothing is created
// unless it is opened. Prints nothing and never ends the process (the check
// pass opens before its listing and reports after it): aucune once it is
// open; refusee when part2.don or its directory cannot be written, or `r`
// holds no lock; temporaireRepertoire or temporaireAutrui when a
// part2.don.tmp there cannot be replaced; groupePerdu or proprietairePerdu
// when the new file could not keep the old one's group or owner;
// plusDeMemoire when the paths cannot be made. From the open to the end of terminerSauvegarde, the signals
// that would end the save half done wait (signaux.h).
Situation ouvrirSauvegarde(Sauvegarde& s, Registre& r);
// Writes out what `t` holds (a buffer on s.fd), stops the flushes of
// s.vidage (one that failed is a failed save), gives the new file the old
// one's owner and mode, puts it on disk and renames it over the old one, if
// part2.don is still the file the register describes (registreInchange,
// just before the rename). After the rename the register describes the new
// file. Prints nothing: aucune once the new file is in place; modifie when
// another program changed part2.don, echecEcriture on any other failure,
// both with the temporary file removed and the old file as it was.
Situation terminerSauvegarde(Sauvegarde& s, Tampon& t);

// A prepared save, for a run that writes the new file while it does
// something that may take any time (the check pass lists the register), and
// so must hold nothing meanwhile.

// Opens, without the lock, an unnamed file beside the file the register
// `r` describes (resolved by ouvrirRegistre), given the old file's owner
// and group, and starts putting it on disk: a kill leaves nothing. aucune
// once it is open on s.fd; anything else when it cannot be (a file system
// without unnamed files, a refusal, the old file gone): nothing is left,
// and the save is to be made the usual way under the lock, which says why
// it fails if it does. No signal is held.
Situation preparerSauvegarde(Sauvegarde& s, Registre& r);
// After the last write into it (`t`, a buffer on s.fd): as
// terminerSauvegarde up to its last check, the file on disk and still
// unnamed. False on a failure, its reason noted (noterRaisonEcriture): the
// save has failed (echecEcriture) and nothing is left.
bool finirSauvegardePreparee(Sauvegarde& s, Tampon& t);
// Under the register's lock, once registreInchange said that part2.don is
// what was read: the old file examined again as ouvrirSauvegarde does, the
// file named part2.don.tmp (a killed run's removed first; the signals held
// from then on), then as terminerSauvegarde from its last check on, with
// the same outcomes. `aRefaire` is set when it cannot be named, or the old
// file's owner, group or mode moved: nothing is left, and the save is to
// be made the usual way, ouvrirSauvegarde then terminerSauvegarde.
Situation placerSauvegardePreparee(Sauvegarde& s, bool& aRefaire);
// Gives a prepared save up (part2.don changed since the load): its file
// vanishes as it is closed.
void abandonnerSauvegardePreparee(Sauvegarde& s);
