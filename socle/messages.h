// messages.h - what the programs say when a run cannot go as usual, and the
// status each situation ends with: the one table of them, which the
// README's table of messages and statuses follows. The machinery returns a
// Situation; only the public operations, the check pass and the session
// print one or end the process with it. Knows nothing of the records.
#pragma once

#include <sys/types.h>

// The register's file, in the working directory.
inline constexpr char NOM_FICHIER[] = "part2.don";

enum class Situation {
    aucune,          // nothing to say: the operation went as usual
    illisible,       // "pb ouv file" (no line end): the check pass had nothing to read; status 0
    occupe,          // another program holds the register
    refusee,         // "pb ouv fichier part2.don": part2.don or its directory cannot be written
    echecEcriture,   // "pb ecriture fichier part2.don": a write, flush, fsync or the rename failed
    modifie,         // part2.don changed behind the lock: the check pass leaves it
    modifieSaisie,   // the same in a session, whose last change is then lost
    plusDeMemoire,   // "pb malloc" (no line end)
    temporaireRepertoire,  // part2.don.tmp is a directory: no save can replace it
    temporaireAutrui,      // part2.don.tmp is another user's, in a sticky directory
    groupePerdu,     // the new file could not keep the group that shared the old one
    proprietairePerdu,  // the new file could not keep the owner, who would lose an access they had
    modifieVerification,  // the check pass: part2.don saved by another program during the pass; status 0
};

// Why a lock file cannot serve as the register's lock.
enum class FauteVerrou {
    aucune,
    lien,               // a symbolic link
    tube,               // a FIFO
    repertoire,         // a directory
    special,            // a socket, a device
    ferme,              // it does not open for writing to this user, who may write the register
    tropOuvert,         // it opens to others than the register's writers, and this user may not mend it
    autreProprietaire,  // it is owned by a user who may not write the register
};

// "part2.don.verrou ne peut pas servir de verrou : c'est un tube nommé",
// naming the lock file `fichier`: no save is made.
void signalerVerrou(const char* fichier, FauteVerrou f);
// The errno of a failed write, said with echecEcriture (0: none known).
void noterRaisonEcriture(int raison);

// The status a situation ends the process with: 0 or -1.
int statutDe(Situation s);
// Prints the message of `s` (none for aucune) on standard output.
void signaler(Situation s);
// Prints the message of `s`, then ends the process with its status.
[[noreturn]] void terminer(Situation s);

// "part2.don n'est pas un fichier ordinaire : c'est un tube nommé", for a
// file of type `mode` (its st_mode); such a run ends with -1.
void signalerNature(mode_t mode);
// The same for the file named `nom`; S_IFLNK is a symbolic link that
// leads nowhere.
void signalerNatureDe(const char* nom, mode_t mode);
// "part2.don, ligne L : motif, fichier non réécrit": the loader's first
// fault; the file is then left as it was and the run ends with -1.
void signalerFaute(long ligne, const char* motif);
// The system's reason `erreur` (an errno) in French, the one table of them
// for every line that says why a call failed, the machinery's, the
// session's and the screens' alike: the process's locale is never asked.
// "erreur système N" for one the table does not hold, in the calling
// thread's own buffer, good until its next call.
const char* raisonEnFrancais(int erreur);

// The line on standard error when standard output itself failed:
// "<programme> : écriture <quoi> impossible" then " : <reason in French>"
// when `raison` (an errno) is not 0.
void signalerSortieImpossible(const char* programme, const char* quoi, int raison);

// Status of a run that could not read or write its standard streams.
inline constexpr int STATUT_ECHEC = -1;
