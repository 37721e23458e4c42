// Stored text that would act on a terminal or on a spreadsheet: shown
// escaped on every screen and by the application menu, listed as stored by
// tpart2, refused when typed in either menu, exported so that no
// spreadsheet evaluates it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "guichet/registre_partage.h"
#include "outils.h"
#include "registres.h"
#include "textes_menu.h"

namespace {

// A first name that clears the screen, a department that sets the window's
// title, a city with a C1 control and a surname that is no UTF-8: as
// another program, or the application menu of old, could have stored them.
const std::string HOSTILE =
    "2\n"
    "1001\nAbel\nJean\x1B[2J\x1B[H\n10\t 10\t 10\t 10\n1\nLy\xC2\x9Bon\nDroit\x1B]0;titre\x07\n0\n0\n"
    "1002\nB\xFFrun\nPaul\n12\t 12\t 12\t 12\n0\n";

// Control bytes but the line feed (and the tab, which part2.don puts
// between averages, when `tabulations`).
bool aDesOctetsDeControle(const std::string& s, bool tabulations = false) {
    for (size_t i = 0; i < s.size(); ++i) {
        // The cast matters because char may be signed: 0xC3, the lead byte of "É", would then
        // compare as -61, fall below 0x20 and be reported as a control.
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (tabulations && c == '\t') continue;
        // 0xFF never occurs in UTF-8. 0xE9 is "é" in Latin-1, whereas UTF-8 writes "é" as C3 A9,
        // which passes. 0xE9 also leads some three-byte UTF-8 sequences, so a case whose text
        // holds one could not use this check.
        if ((c < 0x20 && c != '\n') || c == 0x7F || c == 0xFF || c == 0xE9) return true;
        // A C1 control is C2 followed by 80 to 9F. C2 A0, the no-break space, passes, and so does
        // "É" (C3 89), since its second byte is looked at only after C2. The bound on i + 1 keeps
        // a C2 that ends the string from being read past.
        if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) < 0xA0) return true;
    }
    // False does not mean well-formed UTF-8: a lone 0x80, for one, goes through. Such bytes are
    // caught by the comparisons with the exact expected text that accompany this check.
    return false;
}

// Each case plays one session of the screens on its own copy of HOSTILE and looks for the escaped
// forms in the output. In the table, the padding is counted on the escaped text: Jean\x1B[2J\x1B[H
// takes 17 characters and gets 3 blanks, Paul takes 4 and gets 16, so the averages start in the
// same column.
TEST(TextesHostiles, chaqueEcranLesMontreEchappes) {
    const struct {
        const char* pourquoi;
        std::string entree;
        // In the order in which the session shows them: each one is searched for after the end of
        // the one before.
        std::vector<std::string> attendus;
    } cas[] = {
        {"the table, aligned on what it shows", "3\n0\n",
         {"   1001 Abel                Jean\\x1B[2J\\x1B[H   10,00 10,00 10,00 10,00     1\n"
          "        - Ly\\u009Bon, Droit\\x1B]0;titre\\x07 (0, 0)\n",
          "   1002 B\\xFFrun            Paul                12,00 12,00 12,00 12,00     0\n"}},
        {"the card", "1\n1001\nq\n0\n",
         {"Candidat 1001 : Abel Jean\\x1B[2J\\x1B[H\n", "  1. Ly\\u009Bon, Droit\\x1B]0;titre\\x07 (0, 0)\n"}},
        {"a search", "1\nb\nq\n0\n", {"Candidat 1002 : B\\xFFrun Paul\n"}},
        {"a course's list: its title in the stored spelling", "4\n\ndroit\x1B]0;titre\x07\n0\n",
         {"Formation toutes, Droit\\x1B]0;titre\\x07 : 1 candidat, par moyenne\n",
          "  10,00       1001  Abel                Jean\\x1B[2J\\x1B[H   Ly\\u009Bon\n"}},
        {"a field's value offered in a correction", "1\n1001\nc\n\n\n\n\n\n\nq\n0\n", {"Prénom [Jean\\x1B[2J\\x1B[H] : "}},
        {"a question naming a choice", "1\n1001\ns\n1\n\nq\n0\n",
         {"Supprimer le choix 1 (Ly\\u009Bon, Droit\\x1B]0;titre\\x07) ? (o/N) : "}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.pourquoi);
        DossierTemporaire d;
        ecrireFichier(d / "part2.don", HOSTILE);
        Lancement l = sessionSur(Menu::ecrans, d.chemin, c.entree);
        l.delaiSecondes = 20;
        const Resultat r = lancer(l);
        EXPECT_EQ(r.statut, 0);
        // Tabs are not let through here: the screens align with blanks, so a tab in their output
        // would have come from a stored text.
        EXPECT_FALSE(aDesOctetsDeControle(r.sortie)) << r.sortie;
        // The position moves only past a text that was found. After a miss it stays where it was,
        // so the texts that follow are still checked and reported.
        size_t depuis = 0;
        for (const std::string& a : c.attendus) {
            const size_t ou = r.sortie.find(a, depuis);
            EXPECT_NE(ou, std::string::npos) << a << "\n" << r.sortie;
            if (ou != std::string::npos) depuis = ou + a.size();
        }
        EXPECT_EQ(lireFichier(d / "part2.don"), HOSTILE) << "only read";
    }
}

// The fields of a register of two candidates, Abel with one choice and
// Brun with none; a case puts its bytes in one of Abel's.
struct ChampsAbel {
    // The defaults are what lets a case set one field only: the other three are the same in the
    // register and in the listing expected from it.
    std::string nom = "Abel", prenom = "Jean", ville = "Lyon", departement = "Droit";
};

// The layout is by lines: the count of candidates, then for each a number, surname, first name,
// averages, number of choices, and four lines per choice. Fields go in raw, so a case may hold a
// carriage return but not a line feed, which would shift every line after it.
std::string fichierAbelBrun(const ChampsAbel& a) {
    return "2\n1001\n" + a.nom + "\n" + a.prenom + "\n10\t 10\t 10\t 10\n1\n" + a.ville + "\n" + a.departement +
           "\n0\n0\n1002\nBrun\nPaul\n12\t 12\t 12\t 12\n0\n";
}

// The same register as the console listing lays it out.
std::string listingAbelBrun(const ChampsAbel& a) {
    // Unlike the register, the listing has no leading count, gives averages two decimals with a
    // bare tab between them, and puts a blank at the end of each line of a choice. A candidate
    // without choices gets "whybitch" with no line feed after it, so a caller has to add whatever
    // follows on that same line.
    return "1001\n" + a.nom + "\n" + a.prenom + "\n10.00\t10.00\t10.00\t10.00\n1\n" + a.ville + " \n" +
           a.departement + " \n0 \n0 \n1002\nBrun\nPaul\n12.00\t12.00\t12.00\t12.00\n0\nwhybitch";
}

// Each kind of byte that acts on a terminal, in each kind of field: the
// application menu of candidatures lists it escaped, as the screens show
// it, and tpart2 as it is stored, byte for byte.
TEST(TextesHostiles, leMenuSimpleLesListeEchappesTpart2TelsQuels) {
    // Names the field that receives the case's bytes; it is turned into a pointer to member of
    // ChampsAbel in the loop.
    enum class Champ { nom, prenom, ville, departement };
    const struct {
        const char* pourquoi;
        Champ champ;
        std::string stocke;
        std::string montre;
    } cas[] = {
        {"a CSI that clears the screen", Champ::prenom, "Je\x1B[2Jan", "Je\\x1B[2Jan"},
        {"an OSC that sets the title, ended by BEL", Champ::departement, "Dr\x1B]0;t\x07oit", "Dr\\x1B]0;t\\x07oit"},
        {"a C0 control in a surname", Champ::nom, "A\x01" "bel", "A\\x01bel"},
        {"a tab inside a field: the listing's own tabs stay", Champ::prenom, "Je\tan", "Je\\x09an"},
        {"a carriage return", Champ::departement, "\rDroit", "\\x0DDroit"},
        {"a vertical tab and a form feed", Champ::prenom, "Je\x0B\x0C" "an", "Je\\x0B\\x0Can"},
        {"DEL", Champ::ville, "Ly\x7Fon", "Ly\\x7Fon"},
        {"the C1 CSI", Champ::ville, "Ly\xC2\x9Bon", "Ly\\u009Bon"},
        {"the first and last C1 controls", Champ::prenom, "\xC2\x80Jean\xC2\x9F", "\\u0080Jean\\u009F"},
        {"NEL, a C1 line end", Champ::departement, "Dr\xC2\x85oit", "Dr\\u0085oit"},
        {"a Latin-1 byte", Champ::nom, "Ab\xE9l", "Ab\\xE9l"},
        {"a lone continuation byte", Champ::departement, "Dr\x80oit", "Dr\\x80oit"},
        {"an overlong form", Champ::prenom, "Je\xC0\xAF" "an", "Je\\xC0\\xAFan"},
        {"a surrogate", Champ::prenom, "Je\xED\xA0\x80", "Je\\xED\\xA0\\x80"},
        {"past U+10FFFF", Champ::ville, "Ly\xF4\x90\x80\x80", "Ly\\xF4\\x90\\x80\\x80"},
        {"a sequence cut by the end of its field", Champ::departement, "Caf\xC3", "Caf\\xC3"},
        {"nineteen bytes, each escaped: the widest a field shows", Champ::prenom, std::string(19, '\xFF'),
         [] {
             // Each byte 0xFF is shown as the four characters \xFF, so 19 stored bytes take 76 on
             // screen. The loop is there because the repeating constructor of std::string repeats
             // a single character, not a sequence.
             std::string s;
             for (int i = 0; i < 19; ++i) s += "\\xFF";
             return s;
         }()},
        {"well-formed UTF-8 and a no-break space: as stored", Champ::prenom, "\xC3\x89mile\xC2\xA0" "Zo\xE2\x82\xAC",
         "\xC3\x89mile\xC2\xA0" "Zo\xE2\x82\xAC"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.pourquoi);
        ChampsAbel stocke, montre;
        // One pointer to member serves both objects, so the raw bytes and their escaped form are
        // sure to land in the same field.
        std::string ChampsAbel::*champ = c.champ == Champ::nom      ? &ChampsAbel::nom
                                        : c.champ == Champ::prenom ? &ChampsAbel::prenom
                                        : c.champ == Champ::ville  ? &ChampsAbel::ville
                                                                   : &ChampsAbel::departement;
        stocke.*champ = c.stocke;
        montre.*champ = c.montre;
        const DossierTemporaire d;
        ecrireFichier(d / "part2.don", fichierAbelBrun(stocke));
        // Answer 2 asks for the listing and 3 leaves the menu. Both answers also appear in the
        // expected output, each right after its menu.
        Lancement l = sessionSur(Menu::simple, d.chemin, "2\n3\n");
        l.delaiSecondes = 20;
        const Resultat menu = lancer(l);
        EXPECT_EQ(menu.statut, 0);
        // One unbroken text from the first menu to the answer that leaves, so a byte too many or
        // too few anywhere in the listing makes the search fail. The "\n" ends the line that
        // "whybitch" leaves open.
        const std::string attendu = attendus::MENU + "2" + listingAbelBrun(montre) + "\n" + attendus::MENU + "3";
        EXPECT_NE(menu.sortie.find(attendu), std::string::npos) << menu.sortie;
        // Tabs are let through because the listing separates the averages with them. A raw tab
        // left inside a field is therefore not seen here; the search for the exact text just above
        // catches it.
        EXPECT_FALSE(aDesOctetsDeControle(menu.sortie, true)) << menu.sortie;
        EXPECT_EQ(lireFichier(d / "part2.don"), fichierAbelBrun(stocke)) << "only read";

        // The check program reads the same part2.don after the menu has run, which is why the file
        // is first compared with what was written. Its whole output is compared, opening and
        // closing messages included.
        const Resultat controle = lancerTpart2(d.chemin);
        EXPECT_EQ(controle.statut, 0);
        EXPECT_TRUE(memesOctets(controle.sortie, "avantouverture\napres ouverture\napres chargement\n" +
                                                     listingAbelBrun(stocke) + "apres affichage\n"));
    }
}

// A register long enough to be listed on several threads, a hostile text
// every few candidates: the menu's listing is the check pass's, escaped,
// in the same order.
TEST(TextesHostiles, unGrandRegistreListeEchappeSurPlusieursFils) {
    // In each pair, [0] is the text as stored and [1] as the menu shows it. "Émile" and "Paul" are
    // the same in both, so escaped and untouched names alternate through the listing.
    const std::string prenoms[][2] = {
        {"Je\x1B[2Jan", "Je\\x1B[2Jan"},
        {"\xC3\x89mile", "\xC3\x89mile"},
        {std::string(19, '\x07'),
         [] {
             std::string s;
             for (int i = 0; i < 19; ++i) s += "\\x07";
             return s;
         }()},
        {"Paul", "Paul"},
    };
    const std::string villes[][2] = {{"Ly\xC2\x9Bon", "Ly\\u009Bon"}, {"Lyon", "Lyon"}, {"N\xFFice", "N\\xFFice"}};
    // The last candidate has i = 4999 and 4999 % 3 = 1 choice, so the listing ends with a line
    // feed and the next menu follows directly. With 5002, the last would have no choice: the
    // listing would end on "whybitch" and, as in the two-candidate test, a "\n" would be expected
    // before the menu.
    constexpr int NOMBRE = 5000;
    // Three texts grow in step: the register to write, the listing as stored, expected from
    // tpart2, and the escaped one, expected from the menu. A change to the candidates built below
    // has to be made in all three.
    std::string fichier = std::to_string(NOMBRE) + "\n", brut, echappe;
    for (int i = 0; i < NOMBRE; ++i) {
        char nom[16];
        // Five digits with leading zeros keep the surnames in the same order as the numbers, from
        // N00000 to N04999.
        snprintf(nom, sizeof nom, "N%05d", i);
        const auto& prenom = prenoms[i % 4];
        // First names go round by 4 and choices by 3, so the combinations repeat every 12
        // candidates. For i = 5: number 6, N00005, "Émile", 2 choices.
        const int choix = i % 3;
        fichier += std::to_string(i + 1) + "\n" + nom + "\n" + prenom[0] + "\n10\t 10\t 10\t 10\n" +
                   std::to_string(choix) + "\n";
        const std::string debut = std::to_string(i + 1) + "\n" + nom + "\n";
        // Shared by both listings, which for this part differ only in the first name put before
        // it.
        const std::string suite = "\n10.00\t10.00\t10.00\t10.00\n" + std::to_string(choix) + "\n";
        brut += debut + prenom[0] + suite;
        echappe += debut + prenom[1] + suite;
        // No line feed is added, so the next candidate's number follows "whybitch" on the same
        // line, as in listingAbelBrun.
        if (choix == 0) {
            brut += "whybitch";
            echappe += "whybitch";
        }
        for (int k = 0; k < choix; ++k) {
            // Shifting by k gives a candidate's two choices different cities: for i = 5, villes[2]
            // and then villes[0]. With "Droit" as the department each time, the same city twice
            // would be the same course twice.
            const auto& ville = villes[(i + k) % 3];
            fichier += ville[0] + "\nDroit\n0\n0\n";
            brut += ville[0] + " \nDroit \n0 \n0 \n";
            echappe += ville[1] + " \nDroit \n0 \n0 \n";
        }
    }
    const DossierTemporaire d;
    ecrireFichier(d / "part2.don", fichier);
    Lancement l = sessionSur(Menu::simple, d.chemin, "2\n3\n");
    l.environnement = {"PART2_PROCESSEURS=4"};
    l.delaiSecondes = 60;
    const Resultat menu = lancer(l);
    EXPECT_EQ(menu.statut, 0);
    const std::string debut = attendus::MENU + "2";
    const size_t ou = menu.sortie.find(debut);
    ASSERT_NE(ou, std::string::npos) << menu.sortie.substr(0, 500);
    const std::string fin = attendus::MENU + "3";
    // The sizes are unsigned: without this check, an output cut short would make the subtraction
    // below wrap round to a huge length.
    ASSERT_GE(menu.sortie.size(), ou + debut.size() + fin.size());
    // What lies between the answer 2 and the last menu is the listing alone, and it must equal the
    // expected text from end to end, which also settles the order of the candidates.
    EXPECT_TRUE(memesOctets(menu.sortie.substr(ou + debut.size(), menu.sortie.size() - ou - debut.size() - fin.size()),
                            echappe));
    EXPECT_EQ(menu.sortie.substr(menu.sortie.size() - fin.size()), fin);

    // The same file and the same number of processors, but through tpart2, whose listing must
    // carry the stored bytes unescaped.
    Lancement t;
    t.programme = TPART2;
    t.dossier = d.chemin;
    t.environnement = {"PART2_PROCESSEURS=4"};
    t.delaiSecondes = 60;
    const Resultat controle = lancer(t);
    EXPECT_EQ(controle.statut, 0);
    EXPECT_TRUE(memesOctets(controle.sortie,
                            "avantouverture\napres ouverture\napres chargement\n" + brut + "apres affichage\n"));
}

// Every line of the application menu that names a stored text, a
// candidate's or a choice's, shows it escaped.
TEST(TextesHostiles, leMenuSimpleLesNommeEchappes) {
    // Two candidates are named Abel, so the surname alone does not settle which is meant and the
    // menu has to list them. The tab in "Sciences\tpo" serves the refused change: "Sciences po",
    // typed with a blank, is expected to count as the same course, and the refusal to quote the
    // stored spelling, \x09 included.
    const std::string registre =
        "3\n"
        "1001\nAbel\nJe\x1B[1man\n10\t 10\t 10\t 10\n1\nLyon\nSciences\tpo\n0\n0\n"
        "1002\nAbel\nPa\xFFul\n10\t 10\t 10\t 10\n0\n"
        "1003\nZola\n\xC3\x89mile\n10\t 10\t 10\t 10\n1\nLy\xC2\x9Bon\nDroit\x1B]0;t\x07\n0\n0\n";
    const struct {
        const char* pourquoi;
        std::string entree;
        std::vector<std::string> attendus;
    } cas[] = {
        {"namesakes listed by first name, and one not found", "1\n1\nAbel\n77\n3\n",
         {"Plusieurs candidats portent le nom Abel :\n1001 Je\\x1B[1man\n1002 Pa\\xFFul\n",
          "Aucun candidat Abel ne porte le numéro 77, rien n'est modifié\n"}},
        {"a number taken: its holder named", "1\n1\nZorro\no\n1002\n",
         {"Le numéro 1002 est déjà celui de Abel Pa\\xFFul\n"}},
        {"a change refused: the course it repeats named as stored", "1\n1\nAbel\n1001\nLyon\nSciences po\n3\n",
         {"Modification refusée : le candidat 1001 a déjà un choix Lyon, Sciences\\x09po\n"}},
        {"the listing that follows a change", "1\n1\nZola\nParis\nDroit\n3\n",
         {"1003\nZola\n\xC3\x89mile\n10.00\t10.00\t10.00\t10.00\n2\nParis \nDroit \n0 \n0 \n"
          "Ly\\u009Bon \nDroit\\x1B]0;t\\x07 \n0 \n0 \n"}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.pourquoi);
        const DossierTemporaire d;
        ecrireFichier(d / "part2.don", registre);
        Lancement l = sessionSur(Menu::simple, d.chemin, c.entree);
        l.delaiSecondes = 20;
        const Resultat r = lancer(l);
        EXPECT_EQ(r.statut, 0) << r.sortie;
        // Tabs are allowed because several of these sessions go on to print averages. A stored tab
        // shown raw is caught by the expected "Sciences\x09po".
        EXPECT_FALSE(aDesOctetsDeControle(r.sortie, true)) << r.sortie;
        size_t depuis = 0;
        for (const std::string& a : c.attendus) {
            const size_t ou = r.sortie.find(a, depuis);
            EXPECT_NE(ou, std::string::npos) << a << "\n" << r.sortie;
            if (ou != std::string::npos) depuis = ou + a.size();
        }
    }
}

// A change that another program's save made impossible: the line that
// says why names what that program stored, escaped.
TEST(TextesHostiles, uneModificationRelueNommeEchappe) {
    const DossierTemporaire d;
    // Every path from here on is relative, so this object has to live until the end of the test.
    const DansDossier ici{d.chemin};
    // One candidate, with the count on the first line. The other program's version reuses it
    // through substr(2), which drops "1\n" so that "2\n" can take its place, and then appends
    // candidate 1043.
    const std::string un = "1\n1001\nAbel\nJean\n10\t 10\t 10\t 10\n0\n";
    ecrireFichier("part2.don", un);
    RegistrePartage r;
    // The load comes before the file is replaced: the register in memory knows 1001 only, so
    // number 1043 is still free there and the clash can appear only when saving.
    ASSERT_TRUE(chargerRegistrePartage(r));
    // Another program's save: 1043 is now a candidate whose texts act on a terminal.
    ecrireFichier("autre", "2\n" + un.substr(2) + "1043\nMa\x1B[2Jrtin\nAn\xC2\x9Bne\n10\t 10\t 10\t 10\n0\n");
    // The new content is written under another name and then renamed over part2.don, so the file
    // is replaced whole, never seen half written.
    ASSERT_EQ(rename("autre", "part2.don"), 0);
    const Changement creation{.sorte = SorteChangement::creationCandidat,
                              .candidat = candidat(1043, "Durand", "Anne", 10, 10, 10, 10)};
    // Starts as true so that the test cannot pass by accident: if the change were refused in
    // memory, the lambda would return early and the expectation of false below would fail.
    bool enregistre = true;
    const std::string dit = capturerSortie([&] {
        if (!appliquerAuRegistre(r, creation)) return;
        bool ligne = false;
        enregistre = enregistrerChangements(r, &creation, 1, ligne).enregistre;
    });
    EXPECT_FALSE(enregistre);
    // Equality, not a search: applying the change and trying to save it must together print this
    // one line and nothing else.
    EXPECT_EQ(dit, "part2.don a été modifié par un autre programme : le numéro 1043 est maintenant celui de "
                   "Ma\\x1B[2Jrtin An\\u009Bne, modification non enregistrée\n");
    // The expectations above do not leave the test when they fail, so the list is released in that
    // case too.
    LibererListeCandidat(r.liste);
}

// Typed into a text field, a control character or bytes that are not
// UTF-8 are refused with their reason, on the screens and in the
// application menu's forms, which once stored them as typed.
TEST(TextesHostiles, refusesALaSaisieDansLesDeuxMenus) {
    const std::string registre = "1\n1042\nZola\nÉmile\n12.5\t 14\t 9.75\t 15\n0\n";
    // In each session the refused entry is followed by an acceptable one for the same question:
    // "L\x1B[2Ja", then "Lea". Were the first accepted, "Lea" would answer the next question and
    // the rest of the session would be out of step.
    const struct {
        const char* pourquoi;
        Menu menu;
        std::string entree;
        std::string raison;
        std::string stocke;  // in part2.don afterwards
    } cas[] = {
        {"screens: ESC in a first name", Menu::ecrans, "2\n\nMartin\nL\x1B[2Ja\nLea\n10\n10\n10\n10\nn\nq\n0\n",
         "Caractère de contrôle refusé", "Martin\nLea\n"},
        {"screens: a C1 control in a surname", Menu::ecrans, "2\n\nMar\xC2\x9Btin\nMartin\nLea\n10\n10\n10\n10\nn\nq\n0\n",
         "Caractère de contrôle refusé", "Martin\nLea\n"},
        {"screens: Latin-1 bytes", Menu::ecrans, "2\n\nL\xE9on\nLeon\nLea\n10\n10\n10\n10\nn\nq\n0\n",
         "ce ne sont pas des caractères UTF-8", "Leon\nLea\n"},
        {"application menu: ESC in a first name", Menu::simple,
         "1\n1\nMartin\no\n7\nL\x1B[2Ja\nLea\n10\n10\n10\n10\n0\nParis\nDroit\n3\n", "Caractère de contrôle refusé", "Martin\nLea\n"},
        {"application menu: DEL in a city", Menu::simple, "1\n1\nZola\nPa\x7Fris\nParis\nDroit\n3\n",
         "Caractère de contrôle refusé", "Paris\nDroit\n"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.pourquoi);
        DossierTemporaire d;
        ecrireFichier(d / "part2.don", registre);
        Lancement l = sessionSur(c.menu, d.chemin, c.entree);
        l.delaiSecondes = 20;
        const Resultat r = lancer(l);
        EXPECT_EQ(r.statut, 0) << r.sortie;
        EXPECT_NE(r.sortie.find(c.raison), std::string::npos) << r.sortie;
        const std::string apres = lireFichier(d / "part2.don");
        // Surname and first name, or city and department, are looked for as neighbouring lines,
        // which shows that the second entry went into the very field where the first was refused.
        EXPECT_NE(apres.find(c.stocke), std::string::npos) << apres;
        EXPECT_FALSE(aDesOctetsDeControle(apres, true)) << apres;
    }
}

// Each beginning a spreadsheet reads as a formula, or drops before one.
const std::string DANGEREUX =
    "5\n"
    "1\n=1+1\n@SUM(1+1)\n10\t 10\t 10\t 10\n1\n+1+1\n-2+3\n0\n0\n"
    "2\n=HYPERLINK(\"x\")\nAnne\n10\t 10\t 10\t 10\n1\n+33612\nDroit\n0\n0\n"
    "3\nLe\xC2\xA0Mans\nJean\t=1\n10\t 10\t 10\t 10\n1\nLe\xC2\xA0Mans\n\r=2\n0\n0\n"
    "4\nsimple\n-\n10\t 10\t 10\t 10\n0\n"
    "5\nmi=lieu\nx+y\n10\t 10\t 10\t 10\n0\n";

// Writes DANGEREUX as the register, runs the export without any typed answer and returns the CSV.
// The file also stays in the folder of `d`, where the spreadsheet test picks it up.
std::string exporter(const DossierTemporaire& d) {
    ecrireFichier(d / "part2.don", DANGEREUX);
    Lancement l;
    l.programme = CANDIDATURES;
    l.dossier = d.chemin;
    l.arguments = {"--export", "inscrits.csv"};
    l.delaiSecondes = 20;
    const Resultat r = lancer(l);
    EXPECT_EQ(r.statut, 0) << r.sortie;
    return lireFichier(d / "inscrits.csv");
}

TEST(TextesHostiles, exportSansFormule) {
    DossierTemporaire d;
    const std::string csv = exporter(d);
    const struct {
        // A piece of the export, not always a whole line; one that begins with ";" starts in the
        // middle of a record. The apostrophe goes in before the quoting: =HYPERLINK("x") becomes
        // '=HYPERLINK("x"), then its quotes are doubled and the field is enclosed, which leaves
        // the apostrophe inside the quotes.
        const char* ligne;
        const char* pourquoi;
    } cas[] = {
        {"1;'=1+1;'@SUM(1+1);10,00;10,00;10,00;10,00;'+1+1;'-2+3;0;0\r\n", "=, @, + and - each behind an apostrophe"},
        {"2;\"'=HYPERLINK(\"\"x\"\")\";Anne;", "a link never live; its quotes doubled, the field quoted"},
        {";'+33612;Droit;", "a telephone-like city kept as text"},
        {"3;Le Mans;Jean\t=1;", "the no-break space as a space; a tab inside is no beginning"},
        {";Le Mans;\"'\r=2\";", "a carriage return first: behind an apostrophe, the field quoted"},
        {"4;simple;'-;", "a lone hyphen too"},
        {"5;mi=lieu;x+y;", "a sign inside a field is left as it is"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.pourquoi);
        EXPECT_NE(csv.find(c.ligne), std::string::npos) << csv;
    }
    // Record 3 holds this character in its surname and in its city; neither may reach the export.
    EXPECT_EQ(csv.find("\xC2\xA0"), std::string::npos);
}

// Where the machine has LibreOffice, its CSV reader with the French import
// (";", '"', UTF-8) opens the export: no cell is a formula.
TEST(TextesHostiles, ouvertParUnTableur) {
    if (system("command -v soffice > /dev/null 2>&1") != 0) GTEST_SKIP() << "LibreOffice is not installed";
    DossierTemporaire d;
    exporter(d);
    // HOME points to the temporary folder so that LibreOffice keeps its profile there and not in
    // the user's own. 59 and 34 are the codes of ";" and of the double quote. An .ods file is a
    // zip archive whose cells are in content.xml, hence unzip; the && chain makes a failure at any
    // step show in the final status.
    const std::string commande = "cd '" + d.chemin +
                                 "' && HOME='" + d.chemin + "' soffice --headless --infilter='CSV:59,34,76,1' "
                                 "--convert-to ods inscrits.csv > /dev/null 2>&1 && unzip -p inscrits.ods content.xml "
                                 "> contenu.xml";
    ASSERT_EQ(system(commande.c_str()), 0);
    const std::string contenu = lireFichier(d / "contenu.xml");
    // In this format a formula cell carries a table:formula attribute, so its absence from the
    // whole document covers every cell at once.
    EXPECT_EQ(contenu.find("table:formula"), std::string::npos) << contenu;
    // In the XML, &apos; stands for the apostrophe: the cell holds it as part of its text.
    EXPECT_NE(contenu.find("&apos;=HYPERLINK"), std::string::npos) << "shown, apostrophe first";
    EXPECT_NE(contenu.find("&apos;+33612"), std::string::npos) << "text, not the number 33612";
    // Read as a number, +33612 would lose its sign and be stored as a float cell of value 33612.
    EXPECT_EQ(contenu.find("office:value-type=\"float\" office:value=\"33612\""), std::string::npos);
}

}  // namespace
