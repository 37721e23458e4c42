// The journal shared by users: two users and their undos, one who may only
// read, the journal's owner and mode; a save cut at each of its steps and a
// cut last line, then the journal and the file compared.
#include <gtest/gtest.h>

#include <csignal>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "guichet/journal.h"
#include "part2/fichier.h"
#include "socle/sauvegarde.h"
#include "outils.h"
#include "journal_accord.h"
#include "registres.h"

using namespace dupontZola::fichier;

namespace {

std::string nomDe(int uid) {
    const struct passwd* p = getpwuid(static_cast<uid_t>(uid));
    return p != nullptr ? p->pw_name : std::to_string(uid);
}

// The register writable by both: the other user's group, so that a save
// of theirs keeps it (saves refuse to lose a group).
void partagerAvec(const std::string& fichier, int autre) {
    const struct passwd* p = getpwuid(static_cast<uid_t>(autre));
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(chown(fichier.c_str(), 0, p->pw_gid), 0);
    ASSERT_EQ(chmod(fichier.c_str(), 0666), 0);
}

size_t occurrences(const std::string& texte, const std::string& motif) {
    size_t n = 0;
    for (size_t i = texte.find(motif); i != std::string::npos; i = texte.find(motif, i + motif.size())) ++n;
    return n;
}

// The two-user tests need root to be one user and drop to another.
#define DEUX_UTILISATEURS(autre)                                                              \
    if (geteuid() != 0) GTEST_SKIP() << "two users need the test to run as root";            \
    UTILISATEUR_SANS_DROITS(autre);

}  // namespace

// ---------------------------------------------------------------- two users

// root corrects Zola, then the other user does: root's undo is refused and
// says who; the other user's own undo is not; then root's undo goes through,
// the change and its undo that came over it cancelling out.
TEST(JournalPartage, uneAnnulationRefuseeApresLaModificationDUnAutre) {
    DEUX_UTILISATEURS(autre);
    DossierTemporaire d;
    ecrireFichier(d / "part2.don", REGISTRE);
    partagerAvec(d / "part2.don", autre);
    ASSERT_EQ(surLesEcrans(d.chemin, "1\n1042\nc\n\n\n18\n\n\n\nq\n0\n").statut, 0);
    ASSERT_EQ(surLesEcrans(d.chemin, "1\n1042\nc\n\n\n19\n\n\n\nq\n0\n", autre).statut, 0);
    const std::string apresLesDeux = lireFichier(d / "part2.don");
    ASSERT_NE(apresLesDeux.find("19.00"), std::string::npos);

    const Resultat refusee = surLesEcrans(d.chemin, "5\n0\n");
    EXPECT_NE(refusee.sortie.find("le candidat 1042 a été modifié depuis par " + nomDe(autre) + " le "),
              std::string::npos)
        << refusee.sortie;
    EXPECT_NE(refusee.sortie.find(" : annulation impossible\n"), std::string::npos);
    EXPECT_EQ(refusee.sortie.find("L'annuler ?"), std::string::npos) << "no question for an undo refused";
    EXPECT_EQ(lireFichier(d / "part2.don"), apresLesDeux);

    const Resultat sienne = surLesEcrans(d.chemin, "5\no\n0\n", autre);
    EXPECT_NE(sienne.sortie.find("Modification annulée\n"), std::string::npos) << sienne.sortie;
    EXPECT_NE(lireFichier(d / "part2.don").find("18.00"), std::string::npos);

    const Resultat racine = surLesEcrans(d.chemin, "5\no\n0\n");
    EXPECT_NE(racine.sortie.find("Modification annulée\n"), std::string::npos) << racine.sortie;
    EXPECT_EQ(lireFichier(d / "part2.don"), REGISTRE);

    const Resultat journal = leJournal(d.chemin, {"--journal"}, autre);
    EXPECT_EQ(journal.statut, 0);
    EXPECT_EQ(occurrences(journal.sortie, "  root  "), 2u) << journal.sortie;
    EXPECT_EQ(occurrences(journal.sortie, "  " + nomDe(autre) + "  "), 2u) << journal.sortie;
}

// An undo of a removal whose number another user took back meanwhile.
TEST(JournalPartage, unNumeroReprisEmpecheLAnnulationDuRetrait) {
    DEUX_UTILISATEURS(autre);
    DossierTemporaire d;
    ecrireFichier(d / "part2.don", REGISTRE);
    partagerAvec(d / "part2.don", autre);
    ASSERT_EQ(surLesEcrans(d.chemin, "1\n1042\nr\no\n0\n").statut, 0);
    ASSERT_EQ(surLesEcrans(d.chemin, "2\n1042\nMartin\nAnne\n10\n11\n12\n13\nn\nq\n0\n", autre).statut, 0);
    const std::string avant = lireFichier(d / "part2.don");
    const Resultat r = surLesEcrans(d.chemin, "5\n0\n");
    EXPECT_NE(r.sortie.find("le candidat 1042 a été modifié depuis par " + nomDe(autre)), std::string::npos)
        << r.sortie;
    EXPECT_EQ(lireFichier(d / "part2.don"), avant);
}

// The journal keeps the register's owner, group and mode: who may only read
// the register may only read the journal, and a session of theirs only
// consults: history and --journal shown, no undo, nothing written.
TEST(JournalPartage, unUtilisateurQuiNePeutQueLireNeFaitQueLire) {
    DEUX_UTILISATEURS(autre);
    DossierTemporaire d;
    ecrireFichier(d / "part2.don", REGISTRE);
    ASSERT_EQ(chown((d / "part2.don").c_str(), 0, 0), 0);
    ASSERT_EQ(chmod((d / "part2.don").c_str(), 0644), 0);
    ASSERT_EQ(surLesEcrans(d.chemin, "1\n1042\nc\n\n\n18\n\n\n\nq\n0\n").statut, 0);
    struct stat journal;
    ASSERT_EQ(stat((d / "part2.don.journal").c_str(), &journal), 0);
    EXPECT_EQ(journal.st_mode & 07777, 0644u);
    EXPECT_EQ(journal.st_uid, 0u);
    const std::string lignes = lireFichier(d / "part2.don.journal");

    const Resultat lecteur = surLesEcrans(d.chemin, "1\n1042\nh\nq\n5\n0\n", autre);
    EXPECT_EQ(lecteur.statut, 0);
    EXPECT_NE(lecteur.sortie.find("correction du candidat 1042 Zola Émile : maths 12.50 → 18.00"),
              std::string::npos)
        << lecteur.sortie;
    EXPECT_NE(lecteur.sortie.find("le fichier n'accepte pas d'écriture"), std::string::npos) << lecteur.sortie;
    EXPECT_EQ(lecteur.sortie.find("L'annuler ?"), std::string::npos);
    const Resultat liste = leJournal(d.chemin, {"--journal"}, autre);
    EXPECT_EQ(liste.statut, 0);
    EXPECT_NE(liste.sortie.find("  root  correction du candidat 1042"), std::string::npos) << liste.sortie;
    EXPECT_EQ(lireFichier(d / "part2.don.journal"), lignes) << "the reader wrote nothing";
}

TEST(JournalPartage, leJournalPrendLeProprietaireEtLeModeDuRegistre) {
    DEUX_UTILISATEURS(autre);
    DossierTemporaire d;
    ecrireFichier(d / "part2.don", REGISTRE);
    ASSERT_EQ(chown((d / "part2.don").c_str(), static_cast<uid_t>(autre), 0), 0);
    ASSERT_EQ(chmod((d / "part2.don").c_str(), 0640), 0);
    ASSERT_EQ(surLesEcrans(d.chemin, "1\n1042\nc\n\n\n18\n\n\n\nq\n0\n").statut, 0);
    struct stat registre, journal;
    ASSERT_EQ(stat((d / "part2.don").c_str(), &registre), 0);
    ASSERT_EQ(stat((d / "part2.don.journal").c_str(), &journal), 0);
    EXPECT_EQ(journal.st_uid, registre.st_uid);
    EXPECT_EQ(journal.st_gid, registre.st_gid);
    EXPECT_EQ(journal.st_mode & 07777, registre.st_mode & 07777);
    // The owner's own session appends to it.
    ASSERT_EQ(surLesEcrans(d.chemin, "1\n1042\nc\n\n\n19\n\n\n\nq\n0\n", autre).statut, 0);
    EXPECT_EQ(occurrences(leJournal(d.chemin).sortie, "correction du candidat 1042"), 2u);
}

// ---------------------------------------------------------------- a save cut at each step

namespace {

// What a killed session's save leaves, step by step, made here in the test's
// own process on the register in the working directory: the correction of
// Zola's maths to 18.
enum class Etape {
    rien,          // killed before its journal line
    ligneEcrite,   // its line on disk, the new file not yet in place
    renomme,       // the new file in place, its line not yet settled
    regle,         // the whole save
};

void sauvegardeCoupee(Etape etape) {
    Registre r;
    ASSERT_TRUE(prendreRegistre(r));
    FILE* f = nullptr;
    mode_t type = 0;
    ASSERT_EQ(ouvrirRegistre(r, f, type), Lecture::ouvert);
    int n = 0;
    ListeCandidat l = chargerRegistre(f, n, nullptr, nullptr);
    Changement c{.sorte = SorteChangement::correctionCandidat};
    c.candidat = recherchenum(l, 1042)->cand;
    c.corrige = c.candidat;
    c.corrige.moyMaths = 18;
    std::vector<Trace> traces;
    ASSERT_TRUE(appliquerEtTracer(l, c, traces));
    long premier = 0;
    if (etape != Etape::rien) {
        ASSERT_TRUE(reglerJournal(r, premier));
        ASSERT_TRUE(ecrireIntentions(r, traces, premier));
    }
    if (etape == Etape::renomme || etape == Etape::regle) {
        ASSERT_EQ(sauverRegistre(r, l, n), Situation::aucune);
    }
    if (etape == Etape::regle) conclureIntentions(r, premier, premier, true);
    rendreRegistre(r);
    LibererListeCandidat(l);
}

}  // namespace

TEST(JournalPartage, uneSauvegardeCoupeeAChaqueEtape) {
    const struct {
        const char* pourquoi;
        Etape etape;
        bool dansLeFichier;  // the correction reached part2.don
    } cas[] = {
        {"killed before its line", Etape::rien, false},
        {"killed once its line is on disk, before the rename", Etape::ligneEcrite, false},
        {"killed after the rename, its line unsettled", Etape::renomme, true},
        {"not killed", Etape::regle, true},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.pourquoi);
        DossierTemporaire d;
        ecrireFichier(d / "part2.don", REGISTRE);
        {
            DansDossier ici(d.chemin);
            sauvegardeCoupee(c.etape);
        }
        const bool corrige = lireFichier(d / "part2.don").find("18.00") != std::string::npos;
        ASSERT_EQ(corrige, c.dansLeFichier);
        // Read without the lock, before anyone settles it: as the file says.
        const std::string dit = "correction du candidat 1042 Zola Émile : maths 12.50 → 18.00";
        EXPECT_EQ(leJournal(d.chemin).sortie.find(dit) != std::string::npos, c.dansLeFichier);
        // The next session's save settles it, then writes its own.
        ASSERT_EQ(surLesEcrans(d.chemin, "1\n1007\nc\n\n\n\n\n\n1\nq\n0\n").statut, 0);
        const Resultat journal = leJournal(d.chemin);
        EXPECT_EQ(journal.sortie.find(dit) != std::string::npos, c.dansLeFichier) << journal.sortie;
        EXPECT_NE(journal.sortie.find("correction du candidat 1007"), std::string::npos);
        EXPECT_EQ(lireFichier(d / "part2.don").find("18.00") != std::string::npos, c.dansLeFichier);
        const std::string brut = lireFichier(d / "part2.don.journal");
        EXPECT_EQ(occurrences(brut, "\tsans-suite\t"), c.etape == Etape::ligneEcrite ? 1u : 0u) << brut;
        // And the undo of the last change sees the one before as it is.
        ASSERT_EQ(surLesEcrans(d.chemin, "5\no\n5\no\n0\n").statut, 0);
        EXPECT_EQ(lireFichier(d / "part2.don"), REGISTRE);
    }
}

// A write cut inside the journal's last line: said, never taken for a
// change, and the next line written starts on a line of its own.
TEST(JournalPartage, uneDerniereLigneCoupee) {
    DossierTemporaire d;
    ecrireFichier(d / "part2.don", REGISTRE);
    ASSERT_EQ(surLesEcrans(d.chemin, "1\n1042\nc\n\n\n18\n\n\n\nq\n0\n").statut, 0);
    const std::string entier = lireFichier(d / "part2.don.journal");
    // Half of a line like the first one: a change of 1007 that never was.
    std::string coupee = entier.substr(0, entier.find('\n'));
    coupee.replace(coupee.find("\t1042\t"), 6, "\t1007\t");
    coupee[0] = '9';
    ecrireFichier(d / "part2.don.journal", entier + coupee.substr(0, coupee.size() - 4));
    const Resultat lu = leJournal(d.chemin);
    EXPECT_EQ(lu.statut, 0);
    EXPECT_NE(lu.sortie.find("ligne abîmée du journal (octet " + std::to_string(entier.size()) + ")"),
              std::string::npos)
        << lu.sortie;
    EXPECT_EQ(lu.sortie.find("candidat 1007"), std::string::npos);
    ASSERT_EQ(surLesEcrans(d.chemin, "1\n1007\nc\n\n\n\n\n\n1\nq\n0\n").statut, 0);
    const Resultat apres = leJournal(d.chemin);
    EXPECT_NE(apres.sortie.find("correction du candidat 1007"), std::string::npos) << apres.sortie;
    EXPECT_NE(apres.sortie.find("correction du candidat 1042"), std::string::npos);
    EXPECT_EQ(occurrences(apres.sortie, "ligne abîmée"), 1u);
    // The undo takes the last change back, not the cut line.
    const Resultat annule = surLesEcrans(d.chemin, "5\no\n0\n");
    EXPECT_NE(annule.sortie.find("Votre dernière modification : correction du candidat 1007"), std::string::npos)
        << annule.sortie;
}

// A session killed at points all along its save, on a register long enough
// for the save to take a while; the next session settles what it left: a
// change is in the journal exactly when it is in part2.don.
TEST(JournalPartage, uneSessionTueePendantSaSauvegarde) {
    const std::string registre = registreEnDesordre(100000, 2);
    DossierTemporaire entrees;
    ecrireFichier(entrees / "tuee", "1\n7\nc\n\n\n19\n\n\n\nq\n0\n");
    int dansLeFichier = 0, avant = 0;
    for (int delaiMs : {0, 20, 40, 60, 80, 100, 130, 160, 200, 250, 300, 400}) {
        SCOPED_TRACE("killed after " + std::to_string(delaiMs) + " ms");
        DossierTemporaire d;
        ecrireFichier(d / "part2.don", registre);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (chdir(d.chemin.c_str()) != 0) _exit(127);
            if (!freopen((entrees / "tuee").c_str(), "r", stdin) || !freopen("/dev/null", "w", stdout)) _exit(127);
            executer(CANDIDATURES, Menu::ecrans);
            _exit(127);
        }
        usleep(static_cast<useconds_t>(delaiMs) * 1000);
        kill(pid, SIGKILL);
        const int statut = attendre(pid);
        const bool corrige = lireFichier(d / "part2.don").find("\nPrénom 7\n19.00\t") != std::string::npos;
        // The next session settles it, then saves its own change.
        ASSERT_EQ(surLesEcrans(d.chemin, "1\n8\nc\n\n\n18\n\n\n\nq\n0\n").statut, 0);
        EXPECT_EQ(desaccordJournal(d.chemin), "");
        const Resultat journal = leJournal(d.chemin);
        EXPECT_EQ(journal.sortie.find("correction du candidat 7 ") != std::string::npos, corrige)
            << journal.sortie << (statut == 0 ? "(the session had ended)" : "");
        EXPECT_NE(journal.sortie.find("correction du candidat 8 "), std::string::npos);
        EXPECT_EQ(occurrences(journal.sortie, "\n"), corrige ? 2u : 1u) << journal.sortie;
        EXPECT_EQ(horsJournal(d.entrees()), std::vector<std::string>{"part2.don"});
        (corrige ? dansLeFichier : avant) += 1;
    }
    // Where the kills fell, for who reads the log.
    std::printf("killed before the rename %d times, after it %d times\n", avant, dansLeFichier);
}

// A register this user may write with a journal they may not: the session
// says so at its start and only consults, rather than end at its first save.
TEST(JournalPartage, unJournalQuiNeSEcritPasLaisseConsulter) {
    DEUX_UTILISATEURS(autre);
    DossierTemporaire d;
    ecrireFichier(d / "part2.don", REGISTRE);
    partagerAvec(d / "part2.don", autre);
    ecrireFichier(d / "part2.don.journal", "");
    ASSERT_EQ(chmod((d / "part2.don.journal").c_str(), 0644), 0);
    const Resultat r = surLesEcrans(d.chemin, "1\n1042\nc\n0\n", autre);
    EXPECT_EQ(r.statut, 0);
    EXPECT_EQ(r.sortie.rfind("part2.don ne peut pas être enregistré : son journal part2.don.journal n'accepte pas "
                             "d'écriture\n",
                             0),
              0u)
        << r.sortie;
    EXPECT_EQ(lireFichier(d / "part2.don"), REGISTRE);
    EXPECT_EQ(lireFichier(d / "part2.don.journal"), "");
}
