// The keyboard forms and the menu, driven in process from scripted standard
// input: the exact output, the record or register that results, and the
// input left unread.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "outils.h"
#include "registres.h"
#include "part2/part2.h"
#include "textes_menu.h"

using namespace attendus;

namespace {

std::string nombre(double v) {
    char t[32];
    snprintf(t, sizeof t, "%.9g", v);
    return t;
}

std::string decrire(const Choix& c) {
    return std::string(c.ville) + "/" + c.departement + "/" + std::to_string(c.valeur1) + "/" +
           std::to_string(c.valeur2);
}

std::string decrire(const Candidat& c) {
    std::string s = std::to_string(c.numero) + "|" + c.nom + "|" + c.prenom + "|" + nombre(c.moyMaths) +
                    "|" + nombre(c.moyFrancais) + "|" + nombre(c.moyAnglais) + "|" +
                    nombre(c.moySpecialite) + "|" + std::to_string(c.nbChoix) + " [";
    for (ListeChoix m = c.choix; m != nullptr; m = m->suiv) {
        if (m != c.choix) s += ' ';
        s += decrire(m->ch);
    }
    return s + "]";
}

std::string decrire(ListeCandidat l) {
    std::string s;
    for (; l != nullptr; l = l->suiv) s += (s.empty() ? "" : "; ") + decrire(l->cand);
    return s;
}

// ---------------------------------------------------------------- forms

struct CasCandidat {
    const char* pourquoi;
    std::string entree;
    std::string sortie;
    bool complet;
    std::string candidat;  // decrire() of the record
    std::string reste;
};

const std::string TOUTES = Q_NUMERO + Q_NOM + Q_PRENOM + Q_MATHS + Q_FRANCAIS + Q_ANGLAIS + Q_SPECIALITE + Q_NB_CHOIX;
const std::string JEAN = "12|Dupont|Jean Marc|12.5|14|9.75|15|2 []";

const CasCandidat CAS_CANDIDAT[] = {
    {"the example of the form", "12\nDupont\nJean Marc\n12.5\n14\n9.75\n15\n2\n", TOUTES, true, JEAN, ""},
    {"a French user types a decimal comma", "12\nDupont\nJean Marc\n12,5\n14\n9,75\n15\n2\n", TOUTES, true, JEAN, ""},
    {"blank lines before a number are skipped", "\n12\nDupont\nJean Marc\n\n 12.5\n14\n9.75\n15\n\n2 \n", TOUTES,
     true, JEAN, ""},
    {"an answer is a line: two averages on one line are not an average",
     "12\nDupont\nJean Marc\n12.5 14\n12.5\n14\n9.75\n15\n2\n", Q_NUMERO + Q_NOM + Q_PRENOM + Q_MATHS + Q_MATHS +
         Q_FRANCAIS + Q_ANGLAIS + Q_SPECIALITE + Q_NB_CHOIX, true, JEAN, ""},
    {"a number that is not one is dropped and asked again",
     "douze\n12\nDupont\nJean Marc\n12.5\n14\n9.75\n15\n2\n", Q_NUMERO + TOUTES, true, JEAN, ""},
    {"so is a number out of range",
     "99999999999\n12\nDupont\nJean Marc\n12.5\n14\n9.75\n15\n2\n", Q_NUMERO + TOUTES, true, JEAN, ""},
    {"an average that is not a number is asked again, the others are not",
     "12\nDupont\nJean Marc\nabc\n12.5\n14\n9.75\nquinze 15\n15\n2\n",
     Q_NUMERO + Q_NOM + Q_PRENOM + Q_MATHS + Q_MATHS + Q_FRANCAIS + Q_ANGLAIS + Q_SPECIALITE + Q_SPECIALITE +
         Q_NB_CHOIX,
     true, JEAN, ""},
    {"the count of choices is asked again too",
     "12\nDupont\nJean Marc\n12.5\n14\n9.75\n15\ndeux\n2\n", TOUTES + Q_NB_CHOIX, true, JEAN, ""},
    {"a long surname keeps 19 bytes, says so, and the rest of its line is dropped",
     "12\nDeLaTourDAuvergneLauragais\nJean Marc\n12.5\n14\n9.75\n15\n2\n",
     Q_NUMERO + Q_NOM + coupe("DeLaTourDAuvergneLa") + Q_PRENOM + Q_MATHS + Q_FRANCAIS + Q_ANGLAIS + Q_SPECIALITE +
         Q_NB_CHOIX,
     true, "12|DeLaTourDAuvergneLa|Jean Marc|12.5|14|9.75|15|2 []", ""},
    {"a long first name with an accent keeps 19 bytes",
     "12\nDupont\nJean-François Xavier\n12.5\n14\n9.75\n15\n2\n",
     Q_NUMERO + Q_NOM + Q_PRENOM + coupe("Jean-François Xavi") + Q_MATHS + Q_FRANCAIS + Q_ANGLAIS + Q_SPECIALITE +
         Q_NB_CHOIX,
     true, "12|Dupont|Jean-François Xavi|12.5|14|9.75|15|2 []", ""},
    {"names are whole lines: spaces kept, an empty first name allowed",
     "12\nDe la Tour\n\n12.5\n14\n9.75\n15\n2\n", TOUTES, true, "12|De la Tour||12.5|14|9.75|15|2 []", ""},
    {"the form takes the count's line end and no more", "12\nDupont\nJean Marc\n12.5\n14\n9.75\n15\n2\nsuite\n",
     TOUTES, true, JEAN, "suite\n"},
    {"end of input at the number", "", Q_NUMERO, false, "0|||0|0|0|0|0 []", ""},
    {"end of input right after the number", "12", Q_NUMERO + Q_NOM, false, "12|||0|0|0|0|0 []", ""},
    {"end of input at the surname", "12\n", Q_NUMERO + Q_NOM, false, "12|||0|0|0|0|0 []", ""},
    {"end of input at the first name", "12\nDupont\n", Q_NUMERO + Q_NOM + Q_PRENOM, false,
     "12|Dupont||0|0|0|0|0 []", ""},
    {"end of input at an average, after a refused one", "12\nDupont\nJean Marc\n12.5\n14\n9.75\nx",
     Q_NUMERO + Q_NOM + Q_PRENOM + Q_MATHS + Q_FRANCAIS + Q_ANGLAIS + Q_SPECIALITE + Q_SPECIALITE, false,
     "12|Dupont|Jean Marc|12.5|14|9.75|0|0 []", ""},
    {"end of input at the count", "12\nDupont\nJean Marc\n12.5\n14\n9.75\n15\n", TOUTES, false,
     "12|Dupont|Jean Marc|12.5|14|9.75|15|0 []", ""},
};

TEST(Formulaires, lireCandidat) {
    for (const CasCandidat& cas : CAS_CANDIDAT) {
        SCOPED_TRACE(cas.pourquoi);
        Candidat c{};
        bool complet = !cas.complet;
        Dialogue d = avecEntree(cas.entree, [&] { c = lireCandidat(&complet); });
        EXPECT_EQ(d.sortie, cas.sortie);
        EXPECT_EQ(complet, cas.complet);
        EXPECT_EQ(decrire(c), cas.candidat);
        EXPECT_EQ(c.choix, nullptr);
        EXPECT_EQ(d.reste, cas.reste);
    }
}

struct CasChoix {
    const char* pourquoi;
    std::string entree;
    std::string sortie;
    bool complet;
    std::string choix;
    std::string reste;
};

const CasChoix CAS_CHOIX[] = {
    {"the example of the form", "Lyon\nInformatique\n", Q_CHOIX, true, "Lyon/Informatique/0/0", ""},
    {"a city with a space is stored whole", "Le Mans\nDroit\n", Q_CHOIX, true, "Le Mans/Droit/0/0", ""},
    {"a long city keeps 19 bytes, says so; the department is the next line",
     "SaintQuentinEnYvelines\nDroit\n", Q_VILLE + coupe("SaintQuentinEnYveli") + Q_DEPARTEMENT, true,
     "SaintQuentinEnYveli/Droit/0/0", ""},
    {"a long department keeps 19 bytes; the rest of its line is dropped",
     "Lyon\nSciences economiques et sociales\nsuite", Q_CHOIX + coupe("Sciences economique"), true,
     "Lyon/Sciences economique/0/0", "suite"},
    {"a department cut inside an accented letter keeps the letter whole or not at all",
     "Lyon\nGénie des procédés\n", Q_CHOIX + coupe("Génie des procéd"), true, "Lyon/Génie des procéd/0/0", ""},
    {"exactly 19 bytes fit", "Lyon\nSciences economique\nsuite", Q_CHOIX, true, "Lyon/Sciences economique/0/0",
     "suite"},
    {"a last line without its line end counts", "Lyon\nDroit", Q_CHOIX, true, "Lyon/Droit/0/0", ""},
    {"the form takes its two lines and no more", "Lyon\nDroit\n3\n", Q_CHOIX, true, "Lyon/Droit/0/0", "3\n"},
    {"end of input at the city", "", Q_VILLE, false, "//0/0", ""},
    {"end of input at the department", "Lyon\n", Q_CHOIX, false, "Lyon//0/0", ""},
};

TEST(Formulaires, lirechx) {
    for (const CasChoix& cas : CAS_CHOIX) {
        SCOPED_TRACE(cas.pourquoi);
        Choix c{};
        bool complet = !cas.complet;
        Dialogue d = avecEntree(cas.entree, [&] { c = lirechx(&complet); });
        EXPECT_EQ(d.sortie, cas.sortie);
        EXPECT_EQ(complet, cas.complet);
        EXPECT_EQ(decrire(c), cas.choix);
        EXPECT_EQ(d.reste, cas.reste);
    }
}

// Texts around the 19 bytes of a field, with a multi-byte character at the
// boundary: what the field keeps. The filler is ASCII so that the byte
// counts read off the row.
const struct {
    const char* pourquoi;
    std::string tape;
    std::string garde;
} CAS_COUPE[] = {
    {"18 bytes ending in é: kept whole", std::string(16, 'a') + "é", std::string(16, 'a') + "é"},
    {"19 bytes ending in é: kept whole", std::string(17, 'a') + "é", std::string(17, 'a') + "é"},
    {"20 bytes, é on bytes 18-19: the é goes", std::string(18, 'a') + "é", std::string(18, 'a')},
    {"20 bytes, é on bytes 17-18: 19 kept", std::string(17, 'a') + "éb", std::string(17, 'a') + "é"},
    {"21 bytes, the example", "Génie des procédés", "Génie des procéd"},
    {"21 bytes, € on bytes 17-19: it goes", std::string(17, 'a') + "€b", std::string(17, 'a')},
    {"22 bytes, € on bytes 18-20: it goes", std::string(18, 'a') + "€b", std::string(18, 'a')},
    {"22 bytes, a 4-byte character on bytes 16-19: it goes", std::string(16, 'a') + "😀bb", std::string(16, 'a')},
    {"22 bytes, é on bytes 19-20: 19 kept", std::string(19, 'a') + "éb", std::string(19, 'a')},
};

TEST(Formulaires, unTexteLongEstCoupeEntreDeuxCaracteres) {
    for (const auto& cas : CAS_COUPE) {
        SCOPED_TRACE(cas.pourquoi);
        ASSERT_LE(cas.garde.size(), 19u);
        Choix c{};
        Dialogue d = avecEntree(cas.tape + "\n" + cas.tape + "\n", [&] { c = lirechx(); });
        const std::string ligne = cas.garde == cas.tape ? "" : coupe(cas.garde);
        EXPECT_EQ(d.sortie, Q_VILLE + ligne + Q_DEPARTEMENT + ligne);
        EXPECT_EQ(c.ville, cas.garde);
        EXPECT_EQ(c.departement, cas.garde);
        EXPECT_EQ(utf8Valide(c.departement), utf8Valide(cas.tape)) << "valid UTF-8 stays valid";
        EXPECT_EQ(d.reste, "");
    }
}

// Bytes that are not UTF-8, long or short: refused with their reason, as
// the screens refuse them, and the question asked again; never stored.
TEST(Formulaires, unTexteQuiNEstPasUtf8EstRefuse) {
    const struct {
        const char* pourquoi;
        std::string tape;
    } cas[] = {
        {"a lead byte without its follower", std::string(18, 'a') + "\xc3" "bc"},
        {"followers without a lead byte", std::string(17, 'a') + "\xa9\xa9\xa9"},
        {"a character cut short by the end of the line", std::string(18, 'a') + "\xe2\x82"},
        {"Latin-1, short", "L\xe9on"},
    };
    const std::string refus = "Texte refusé : ce ne sont pas des caractères UTF-8 ; réglez le terminal en UTF-8\n";
    for (const auto& c : cas) {
        SCOPED_TRACE(c.pourquoi);
        Choix choix{};
        Dialogue d = avecEntree(c.tape + "\nParis\n" + c.tape + "\nDroit\n", [&] { choix = lirechx(); });
        EXPECT_EQ(d.sortie, Q_VILLE + refus + Q_VILLE + Q_DEPARTEMENT + refus + Q_DEPARTEMENT);
        EXPECT_STREQ(choix.ville, "Paris");
        EXPECT_STREQ(choix.departement, "Droit");
        EXPECT_EQ(d.reste, "");
    }
}

TEST(Formulaires, lesArgumentsSontFacultatifs) {
    Choix c{};
    Dialogue d = avecEntree("Lyon\nDroit\n", [&] { c = lirechx(); });
    EXPECT_EQ(decrire(c), "Lyon/Droit/0/0");
    Candidat k{};
    d = avecEntree("7\nZola\nÉmile\n1\n2\n3\n4\n0\n", [&] { k = lireCandidat(); });
    EXPECT_EQ(decrire(k), "7|Zola|Émile|1|2|3|4|0 []");
}

// ---------------------------------------------------------------- menu

ListeCandidat registreVide() { return nullptr; }

// The register's listing, in pieces.
using namespace dupontZola::listing;
const std::string LISTE = REGISTRE;
ListeCandidat registreDeDeux() { return dupontZola::enMemoire(); }

// Dupont with his one choice, and Zola with none.
ListeCandidat registreUnChoix() {
    Candidat dupont = candidat(1007, "Dupont", "Jean Marc", 15.25f, 11.5f, 13, 16.75f);
    dupont.choix = InsertC(nullptr, choix("Lille", "Chimie", 0, 0));
    dupont.nbChoix = 1;
    return Insert(Insert(nullptr, dupont), candidat(1042, "Zola", "Émile", 12.5f, 14, 9.75f, 15));
}

// Dupont alone, with one choice.
ListeCandidat registreSeul() {
    ListeCandidat l = registreUnChoix();
    LibererListeCandidat(l->suiv);
    l->suiv = nullptr;
    return l;
}

// Two candidates named Dupont, in file order, then Zola.
ListeCandidat registreHomonymes() {
    ListeCandidat l = registreUnChoix();
    return Insert(l, candidat(1003, "Dupont", "Claire", 13.5f, 15, 12.25f, 14));
}

// A surname stored with a no-break space, as the forms store "Le Goff".
const std::string NBSP = "\xC2\xA0";
ListeCandidat registreLeGoff() {
    return Insert(registreDeDeux(), candidat(1030, ("Le" + NBSP + "Goff").c_str(), "Yann", 11, 11, 11, 11));
}
const std::string LE_GOFF = "1030\nLe" + NBSP + "Goff\nYann\n11.00\t11.00\t11.00\t11.00\n";
const std::string R_LE_GOFF = "1030|Le" + NBSP + "Goff|Yann|11|11|11|11|";

const std::string CLAIRE = "1003\nDupont\nClaire\n13.50\t15.00\t12.25\t14.00\n";
const std::string R_DUPONT = "1007|Dupont|Jean Marc|15.25|11.5|13|16.75|";
const std::string R_ZOLA = "1042|Zola|Émile|12.5|14|9.75|15|0 []";
const std::string R_CLAIRE = "1003|Dupont|Claire|13.5|15|12.25|14|";
// The candidate form after its number, in the add path.
const std::string FORMULAIRE = Q_PRENOM + Q_MATHS + Q_FRANCAIS + Q_ANGLAIS + Q_SPECIALITE + Q_NB_CHOIX + Q_CHOIX;
const std::string CREER_MARTIN = AJOUT + "Aucun candidat ne porte le nom Martin\n" + Q_CREER;
const std::string MARTIN = "1500\nMartin\nAnne Sophie\n10.00\t12.75\t14.50\t11.00\n1\n" + PARIS;
const std::string AVEC_MARTIN = DUPONT + "2\n" + LILLE + LYON + MARTIN + ZOLA + "0\nwhybitch";
const std::string R_AVEC_MARTIN = R_DUPONT + "2 [Lille/Chimie/0/0 Lyon/Informatique/3/4]; "
                                  "1500|Martin|Anne Sophie|10|12.75|14.5|11|1 [Paris/Droit/0/0]; " + R_ZOLA;
const std::string HOMONYMES = "Plusieurs candidats portent le nom Dupont :\n1007 Jean Marc\n1003 Claire\n" + Q_CANDIDAT;
const std::string R_HOMONYMES = R_DUPONT + "1 [Lille/Chimie/0/0]; " + R_CLAIRE + "0 []; " + R_ZOLA;

const std::string REGISTRE =
    "1007|Dupont|Jean Marc|15.25|11.5|13|16.75|2 [Lille/Chimie/0/0 Lyon/Informatique/3/4]; "
    "1042|Zola|Émile|12.5|14|9.75|15|0 []";
const std::string AVEC_PARIS =
    "1007|Dupont|Jean Marc|15.25|11.5|13|16.75|3 [Paris/Droit/0/0 Lille/Chimie/0/0 Lyon/Informatique/3/4]; "
    "1042|Zola|Émile|12.5|14|9.75|15|0 []";

struct CasMenu {
    const char* pourquoi;
    std::string entree;
    std::string sortie;
    bool modifie;
    std::string registre;  // decrire() of the register afterwards
    std::string reste;
    ListeCandidat (*registreInitial)() = registreDeDeux;
};

const CasMenu CAS_MENU[] = {
    // The main menu.
    {"wrong choices: the error block each time, only the first echoed", "7\n0\n1\n",
     MENU + "7" + ERREUR + ERREUR + SOUS_MENU, false, REGISTRE, ""},
    {"3 at the first prompt quits after its echo, taking its line", "3\nsuite", MENU + "3", false, REGISTRE, "suite"},
    {"3 at a re-prompt quits", "9\n3\nsuite", MENU + "9" + ERREUR, false, REGISTRE, "suite"},
    {"2 prints the whole register", "2\n", MENU + "2" + LISTE, false, REGISTRE, ""},
    {"2 on the empty register says so", "2\n", MENU + "2" + REGISTRE_VIDE, false, "", "", registreVide},
    {"not a number is a wrong choice, with nothing echoed", "abc\n2\n", MENU + ERREUR + LISTE, false, REGISTRE, ""},
    {"an answer is a line: a number with more after it is not a choice", "1x\n2\n", MENU + ERREUR + LISTE, false,
     REGISTRE, ""},
    {"two numbers on a line are not a choice either", "1 1\n2\n", MENU + ERREUR + LISTE, false, REGISTRE, ""},
    {"nor is a choice followed by a word", "2 abc\n3\n", MENU + ERREUR, false, REGISTRE, ""},
    {"blanks after the number are allowed, a carriage return among them", "2 \t\r\n", MENU + "2" + LISTE, false,
     REGISTRE, ""},
    {"a number out of range is a wrong choice", "99999999999\n3\n", MENU + ERREUR, false, REGISTRE, ""},
    {"not a number at a re-prompt", "7\n-x\n3\n", MENU + "7" + ERREUR + ERREUR, false, REGISTRE, ""},
    {"a line with more after the number at a re-prompt", "7\n3x\n3\n", MENU + "7" + ERREUR + ERREUR, false,
     REGISTRE, ""},
    {"input that is never a choice cannot loop: it ends with the input", "a b\nc", MENU + ERREUR + ERREUR, false,
     REGISTRE, ""},
    {"end of input at the first prompt", "", MENU, false, REGISTRE, ""},
    {"end of input at a re-prompt", "0\n", MENU + "0" + ERREUR, false, REGISTRE, ""},
    {"the choice may come after blank lines", "\n\n  2\n", MENU + "2" + LISTE, false, REGISTRE, ""},
    // The submenu.
    {"a submenu entry out of range gets the error line", "1\n4\nsuite", MENU + "1" + SOUS_MENU + ERREUR_LIGNE, false,
     REGISTRE, "suite"},
    {"not a number at the submenu likewise; the line is dropped", "1\ntrois\nsuite",
     MENU + "1" + SOUS_MENU + ERREUR_LIGNE, false, REGISTRE, "suite"},
    {"an entry with more on its line likewise, not fed to the next question", "1\n1x\nDupont\n",
     MENU + "1" + SOUS_MENU + ERREUR_LIGNE, false, REGISTRE, "Dupont\n"},
    {"end of input at the submenu", "1\n", MENU + "1" + SOUS_MENU, false, REGISTRE, ""},
    // Add.
    {"add: the new choice goes first, the count follows, the register is printed",
     "1\n1\nDupont\nParis\nDroit\n", AJOUT + Q_CHOIX + DUPONT + "3\n" + PARIS + LILLE + LYON + ZOLA + "0\nwhybitch",
     true, AVEC_PARIS, ""},
    {"add: the surname may come after blank lines and spaces", "1\n1\n\n  Dupont\nParis\nDroit\n",
     AJOUT + Q_CHOIX + DUPONT + "3\n" + PARIS + LILLE + LYON + ZOLA + "0\nwhybitch", true, AVEC_PARIS, ""},
    {"add to a candidate with no choice: the count goes from 0 to 1", "1\n1\nZola\nParis\nDroit\n",
     AJOUT + Q_CHOIX + DUPONT + "2\n" + LILLE + LYON + ZOLA + "1\n" + PARIS, true,
     "1007|Dupont|Jean Marc|15.25|11.5|13|16.75|2 [Lille/Chimie/0/0 Lyon/Informatique/3/4]; "
     "1042|Zola|Émile|12.5|14|9.75|15|1 [Paris/Droit/0/0]",
     ""},
    {"add: a long city is cut, its overflow is not the department",
     "1\n1\nDupont\nSaintQuentinEnYvelines\nDroit\n",
     AJOUT + Q_VILLE + coupe("SaintQuentinEnYveli") + Q_DEPARTEMENT + DUPONT + "3\nSaintQuentinEnYveli \nDroit \n0 \n0 \n" + LILLE + LYON + ZOLA + "0\nwhybitch",
     true,
     "1007|Dupont|Jean Marc|15.25|11.5|13|16.75|3 [SaintQuentinEnYveli/Droit/0/0 Lille/Chimie/0/0 "
     "Lyon/Informatique/3/4]; 1042|Zola|Émile|12.5|14|9.75|15|0 []",
     ""},
    {"add: blanks after the surname are dropped", "1\n1\nDupont \t\nParis\nDroit\n",
     AJOUT + Q_CHOIX + DUPONT + "3\n" + PARIS + LILLE + LYON + ZOLA + "0\nwhybitch", true, AVEC_PARIS, ""},
    {"add: surnames are case-sensitive; an unknown one offers to create, and n creates nothing",
     "1\n1\ndupont\nn\nParis\n", AJOUT + "Aucun candidat ne porte le nom dupont\n" + Q_CREER, false, REGISTRE,
     "Paris\n"},
    {"add: a surname is the whole line, its spaces a no-break space; the rest is not the city",
     "1\n1\nDupont Jean\nnon\nParis\n", AJOUT + "Aucun candidat ne porte le nom Dupont" + NBSP + "Jean\n" + Q_CREER,
     false, REGISTRE, "Paris\n"},
    {"add: a surname typed with a space finds the one stored with a no-break space", "1\n1\nLe  Goff\nParis\nDroit\n",
     AJOUT + Q_CHOIX + DUPONT + "2\n" + LILLE + LYON + LE_GOFF + "1\n" + PARIS + ZOLA + "0\nwhybitch", true,
     R_DUPONT + "2 [Lille/Chimie/0/0 Lyon/Informatique/3/4]; " + R_LE_GOFF + "1 [Paris/Droit/0/0]; " + R_ZOLA, "",
     registreLeGoff},
    {"add: a long surname is cut, says so, and the rest of its line is dropped",
     "1\n1\nDupontDupontDupontDupont et plus\n\nParis\n",
     AJOUT + coupe("DupontDupontDupontD") + "Aucun candidat ne porte le nom DupontDupontDupontD\n" + Q_CREER, false,
     REGISTRE, "Paris\n"},
    {"add on the empty register finds nobody; end of input at the question", "1\n1\nDupont\n",
     AJOUT + "Aucun candidat ne porte le nom Dupont\n" + Q_CREER, false, "", "", registreVide},
    {"add: a city typed with spaces is one word, each run of blanks a no-break space",
     "1\n1\nDupont\n  Le \t Mans  \nDroit\n",
     AJOUT + Q_CHOIX + DUPONT + "3\nLe" + NBSP + "Mans \nDroit \n0 \n0 \n" + LILLE + LYON + ZOLA + "0\nwhybitch", true,
     R_DUPONT + "3 [Le" + NBSP + "Mans/Droit/0/0 Lille/Chimie/0/0 Lyon/Informatique/3/4]; " + R_ZOLA, ""},
    {"add: a no-break space counts two bytes; a long city is cut as any text",
     "1\n1\nDupont\nSaint Jean de Luz\nDroit\n",
     AJOUT + Q_VILLE + coupe("Saint" + NBSP + "Jean" + NBSP + "de" + NBSP + "Lu") + Q_DEPARTEMENT + DUPONT +
         "3\nSaint" + NBSP + "Jean" + NBSP + "de" + NBSP + "Lu \nDroit \n0 \n0 \n" + LILLE + LYON + ZOLA + "0\nwhybitch",
     true,
     R_DUPONT + "3 [Saint" + NBSP + "Jean" + NBSP + "de" + NBSP + "Lu/Droit/0/0 Lille/Chimie/0/0 Lyon/Informatique/3/4]; " +
         R_ZOLA,
     ""},
    {"add: a city cut just after a no-break space does not end in one", "1\n1\nDupont\nBeaumontLesAutels X\nDroit\n",
     AJOUT + Q_VILLE + coupe("BeaumontLesAutels") + Q_DEPARTEMENT + DUPONT + "3\nBeaumontLesAutels \nDroit \n0 \n0 \n" +
         LILLE + LYON + ZOLA + "0\nwhybitch",
     true, R_DUPONT + "3 [BeaumontLesAutels/Droit/0/0 Lille/Chimie/0/0 Lyon/Informatique/3/4]; " + R_ZOLA, ""},
    {"add: an empty city likewise, as often as it comes", "1\n1\nDupont\n\n\nParis\nDroit\n",
     AJOUT + Q_VILLE + VILLE_REFUSEE + Q_VILLE + VILLE_REFUSEE + Q_CHOIX + DUPONT + "3\n" + PARIS + LILLE + LYON +
         ZOLA + "0\nwhybitch",
     true, AVEC_PARIS, ""},
    {"add: end of input after a refused city", "1\n1\nDupont\n\n", AJOUT + Q_VILLE + VILLE_REFUSEE + Q_VILLE,
     false, REGISTRE, ""},
    {"add: end of input at the surname", "1\n1\n", AJOUT, false, REGISTRE, ""},
    {"add: end of input at the city", "1\n1\nDupont\n", AJOUT + Q_VILLE, false, REGISTRE, ""},
    {"add: end of input at the department", "1\n1\nDupont\nParis\n", AJOUT + Q_CHOIX, false, REGISTRE, ""},
    // Modify.
    {"modify: the new choice takes the old one's place, values 0",
     "1\n2\n1007\nInformatique\nParis\nDroit\n",
     MODIF + Q_A_MODIFIER + Q_CHOIX + DUPONT + "2\n" + LILLE + PARIS + ZOLA + "0\nwhybitch", true,
     "1007|Dupont|Jean Marc|15.25|11.5|13|16.75|2 [Lille/Chimie/0/0 Paris/Droit/0/0]; "
     "1042|Zola|Émile|12.5|14|9.75|15|0 []",
     ""},
    {"modify: an unknown number", "1\n2\n4242\nChimie\n", MODIF + "Aucun candidat ne porte le numéro 4242\n",
     false, REGISTRE, "Chimie\n"},
    {"modify: not a number", "1\n2\nabc\nChimie\n", MODIF + NUMERO_ILLISIBLE, false, REGISTRE, "Chimie\n"},
    {"modify: a number with more on its line is not a number, and the rest is not the department",
     "1\n2\n1007abc\nChimie\n", MODIF + NUMERO_ILLISIBLE, false, REGISTRE, "Chimie\n"},
    {"modify: departments are case-sensitive", "1\n2\n1007\nchimie\nParis\n",
     MODIF + Q_A_MODIFIER + "Aucun choix de ce candidat en chimie\n", false, REGISTRE, "Paris\n"},
    {"modify: a candidate with no choice", "1\n2\n1042\nChimie\n",
     MODIF + Q_A_MODIFIER + "Aucun choix de ce candidat en Chimie\n", false, REGISTRE, ""},
    {"modify: a city with a space is one word with a no-break space", "1\n2\n1007\nInformatique\nLe Mans\nDroit\n",
     MODIF + Q_A_MODIFIER + Q_CHOIX + DUPONT + "2\n" + LILLE + "Le" + NBSP + "Mans \nDroit \n0 \n0 \n" + ZOLA +
         "0\nwhybitch",
     true, R_DUPONT + "2 [Lille/Chimie/0/0 Le" + NBSP + "Mans/Droit/0/0]; " + R_ZOLA, ""},
    {"modify: an empty city is refused, the form again", "1\n2\n1007\nInformatique\n\nParis\nDroit\n",
     MODIF + Q_A_MODIFIER + Q_VILLE + VILLE_REFUSEE + Q_CHOIX + DUPONT + "2\n" + LILLE + PARIS + ZOLA + "0\nwhybitch",
     true,
     "1007|Dupont|Jean Marc|15.25|11.5|13|16.75|2 [Lille/Chimie/0/0 Paris/Droit/0/0]; "
     "1042|Zola|Émile|12.5|14|9.75|15|0 []",
     ""},
    {"modify: end of input at the number", "1\n2\n", MODIF, false, REGISTRE, ""},
    {"modify: end of input at the department", "1\n2\n1007\n", MODIF + Q_A_MODIFIER, false, REGISTRE, ""},
    {"modify: end of input in the form", "1\n2\n1007\nChimie\nParis\n", MODIF + Q_A_MODIFIER + Q_CHOIX, false,
     REGISTRE, ""},
    // Delete.
    {"delete: the choice goes, the count follows", "1\n3\n1007\nChimie\n",
     SUPPR + Q_A_SUPPRIMER + DUPONT + "1\n" + LYON + ZOLA + "0\nwhybitch", true,
     "1007|Dupont|Jean Marc|15.25|11.5|13|16.75|1 [Lyon/Informatique/3/4]; 1042|Zola|Émile|12.5|14|9.75|15|0 []",
     ""},
    {"delete: the last choice of the list", "1\n3\n1007\nInformatique\n",
     SUPPR + Q_A_SUPPRIMER + DUPONT + "1\n" + LILLE + ZOLA + "0\nwhybitch", true,
     "1007|Dupont|Jean Marc|15.25|11.5|13|16.75|1 [Lille/Chimie/0/0]; 1042|Zola|Émile|12.5|14|9.75|15|0 []", ""},
    {"delete: an unknown number", "1\n3\n1\n", SUPPR + "Aucun candidat ne porte le numéro 1\n", false, REGISTRE,
     ""},
    {"delete: an unknown department", "1\n3\n1007\nPhysique\n",
     SUPPR + Q_A_SUPPRIMER + "Aucun choix de ce candidat en Physique\n", false, REGISTRE, ""},
    {"delete: not a number", "1\n3\n-\n", SUPPR + NUMERO_ILLISIBLE, false, REGISTRE, ""},
    {"delete: two numbers on the line", "1\n3\n1007 1042\nChimie\n", SUPPR + NUMERO_ILLISIBLE, false, REGISTRE,
     "Chimie\n"},
    {"delete: end of input at the number", "1\n3\n", SUPPR, false, REGISTRE, ""},
    // Remove a candidate after its last choice.
    {"remove: yes; the question on a line of its own after the listing", "1\n3\n1007\nChimie\no\n",
     SUPPR + Q_A_SUPPRIMER + DUPONT + "0\nwhybitch" + ZOLA + "0\nwhybitch\n" + Q_RETIRER + ZOLA + "0\nwhybitch", true,
     R_ZOLA, "", registreUnChoix},
    {"remove: no keeps the candidate without choices", "1\n3\n1007\nChimie\nn\n",
     SUPPR + Q_A_SUPPRIMER + DUPONT + "0\nwhybitch" + ZOLA + "0\nwhybitch\n" + Q_RETIRER, true,
     R_DUPONT + "0 []; " + R_ZOLA, "", registreUnChoix},
    {"remove: end of input at the question keeps it too", "1\n3\n1007\nChimie\n",
     SUPPR + Q_A_SUPPRIMER + DUPONT + "0\nwhybitch" + ZOLA + "0\nwhybitch\n" + Q_RETIRER, true,
     R_DUPONT + "0 []; " + R_ZOLA, "", registreUnChoix},
    {"remove the last candidate: the register says it is empty", "1\n3\n1007\nChimie\nOui\n",
     SUPPR + Q_A_SUPPRIMER + DUPONT + "0\nwhybitch\n" + Q_RETIRER + REGISTRE_VIDE, true, "", "", registreSeul},
    {"no question while choices are left", "1\n3\n1007\nChimie\no\n",
     SUPPR + Q_A_SUPPRIMER + DUPONT + "1\n" + LYON + ZOLA + "0\nwhybitch", true,
     R_DUPONT + "1 [Lyon/Informatique/3/4]; " + R_ZOLA, "o\n"},
    // Create a candidate in the add path.
    {"create: the form without its surname, one choice, placed by surname, count from the list",
     "1\n1\nMartin\no\n1500\nAnne Sophie\n10\n12,75\n14.5\n11\n4\nParis\nDroit\n",
     CREER_MARTIN + Q_NUMERO + FORMULAIRE + AVEC_MARTIN, true, R_AVEC_MARTIN, ""},
    {"create: OUI in capitals, blanks around it", "1\n1\nMartin\n OUI \n1500\nAnne Sophie\n10\n12,75\n14.5\n11\n0\nParis\nDroit\n",
     CREER_MARTIN + Q_NUMERO + FORMULAIRE + AVEC_MARTIN, true, R_AVEC_MARTIN, ""},
    {"create: a number taken is refused, naming its candidate",
     "1\n1\nMartin\no\n1042\n1007\n1500\nAnne Sophie\n10\n12,75\n14.5\n11\n1\nParis\nDroit\n",
     CREER_MARTIN + Q_NUMERO + "Le numéro 1042 est déjà celui de Zola Émile\n" + Q_NUMERO +
         "Le numéro 1007 est déjà celui de Dupont Jean Marc\n" + Q_NUMERO + FORMULAIRE + AVEC_MARTIN,
     true, R_AVEC_MARTIN, ""},
    {"create: numbers with more on their line are asked again",
     "1\n1\nMartin\no\n1500x\n1500\nAnne Sophie\n10 sur 20\n10\n12,75\n14.5\n11\n1 choix\n1\nParis\nDroit\n",
     CREER_MARTIN + Q_NUMERO + Q_NUMERO + Q_PRENOM + Q_MATHS + Q_MATHS + Q_FRANCAIS + Q_ANGLAIS + Q_SPECIALITE +
         Q_NB_CHOIX + Q_NB_CHOIX + Q_CHOIX + AVEC_MARTIN,
     true, R_AVEC_MARTIN, ""},
    {"create: a surname and a city typed with spaces are stored as one word each, placed by surname",
     "1\n1\nDupont Jean\no\n1500\nPaul\n1\n2\n3\n4\n0\nLe Mans\nDroit\n",
     AJOUT + "Aucun candidat ne porte le nom Dupont" + NBSP + "Jean\n" + Q_CREER + Q_NUMERO + FORMULAIRE + DUPONT +
         "2\n" + LILLE + LYON + "1500\nDupont" + NBSP + "Jean\nPaul\n1.00\t2.00\t3.00\t4.00\n1\nLe" + NBSP +
         "Mans \nDroit \n0 \n0 \n" + ZOLA + "0\nwhybitch",
     true,
     R_DUPONT + "2 [Lille/Chimie/0/0 Lyon/Informatique/3/4]; 1500|Dupont" + NBSP + "Jean|Paul|1|2|3|4|1 [Le" + NBSP +
         "Mans/Droit/0/0]; " + R_ZOLA,
     ""},
    {"create: its city is checked too", "1\n1\nMartin\no\n1500\nAnne Sophie\n10\n12,75\n14.5\n11\n1\n\nParis\nDroit\n",
     CREER_MARTIN + Q_NUMERO + FORMULAIRE.substr(0, FORMULAIRE.size() - Q_CHOIX.size()) + Q_VILLE + VILLE_REFUSEE +
         Q_CHOIX + AVEC_MARTIN,
     true, R_AVEC_MARTIN, ""},
    {"create: any other answer creates nothing", "1\n1\nMartin\nd'accord\n1500\n", CREER_MARTIN, false, REGISTRE,
     "1500\n"},
    {"create: oui followed by more is not oui", "1\n1\nMartin\noui mais\n1500\n", CREER_MARTIN, false, REGISTRE,
     "1500\n"},
    {"create: end of input at the number creates nothing", "1\n1\nMartin\no\n", CREER_MARTIN + Q_NUMERO, false,
     REGISTRE, ""},
    {"create: end of input at an average", "1\n1\nMartin\no\n1500\nAnne\n10\n",
     CREER_MARTIN + Q_NUMERO + Q_PRENOM + Q_MATHS + Q_FRANCAIS, false, REGISTRE, ""},
    {"create: end of input at the department", "1\n1\nMartin\no\n1500\nAnne Sophie\n10\n12,75\n14.5\n11\n1\nParis\n",
     CREER_MARTIN + Q_NUMERO + FORMULAIRE, false, REGISTRE, ""},
    {"create in the empty register", "1\n1\nMartin\no\n1500\nAnne Sophie\n10\n12,75\n14.5\n11\n1\nParis\nDroit\n",
     CREER_MARTIN + Q_NUMERO + FORMULAIRE + MARTIN, true,
     "1500|Martin|Anne Sophie|10|12.75|14.5|11|1 [Paris/Droit/0/0]", "", registreVide},
    // Namesakes in the add path.
    {"namesakes: listed, one picked by number", "1\n1\nDupont\n1003\nParis\nDroit\n",
     AJOUT + HOMONYMES + Q_CHOIX + DUPONT + "1\n" + LILLE + CLAIRE + "1\n" + PARIS + ZOLA + "0\nwhybitch", true,
     R_DUPONT + "1 [Lille/Chimie/0/0]; " + R_CLAIRE + "1 [Paris/Droit/0/0]; " + R_ZOLA, "", registreHomonymes},
    {"namesakes: the first may be picked too", "1\n1\nDupont\n1007\nParis\nDroit\n",
     AJOUT + HOMONYMES + Q_CHOIX + DUPONT + "2\n" + PARIS + LILLE + CLAIRE + "0\nwhybitch" + ZOLA + "0\nwhybitch",
     true, R_DUPONT + "2 [Paris/Droit/0/0 Lille/Chimie/0/0]; " + R_CLAIRE + "0 []; " + R_ZOLA, "",
     registreHomonymes},
    {"namesakes: a number not theirs changes nothing", "1\n1\nDupont\n1042\nParis\n",
     AJOUT + HOMONYMES + "Aucun candidat Dupont ne porte le numéro 1042, rien n'est modifié\n", false, R_HOMONYMES,
     "Paris\n", registreHomonymes},
    {"namesakes: not a number", "1\n1\nDupont\n1003x\nParis\n", AJOUT + HOMONYMES + NUMERO_ILLISIBLE, false,
     R_HOMONYMES, "Paris\n", registreHomonymes},
    {"namesakes: end of input at the number", "1\n1\nDupont\n", AJOUT + HOMONYMES, false, R_HOMONYMES, "",
     registreHomonymes},
    {"delete: end of input at the department", "1\n3\n1007\n", SUPPR + Q_A_SUPPRIMER, false, REGISTRE, ""},
};

TEST(Menu, dialogues) {
    for (const CasMenu& cas : CAS_MENU) {
        SCOPED_TRACE(cas.pourquoi);
        ListeCandidat l = cas.registreInitial();
        bool modifie = !cas.modifie;
        Dialogue d = avecEntree(cas.entree, [&] { test(l, &modifie); });
        EXPECT_EQ(d.sortie, cas.sortie);
        EXPECT_EQ(modifie, cas.modifie);
        EXPECT_EQ(decrire(l), cas.registre);
        EXPECT_EQ(d.reste, cas.reste);
        LibererListeCandidat(l);
    }
}

TEST(Menu, sansIndicateurDeModification) {
    ListeCandidat l = registreDeDeux();
    Dialogue d = avecEntree("1\n3\n1007\nChimie\n", [&] { test(l); });
    EXPECT_EQ(d.sortie, SUPPR + Q_A_SUPPRIMER + DUPONT + "1\n" + LYON + ZOLA + "0\nwhybitch");
    LibererListeCandidat(l);
}

}  // namespace

namespace {

// What the menu tells a caller that runs it again.
TEST(Menu, laSuiteDuDialogue) {
    const struct {
        const char* pourquoi;
        std::string entree;
        bool fini;
        bool ligneOuverte;
    } cas[] = {
        {"3 at the first prompt", "3\n2\n", true, false},
        {"3 at a re-prompt", "0\n3\n2\n", true, false},
        {"end of input at the first prompt", "", true, false},
        {"end of input in a form", "1\n1\nDupont\nParis\n", true, false},
        {"a display ending with Zola's whybitch, more to come", "2\n3\n", false, true},
        {"an add, more to come", "1\n1\nZola\nParis\nDroit\n3\n", false, false},
        {"a wrong submenu entry, more to come", "1\n9\n3\n", false, false},
        {"an add whose last line has no line end: the input has ended", "1\n1\nDupont\nParis\nDroit", true, true},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.pourquoi);
        ListeCandidat l = registreDeDeux();
        SuiteDialogue suite;
        suite.fini = !c.fini;
        suite.ligneOuverte = !c.ligneOuverte;
        avecEntree(c.entree, [&] { test(l, nullptr, &suite); });
        EXPECT_EQ(suite.fini, c.fini);
        EXPECT_EQ(suite.ligneOuverte, c.ligneOuverte);
        LibererListeCandidat(l);
    }
}

}  // namespace
