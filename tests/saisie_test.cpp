// saisie_test.cpp - the keyboard forms, driven in process from scripted
// standard input: the exact output, the record that results, and the input
// left unread.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "outils.h"
#include "registres.h"
#include "part2/part2.h"
#include "saisie_commun.h"
#include "textes_menu.h"

using namespace attendus;

namespace {

// ---------------------------------------------------------------- forms

struct CasCandidat {
    // SCOPED_TRACE prints this text with a failed expectation, so the failing row of the table can
    // be told from the others.
    const char* pourquoi;
    std::string entree;
    std::string sortie;
    // What the form must report through its pointer: false on the rows where the input ends before
    // the last answer has been read.
    bool complet;
    std::string candidat;  // decrire() of the record
    // Input the form must leave unread, for whatever reads next.
    std::string reste;
};

// The eight questions, once each and in the order of the form: the whole output when no answer is
// refused or shortened. A refused answer shows as its question printed twice, so "douze" before 12
// gives Q_NUMERO + TOUTES.
const std::string TOUTES = Q_NUMERO + Q_NOM + Q_PRENOM + Q_MATHS + Q_FRANCAIS + Q_ANGLAIS + Q_SPECIALITE + Q_NB_CHOIX;
// Number, surname, first name, the four averages and the count of choices, separated by bars, then
// the list of choices between brackets. The list is empty although the count is 2, because this
// form reads the count and none of the choices.
const std::string JEAN = "12|Dupont|Jean Marc|12.5|14|9.75|15|2 []";

// Each row scripts one whole session. In "12.5 14" the line is refused whole: Q_MATHS comes twice
// and the 14 does not slip into the next question. Lengths are in bytes: "Jean-François Xavi" has
// 18 characters but 19 bytes, since ç takes two. When the input ends early, the record keeps what
// was already read and the other fields stay empty or zero. A last line without its line end still
// counts, so "12" alone stores 12 and brings up the question of the surname.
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
        // Starts as the opposite of the expected value, so a form that never writes through the
        // pointer fails on every row, whichever value the row expects.
        bool complet = !cas.complet;
        Dialogue d = avecEntree(cas.entree, [&] { c = lireCandidat(&complet); });
        // The output is compared whole, so the order of the questions, the repeated ones and the
        // place of the notice of a cut, before the next question, are all checked.
        EXPECT_EQ(d.sortie, cas.sortie);
        EXPECT_EQ(complet, cas.complet);
        EXPECT_EQ(decrire(c), cas.candidat);
        // Holds on every row, those with a count of 2 included: reading the count must not attach
        // a list of choices to the record.
        EXPECT_EQ(c.choix, nullptr);
        EXPECT_EQ(d.reste, cas.reste);
    }
}

struct CasChoix {
    const char* pourquoi;
    std::string entree;
    std::string sortie;
    bool complet;
    // City, department and two numbers separated by slashes. The form asks for neither number, so
    // both stay 0 on every row.
    std::string choix;
    std::string reste;
};

// The cuts here are counted in bytes. "Génie des procédés" has 21 bytes and its last é is the 19th
// and 20th, so a cut at 19 would split it: the field keeps the 18 bytes of "Génie des procéd".
// "Sciences economique" has exactly 19 bytes and is stored without a notice.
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
        // Set to the wrong answer beforehand, as for the candidate, so that the form has to write
        // it.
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
    // Byte positions in these texts count from 0: after 18 letters a, é lies on bytes 18-19.
    const char* pourquoi;
    std::string tape;
    // The longest beginning of the typed text that has at most 19 bytes and ends between two
    // characters. With 17 letters a then "€b", the three bytes of € would end at 20, so only the
    // 17 letters remain.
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
        // Guards the table itself: a row that expects more than a field holds is a mistake in the
        // row, not in the form.
        ASSERT_LE(cas.garde.size(), 19u);
        Choix c{};
        // The same text answers both questions, so each row checks the cut on the city and on the
        // department.
        Dialogue d = avecEntree(cas.tape + "\n" + cas.tape + "\n", [&] { c = lirechx(); });
        // A text that fits is stored without a word; the notice is expected only when something
        // was dropped.
        const std::string ligne = cas.garde == cas.tape ? "" : coupe(cas.garde);
        EXPECT_EQ(d.sortie, Q_VILLE + ligne + Q_DEPARTEMENT + ligne);
        EXPECT_EQ(c.ville, cas.garde);
        EXPECT_EQ(c.departement, cas.garde);
        // Compares the two verdicts instead of requiring true: the cut must not turn valid text
        // into invalid text.
        EXPECT_EQ(utf8Valide(c.departement), utf8Valide(cas.tape)) << "valid UTF-8 stays valid";
        EXPECT_EQ(d.reste, "");
    }
}

// Bytes that are not UTF-8, long or short: refused with their reason, as
// the screens refuse them, and the question asked again; never stored.
TEST(Formulaires, unTexteQuiNEstPasUtf8EstRefuse) {
    const struct {
        const char* pourquoi;
        // The first three texts exceed 19 bytes and the last has 4, so the refusal is shown not to
        // depend on length. After 18 letters a, a plain cut at 19 would keep the lone lead byte
        // \xc3. Its literal is split before "bc" because b and c are hexadecimal digits and would
        // be taken into the escape.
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
        // A bad line then a good one for each question: the refusal must drop just the bad line,
        // or "Paris" and "Droit" would not land in their own fields.
        Dialogue d = avecEntree(c.tape + "\nParis\n" + c.tape + "\nDroit\n", [&] { choix = lirechx(); });
        // No notice of a cut is expected, even for the long texts: the refusal takes its place.
        EXPECT_EQ(d.sortie, Q_VILLE + refus + Q_VILLE + Q_DEPARTEMENT + refus + Q_DEPARTEMENT);
        EXPECT_STREQ(choix.ville, "Paris");
        EXPECT_STREQ(choix.departement, "Droit");
        EXPECT_EQ(d.reste, "");
    }
}

// Both forms are called without the pointer to the completion flag and must still fill their
// records.
TEST(Formulaires, lesArgumentsSontFacultatifs) {
    Choix c{};
    Dialogue d = avecEntree("Lyon\nDroit\n", [&] { c = lirechx(); });
    EXPECT_EQ(decrire(c), "Lyon/Droit/0/0");
    Candidat k{};
    // The four averages differ, so two of them stored in each other's place would show in the
    // record.
    d = avecEntree("7\nZola\nÉmile\n1\n2\n3\n4\n0\n", [&] { k = lireCandidat(); });
    EXPECT_EQ(decrire(k), "7|Zola|Émile|1|2|3|4|0 []");
}

}  // namespace
