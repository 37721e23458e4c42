// concurrence_tpart2_test.cpp - tpart2 meeting another tpart2 or a clerk's
// session on one register, a lock held by another program, and the line
// that ends a run when that lock is held too long.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "concurrence.h"

namespace {

// What a session alone printed, with `ligne` after the first `repere`.
std::string apresLePremier(const std::string& sortie, const std::string& repere, const std::string& ligne) {
    const size_t i = sortie.find(repere);
    if (i == std::string::npos) throw std::runtime_error("a session's output without " + repere);
    return sortie.substr(0, i + repere.size()) + ligne + sortie.substr(i + repere.size());
}

// ---------------------------------------------------------------- tpart2 and tpart2

// A tpart2 whose listing nobody reads (tpart2 | less left open) holds no
// lock: another tpart2 runs to its end as alone meanwhile. The first, let
// go, finds part2.don saved since its load, and leaves it: said on a line
// of its own, status 0.
TEST_F(Concurrence, Tpart2RetenuNeRetientPersonne) {
    ASSERT_EQ(chmod((d / "part2.don").c_str(), 0640), 0);
    const Seul attendu = seul(TPART2, "");
    Enfant premier = lancerEnFond(TPART2, d.chemin);
    attendreSortiePleine(premier);
    EXPECT_EQ(d.entrees(), std::vector<std::string>{"part2.don"}) << "a lock file or a temporary file while listing";
    tpart2CommeSeul(d.chemin);
    const std::string ecrit = lireFichier(d / "part2.don");
    finir({&premier});
    EXPECT_EQ(premier.statut, 0);
    EXPECT_EQ(premier.luErreurs, "");
    EXPECT_TRUE(memesOctets(premier.lu, attendu.sortie + attendus::MODIFIE_PENDANT));
    EXPECT_TRUE(memesOctets(lireFichier(d / "part2.don"), ecrit));
    EXPECT_TRUE(memesOctets(ecrit, attendu.fichier));
    struct stat apres {};
    ASSERT_EQ(stat((d / "part2.don").c_str(), &apres), 0);
    EXPECT_EQ(apres.st_mode & 07777, 0640u);
}

// Started together: each lists as alone; the one that takes the lock
// second finds the file saved since its load when both loaded the same
// file, and leaves it, saying so. Both end with 0, the file as alone.
TEST_F(Concurrence, DeuxTpart2LancesEnsemble) {
    const Seul attendu = seul(TPART2, "");
    for (int essai = 0; essai < 3; ++essai) {
        SCOPED_TRACE("run " + std::to_string(essai));
        ecrireFichier(d / "part2.don", grosRegistre());
        Enfant a = lancerEnFond(TPART2, d.chemin);
        Enfant b = lancerEnFond(TPART2, d.chemin);
        finir({&a, &b});
        for (const Enfant* e : {&a, &b}) {
            EXPECT_EQ(e->statut, 0);
            // The one whose load came before the other's rename leaves the file to it.
            const bool laisse = finitPar(e->lu, attendus::MODIFIE_PENDANT);
            EXPECT_TRUE(memesOctets(e->lu, attendu.sortie + (laisse ? attendus::MODIFIE_PENDANT : "")));
            EXPECT_EQ(e->luErreurs, "");
        }
        EXPECT_TRUE(memesOctets(lireFichier(d / "part2.don"), attendu.fichier));
    }
}

// ---------------------------------------------------------------- tpart2 and a session

// A session holds nothing while its clerk reads or types: tpart2 runs to
// its end as alone, leaving no lock file. The session then sees the file
// rewritten: before its lookup, it reads it again without a word; after
// it, its save reads it again, makes the change on it and says so.
TEST_P(SurChaqueMenu, Tpart2PendantUneSession) {
    struct Moment {
        const char* nom;
        bool pendantLaSaisie;  // tpart2 runs at the city prompt, after the lookup; otherwise at the menu
    };
    const Moment MOMENTS[] = {
        {"the session at its menu: its lookup reads the rewritten file, silently", false},
        {"the clerk at the city prompt: the save reads the rewritten file and says so", true},
    };
    const EnDeuxTemps dialogue = ajout(nomDe(1), "Paris");
    const Seul attendu = seulIci(dialogue.entier());
    for (const Moment& m : MOMENTS) {
        SCOPED_TRACE(m.nom);
        ecrireFichier(d / "part2.don", grosRegistre());
        Enfant session = ouvrirSession(d.chemin);
        if (m.pendantLaSaisie) taper(session, dialogue.jusquALaPause, dialogue.pause);
        tpart2CommeSeul(d.chemin);
        EXPECT_EQ(horsJournal(d.entrees()), std::vector<std::string>{"part2.don"});
        taper(session, m.pendantLaSaisie ? dialogue.suite : dialogue.entier(), f.pret);
        terminerSession(session);
        EXPECT_EQ(session.statut, 0);
        EXPECT_TRUE(memesOctets(session.lu, m.pendantLaSaisie ? f.dire(attendu.sortie, f.relu) : attendu.sortie));
        EXPECT_TRUE(memesOctets(lireFichier(d / "part2.don"), attendu.fichier));
    }
}

// The register's lock taken as another program's save takes it, on the
// lock file `fichier`, and given back as it does: the file removed first.
struct PriseALaMain {
    std::string fichier;
    int fd = -1;
    explicit PriseALaMain(std::string f) : fichier(std::move(f)) {
        fd = open(fichier.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        struct flock verrou {};
        verrou.l_type = F_WRLCK;
        verrou.l_whence = SEEK_SET;
        if (fd < 0 || fcntl(fd, F_OFD_SETLK, &verrou) != 0) throw std::runtime_error("lock " + fichier);
    }
    void rendre() {
        if (fd < 0) return;
        unlink(fichier.c_str());
        close(fd);
        fd = -1;
    }
    ~PriseALaMain() { rendre(); }
};

// The lock goes with the file a link names: a session through a link in
// another directory, its change typed, waits for the program that saves
// beside the file itself, says that it waits, then reads what that
// program wrote, makes its change on it and saves through the link.
TEST_P(SurChaqueMenu, LeVerrouSuitLeLien) {
    DossierTemporaire ailleurs;
    ASSERT_EQ(symlink((d / "part2.don").c_str(), (ailleurs / "part2.don").c_str()), 0);
    const EnDeuxTemps dialogue = ajout(nomDe(1), "Paris");
    const Seul passeSeule = seul(TPART2, "");
    const Seul attendu = seulIci(dialogue.entier(), passeSeule.fichier);
    sondage.admis = {passeSeule.fichier};

    Enfant session = ouvrirSession(ailleurs.chemin);
    taper(session, dialogue.jusquALaPause, dialogue.pause);
    PriseALaMain autre(d / "part2.don.verrou");
    const size_t depuis = session.lu.size();
    ecrire(session, dialogue.suite);
    attendreTexte(session, depuis, attendus::ATTENTE, true);
    EXPECT_EQ(lireFichier(d / "part2.don"), grosRegistre()) << "the session saved while another held the lock";
    EXPECT_EQ(ailleurs.entrees(), std::vector<std::string>{"part2.don"}) << "a lock file beside the link";
    ecrireFichier(d / "nouveau", passeSeule.fichier);
    ASSERT_EQ(rename((d / "nouveau").c_str(), (d / "part2.don").c_str()), 0);
    autre.rendre();

    attendreTexte(session, depuis, f.pret);
    terminerSession(session);
    EXPECT_EQ(session.statut, 0);
    EXPECT_TRUE(memesOctets(session.lu, apresLePremier(f.dire(attendu.sortie, f.relu), f.derniereQuestion,
                                                       attendus::ATTENTE)));
    EXPECT_TRUE(estLien(ailleurs / "part2.don"));
    EXPECT_TRUE(memesOctets(lireFichier(d / "part2.don"), attendu.fichier));
    EXPECT_EQ(ailleurs.entrees(), std::vector<std::string>{"part2.don"});
}

// A tpart2 whose listing nobody reads holds nothing a clerk needs: a
// session starts, looks its candidate up, displays the register and saves
// its change meanwhile, without a wait and as alone. The pass, let go,
// finds the file saved since its load and leaves it, with 0.
TEST_P(SurChaqueMenu, UneSessionPendantUnTpart2Retenu) {
    const EnDeuxTemps dialogue = ajout(nomDe(1), "Paris");
    const Seul attendu = seulIci(dialogue.entier() + (GetParam() == Menu::simple ? "2\n" : "3\n"));
    const Seul passeSeule = seul(TPART2, "");
    sondage.admis = {attendu.fichier};
    Enfant passe = lancerEnFond(TPART2, d.chemin);
    attendreSortiePleine(passe);
    Enfant session = ouvrirSession(d.chemin);
    taper(session, dialogue.entier(), f.pret);
    taper(session, GetParam() == Menu::simple ? "2\n" : "3\n", f.pret);
    terminerSession(session);
    EXPECT_EQ(session.statut, 0);
    EXPECT_TRUE(memesOctets(session.lu, attendu.sortie));
    EXPECT_EQ(occurrences(session.lu, attendus::ATTENTE), 0u);
    EXPECT_TRUE(memesOctets(lireFichier(d / "part2.don"), attendu.fichier));
    EXPECT_FALSE(passe.fini()) << "the pass was not held while the clerk worked";
    finir({&passe});
    EXPECT_EQ(passe.statut, 0);
    EXPECT_TRUE(memesOctets(passe.lu, passeSeule.sortie + attendus::MODIFIE_PENDANT));
    EXPECT_TRUE(memesOctets(lireFichier(d / "part2.don"), attendu.fichier));
}

// The environment of the children started while this lives: PART2_ATTENTE_MS
// shortens the waits of the programs without a second build.
struct AttenteCourte {
    explicit AttenteCourte(const char* ms) { setenv("PART2_ATTENTE_MS", ms, 1); }
    ~AttenteCourte() { unsetenv("PART2_ATTENTE_MS"); }
};

// A lock held past tpart2's bound (30 s, shortened here to 1.5 s): tpart2
// gives up after it, saying so, the file untouched; a clerk's save waits
// on, says so at the start and every ten seconds (here every half
// second), then saves once the lock is given back.
TEST_P(SurChaqueMenu, UnVerrouTenuAuDelaDeLaBorne) {
    const AttenteCourte courte("1500");
    const EnDeuxTemps dialogue = ajout(nomDe(1), "Paris");
    const Seul attendu = seulIci(dialogue.entier());
    Enfant session = ouvrirSession(d.chemin);
    taper(session, dialogue.jusquALaPause, dialogue.pause);
    PriseALaMain autre(d / "part2.don.verrou");
    const auto debut = Horloge::now();
    Enfant passe = lancerEnFond(TPART2, d.chemin);
    finir({&passe});
    EXPECT_GE(Horloge::now() - debut, std::chrono::milliseconds(1500)) << "it gave up before its bound";
    EXPECT_EQ(passe.statut, 255);
    EXPECT_TRUE(finitPar(passe.lu, "apres affichage\n" + std::string(OCCUPE)));
    EXPECT_EQ(lireFichier(d / "part2.don"), grosRegistre());
    const size_t depuis = session.lu.size();
    ecrire(session, dialogue.suite);
    // Past the bound, the save still waits.
    ASSERT_TRUE(suivreJusquA({&session}, sondage, [&] {
        return session.fini() || occurrences(session.lu.substr(depuis), attendus::ATTENTE) >= 4;
    }));
    EXPECT_FALSE(session.fini());
    EXPECT_EQ(lireFichier(d / "part2.don"), grosRegistre());
    autre.rendre();
    attendreTexte(session, depuis, f.pret);
    terminerSession(session);
    EXPECT_EQ(session.statut, 0);
    EXPECT_EQ(session.lu.find(OCCUPE), std::string::npos);
    EXPECT_TRUE(memesOctets(lireFichier(d / "part2.don"), attendu.fichier));
}

// ---------------------------------------------------------------- the help

// The help of tpart2 quotes whole the line that a lock held too long ends
// a run with (the one the runs above are checked against), so that who
// meets it finds it there word for word; a session waits instead.
TEST(AideDuRegistreOccupe, CiteLaLigneEntiere) {
    const std::string ligne = std::string("« ") + std::string(OCCUPE, sizeof OCCUPE - 2) + " »";
    for (const char* programme : {TPART2}) {
        SCOPED_TRACE(programme);
        DossierTemporaire d;
        Lancement l;
        l.programme = programme;
        l.dossier = d.chemin;
        l.arguments = {"--help"};
        l.delaiSecondes = DELAI_ENFANT;
        const Resultat r = lancer(l);
        EXPECT_EQ(r.statut, 0);
        EXPECT_NE(r.sortie.find(ligne), std::string::npos) << r.sortie;
    }
}

}  // namespace
