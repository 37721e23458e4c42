// Another program's change, journaled by the session that reads the
// register again: at that reread, before any save, once however many
// sessions see it, each candidate with its record before and after when
// the session knew the file before; what --journal, the history and the
// undo make of it; the journal's group and mode after the register's.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "guichet/journal.h"
#include "part2/fichier.h"
#include "outils.h"
#include "journal_accord.h"
#include "registres.h"

using namespace dupontZola::fichier;

namespace {

// A session on the clerk's screens that runs while the test goes on: its
// input typed in parts through a FIFO, its output gathered in a file.
struct SessionOuverteRelue {
    DossierTemporaire tuyaux;
    std::thread fil;
    Resultat fin;
    int clavier = -1;

    explicit SessionOuverteRelue(const std::string& dossier, int utilisateur = -1) {
        if (mkfifo((tuyaux / "entree").c_str(), 0600) != 0) throw std::runtime_error("mkfifo");
        ecrireFichier(tuyaux / "sortie", "");
        Lancement l = sessionSur(Menu::ecrans, dossier, "");
        l.entreeDepuis = tuyaux / "entree";
        l.sortieVers = tuyaux / "sortie";
        l.utilisateur = utilisateur;
        l.delaiSecondes = 60;
        fil = std::thread([this, l] { fin = lancer(l); });
        clavier = open((tuyaux / "entree").c_str(), O_WRONLY | O_CLOEXEC);  // once the session opens its end
    }
    ~SessionOuverteRelue() {
        if (clavier >= 0) close(clavier);
        if (fil.joinable()) fil.join();
    }
    SessionOuverteRelue(const SessionOuverteRelue&) = delete;
    SessionOuverteRelue& operator=(const SessionOuverteRelue&) = delete;

    std::string sortie() const { return lireFichier(tuyaux / "sortie"); }
    void taper(const std::string& octets) {
        signal(SIGPIPE, SIG_IGN);
        for (size_t fait = 0; fait < octets.size();) {
            const ssize_t n = write(clavier, octets.data() + fait, octets.size() - fait);
            if (n <= 0) return;
            fait += static_cast<size_t>(n);
        }
    }
    // Whether `motif` appears in the output after its first `depuis` bytes, within 20 s.
    bool attendreAffichage(const std::string& motif, size_t depuis = 0) const {
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < limite) {
            const std::string s = sortie();
            if (s.size() > depuis && s.find(motif, depuis) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    Resultat terminer(const std::string& reste) {
        taper(reste);
        close(clavier);
        clavier = -1;
        fil.join();
        fin.sortie = sortie();
        return fin;
    }
};

std::vector<LigneJournal> lignesDuJournalRelu(const std::string& chemin) {
    std::vector<LigneJournal> lignes;
    (void)lireAReboursJournal(chemin, [&](const LueDuJournal& l) {
        LigneJournal entiere;
        if (!l.abimee && lireLigneJournal(*l.texte, entiere)) lignes.insert(lignes.begin(), entiere);
        return true;
    });
    return lignes;
}

size_t foisDans(const std::string& texte, const std::string& motif) {
    size_t n = 0;
    for (size_t i = texte.find(motif); i != std::string::npos; i = texte.find(motif, i + motif.size())) ++n;
    return n;
}

const std::string ZOLA_18 = "1042\nZola\nÉmile\n18.00\t 14.00\t 9.75\t 15.00\n";
const std::string MARTIN = "1100\nMartin\nAnne\n10.00\t 11.00\t 12.00\t 13.00\n";
// An editor's change: Dupont removed, Zola's maths to 18, Martin created with a choice.
const std::string EDITE = "2\n" + ZOLA_18 + "0\n" + MARTIN + "1\n" + PARIS;

const char RETRAIT_DUPONT[] = "retrait du candidat 1007 Dupont Jean Marc (2 choix) par un autre programme";
const char ZOLA_MODIFIE[] = "candidat 1042 Zola Émile modifié par un autre programme : maths 12.50 → 18.00";
const char CREATION_MARTIN[] = "création du candidat 1100 Martin Anne (1 choix) par un autre programme";

// The register with its journal, its last line naming the file: one save.
void registreJournalise(const DossierTemporaire& d) {
    ecrireFichier(d / "part2.don", REGISTRE);
    ASSERT_EQ(surLesEcrans(d.chemin, "1\n1007\nc\n\n\n\n\n\n1\nq\n0\n").statut, 0);
}

}  // namespace

// What a running session's reread journals, by what changed part2.don
// behind it; the session saves nothing, and leaves the journal as the
// reread wrote it.
TEST(JournalRelu, laRelectureJournaliseLeChangementDUnAutreProgramme) {
    const struct {
        const char* pourquoi;
        std::function<void(const DossierTemporaire&)> autre;
        std::vector<long> candidats;  // the lines exterieur written, by their candidate field
        std::vector<std::string> dits;  // what --journal says of them
        const char* absent;             // what it must not say
    } cas[] = {
        {"an editor's change of a file the session held: each candidate, before and after",
         [](const DossierTemporaire& d) { ecrireFichier(d / "part2.don", EDITE); },
         {1007, 1042, 1100},
         {RETRAIT_DUPONT, ZOLA_MODIFIE, CREATION_MARTIN},
         "part2.don modifié par un autre programme"},
        {"tpart2's sorted rewrite: no candidate changed, one line that names the new file",
         [](const DossierTemporaire& d) {
             const ino_t avant = inode(d / "part2.don");
             ASSERT_EQ(lancerTpart2(d.chemin).statut, 0);
             ASSERT_NE(inode(d / "part2.don"), avant) << "tpart2 wrote the file again";
         },
         {EXTERIEUR_SANS_CHANGEMENT},
         {},
         "autre programme"},
        {"a change after another session's save: the session's file was not the journal's last",
         [](const DossierTemporaire& d) {
             ASSERT_EQ(surLesEcrans(d.chemin, "1\n1042\nc\n\n\n\n\n\n3\nq\n0\n").statut, 0);
             std::string edite = lireFichier(d / "part2.don");
             edite.replace(edite.find("Zola"), 4, "Zolaa");
             ecrireFichier(d / "part2.don", edite);
         },
         {EXTERIEUR_INCONNU},
         {"part2.don modifié par un autre programme"},
         "Zolaa"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.pourquoi);
        DossierTemporaire d;
        registreJournalise(d);
        // Two sessions see the change: it is journaled once.
        SessionOuverteRelue une(d.chemin), deux(d.chemin);
        ASSERT_TRUE(une.attendreAffichage("0 Quitter\n"));
        ASSERT_TRUE(deux.attendreAffichage("0 Quitter\n"));
        c.autre(d);
        const size_t avant = lignesDuJournalRelu(d / "part2.don.journal").size();
        for (SessionOuverteRelue* s : {&une, &deux}) {
            const size_t vu = s->sortie().size();
            s->taper("1\n1042\n");
            ASSERT_TRUE(s->attendreAffichage("Zola", vu)) << s->sortie();
        }
        // Written at the reread, before either session ends or saves.
        const std::vector<LigneJournal> lignes = lignesDuJournalRelu(d / "part2.don.journal");
        ASSERT_EQ(lignes.size(), avant + c.candidats.size());
        for (size_t i = 0; i < c.candidats.size(); ++i) {
            const LigneJournal& l = lignes[avant + i];
            EXPECT_EQ(l.sorte, SorteLigne::exterieur);
            EXPECT_EQ(l.candidat, c.candidats[i]);
            EXPECT_EQ(l.fichier, identiteDe(d / "part2.don"));
            EXPECT_EQ(l.reference, static_cast<long>(avant)) << "the last line before the change";
        }
        const std::string journal = leJournal(d.chemin).sortie;
        for (const std::string& dit : c.dits) EXPECT_EQ(foisDans(journal, dit), 1u) << dit << "\n" << journal;
        EXPECT_EQ(journal.find(c.absent), std::string::npos) << journal;
        EXPECT_EQ(une.terminer("q\n0\n").statut, 0);
        EXPECT_EQ(deux.terminer("q\n0\n").statut, 0);
        EXPECT_EQ(lignesDuJournalRelu(d / "part2.don.journal").size(), lignes.size()) << "nothing more at the end";
        EXPECT_EQ(desaccordJournal(d.chemin), "");
        // The next save writes no line of another program's change again.
        ASSERT_EQ(surLesEcrans(d.chemin, "1\n1042\nc\n\n\n\n\n\n4\nq\n0\n").statut, 0);
        size_t exterieures = 0;
        for (const LigneJournal& l : lignesDuJournalRelu(d / "part2.don.journal"))
            exterieures += l.sorte == SorteLigne::exterieur;
        EXPECT_EQ(exterieures, c.candidats.size());
    }
}

// The editor's change seen by the running session: its card's history
// shows it, and the undo of the clerk's own change to that candidate is
// refused, saying another program changed it and when.
TEST(JournalRelu, lHistoriqueEtLAnnulationVoientLAutreProgramme) {
    DossierTemporaire d;
    ecrireFichier(d / "part2.don", REGISTRE);
    ASSERT_EQ(surLesEcrans(d.chemin, "1\n1042\nc\n\n\n\n9.75\n\n\nq\n0\n").statut, 0);
    const std::string corrige = lireFichier(d / "part2.don");
    ASSERT_EQ(foisDans(corrige, "9.75"), 2u) << corrige;
    SessionOuverteRelue s(d.chemin);
    ASSERT_TRUE(s.attendreAffichage("0 Quitter\n"));
    std::string edite = corrige;
    edite.replace(edite.find("12.50"), 5, "18.00");
    ecrireFichier(d / "part2.don", edite);
    const Resultat r = s.terminer("1\n1042\nh\nq\n5\n0\n");
    EXPECT_EQ(r.statut, 0);
    EXPECT_NE(r.sortie.find("Historique du candidat 1042 :\n"), std::string::npos) << r.sortie;
    EXPECT_NE(r.sortie.find("correction du candidat 1042 Zola Émile : français 14.00 → 9.75"), std::string::npos);
    EXPECT_NE(r.sortie.find("candidat 1042 Zola Émile modifié par un autre programme : maths 12.50 → 18.00"),
              std::string::npos)
        << r.sortie;
    EXPECT_NE(r.sortie.find("le candidat 1042 a été modifié depuis par un autre programme (vu le "), std::string::npos)
        << r.sortie;
    EXPECT_EQ(r.sortie.find("L'annuler ?"), std::string::npos);
    EXPECT_EQ(lireFichier(d / "part2.don"), edite);
    // Another session reads it as well.
    const Resultat journal = leJournal(d.chemin, {"--journal", "1042"});
    EXPECT_NE(journal.sortie.find("modifié par un autre programme : maths 12.50 → 18.00"), std::string::npos)
        << journal.sortie;
}

// A chmod or chgrp of the register: the next save gives the journal its
// group and mode again.
TEST(JournalRelu, leJournalSuitLeModeEtLeGroupeDuRegistre) {
    DossierTemporaire d;
    registreJournalise(d);
    struct stat journal;
    ASSERT_EQ(chmod((d / "part2.don").c_str(), 0600), 0);
    gid_t groupe = getegid();
    if (geteuid() == 0) {
        // Root moves the register to another group, the journal follows.
        const int autre = utilisateurOrdinaire();
        if (const struct passwd* p = autre >= 0 ? getpwuid(static_cast<uid_t>(autre)) : nullptr) groupe = p->pw_gid;
        ASSERT_EQ(chown((d / "part2.don").c_str(), static_cast<uid_t>(-1), groupe), 0);
    }
    ASSERT_EQ(surLesEcrans(d.chemin, "1\n1042\nc\n\n\n18\n\n\n\nq\n0\n").statut, 0);
    ASSERT_EQ(stat((d / "part2.don.journal").c_str(), &journal), 0);
    EXPECT_EQ(journal.st_mode & 07777, 0600u);
    EXPECT_EQ(journal.st_gid, groupe);
    ASSERT_EQ(chmod((d / "part2.don").c_str(), 0640), 0);
    ASSERT_EQ(surLesEcrans(d.chemin, "1\n1042\nc\n\n\n19\n\n\n\nq\n0\n").statut, 0);
    ASSERT_EQ(stat((d / "part2.don.journal").c_str(), &journal), 0);
    EXPECT_EQ(journal.st_mode & 07777, 0640u);
}

// Who may only read the register rereads it without writing the journal,
// nor touching its mode: the next writer journals the change.
TEST(JournalRelu, unLecteurQuiRelitNEcritPasLeJournal) {
    if (geteuid() != 0) GTEST_SKIP() << "a reader and a writer need the test to run as root";
    UTILISATEUR_SANS_DROITS(autre);
    DossierTemporaire d;
    registreJournalise(d);
    ASSERT_EQ(chown((d / "part2.don").c_str(), 0, 0), 0);
    ASSERT_EQ(chmod((d / "part2.don").c_str(), 0644), 0);
    ASSERT_EQ(chmod((d / "part2.don.journal").c_str(), 0644), 0);
    const std::string lignes = lireFichier(d / "part2.don.journal");
    SessionOuverteRelue s(d.chemin, autre);
    ASSERT_TRUE(s.attendreAffichage("0 Quitter\n"));
    ecrireFichier(d / "part2.don", EDITE);
    const Resultat r = s.terminer("1\n1042\nq\n0\n");
    EXPECT_EQ(r.statut, 0);
    EXPECT_NE(r.sortie.find("maths 18,00"), std::string::npos) << "the reader read the change: " << r.sortie;
    EXPECT_EQ(lireFichier(d / "part2.don.journal"), lignes);
    EXPECT_EQ(horsJournal(d.entrees()), std::vector<std::string>{"part2.don"}) << "no lock file left";
    // The writer's next save says the file changed, not what.
    ASSERT_EQ(surLesEcrans(d.chemin, "1\n1042\nc\n\n\n19\n\n\n\nq\n0\n").statut, 0);
    const std::string journal = leJournal(d.chemin).sortie;
    EXPECT_EQ(foisDans(journal, "part2.don modifié par un autre programme"), 1u) << journal;
}

// The comparison of the register held with the one read again: by
// number, in step or out of it, short or long enough to go in slices.
TEST(JournalRelu, lesEcartsParNumero) {
    const std::string longue = registreEnDesordre(100000, 2);
    std::string longueChangee = longue;
    longueChangee.replace(longueChangee.find("\nPrénom 7\n"), 10, "\nPrénon 7\n");
    const struct {
        const char* pourquoi;
        std::string tenue, lue;
        std::vector<long> numeros;  // the candidates found changed, in order
    } cas[] = {
        {"the same file", REGISTRE, REGISTRE, {}},
        {"an editor's change: removed, changed, created", REGISTRE, EDITE, {1007, 1042, 1100}},
        {"the choices in another order are the same", REGISTRE, "2\n" + DUPONT + "2\n" + LYON + LILLE + ZOLA + "0\n", {}},
        {"a renamed candidate moves in the list", REGISTRE,
         "2\n" + DUPONT + "2\n" + LILLE + LYON + "1042\nAbel\nÉmile\n12.50\t 14.00\t 9.75\t 15.00\n0\n", {1042}},
        {"a long register, one first name changed", longue, longueChangee, {7}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.pourquoi);
        FILE* f = fluxSur(c.tenue);
        int n = 0;
        ListeCandidat tenue = chargerRegistre(f, n, nullptr, nullptr);
        f = fluxSur(c.lue);
        ListeCandidat lue = chargerRegistre(f, n, nullptr, nullptr);
        std::vector<long> trouves;
        for (const EcartRelu& e : ecartsRelus(tenue, lue)) trouves.push_back(e.numero);
        EXPECT_EQ(trouves, c.numeros);
        LibererListeCandidat(tenue);
        LibererListeCandidat(lue);
    }
}
