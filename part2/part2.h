// part2.h - the register of applications to courses of study.
//
// A register is a singly linked list of candidates in surname order; each
// candidate carries its own singly linked list of study choices in
// department order. On disk it is the text file "part2.don" in the working
// directory. Every node is a heap node made by one of the insertions below.
//
// The names declared here are the module's published interface, kept as
// its callers know them; inside the module each operation has this one name.
#pragma once

#include <cstdio>

#include "socle/registre.h"  // the records, their lists, their sort and freeing, the loader's fault

// ---------------------------------------------------------------- register
// Insertions allocate exactly one node and copy the record into it. When the
// heap is exhausted they print "pb malloc" and end the process with -1.
// Every operation that returns a head consumes the list it is given: the
// handle passed in is no longer valid, use the one returned. A record
// inserted gives its choice list to the new node, which then owns it.

// Puts a new node holding `c` at the head of `l`; returns the new head.
ListeCandidat InsertT(ListeCandidat l, Candidat c);
// Inserts `c` after every candidate whose surname is not greater; returns the head.
ListeCandidat Insert(ListeCandidat l, Candidat c);
// Puts a new node holding `c` at the head of `l`; returns the new head.
ListeChoix InsertTC(ListeChoix l, Choix c);
// Inserts `c` after every choice whose department is not greater; returns the head.
ListeChoix InsertC(ListeChoix l, Choix c);

// First node whose surname equals `nom` exactly, or nullptr.
MaillonCandidat* recherchenom(ListeCandidat l, const char* nom);
// First node whose number equals `numero`, or nullptr.
MaillonCandidat* recherchenum(ListeCandidat l, int numero);

// Unlinks the choice node `m` from the list `l` and frees it; returns the
// head. A node `m` not in `l` is left alone.
ListeChoix SupprimerChoix(ListeChoix l, MaillonChoix* m);
// Unlinks the candidate node `m` from the register `l` and frees it with its
// choice nodes; returns the head, which changes when `m` was first. A node
// `m` not in `l` is left alone.
ListeCandidat SupprimerCandidat(ListeCandidat l, MaillonCandidat* m);

// Console listing, on standard output (a failed write is not reported).
void AffC(Candidat c);              // one record, without its choices
void AffCh(Choix c);                // one choice
void AffListChoix(ListeChoix l);    // every choice of a list
void AffListeCandidat(ListeCandidat l);  // every candidate, each followed by its choices
// AffListeCandidat's bytes, but those of a text that would act on a
// terminal escaped (socle/visible.h): the application menu's listing, as
// candidatures shows every stored text. The same bytes for a register
// whose texts hold none.
void AffListeCandidatEchappe(ListeCandidat l);

// ---------------------------------------------------------------- application file

// Reads the header into `n`, then the candidate blocks of `f`, and merges them
// into `l` in surname order (choices in department order; equal keys keep
// file order). Always closes `f`. `n` keeps its value when no header can be
// read. Stops at the first fault and records it in `*erreur` when given; the
// register then holds the candidates read whole before the fault. Consumes
// `l`: use the handle returned. Prints nothing, except "pb malloc" when the
// heap is exhausted, and then ends the process with -1.
ListeCandidat Chargementlistecandidat(FILE* f, ListeCandidat l, int& n,
                                      ErreurChargement* erreur = nullptr);
// Reads one choice block from `f`, which stays open at the byte after the
// block. Reading stops at the first field that does not read; the fields
// after it stay zero or empty; nothing is reported.
Choix lireC(FILE* f);
// Reads one candidate's fixed fields (surname as a whole line); no choice
// blocks. As lireC for `f` and for what cannot be read.
Candidat lireCa(FILE* f);

// Writes the whole file "part2.don": header `n`, then the blocks of `l`.
// The old file is replaced only once the new one is complete on disk. Ends
// the process with -1, the old file untouched, after printing "pb ouv
// fichier part2.don" when it cannot be opened for writing, "pb ecriture
// fichier part2.don" when a write, the flush to disk or the rename fails,
// "pb malloc" when the heap is exhausted. Holds the register's lock
// (verrou.h) for its own length; when another program holds it, prints
// "part2.don est utilisé par un autre programme, réessayez plus tard" and
// ends the process with -1.
void Save(ListeCandidat l, int n);
// Writes the candidate blocks of `l`, each followed by its choice blocks,
// into `f`, which stays open; a failed write shows in ferror(f) only.
void saveC(ListeCandidat l, FILE* f);
// Writes the choice blocks of `l`; as saveC for `f`.
void saveChx(ListeChoix l, FILE* f);

// ---------------------------------------------------------------- forms and menu
// They read standard input one byte at a time, taking no more than the
// lines they read, and print on standard output. Every answer is a line:
// a number must be alone on its line (blank lines before it are skipped),
// otherwise the forms ask again and the menu counts it a wrong choice. A
// text longer than its field keeps the longest prefix of at most 19 bytes
// that does not end inside a UTF-8 character, says so in a line "Texte
// coupé à N octets : « … »", and the rest of its line is dropped. An
// average may have a decimal comma.

// Asks for a candidate field by field at the console; returns it with no
// choices (the count is asked, the choices are not). `*complet`, when given,
// tells whether every field was typed before the end of input; the fields
// not reached are then zero or empty.
Candidat lireCandidat(bool* complet = nullptr);
// Asks for a city and a department, each a whole line; both values are 0.
// `*complet` as for lireCandidat.
Choix lirechx(bool* complet = nullptr);

// How a dialogue of the menu ended, for a caller that runs the menu again.
struct SuiteDialogue {
    bool fini = false;          // the user chose 3, or standard input ended or failed
    bool ligneOuverte = false;  // the output stopped inside a line (a listing ending in "whybitch")
};

// Runs the application menu once on the register `l`: display, or add,
// modify or delete one choice of a candidate, create a candidate in the
// add path, remove one whose last choice is deleted. The change typed is
// applied to `l` (menu.h, changement.h), then the register is printed. The register must be in surname order, and stays
// so. Saves nothing; `*modifie`, when given, tells whether the register
// was changed, for a caller that saves it. Every change keeps nbChoix equal
// to the length of the list. The end of input ends the dialogue with
// nothing half-changed. `*suite`, when given, tells whether to stop.
void test(ListeCandidat& l, bool* modifie = nullptr, SuiteDialogue* suite = nullptr);

// ---------------------------------------------------------------- check pass

// Loads "part2.don", prints the register between trace lines and writes it
// back. Returns after "pb ouv file" when the file cannot be opened for
// reading. When the file cannot be read whole, lists what was read, then
// "apres affichage" and the line of AfficherErreurChargement, and ends the
// process with -1, leaving the file as it was. Ends the process as Save
// does when the file cannot be written, and with the line "part2.don a été
// modifié par un autre programme, fichier non réécrit" when another
// program changed it during the pass.
void testchgt();
// Prints the line that reports a loader fault, "part2.don, ligne L : motif,
// fichier non réécrit", on standard output; the check pass and candidatures
// both print it before leaving the file as it was.
void AfficherErreurChargement(const ErreurChargement& erreur);

// ---------------------------------------------------------------- command line

// The programs of the module.
enum class Programme { tpart2, candidatures };

// What the command line asked a program for, when it is to run on.
enum class Travail {
    controle,      // tpart2: the check pass
    session,       // candidatures without options: the clerk's session, on the clerk's screens (guichet.h)
    menuSimple,    // candidatures --menu-simple: the session on the application menu as it always was
    exportation,   // candidatures --export FICHIER [--force]: the register as CSV
    journal,       // candidatures --journal [NUMÉRO]: the journal of changes in French
};

struct Demande {
    Travail travail = Travail::controle;
    const char* fichier = nullptr;  // --export: the file to write; null otherwise
    bool forcer = false;            // --force: an existing `fichier` is replaced
    long candidat = -1;             // --journal NUMÉRO: that candidate's changes; -1 every change
};

// The options: "--help" or "-h" prints a short French usage of `programme`
// (what it does, the file it works on, its statuses), "--version" its
// version, both on standard output; candidatures also takes
// "--menu-simple", and "--export FICHIER" with "--force", into `*demande`.
// Arguments are taken in order: the first of --help, --version or an
// argument that starts with "-" (a lone "-" aside) and is no option of
// `programme` decides. An unknown option, --export without its file,
// --force without --export or --export with --menu-simple prints the line
// that names the fault and the usage line on standard output: a mistyped
// option must not run the program, which would rewrite part2.don. True
// when the program then ends with `statut`: 0 after the usage or version,
// 2 after a fault, -1 when standard output could not be written; `*demande`
// is filled otherwise. Other arguments are ignored; no file is touched.
bool traiterOptions(Programme programme, int argc, char** argv, int& statut, Demande* demande = nullptr);
