// concurrence.h - what the cases of programs that meet on one register
// share: programs started in the background and driven through pipes,
// part2.don read again and again while they run, what each program makes
// of a register alone, and the fixtures that hold it together.
//
// Every case runs real processes. While they run, part2.don is read again
// and again: each time it must load whole (a torn file, such as a half
// written temporary renamed over it, would not). Each status must say what
// happened to the file, and no change may vanish without a message.
//
// The lock is held for a write alone: by tpart2 after its listing, by a
// session to save; nobody takes it to read. tpart2 waits for it 30 s at
// most, a session as long as it takes. A tpart2 is caught in its listing by
// leaving its output unread: the full pipe holds it there, holding nothing.
// A session is caught in its save by the same means on the application
// menu, whose listing is printed in the save's walk. A clerk is caught typing by
// sending a dialogue in two parts and waiting for the prompt between them.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "outils.h"
#include "registres.h"
#include "journal_accord.h"
#include "textes_menu.h"

using Horloge = std::chrono::steady_clock;

inline constexpr char OCCUPE[] = "part2.don est utilisé par un autre programme, réessayez plus tard\n";
inline constexpr unsigned DELAI_ENFANT = 120;  // seconds; SIGALRM ends a child that hangs

// A program started in the background, its standard input and output on
// pipes that the test drives.
struct Enfant {
    pid_t pid = -1;
    int entree = -1;
    int sortie = -1;
    int erreurs = -1;
    bool lireSortie = true;  // false: its output is left in the pipe, which fills and holds it
    std::string lu;
    std::string luErreurs;
    int statut = -1;  // once ended: exit status, or 128 + signal
    bool fini() const { return statut >= 0; }
};

// candidatures on `menu`; the menu does not matter to tpart2.
Enfant lancerEnFond(const char* programme, const std::string& dossier, Menu menu = Menu::simple);
void fermerEntree(Enfant& e);
void ecrire(Enfant& e, const std::string& octets);
// Reads what the child printed, and notes its end.
void suivre(Enfant& e);

// Reads part2.don over and over while the programs run: every reading must
// load whole.
struct Sondage {
    std::string fichier;
    std::vector<std::string> admis;  // what a program that ignores the lock may leave
    // The next reading waits ten times as long as the last one took: a
    // reading of a big register in the test's process (slow under the
    // sanitizers) would otherwise leave the children's pipes undrained and
    // hold them back.
    Horloge::time_point prochaine{};
    long lectures = 0;
    long absences = 0;
    std::vector<std::string> fautes;

    void sonder();
};

// Follows the children and sounds the file until `fait` holds; false when
// that takes longer than the children may live.
bool suivreJusquA(std::vector<Enfant*> enfants, Sondage& s, const std::function<bool()>& fait);
bool tousFinis(const std::vector<Enfant*>& enfants);

bool finitPar(const std::string& s, const std::string& fin);
size_t occurrences(const std::string& s, const std::string& motif);

// What a program makes of a register when it runs alone, the big one by
// default, candidatures on `menu`; each asked once.
Seul seul(const char* programme, const std::string& entree, const std::string& registre = grosRegistre(),
          Menu menu = Menu::simple);
// What a session on a menu alone made of `entree`.
Seul seulSur(Menu menu, const std::string& entree, const std::string& registre = grosRegistre());

// The surname of candidate `k` of the big register.
std::string nomDe(int k);
// An added choice, on candidates with one choice in Grenoble.
std::string ajout(const std::string& nom, const std::string& ville);

// The same, in two parts: up to the lookup of the surname, after which the
// clerk is at the city prompt; then the choice typed.
struct EnDeuxTemps {
    std::string jusquALaPause;
    std::string pause;  // the prompt the session waits at
    std::string suite;
    std::string entier() const { return jusquALaPause + suite; }
};

EnDeuxTemps ajoutEnDeuxTemps(const std::string& nom, const std::string& ville);

// What a session alone printed, with `ligne` before its last menu: the
// line of a save that found part2.don changed.
std::string avantLeDernierMenu(const std::string& sortie, const std::string& ligne);

// How a test drives a session on each menu: the same change, an added
// choice, typed on either.
struct FaconDeMenu {
    const char* nom;
    std::string pret;  // what the session prints last when it waits for the next change
    // The choice typed, in two parts: up to the lookup, after which the
    // clerk is at the city prompt; then the rest, back to `pret`.
    EnDeuxTemps (*ajout)(const std::string& nom, const std::string& ville);
    std::string derniereQuestion;  // the prompt after which the save begins
    // What a session alone printed, with `ligne` where a save that found
    // part2.don changed says so.
    std::string (*dire)(const std::string& sortie, const std::string& ligne);
    // The line that says a save found part2.don changed, as this menu
    // prints it: the screens break it between words within 80 columns.
    std::string relu;
};

const FaconDeMenu& facon(Menu menu);

class Concurrence : public ::testing::Test {
protected:
    DossierTemporaire d;
    Sondage sondage;
    void SetUp() override {
        ecrireFichier(d / "part2.don", grosRegistre());
        sondage.fichier = d / "part2.don";
    }
    // Whatever happened, the last run leaves part2.don alone: neither its
    // temporary file nor its lock file (a holder killed leaves both, and the
    // tests that kill one run another after it).
    void TearDown() override {
        EXPECT_TRUE(sondage.fautes.empty()) << sondage.fautes.front();
        EXPECT_EQ(sondage.absences, 0) << "part2.don was missing while the programs ran";
        EXPECT_GT(sondage.lectures, 0);
        EXPECT_EQ(horsJournal(d.entrees()), std::vector<std::string>{"part2.don"}) << "a temporary or lock file was left";
        EXPECT_EQ(desaccordJournal(d.chemin), "");
    }
    // Follows the session until what it printed after its first `depuis`
    // bytes ends with `fin` (or holds it, with `dedans`); it must not end.
    void attendreTexte(Enfant& e, size_t depuis, const std::string& fin, bool dedans = false) {
        ASSERT_TRUE(suivreJusquA({&e}, sondage, [&] {
            if (e.fini()) return true;
            if (dedans) return e.lu.find(fin, depuis) != std::string::npos;
            return e.lu.size() > depuis && finitPar(e.lu, fin);
        }));
        ASSERT_FALSE(e.fini()) << e.lu.substr(depuis, 400);
    }
    // Types `octets` into the session and follows it until it prints `fin`
    // last: the prompt it waits at.
    void taper(Enfant& e, const std::string& octets, const std::string& fin) {
        const size_t depuis = e.lu.size();
        ecrire(e, octets);
        attendreTexte(e, depuis, fin);
    }
    // Until the session has printed its first menu and waits for an answer.
    void attendreMenu(Enfant& e, Menu menu) {
        const std::string& pret = facon(menu).pret;
        ASSERT_TRUE(suivreJusquA({&e}, sondage, [&] { return e.fini() || finitPar(e.lu, pret); }));
        ASSERT_FALSE(e.fini()) << e.lu;
    }
    Enfant ouvrirSession(const std::string& dossier, Menu menu) {
        Enfant e = lancerEnFond(CANDIDATURES, dossier, menu);
        attendreMenu(e, menu);
        return e;
    }
    // Until the session's save has its temporary file open, its output read
    // meanwhile; false when it ended first, its save done between two polls.
    bool attendreSauvegarde(Enfant& e) {
        const std::string temporaire = d / "part2.don.tmp";
        EXPECT_TRUE(suivreJusquA({&e}, sondage, [&] { return e.fini() || existe(temporaire); }));
        return !e.fini();
    }
    // Until the program's output fills its pipe, which nobody reads.
    void attendreSortiePleine(Enfant& e) {
        e.lireSortie = false;
        ASSERT_TRUE(suivreJusquA({&e}, sondage, [&] {
            int enAttente = 0;
            return e.fini() ||
                   (ioctl(e.sortie, FIONREAD, &enAttente) == 0 && enAttente >= fcntl(e.sortie, F_GETPIPE_SZ));
        }));
        ASSERT_FALSE(e.fini()) << e.lu;
    }
    void finir(std::vector<Enfant*> enfants) {
        for (Enfant* e : enfants) e->lireSortie = true;
        ASSERT_TRUE(suivreJusquA(enfants, sondage, [&] { return tousFinis(enfants); }));
    }
    // Closes the session's input (the end of the clerk's typing) and waits for its end.
    void terminerSession(Enfant& session) {
        fermerEntree(session);
        finir({&session});
    }
    // A tpart2 run to its end in `dossier`, none other running meanwhile:
    // the same as alone.
    void tpart2CommeSeul(const std::string& dossier) {
        const Seul attendu = seul(TPART2, "");
        Enfant passe = lancerEnFond(TPART2, dossier);
        finir({&passe});
        EXPECT_EQ(passe.statut, 0);
        EXPECT_TRUE(memesOctets(passe.lu, attendu.sortie));
        EXPECT_EQ(passe.luErreurs, "");
    }
};

// The cases that a clerk meets on either menu, run on both.
class SurChaqueMenu : public Concurrence, public ::testing::WithParamInterface<Menu> {
protected:
    const FaconDeMenu& f = facon(GetParam());
    Enfant ouvrirSession(const std::string& dossier) { return Concurrence::ouvrirSession(dossier, GetParam()); }
    EnDeuxTemps ajout(const std::string& nom, const std::string& ville) const { return f.ajout(nom, ville); }
    Seul seulIci(const std::string& entree, const std::string& registre = grosRegistre()) const {
        return seulSur(GetParam(), entree, registre);
    }
};
