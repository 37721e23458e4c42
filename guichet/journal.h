// journal.h - the register's memory: part2.don.journal beside the file
// part2.don leads to, one line a change saved by a session, never
// rewritten, only appended to (its format: part2.don(5)).
//
// How the journal and the file agree: under the register's lock, before
// the rename, a session appends the lines of its changes, each naming the
// file they were made on, and puts them on disk; once the new file is in
// place it appends a line `confirme` for them, or `sans-suite` when the
// save failed and the old file stayed. A session killed between the two
// leaves its lines unsettled: the next session that holds the lock settles
// them before it writes anything. When part2.don is still the file they
// name, the rename never came: sans-suite; otherwise the file as it now is
// tells whether they are in it. A reader without the lock takes unsettled
// lines for changes not (yet) made.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "part2/changement.h"
#include "socle/verrou.h"

// A candidate as it was: its record and its choices in list order, or none.
struct Photo {
    bool present = false;
    Candidat fiche{};  // fiche.choix always nullptr
    std::vector<Choix> choix;
};

enum class SorteLigne {
    creation, ajout, remplacement, suppression, correction, retrait,  // changes
    confirme,   // the changes numbered `reference` to `candidat` are in part2.don
    sansSuite,  // those changes never reached part2.don
    exterieur,  // part2.don was found changed by another program
    inconnue,
};

// One line of the journal, read or to be written.
struct LigneJournal {
    long numero = 0;          // order in the journal, from 1
    std::string date;         // ISO 8601, to the second, with the zone's offset
    std::string utilisateur;  // login name of the real uid
    SorteLigne sorte = SorteLigne::inconnue;
    long reference = 0;       // a change: the change it undoes (0 none); confirme/sans-suite: the first settled
    long candidat = 0;        // a change: the candidate's number; confirme/sans-suite: the last settled
    Photo avant, apres;
    std::string fichier;      // identity of part2.don: a change's, the one it was made on; otherwise, the one found
    long debut = -1;          // offset of the line in the journal, when read
};

// A change applied and what it did to its candidate: the journal's line to be.
struct Trace {
    Changement changement;
    Photo avant, apres;
};

// The same record (its number aside) and the same choices, in any order.
bool memePhoto(const Photo& a, const Photo& b);
// The candidate numbered `numero` in `l` as it is now.
Photo photoDuCandidat(ListeCandidat l, int numero);
// The candidate of node `m` (none when null).
Photo photoDuMaillon(const MaillonCandidat* m);

// appliquerChangement, and when it applies, its trace pushed on `traces`.
Application appliquerEtTracer(ListeCandidat& l, const Changement& c, std::vector<Trace>& traces);

// part2.don.journal of the register `r` (resolved); empty when r.cible is.
std::string cheminJournal(const Registre& r);
// part2.don in the working directory resolved without a lock, into `r`.
void resoudreSansVerrou(Registre& r);

// The line as written, its control sum and line end included.
std::string formerLigneJournal(const LigneJournal& l);
// A line (without its end) read back; false when it is damaged: a cut
// write, a control sum that does not match, a field that does not read.
bool lireLigneJournal(const std::string& texte, LigneJournal& l);
// Only the fields that judge the line (see LueDuJournal), without its control sum.
bool lireEnTeteJournal(const std::string& texte, LigneJournal& l);

// Reads the journal `chemin` from its end, blocks at a time, calling `voir`
// for each whole line, newest first, until it returns false. A last line
// without its end (a cut write) and any line whose fields do not read are
// given with `abimee` true and are never changes. Only the fields that
// judge a line are read (its number, user, kind, reference, candidate and
// file; no date, no record): lireLigneJournal on `texte` reads the rest,
// and checks its control sum, for the lines kept. False when the journal
// cannot be opened (none: true, nothing seen).
struct LueDuJournal {
    LigneJournal ligne;
    const std::string* texte = nullptr;  // the line, without its end
    bool abimee = false;
    bool derniere = false;  // the last bytes of the journal, without line end
};
template <class F>
bool lireAReboursJournal(const std::string& chemin, F voir);
bool parcourirAReboursJournal(const std::string& chemin, bool (*voir)(const LueDuJournal&, void*), void* contexte);
template <class F>
bool lireAReboursJournal(const std::string& chemin, F voir) {
    return parcourirAReboursJournal(
        chemin, [](const LueDuJournal& l, void* c) { return (*static_cast<F*>(c))(l); }, &voir);
}

// What a reader from the end has seen of the settling lines, to judge the
// change lines before them: one settled confirme is in part2.don, one
// settled sans-suite is not; an unsettled one (the journal's last lines)
// is when part2.don is no longer the file it names.
struct Rebours {
    std::map<long, long> confirmes;  // first number settled confirme, and the last
    std::map<long, long> sansSuite;  // settled sans-suite
    bool regle = false;           // a settling line was seen: every change line before it is settled
    std::string identite;         // part2.don now (identiteDe)
};
// Fed each line read from the end, newest first: whether it is a change in
// part2.don (false for every other line).
bool changementAuRegistre(Rebours& r, const LigneJournal& l);

// The identity of the file `cible` now, as a line names it; "-" when there is none.
std::string identiteDe(const std::string& cible);

// Under the register's lock, before a save: settles the lines a killed
// session left, says in a line that part2.don was changed by another
// program since the last line, and gives the number the next line takes.
// False when the journal cannot be written (the line said why): the save
// must not be made.
bool reglerJournal(const Registre& r, long& prochain);

// The candidate field of a line `exterieur` that names no candidate: the
// file changed, what in it is not known; or it was written again by
// another program (tpart2's sorted rewrite) with every candidate as it was.
constexpr long EXTERIEUR_INCONNU = 0;
constexpr long EXTERIEUR_SANS_CHANGEMENT = -1;
// Whether the line (read whole) is another program's change of one
// candidate, with its record before and after.
bool exterieurDuCandidat(const LigneJournal& l);

// A session that has just read part2.don again, without the lock, found
// it changed: the register it held (`tenue`, read from or saved as the
// file `identiteTenue`, with nothing of its own applied when `comparable`)
// and the one just read (`lue`, from the file `identiteLue`).
struct Relecture {
    std::string identiteTenue, identiteLue;
    ListeCandidat tenue = nullptr, lue = nullptr;
    bool comparable = false;
};
// A candidate another program created (avant null), removed (apres null) or changed.
struct EcartRelu {
    long numero;
    const MaillonCandidat* avant;
    const MaillonCandidat* apres;
};

// The candidates that differ between `tenue` and `lue` (the same number,
// another record or other choices; a number in one only), by number.
std::vector<EcartRelu> ecartsRelus(ListeCandidat tenue, ListeCandidat lue);
// The identity of the file `i` describes, as identiteDe writes it.
std::string texteIdentite(const Identite& i);
// Journals at once another program's change the reread saw, as the next
// save's settling would, and so only once however many sessions read it:
// with the lock taken without waiting (when `r` does not hold it already;
// another writer holding it settles the journal itself), by a user who may
// write the register and its journal. When the journal's last settling line
// names the file the session held and nothing came since, each candidate
// created, removed or changed between the two registers gets its line;
// otherwise one line names the file found. Never waits, never fails the
// session: a journal that cannot be written is said, and the session goes on.
void journaliserRelecture(const Registre& r, const Relecture& relu);

// Appends the lines of `traces` (numbered from `premier`) made on the file
// `r` describes, and puts them on disk; false, after the line that says
// why, when it could not.
bool ecrireIntentions(const Registre& r, const std::vector<Trace>& traces, long premier);
// After the save: confirme (with the new file's identity) or sans-suite.
void conclureIntentions(const Registre& r, long premier, long dernier, bool enregistre);

// Why no line could be added to the journal of `r` (resolved), as a
// session says it at its start: one that exists and is not a regular file
// that this user may write; nullptr otherwise. Touches nothing.
const char* obstacleDuJournal(const Registre& r);

// The call of the register's owner, under its lock, before a save: the
// journal settled (what a killed save left open) and the lines of the last
// `k` traces written from `premier` on. False, after the line that says why
// (ended first when `ligneOuverte`), when they could not be: the save must
// not be made, and the session ends as after a failed write.
bool journaliserAvantSauvegarde(const Registre& r, const std::vector<Trace>& traces, size_t k, long& premier,
                                bool& ligneOuverte);

// The login name of the real uid, or its number.
std::string utilisateurReel();
// Now, ISO 8601 with the zone's offset.
std::string dateMaintenant();
