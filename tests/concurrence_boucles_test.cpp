// concurrence_boucles_test.cpp - check passes run again and again while
// sessions save, up to five clerks typing at once round after round.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "concurrence.h"

namespace {

// Check passes run again and again on 150,000 candidates while a session
// saves four changes: each waits for the other's save instead of refusing,
// every pass ends with 0, and all four changes are in the file.
TEST_P(SurChaqueMenu, SixPassesPendantQuatreEnregistrements) {
    static const std::string grand = registreEnDesordre(150000, 1);
    ecrireFichier(d / "part2.don", grand);
    std::string changements;
    for (int k = 1; k <= 4; ++k) changements += ajout(nomDe(k), "Paris").entier();
    const Seul attendu = seulIci(changements, grand);

    std::vector<Enfant> passes;
    passes.reserve(6);
    Enfant session = ouvrirSession(d.chemin);
    // Two passes at a time, until six have run.
    auto piloter = [&](const std::function<bool()>& fait) {
        ASSERT_TRUE(suivreJusquA({&session}, sondage, [&] {
            size_t enCours = 0;
            for (Enfant& p : passes) {
                suivre(p);
                if (!p.fini()) ++enCours;
            }
            if (passes.size() < 6 && enCours < 2) passes.push_back(lancerEnFond(TPART2, d.chemin));
            return fait();
        }));
    };
    for (int k = 1; k <= 4; ++k) {
        const size_t depuis = session.lu.size();
        ecrire(session, ajout(nomDe(k), "Paris").entier());
        piloter([&] { return session.fini() || (session.lu.size() > depuis && finitPar(session.lu, f.pret)); });
    }
    fermerEntree(session);
    piloter([&] {
        if (!session.fini() || passes.size() < 6) return false;
        for (const Enfant& p : passes)
            if (!p.fini()) return false;
        return true;
    });
    EXPECT_EQ(session.statut, 0);
    EXPECT_EQ(session.luErreurs, "");
    for (const Enfant& p : passes) {
        EXPECT_EQ(p.statut, 0) << p.lu.substr(p.lu.size() - std::min<size_t>(p.lu.size(), 200));
        EXPECT_EQ(p.lu.rfind("avantouverture\napres ouverture\napres chargement\n", 0), 0u);
        EXPECT_TRUE(finitPar(p.lu, "apres affichage\n") || finitPar(p.lu, "apres affichage\n" + attendus::MODIFIE_PENDANT));
        EXPECT_EQ(p.luErreurs, "");
    }
    EXPECT_TRUE(memesOctets(lireFichier(d / "part2.don"), attendu.fichier));
}

// Five clerks, four changes each, typed at once round after round, while
// check passes run two at a time, again and again: no reading of
// part2.don ever finds it torn, every pass ends with 0, every change is
// confirmed and in the file, and nothing else changed.
TEST_P(SurChaqueMenu, CinqSessionsEtDesPassesEnBoucle) {
    constexpr int SESSIONS = 5, TOURS = 4;
    const char* const VILLES[] = {"Paris", "Nice", "Lyon", "Lille"};
    std::vector<std::vector<std::string>> dialogues(SESSIONS);
    std::string tout;
    for (int tour = 0; tour < TOURS; ++tour)
        for (int k = 0; k < SESSIONS; ++k) {
            dialogues[k].push_back(ajout(nomDe(1 + k * TOURS + tour), VILLES[tour]).entier());
            tout += dialogues[k].back();
        }
    const Seul attendu = seulIci(tout);
    std::vector<Enfant> sessions;
    for (int k = 0; k < SESSIONS; ++k) sessions.push_back(ouvrirSession(d.chemin));
    std::vector<Enfant> passes;
    passes.reserve(64);
    auto piloter = [&](const std::function<bool()>& fait) {
        std::vector<Enfant*> suivis;
        for (Enfant& e : sessions) suivis.push_back(&e);
        ASSERT_TRUE(suivreJusquA(suivis, sondage, [&] {
            size_t enCours = 0;
            for (Enfant& p : passes) {
                suivre(p);
                if (!p.fini()) ++enCours;
            }
            if (enCours < 2 && passes.size() < passes.capacity()) passes.push_back(lancerEnFond(TPART2, d.chemin));
            return fait();
        }));
    };
    for (int tour = 0; tour < TOURS; ++tour) {
        std::vector<size_t> depuis;
        for (int k = 0; k < SESSIONS; ++k) {
            depuis.push_back(sessions[k].lu.size());
            ecrire(sessions[k], dialogues[k][tour]);
        }
        piloter([&] {
            for (int k = 0; k < SESSIONS; ++k)
                if (!sessions[k].fini() && !(sessions[k].lu.size() > depuis[k] && finitPar(sessions[k].lu, f.pret)))
                    return false;
            return true;
        });
    }
    for (Enfant& e : sessions) fermerEntree(e);
    piloter([&] {
        for (const Enfant& e : sessions)
            if (!e.fini()) return false;
        for (const Enfant& p : passes)
            if (!p.fini()) return false;
        return true;
    });
    for (const Enfant& e : sessions) {
        EXPECT_EQ(e.statut, 0);
        EXPECT_EQ(e.luErreurs, "");
        if (GetParam() == Menu::ecrans) {
            EXPECT_EQ(occurrences(e.lu, "Enregistré : choix "), static_cast<size_t>(TOURS));
        }
    }
    for (const Enfant& p : passes) {
        EXPECT_EQ(p.statut, 0) << p.lu.substr(p.lu.size() - std::min<size_t>(p.lu.size(), 200));
        EXPECT_TRUE(finitPar(p.lu, "apres affichage\n") || finitPar(p.lu, "apres affichage\n" + attendus::MODIFIE_PENDANT));
    }
    EXPECT_GT(passes.size(), 2u);
    EXPECT_TRUE(memesOctets(lireFichier(d / "part2.don"), attendu.fichier));
}

}  // namespace
