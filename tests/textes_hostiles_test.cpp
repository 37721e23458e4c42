// Stored text that would act on a terminal or on a spreadsheet: shown
// escaped on every screen, refused when typed in either menu, exported so
// that no spreadsheet evaluates it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "outils.h"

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
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (tabulations && c == '\t') continue;
        if ((c < 0x20 && c != '\n') || c == 0x7F || c == 0xFF || c == 0xE9) return true;
        if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) < 0xA0) return true;
    }
    return false;
}

TEST(TextesHostiles, chaqueEcranLesMontreEchappes) {
    const struct {
        const char* pourquoi;
        std::string entree;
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
        EXPECT_FALSE(aDesOctetsDeControle(r.sortie)) << r.sortie;
        size_t depuis = 0;
        for (const std::string& a : c.attendus) {
            const size_t ou = r.sortie.find(a, depuis);
            EXPECT_NE(ou, std::string::npos) << a << "\n" << r.sortie;
            if (ou != std::string::npos) depuis = ou + a.size();
        }
        EXPECT_EQ(lireFichier(d / "part2.don"), HOSTILE) << "only read";
    }
}

// Typed into a text field, a control character or bytes that are not
// UTF-8 are refused with their reason, on the screens and in the
// application menu's forms, which once stored them as typed.
TEST(TextesHostiles, refusesALaSaisieDansLesDeuxMenus) {
    const std::string registre = "1\n1042\nZola\nÉmile\n12.5\t 14\t 9.75\t 15\n0\n";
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
    EXPECT_EQ(csv.find("\xC2\xA0"), std::string::npos);
}

// Where the machine has LibreOffice, its CSV reader with the French import
// (";", '"', UTF-8) opens the export: no cell is a formula.
TEST(TextesHostiles, ouvertParUnTableur) {
    if (system("command -v soffice > /dev/null 2>&1") != 0) GTEST_SKIP() << "LibreOffice is not installed";
    DossierTemporaire d;
    exporter(d);
    const std::string commande = "cd '" + d.chemin +
                                 "' && HOME='" + d.chemin + "' soffice --headless --infilter='CSV:59,34,76,1' "
                                 "--convert-to ods inscrits.csv > /dev/null 2>&1 && unzip -p inscrits.ods content.xml "
                                 "> contenu.xml";
    ASSERT_EQ(system(commande.c_str()), 0);
    const std::string contenu = lireFichier(d / "contenu.xml");
    EXPECT_EQ(contenu.find("table:formula"), std::string::npos) << contenu;
    EXPECT_NE(contenu.find("&apos;=HYPERLINK"), std::string::npos) << "shown, apostrophe first";
    EXPECT_NE(contenu.find("&apos;+33612"), std::string::npos) << "text, not the number 33612";
    EXPECT_EQ(contenu.find("office:value-type=\"float\" office:value=\"33612\""), std::string::npos);
}

}  // namespace
