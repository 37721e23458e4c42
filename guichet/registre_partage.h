// registre_partage.h - the register a session of candidatures shares with
// other clerks and the check pass: the one owner of the register read, of
// the identity of the file it was read from (identite.h, verrou.h), of its
// count of candidates and of the changes that wait to be saved. Both menus
// go through it: they bring the register up to date before they show it or
// look something up in it, apply each change decided through it, and save.
//
// The lock is held only to save a change, so that several clerks and the
// check pass work on it at once: the register is read without it (a save
// replaces the file whole, so it always reads whole), and a save waits for
// another program's as long as it takes, the clerk told after a second and
// every ten seconds, and free to give the change up with Ctrl-C. Before each
// dialogue that shows the register or looks something up in it, and before
// each save, part2.don is compared with the file last read or written;
// when another program changed it, it is read again, and the changes that
// wait are made again on it through appliquerChangement, whose rules are
// then checked again (a course once per candidate, a number once in the
// register, a change that no longer applies).
#pragma once

#include <vector>

#include "guichet/journal.h"
#include "part2/changement.h"
#include "socle/messages.h"
#include "socle/verrou.h"

struct RegistrePartage {
    Registre registre;  // the lock while held, and the identity of the file read
    ListeCandidat liste = nullptr;
    // Candidates in `liste`: as the header of the file read said (a register
    // read whole holds as many), then moved by each change applied here,
    // the only place that applies one; checked against the list's length
    // where assertions are on.
    int nombre = 0;
    // Changes applied to `liste` and not yet saved: part2.don could not be
    // read again when they were to be saved. The next save makes them again.
    std::vector<Changement> enAttente;
    // What each change applied did to its candidate, in the order applied:
    // the last ones, as many as enAttente, are the journal's lines to be.
    std::vector<Trace> traces;
    bool refaitSurRelu = false;  // changes waiting were made again on a register read anew
    unsigned lectures = 0;       // times part2.don was read again since the session began
    // Once a save could not be made (the lock held too long, the file
    // changed under the lock again and again, a write that failed): what
    // ended the session, said; aucune while it goes on.
    Situation fin = Situation::aucune;
    // Why the last change applied or made again did not apply (aucun when it did).
    Refus dernierRefus = Refus::aucun;
    // The number the last candidate created was given: the one proposed,
    // or the next free one when another program took it meanwhile.
    int dernierNumeroCree = 0;
    // A part2.don found unreadable, so that its line is said once for it.
    bool illisibleConnu = false;
    std::string cibleIllisible;
    Identite illisible;
};

// Reads part2.don into `r` (no file: the empty register), without the
// lock. False, after the line that says why, when part2.don is not a
// regular file or cannot be read faithfully: the session must then end
// with STATUT_ECHEC (a save would lose what was not read).
bool chargerRegistrePartage(RegistrePartage& r);

// The register, read again first when another program changed part2.don
// since it was read or written, without the lock (a save replaces the file
// whole, so it always reads whole), with the changes waiting made again on
// it. When it cannot be read, the line says why and `r` keeps what it held.
ListeCandidat registreAJour(RegistrePartage& r);

// Applies `c` to the register held, as it stands (not read again), and
// moves the count by what it did; the change is then to be saved.
Application appliquerAuRegistre(RegistrePartage& r, const Changement& c);

// How many candidates the register holds, kept without a walk of the list.
int candidatsDuRegistre(const RegistrePartage& r);

// Why no change can be saved now, a whole line; nullptr when one can.
const char* obstacleAuxChangements(const RegistrePartage& r);

// How a save went.
struct Enregistrement {
    bool enregistre = false;  // the changes are in part2.don
    bool abandonne = false;   // given up with Ctrl-C while the save waited
    bool relu = false;        // part2.don was read again first, or the save started again
};

// Saves the `n` changes `changements`, already applied to the register
// held: under the lock, part2.don compared with the file read; when it
// changed, read again and the changes made again on it (all the rules
// checked again); then saved, and the lock given back. When they no
// longer apply, or it cannot be read, nothing is saved, the line says why
// and the session goes on (changes waiting for a file that cannot be read
// are kept for the next save). A line left open by the caller's output
// (`ligneOuverte`) is ended before such a line. When the save fails, the
// message is said and r.fin records it: the session is over, with its
// status.
// The save waits for another program's without a bound; Ctrl-C meanwhile
// gives these changes up (said; the register is the file as it is), and
// so does a hard link to part2.don made since the session began (said;
// the session then only consults), or a lock file that cannot serve.
Enregistrement enregistrerChangements(RegistrePartage& r, const Changement* changements, int n, bool& ligneOuverte);

// The session's status at its end, `statut` as its menu left it: the
// status of what ended it, when a save did; otherwise, when changes typed
// while part2.don could not be read faithfully were never saved, their
// count said and STATUT_ECHEC.
int finDeSession(const RegistrePartage& r, int statut);
