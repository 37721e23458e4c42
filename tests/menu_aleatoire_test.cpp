// menu_aleatoire_test.cpp - candidatures fed random bytes, and random
// dialogues built from plausible answers mixed with garbage.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "menu_aleatoire.h"

using namespace std::string_literals;

namespace {

// ---------------------------------------------------------------- the register

struct Connu {
    // Kept as text, so that the generators can put blanks, signs or zeros around it.
    std::string numero;
    std::string nom;
    // May be empty, as for Martin; departementDe checks this before drawing from it.
    std::vector<std::string> departements;
};

// What the dialogues may name, to reach past the lookups.
const Connu CONNUS[] = {
    {"1042", "Zola", {"Lettres modernes", "Histoire"}},
    {"1007", "Dupont", {"Informatique", "Maths appliquées"}},
    {"1021", "Martin", {}},
    {"-1003", "Dupont", {"Droit"}},
    {"2147483647", "bernard", {"Économie"}},
};

// ---------------------------------------------------------------- generators

const std::vector<std::string> MENU_BON = {"1", "1", "1", "1", "+1", "01", " 1", "0001"};
// Numbers outside the menu, numbers just past both ends of int, and text that is no number or has
// more after it. The s suffix keeps the zero byte: a plain "\0" would become an empty string.
const std::vector<std::string> MENU_FAUX = {
    "0", "4", "5", "7", "9", "-1", "-3", "00", "99999999999", "2147483648", "-2147483649", "abc", "x1",
    "1.5x", "un", "", "+", "-", "--1", "+-1", "1e3", "٣", "\xff", "\0"s, "12,5", "deux mots"};
// Mostly near misses of the known surnames, by a letter, by case or by one byte added, and one of
// 30 bytes, past the 19 a field holds.
const std::vector<std::string> NOMS_ABSENTS = {
    "Durand", "dupont", "DUPONT", "Dupon", "Dupontt", "Zol", "Zola\xff", "Bernard", "\xc3", "Martin\0"s,
    "MartinMartinMartinMartinMartin", "Zola Émile", "Émile"};
// Neighbours of known numbers, such as 1006 and 1008 around 1007, known ones with the sign
// changed, values out of the range of int, and text that is not a plain decimal integer.
const std::vector<std::string> NUMEROS_ABSENTS = {
    "0", "1", "1006", "1008", "1003", "-1042", "2147483646", "2147483648", "-2147483648", "99999999999999999999",
    "+1007x", "1007.0", "mille", "", "-", "0x3f2", "1,042"};
// Usable cities mixed with empty ones, blanks of several kinds, a zero byte, bytes that are not
// UTF-8 and names longer than 19 bytes.
const std::vector<std::string> VILLES = {
    "Lyon", "Paris", "Saint-Étienne", "Aix", "Bordeaux", "X", "Le Mans", "", " Lyon", "Lyon ", "Lyon\r",
    "Ly\ton", "Ly\0on"s, "\xff\xfeVille", "Nîmes\xe9", "Saint-Étienne-du-Rouvray", "Llanfairpwllgwyngyll-gogerych",
    "\v", "12,5", "Lyon\f"};
// Cities of one word. The last takes 25 bytes in UTF-8, more than the 19 that choixSaisi allows,
// so overlong text comes up often too.
const std::vector<std::string> VILLES_BONNES = {"Lyon", "Paris", "Saint-Étienne", "Aix", "\xff\xfeVille",
                                                "Saint-Étienne-du-Rouvray"};
// The two strings of digits are 19 and 20 bytes long, either side of the limit of a field.
const std::vector<std::string> DEPARTEMENTS = {
    "Informatique", "Droit", "Médecine", "Génie civil", "Lettres modernes", "Histoire", "Économie",
    "Maths appliquées", "informatique", "Informatique ", " Informatique", "Informatique\r", "", " ",
    "Sciences politiques et sociales", "\xff\xfe", "Dro\0it"s, "Informatiqu", "1234567890123456789",
    "12345678901234567890", "\t\t", "Arts\rplastiques"};

const std::vector<std::string> OUI_NON = {"o", "O", "oui", "OUI", " oui ", "n", "non", "", "ouii", "o o", "\xff"};

// Six draws in ten give a known surname as it is, so that most dialogues get past the lookup; the
// other four each spoil it in their own way.
std::string nomDe(Alea& a) {
    switch (a.sous(10)) {
    case 0: case 1: case 2: case 3: case 4: case 5: return CONNUS[a.sous(std::size(CONNUS))].nom;
    case 6: return "  " + CONNUS[a.sous(std::size(CONNUS))].nom;
    case 7: return CONNUS[a.sous(std::size(CONNUS))].nom + " " + a.parmi(VILLES);
    case 8: return a.parmi(NOMS_ABSENTS);
    default: return longueurAleatoire(a, 1 + a.sous(40));
    }
}

// Returns the known candidate drawn and puts in `numero` what is typed for it, which need not
// match: case 0 takes an unrelated number, and a sign or zeros before -1003 give "  +-1003" or
// "000-1003".
const Connu& candidatDe(Alea& a, std::string& numero) {
    const Connu& c = CONNUS[a.sous(std::size(CONNUS))];
    switch (a.sous(10)) {
    case 0: numero = a.parmi(NUMEROS_ABSENTS); break;
    case 1: numero = "  +" + c.numero; break;
    case 2: numero = "000" + c.numero; break;
    case 3: numero = c.numero + longueurAleatoire(a, 1 + a.sous(4)); break;
    default: numero = c.numero;
    }
    return c;
}

// For a candidate with departments, 65% of draws are one of its own, 28% (80% of the other 35%)
// come from the general list and 7% are random. Without departments the split is 80 and 20.
std::string departementDe(Alea& a, const Connu& c) {
    if (!c.departements.empty() && a.pourcent(65)) return a.parmi(c.departements);
    if (a.pourcent(80)) return a.parmi(DEPARTEMENTS);
    return longueurAleatoire(a, a.sous(30));
}

// 40% one-word cities, 51% (85% of the other 60%) from the mixed list and 9% random text.
std::string villeDe(Alea& a) {
    if (a.pourcent(40)) return a.parmi(VILLES_BONNES);
    if (a.pourcent(85)) return a.parmi(VILLES);
    return longueurAleatoire(a, a.sous(30));
}

// A dialogue as a user might type it, right or wrong at every step, with
// more typed after its end now and then.
std::string dialogue(Alea& a) {
    // Drawn once and passed with every answer of this dialogue; one appended at the end draws its
    // own.
    const bool soigneux = a.pourcent(50);
    std::string s;
    for (size_t k = a.pourcent(30) ? 1 + a.sous(4) : 0; k > 0; --k) s += repondre(a, a.parmi(MENU_FAUX), soigneux);
    // Seven draws in ten open the editing menu. The answers below are added whatever was chosen
    // here, so after the other choices they serve as extra input.
    switch (a.sous(10)) {
    case 0: s += repondre(a, "2", soigneux); break;
    case 1: s += repondre(a, "3", soigneux); break;
    case 2: s += repondre(a, a.parmi(MENU_FAUX), soigneux); break;
    default: s += repondre(a, a.parmi(MENU_BON), soigneux);
    }
    // Of twenty draws, 0 to 6 add a choice, 7 to 12 modify one, 13 to 18 delete one and 19 gives a
    // wrong answer. The same draw picks the answers that follow.
    const size_t sous = a.sous(20);
    s += repondre(a, sous < 7 ? "1" : sous < 13 ? "2" : sous < 19 ? "3" : a.parmi(MENU_FAUX), soigneux);
    std::string numero;
    if (sous < 7) {
        // A namesake's number, or the creation of a candidate and its form.
        const size_t suite = a.sous(10);
        // 0 to 3 give an absent surname and the creation form, 4 to 6 a surname then a number, as
        // the two Duponts call for, and 7 to 9 a surname alone.
        s += repondre(a, suite < 4 ? a.parmi(NOMS_ABSENTS) : nomDe(a), soigneux);
        if (suite < 4) {
            s += repondre(a, a.parmi(OUI_NON), soigneux);
            if (a.pourcent(30)) s += repondre(a, a.parmi(NOMS_ABSENTS), soigneux);
            // The comma operator calls candidatDe to fill `numero`, then yields it: half the time
            // the new candidate is given a number based on a known one.
            s += repondre(a, a.pourcent(50) ? a.parmi(NUMEROS_ABSENTS) : (candidatDe(a, numero), numero), soigneux);
            for (const char* r : {"Jean", "12", "12,5", "9.75", "15", "1"}) s += repondre(a, r, soigneux);
        } else if (suite < 7) {
            // Just the number is used, and it need not belong to the surname typed above.
            candidatDe(a, numero);
            s += repondre(a, numero, soigneux);
        }
        s += repondre(a, villeDe(a), soigneux);
        s += repondre(a, a.parmi(DEPARTEMENTS), soigneux);
    } else {
        // Modifying, deleting and the wrong answer share this path; `c` is kept so that the
        // department can be one the candidate has.
        const Connu& c = candidatDe(a, numero);
        s += repondre(a, numero, soigneux);
        s += repondre(a, departementDe(a, c), soigneux);
        if (sous >= 13 && a.pourcent(50)) s += repondre(a, a.parmi(OUI_NON), soigneux);  // the removal
        s += repondre(a, villeDe(a), soigneux);
        s += repondre(a, a.parmi(DEPARTEMENTS), soigneux);
    }
    // One dialogue in five is followed by another, which may itself be followed: 1.25 dialogues on
    // average.
    if (a.pourcent(20)) s += dialogue(a);
    return s;
}

// ---------------------------------------------------------------- tests

TEST(MenuAleatoire, octetsAleatoires) {
    // One bench serves all the inputs, and the fixed seed draws the same sequence on each run. The
    // loop ends at the first failure, so that the report is about a single input.
    Banc banc("random bytes");
    Alea a(0x5eed0001);
    for (long k = nombreEssais(500); k > 0 && !HasFailure(); --k) {
        // Uniform bytes rarely get past the first prompt; the alphabet does.
        const bool alphabet = a.pourcent(50);
        essayer(banc, octetsAleatoires(a, taille(a), alphabet));
    }
}

// One seed per test, so that ctest runs them side by side.
class DialoguesAleatoires : public ::testing::TestWithParam<uint64_t> {};

// Each seed runs its own series, with a bench of its own.
TEST_P(DialoguesAleatoires, graine) {
    Banc banc("random dialogues");
    Alea a(GetParam());
    for (long k = nombreEssais(400); k > 0 && !HasFailure(); --k) {
        std::string s = dialogue(a);
        if (a.pourcent(25)) s = muter(a, s);
        // The position runs from 0 to s.size(), the end included. This draw is independent of the
        // mutation above, so about one input in forty gets both.
        if (a.pourcent(10)) s.insert(a.sous(s.size() + 1), longueurAleatoire(a, taille(a)));
        essayer(banc, s);
    }
}

// Three seeds make three separate tests; another value here adds a series without changing the
// existing ones.
INSTANTIATE_TEST_SUITE_P(MenuAleatoire, DialoguesAleatoires,
                         ::testing::Values(UINT64_C(0x5eed0002), UINT64_C(0x5eed0012), UINT64_C(0x5eed0022)));

}  // namespace
