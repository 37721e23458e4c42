// concurrence_tue_test.cpp - a holder of the register's lock killed in its
// save or its listing: what it leaves, and the next run that goes on at once.
#include <gtest/gtest.h>

#include <csignal>

#include <chrono>
#include <string>
#include <vector>

#include "concurrence.h"

namespace {

// ---------------------------------------------------------------- a holder killed

// A holder killed in its save leaves the old file whole, its temporary
// file and its lock file; killed as its save goes on, the old file or the
// complete new one. The kernel drops the lock: the next run proceeds at
// once and removes what was left.
// Run on the application menu: a save is caught in its walk by its output
// left unread, which the screens' save, printing nothing, cannot be.
TEST_F(Concurrence, UnDetenteurTueNeBloquePasLaSuite) {
    struct Mort {
        const char* nom;
        const char* programme;
        int apresMs;  // how long its walk runs again before the kill; < 0: killed while held in it
    };
    const Mort MORTS[] = {
        {"tpart2 held in its listing, which holds nothing", TPART2, -1},
        {"a session as its save's temporary file appears", CANDIDATURES, 0},
        {"a session 2 ms after its save's walk goes on", CANDIDATURES, 2},
        {"a session 20 ms after its save's walk goes on", CANDIDATURES, 20},
        {"a session 80 ms after its save's walk goes on", CANDIDATURES, 80},
    };
    const std::string dialogue = ajout(nomDe(1), "Paris");
    const Seul passeSeule = seul(TPART2, "");
    const Seul sessionSeule = seulSur(Menu::simple, dialogue);
    const std::vector<std::string> restes = {"part2.don", "part2.don.tmp", "part2.don.verrou"};
    for (const Mort& m : MORTS) {
        SCOPED_TRACE(m.nom);
        const bool session = m.programme == std::string(CANDIDATURES);
        Enfant e;
        // A session saves, then lists: its save holds on nothing, and a poll
        // may fall between two of its steps. Tried again until one catches
        // it with its temporary file open.
        for (int essai = 0;; ++essai) {
            ecrireFichier(d / "part2.don", grosRegistre());
            e = session ? ouvrirSession(d.chemin, Menu::simple) : lancerEnFond(TPART2, d.chemin);
            if (!session) {
                attendreSortiePleine(e);
                break;
            }
            ecrire(e, dialogue);
            if (attendreSauvegarde(e)) break;
            finir({&e});
            if (essai == 9) GTEST_SKIP() << "no poll fell within the session's save in ten tries";
        }
        const std::vector<std::string> laisses = session ? restes : std::vector<std::string>{"part2.don"};
        if (m.apresMs < 0) {
            EXPECT_EQ(horsJournal(d.entrees()), laisses);
        } else {
            e.lireSortie = true;
            const auto fin = Horloge::now() + std::chrono::milliseconds(m.apresMs);
            ASSERT_TRUE(suivreJusquA({&e}, sondage, [&] { return e.fini() || Horloge::now() >= fin; }));
        }
        kill(e.pid, SIGKILL);
        finir({&e});
        EXPECT_EQ(e.statut, 128 + SIGKILL);
        const std::string laisse = lireFichier(d / "part2.don");
        if (m.apresMs < 0) {
            EXPECT_EQ(laisse, grosRegistre());
            EXPECT_EQ(horsJournal(d.entrees()), laisses);
        } else {
            EXPECT_TRUE(laisse == grosRegistre() || laisse == sessionSeule.fichier)
                << "neither the old file nor the new one";
        }
        Enfant suite = lancerEnFond(TPART2, d.chemin);
        finir({&suite});
        EXPECT_EQ(suite.statut, 0);
        EXPECT_EQ(suite.lu.find(OCCUPE), std::string::npos);
        EXPECT_TRUE(memesOctets(lireFichier(d / "part2.don"),
                                laisse == grosRegistre() ? passeSeule.fichier : sessionSeule.fichier));
        EXPECT_EQ(horsJournal(d.entrees()), std::vector<std::string>{"part2.don"});
    }
}

}  // namespace
