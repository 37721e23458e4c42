// concurrence_sessions_test.cpp - clerks' sessions saving on one register
// at once: no change lost, a change that no longer applies said and dropped.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "concurrence.h"

namespace {

// What a session alone printed after its first menu: its dialogues.
std::string apresLeDebut(const std::string& sortie) {
    const std::string debut = attendus::QUITTER + attendus::MENU;
    if (sortie.compare(0, debut.size(), debut) != 0) throw std::runtime_error("a session's output that does not start as one");
    return sortie.substr(debut.size());
}

// ---------------------------------------------------------------- sessions together

// Which part of its dialogue a session is given at a step.
enum class Morceau { jusquALaPause, suite, entier };

struct Etape {
    int session;
    Morceau morceau;
};

// Two clerks, each adding a choice to a candidate of their own: both
// changes are kept, whichever saves first. The one that saves second
// finds the file changed and says so when it looked its candidate up
// before the other's save; otherwise its lookup read the file again.
TEST_P(SurChaqueMenu, DeuxSessionsAucunAjoutPerdu) {
    struct Ordre {
        const char* nom;
        std::vector<Etape> etapes;
        int premiere;  // the session that saves first
        bool relue;    // the other one's save reads part2.don again
    };
    const Ordre ORDRES[] = {
        {"the first to look up saves first",
         {{0, Morceau::jusquALaPause}, {1, Morceau::jusquALaPause}, {0, Morceau::suite}, {1, Morceau::suite}}, 0, true},
        {"the last to look up saves first",
         {{0, Morceau::jusquALaPause}, {1, Morceau::jusquALaPause}, {1, Morceau::suite}, {0, Morceau::suite}}, 1, true},
        {"one saves before the other looks up", {{0, Morceau::entier}, {1, Morceau::entier}}, 0, false},
    };
    const EnDeuxTemps dialogues[2] = {ajout(nomDe(1), "Paris"), ajout(nomDe(2), "Nice")};
    for (const Ordre& o : ORDRES) {
        SCOPED_TRACE(o.nom);
        const int seconde = 1 - o.premiere;
        const Seul d1 = seulIci(dialogues[o.premiere].entier());
        const Seul d2 = seulIci(dialogues[seconde].entier(), d1.fichier);
        ecrireFichier(d / "part2.don", grosRegistre());
        Enfant sessions[2] = {ouvrirSession(d.chemin), ouvrirSession(d.chemin)};
        for (const Etape& e : o.etapes) {
            const EnDeuxTemps& dlg = dialogues[e.session];
            if (e.morceau == Morceau::jusquALaPause) taper(sessions[e.session], dlg.jusquALaPause, dlg.pause);
            if (e.morceau == Morceau::suite) taper(sessions[e.session], dlg.suite, f.pret);
            if (e.morceau == Morceau::entier) taper(sessions[e.session], dlg.entier(), f.pret);
        }
        for (Enfant& s : sessions) terminerSession(s);
        EXPECT_EQ(sessions[0].statut, 0);
        EXPECT_EQ(sessions[1].statut, 0);
        EXPECT_TRUE(memesOctets(sessions[o.premiere].lu, d1.sortie));
        EXPECT_TRUE(memesOctets(sessions[seconde].lu, o.relue ? f.dire(d2.sortie, f.relu) : d2.sortie));
        EXPECT_TRUE(memesOctets(lireFichier(d / "part2.don"), d2.fichier));
    }
}

// A clerk's change that the other clerk's saved change has made
// impossible: its save reads part2.don again, says why the change no
// longer applies and saves nothing; the session goes on with the file as
// read, where the clerk's next change is made and saved without a word.
TEST_F(Concurrence, UneModificationQuiNeTientPlus) {
    struct Refus {
        const char* nom;
        EnDeuxTemps retenue;  // the change that no longer applies, its clerk paused in it
        std::string autre;    // the other clerk's dialogue, saved meanwhile
        std::string avant;    // what the session printed last before its line
        std::string raison;
    };
    const Refus REFUS[] = {
        {"an added choice, its candidate taken out meanwhile (its last choice deleted, then o)",
         ajoutEnDeuxTemps(nomDe(1), "Paris"), "1\n3\n1\nPhysique\no\n", attendus::Q_DEPARTEMENT,
         "le candidat 1 n'est plus au registre"},
        {"an added choice, the same course given to the candidate meanwhile: a course once, checked again",
         ajoutEnDeuxTemps(nomDe(1), "Paris"), ajout(nomDe(1), "Paris"), attendus::Q_DEPARTEMENT,
         "le candidat 1 a déjà un choix Paris, Droit"},
        {"a replaced choice, deleted meanwhile", {"1\n2\n2\nPhysique\n", attendus::Q_VILLE, "Lille\nChimie\n"},
         "1\n3\n2\nPhysique\nn\n", attendus::Q_DEPARTEMENT,
         "le choix Grenoble, Physique du candidat 2 n'est plus au registre"},
        {"a new candidate, its number given to another one created meanwhile",
         {"1\n1\nNouveau\no\n99999\n", attendus::Q_PRENOM, "Anne\n10\n10\n10\n10\n1\nParis\nDroit\n"},
         "1\n1\nAutre\no\n99999\nMarc\n11\n11\n11\n11\n1\nLyon\nArt\n", attendus::Q_DEPARTEMENT,
         "le numéro 99999 est maintenant celui de Autre Marc"},
        {"a candidate taken out after its last choice, given a choice meanwhile",
         {"1\n3\n3\nPhysique\n", attendus::Q_RETIRER, "o\n"}, ajout(nomDe(3), "Paris"), attendus::Q_RETIRER,
         "le candidat 3 a de nouveau des choix"},
    };
    const std::string ENSUITE = ajout(nomDe(9), "Nice");
    for (const Refus& r : REFUS) {
        SCOPED_TRACE(r.nom);
        const Seul autre = seulSur(Menu::simple, r.autre);
        const Seul ensuite = seulSur(Menu::simple, ENSUITE, autre.fichier);
        ecrireFichier(d / "part2.don", grosRegistre());
        Enfant retenue = ouvrirSession(d.chemin, Menu::simple);
        taper(retenue, r.retenue.jusquALaPause, r.retenue.pause);
        Enfant session = ouvrirSession(d.chemin, Menu::simple);
        taper(session, r.autre, attendus::MENU);
        terminerSession(session);
        EXPECT_EQ(session.statut, 0);
        EXPECT_TRUE(memesOctets(session.lu, autre.sortie));
        taper(retenue, r.retenue.suite, attendus::MENU);
        EXPECT_TRUE(memesOctets(lireFichier(d / "part2.don"), autre.fichier));
        taper(retenue, ENSUITE, attendus::MENU);
        terminerSession(retenue);
        EXPECT_EQ(retenue.statut, 0);
        EXPECT_TRUE(finitPar(retenue.lu, r.avant + attendus::nonEnregistre(r.raison) + attendus::MENU +
                                             apresLeDebut(ensuite.sortie)))
            << retenue.lu.substr(retenue.lu.size() - std::min<size_t>(retenue.lu.size(), 300));
        EXPECT_EQ(occurrences(retenue.lu, attendus::RELU), 0u);
        EXPECT_TRUE(memesOctets(lireFichier(d / "part2.don"), ensuite.fichier));
    }
}

// Three clerks, five changes each, their dialogues interleaved: each
// round, all three look their candidates up, then each types the rest and
// saves. None is lost; the second and third saves of a round find the
// file changed since their lookup and say so, the first's lookup had read
// the last round's saves.
TEST_P(SurChaqueMenu, TroisSessionsQuinzeChangements) {
    const char* const VILLES[] = {"Paris", "Nice", "Lyon", "Lille", "Rome"};
    std::vector<std::vector<EnDeuxTemps>> dialogues(3);
    std::string tout;  // the fifteen in the order they are saved
    for (int tour = 0; tour < 5; ++tour)
        for (int s = 0; s < 3; ++s) {
            dialogues[s].push_back(ajout(nomDe(1 + s * 5 + tour), VILLES[tour]));
            tout += dialogues[s].back().entier();
        }
    const Seul attendu = seulIci(tout);
    Enfant sessions[3] = {ouvrirSession(d.chemin), ouvrirSession(d.chemin), ouvrirSession(d.chemin)};
    for (int tour = 0; tour < 5; ++tour) {
        for (int s = 0; s < 3; ++s) taper(sessions[s], dialogues[s][tour].jusquALaPause, dialogues[s][tour].pause);
        for (int s = 0; s < 3; ++s) taper(sessions[s], dialogues[s][tour].suite, f.pret);
    }
    for (Enfant& s : sessions) terminerSession(s);
    const size_t relues[3] = {0, 5, 5};
    for (int s = 0; s < 3; ++s) {
        SCOPED_TRACE("session " + std::to_string(s));
        EXPECT_EQ(sessions[s].statut, 0);
        EXPECT_EQ(occurrences(sessions[s].lu, f.relu), relues[s]);
        EXPECT_EQ(sessions[s].luErreurs, "");
    }
    EXPECT_TRUE(memesOctets(lireFichier(d / "part2.don"), attendu.fichier));
}

}  // namespace
