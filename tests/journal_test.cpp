// The journal of changes: its lines read back, each kind of change journaled
// and undone, two users, a save cut at each of its steps, a cut last line,
// a user who may only read.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "guichet/historique.h"
#include "guichet/journal.h"
#include "part2/fichier.h"
#include "socle/sauvegarde.h"
#include "outils.h"
#include "registres.h"

using namespace dupontZola::fichier;

namespace {

// Counts matches that do not overlap, since each search resumes after the whole of the last match:
// "aa" is found twice in "aaaa". `motif` must not be empty, or the search would resume at the same
// place for ever.
size_t compter(const std::string& texte, const std::string& motif) {
    size_t n = 0;
    for (size_t i = texte.find(motif); i != std::string::npos; i = texte.find(motif, i + motif.size())) ++n;
    return n;
}

// Reads the journal from its end, then turns the result round, so callers get the lines oldest
// first. A damaged line is never returned; it is counted only when `abimees` is given, and that
// count restarts from zero at each call.
std::vector<LigneJournal> lignesDe(const std::string& chemin, int* abimees = nullptr) {
    std::vector<LigneJournal> lignes;
    if (abimees != nullptr) *abimees = 0;
    EXPECT_TRUE(lireAReboursJournal(chemin, [&](const LueDuJournal& l) {
        if (l.abimee && abimees != nullptr) ++*abimees;
        LigneJournal entiere;
        // A line not flagged as damaged may still fail to parse. It is then dropped without being
        // counted, so a test that must notice it has to compare the number of lines too.
        if (!l.abimee && lireLigneJournal(*l.texte, entiere)) lignes.push_back(entiere);
        return true;
    }));
    // The callback saw the newest line first; building from the reverse iterators restores the
    // order of the file.
    return {lignes.rbegin(), lignes.rend()};
}

// Builds one side of a change, before or after. Names longer than their field are cut by snprintf,
// not refused, which lets a test pass strings of any length.
Photo photo(const char* nom, const char* prenom, std::vector<Choix> choix) {
    Photo p;
    p.present = true;
    snprintf(p.fiche.nom, sizeof p.fiche.nom, "%s", nom);
    snprintf(p.fiche.prenom, sizeof p.fiche.prenom, "%s", prenom);
    p.fiche.moyMaths = 12.5f;
    p.fiche.moySpecialite = 20;
    p.choix = std::move(choix);
    // Counted on `p.choix`, since `choix` has just been moved from. The count in the card and the
    // size of the vector must agree.
    p.fiche.nbChoix = static_cast<int>(p.choix.size());
    return p;
}

}  // namespace

// ---------------------------------------------------------------- the lines

TEST(Journal, uneLigneSeRelitTelleQuelle) {
    LigneJournal l;
    l.numero = 41;
    l.date = "2027-01-02T14:32:05+01:00";
    l.utilisateur = "accueil2";
    l.sorte = SorteLigne::remplacement;
    l.reference = 7;
    l.candidat = 1042;
    // Every separator of the format inside the values, escaped and read back.
    l.avant = photo("Zo|la", "Émile\tJean;\\", {Choix{"Paris", "Droit; et lettres", 1, -2}});
    l.apres = photo("Zo|la", "Émile\tJean;\\", {Choix{"Nice", "Art|plastique", 3, 4}, Choix{"Lyon", "", 0, 0}});
    l.fichier = "fe00:12:345:1.000000001:2.000000002";
    const std::string texte = formerLigneJournal(l);
    ASSERT_EQ(texte.back(), '\n');
    // The first newline found is also the last character, so no value has put a line break inside
    // the line.
    ASSERT_EQ(texte.find('\n'), texte.size() - 1) << "one line";
    LigneJournal relue;
    // The reader takes a line without its final newline, hence the substr.
    ASSERT_TRUE(lireLigneJournal(texte.substr(0, texte.size() - 1), relue));
    // Forming the line again compares all that the format writes in one go. It would not notice a
    // value lost both in writing and in reading, so the checks below compare some fields with what
    // was put in.
    EXPECT_EQ(formerLigneJournal(relue), texte);
    EXPECT_EQ(relue.utilisateur, "accueil2");
    EXPECT_STREQ(relue.avant.fiche.prenom, "Émile\tJean;\\");
    ASSERT_EQ(relue.apres.choix.size(), 2u);
    EXPECT_STREQ(relue.apres.choix[0].departement, "Art|plastique");
    EXPECT_EQ(relue.avant.choix[0].valeur2, -2);
}

// Each case starts from one valid line and spoils it in a single way, so a refusal can only come
// from that damage, or from there being nothing to read.
TEST(Journal, uneLigneAbimeeNEstJamaisUnChangement) {
    LigneJournal l;
    l.numero = 3;
    l.date = "2027-01-02T14:32:05+01:00";
    l.utilisateur = "accueil";
    l.sorte = SorteLigne::creation;
    l.candidat = 12;
    l.apres = photo("Durand", "Paul", {});
    l.fichier = "-";
    std::string texte = formerLigneJournal(l);
    // Without its newline the text is just what the reader expects; the cases then differ from a
    // good line by their damage alone.
    texte.pop_back();
    const struct {
        const char* pourquoi;
        std::string ligne;
    } cas[] = {
        {"cut inside its control sum", texte.substr(0, texte.size() - 3)},
        {"cut before its control sum", texte.substr(0, texte.rfind('\t'))},
        {"cut in its middle", texte.substr(0, texte.size() / 2)},
        {"one byte changed (a sector half written)", [&] {
             std::string t = texte;
             // "Durand" becomes "durand": same length, same separators, still a plausible surname.
             // Nothing in the shape of the line gives the change away.
             t[t.find("Durand")] = 'd';
             return t;
         }()},
        {"zero bytes where a power cut left the space unwritten", std::string(texte.size(), '\0')},
        {"empty", ""},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.pourquoi);
        LigneJournal lue;
        EXPECT_FALSE(lireLigneJournal(c.ligne, lue));
    }
}

// Read from the end in blocks: lines that straddle blocks are whole, the
// last one without its end is damaged, and the reading stops when asked.
TEST(Journal, seLitDepuisLaFinParBlocs) {
    DossierTemporaire d;
    std::string tout;
    const int n = 3000;  // some 100 bytes a line: several 64 KiB blocks
    for (int i = 1; i <= n; ++i) {
        LigneJournal l;
        l.numero = i;
        l.date = dateMaintenant();
        char utilisateur[8];
        snprintf(utilisateur, sizeof utilisateur, "u%d", i % 7);
        l.utilisateur = utilisateur;
        l.sorte = SorteLigne::correction;
        l.candidat = i % 13;
        l.avant = photo("Nom", "Prénom", {});
        // The first name goes from 0 to 39 letters, cut to its field by `photo`, so line lengths
        // vary and the block boundaries fall at different places within the lines.
        l.apres = photo("Nom", std::string(i % 40, 'x').c_str(), {});
        l.fichier.assign(1, '-');
        tout += formerLigneJournal(l);
    }
    ecrireFichier(d / "j", tout + "3001\t2027-01-0");
    int abimees = 0;
    const std::vector<LigneJournal> lignes = lignesDe(d / "j", &abimees);
    EXPECT_EQ(abimees, 1);
    ASSERT_EQ(lignes.size(), static_cast<size_t>(n));
    // Numbers 1 to 3000 in sequence show that no line was lost, read twice or put out of order
    // where two blocks meet.
    for (int i = 0; i < n; ++i) ASSERT_EQ(lignes[i].numero, i + 1);
    int vues = 0;
    // The callback returns true for calls 1 to 4 and false at the 5th, so exactly five calls are
    // expected. The damaged tail, being last in the file, is one of them.
    lireAReboursJournal(d / "j", [&](const LueDuJournal&) { return ++vues < 5; });
    EXPECT_EQ(vues, 5);
}

// ---------------------------------------------------------------- each kind, journaled and undone

TEST(Journal, chaqueSorteDeChangementJournaliseeEtAnnulee) {
    const struct {
        const char* pourquoi;
        std::string entree;  // from the main menu back to it
        // Also looked for in the question asked before the undo, so the journal's listing and the
        // screens must word a change alike.
        std::string dit;     // what --journal says of it
        Menu menu = Menu::ecrans;
    } cas[] = {
        {"a creation without a choice", "2\n\nMartin\nAnne\n10\n11\n12\n13\nn\nq\n", "création du candidat 1043 Martin Anne (0 choix)"},
        // The screens save a new candidate before its first choice: a
        // creation with its choice in one change is the application menu's.
        {"a creation with a choice", "1\n1\nMartin\no\n1043\nAnne\n10\n11\n12\n13\n0\nParis\nDroit\n",
         "création du candidat 1043 Martin Anne (1 choix)", Menu::simple},
        {"an added choice", "1\n1042\na\nParis\nDroit\n\n\nq\n", "ajout d'un choix au candidat 1042 Zola Émile : + Paris, Droit (0, 0)"},
        {"a modified choice", "1\n1007\nm\n2\nNice\n\n\n\nq\n",
         "modification d'un choix du candidat 1007 Dupont Jean Marc : - Lyon, Informatique (3, 4) + Nice, Informatique (3, 4)"},
        {"a deleted choice", "1\n1007\ns\n1\no\nq\n", "suppression d'un choix du candidat 1007 Dupont Jean Marc : - Lille, Chimie (0, 0)"},
        {"a correction", "1\n1042\nc\nZolla\n\n18\n\n\n\nq\n",
         "correction du candidat 1042 Zola Émile : nom Zola → Zolla, maths 12.50 → 18.00"},
        {"a removal with its choices", "1\n1007\nr\no\n", "retrait du candidat 1007 Dupont Jean Marc (2 choix)"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.pourquoi);
        // A new directory for each case means an empty journal: the change is the only one listed,
        // and its number is 1 when the undo refers to it.
        DossierTemporaire d;
        ecrireFichier(d / "part2.don", REGISTRE);
        // An entry for the screens stops at the main menu, so "0" is added to quit. The entry for
        // the simple menu is passed as it stands.
        Lancement session = sessionSur(c.menu, d.chemin, c.menu == Menu::ecrans ? c.entree + "0\n" : c.entree);
        session.delaiSecondes = 30;
        const Resultat change = lancer(session);
        ASSERT_EQ(change.statut, 0) << change.sortie;
        const std::string apres = lireFichier(d / "part2.don");
        // Without this check, a session that saved nothing would pass the later comparison with
        // REGISTRE, having nothing to undo.
        ASSERT_NE(apres, REGISTRE);
        const Resultat journal = leJournal(d.chemin);
        EXPECT_EQ(journal.statut, 0);
        EXPECT_EQ(compter(journal.sortie, "\n"), 1u) << journal.sortie;
        EXPECT_NE(journal.sortie.find(c.dit), std::string::npos) << journal.sortie;

        const Resultat annule = surLesEcrans(d.chemin, "5\no\n0\n");
        EXPECT_EQ(annule.statut, 0);
        EXPECT_NE(annule.sortie.find("Votre dernière modification : " + c.dit), std::string::npos) << annule.sortie;
        EXPECT_NE(annule.sortie.find("Modification annulée\n"), std::string::npos) << annule.sortie;
        EXPECT_EQ(lireFichier(d / "part2.don"), REGISTRE) << "the undo gives the register back as it was";
        const Resultat ensuite = leJournal(d.chemin);
        EXPECT_NE(ensuite.sortie.find("annulation de la modification 1 : "), std::string::npos) << ensuite.sortie;
        // The undo is not the user's last change to undo: nothing is left.
        const Resultat encore = surLesEcrans(d.chemin, "5\n0\n");
        EXPECT_NE(encore.sortie.find("à annuler au journal\n"), std::string::npos) << encore.sortie;
        EXPECT_EQ(lireFichier(d / "part2.don"), REGISTRE);
        // The directory must hold just the expected entries, so a working file left behind by the
        // save or the undo fails the case.
        EXPECT_EQ(d.entrees(), entreesDuRegistre(true));
    }
}

// Successive undos go back through the user's changes, newest first; the
// card's history lists them all, oldest first.
TEST(Journal, lesAnnulationsRemontentLesModifications) {
    DossierTemporaire d;
    ecrireFichier(d / "part2.don", REGISTRE);
    // Two corrections in one session. The form asks surname, first name, then four averages, and
    // Enter keeps a value: two Enters then 18 changes maths, three Enters then 19 changes French.
    ASSERT_EQ(surLesEcrans(d.chemin, "1\n1042\nc\n\n\n18\n\n\n\nc\n\n\n\n19\n\n\nq\n0\n").statut, 0);
    const Resultat historique = surLesEcrans(d.chemin, "1\n1042\nh\nq\n0\n");
    const size_t premiere = historique.sortie.find("maths 12.50 → 18.00");
    const size_t seconde = historique.sortie.find("français 14.00 → 19.00");
    EXPECT_NE(historique.sortie.find("Historique du candidat 1042 :\n"), std::string::npos) << historique.sortie;
    ASSERT_NE(premiere, std::string::npos) << historique.sortie;
    ASSERT_NE(seconde, std::string::npos);
    EXPECT_LT(premiere, seconde) << "oldest first";
    // Enter says no, as "(o/N)" tells; a word that is neither is asked again.
    const std::string avantRien = lireFichier(d / "part2.don");
    // The first "5" is answered by Enter, the second by "peut-être", then "non": two refusals and
    // one repeated question, as counted below.
    const Resultat rien = surLesEcrans(d.chemin, "5\n\n5\npeut-être\nnon\n0\n");
    EXPECT_EQ(compter(rien.sortie, "Rien n'est annulé\n"), 2u) << rien.sortie;
    EXPECT_EQ(compter(rien.sortie, "Répondez o (oui) ou n (non), Entrée pour la réponse en capitale\n"), 1u);
    EXPECT_EQ(lireFichier(d / "part2.don"), avantRien);
    const Resultat deux = surLesEcrans(d.chemin, "5\no\n5\no\n0\n");
    // The undo offers the French correction first because it was made last, the reverse of the
    // order in the card's history.
    EXPECT_LT(deux.sortie.find("français 14.00 → 19.00"), deux.sortie.find("maths 12.50 → 18.00")) << deux.sortie;
    EXPECT_EQ(compter(deux.sortie, "Modification annulée\n"), 2u);
    EXPECT_EQ(lireFichier(d / "part2.don"), REGISTRE);
    const Resultat sansHistoire = surLesEcrans(d.chemin, "1\n1007\nh\nq\n0\n");
    EXPECT_NE(sansHistoire.sortie.find("Aucune modification de ce candidat au journal\n"), std::string::npos);
}

// A conflict says who changed the candidate last, and when; after a save of
// one's own, who else did; nothing when the journal does not know.
TEST(Journal, unConflitDitQuiEtQuand) {
    DossierTemporaire d;
    ecrireFichier(d / "part2.don", REGISTRE);
    const std::string moi = utilisateurReel();
    std::string lignes;
    const struct {
        const char* qui;
        long candidat;
        const char* date;
    } faites[] = {{"accueil2", 1042, "2027-01-02T14:32:05+01:00"}, {"accueil3", 1007, "2027-03-05T09:07:00+01:00"}};
    // Each change takes two lines, itself and its confirmation: numbers 1 and 2 for accueil2, 3
    // and 4 for accueil3.
    long numero = 0;
    for (const auto& f : faites) {
        LigneJournal l;
        l.numero = ++numero;
        l.date = f.date;
        l.utilisateur = f.qui;
        l.sorte = SorteLigne::correction;
        l.candidat = f.candidat;
        l.avant = photo("Zola", "Émile", {});
        l.apres = photo("Zola", "Émile", {});
        l.fichier = "-";
        lignes += formerLigneJournal(l);
        LigneJournal confirme;
        confirme.numero = ++numero;
        confirme.date = f.date;
        confirme.utilisateur = f.qui;
        confirme.sorte = SorteLigne::confirme;
        confirme.reference = confirme.candidat = l.numero;
        // Taken from the register already on disk, so part2.don must be written before this loop
        // and not replaced afterwards.
        confirme.fichier = identiteDe(d / "part2.don");
        lignes += formerLigneJournal(confirme);
    }
    ecrireFichier(d / "part2.don.journal", lignes);
    DansDossier ici(d.chemin);
    Registre r;
    resoudreSansVerrou(r);
    EXPECT_EQ(capturerSortie([&] { direDernierAuteur(r, 1042); }),
              "(dernière modification par accueil2 le 2 janvier à 14:32)\n");
    // With -1 no candidate is singled out, and the latest change in the journal is told:
    // accueil3's, on candidate 1007.
    EXPECT_EQ(capturerSortie([&] { direDernierAuteur(r, -1); }),
              "(dernière modification par accueil3 le 5 mars à 09:07)\n");
    EXPECT_EQ(capturerSortie([&] { direDernierAuteur(r, 12); }), "");
    // The last check asks for the latest change by someone else. Run by a user named accueil3, it
    // would pass over the very line expected, so the test stops here; the checks above have
    // already run.
    if (moi == "accueil3") GTEST_SKIP() << "the test's user bears the name of the journal's";
    EXPECT_EQ(capturerSortie([&] { direDernierAuteur(r, -1, true); }),
              "(dernière modification par accueil3 le 5 mars à 09:07)\n");
}

// Through a symbolic link, the journal is beside the file it leads to, as
// the lock is, and the link stays a link.
TEST(Journal, aCoteDeLaCibleDUnLien) {
    DossierTemporaire d;
    const std::string cible = poserRegistre(d, REGISTRE, true);
    ASSERT_EQ(surLesEcrans(d.chemin, "1\n1042\nc\n\n\n18\n\n\n\nq\n0\n").statut, 0);
    EXPECT_TRUE(estLien(d / "part2.don"));
    EXPECT_EQ(d.entrees(), (std::vector<std::string>{"donnees", "part2.don"}));
    // The journal takes its name from the target, registre.don, not from the link, and no other
    // file remains beside it.
    EXPECT_EQ(entreesDe(d / "donnees"), (std::vector<std::string>{"registre.don", "registre.don.journal"}));
    EXPECT_NE(leJournal(d.chemin).sortie.find("correction du candidat 1042"), std::string::npos);
    ASSERT_EQ(surLesEcrans(d.chemin, "5\no\n0\n").statut, 0);
    // Read by the target's own path, to show that the undo made through the link restored the real
    // file.
    EXPECT_EQ(lireFichier(cible), REGISTRE);
}
