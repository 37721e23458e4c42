// The reader's directives against the semantics of the formatted input they
// stand for, and the "%.2f" formatter against printf itself.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

#include "outils.h"
#include "part2/lecteur.h"
#include "part2/tampon.h"

namespace {

// The return value bounds the string, so the comparison also catches a wrong length. The longest
// finite result has 43 characters: a sign, 39 digits for the largest float, the point and two
// decimals.
std::string formater(float v) {
    char s[64];
    return std::string(s, formaterMoyenne(s, v));
}

// Widening a float to double is exact, so printf rounds the very value that the formatter was
// given.
std::string selonPrintf(float v) {
    char s[80];
    snprintf(s, sizeof s, "%.2f", static_cast<double>(v));
    return s;
}

TEST(Moyenne, ArrondiCommePrintfSurLesValeursRemarquables) {
    // 0.125 is exact in binary and so a true tie, which goes to the even digit: 0.12, while 0.375
    // gives 0.38. 2.675f is stored slightly below its decimal form and gives 2.67 without being a
    // tie.
    const float valeurs[] = {
        0.0f, -0.0f, 12.5f, 14.0f, 9.75f, 15.0f, 20.0f,
        0.125f, 0.375f, 0.625f, 2.675f,      // ties of the binary value, or just off them
        0.005f, 0.015f, 0.045f, 19.995f, 10.005f, 1.005f,
        -0.001f, -0.004f, -0.005f, -12.345f,  // negatives that round to zero keep their sign
        1e-45f, 1e-38f, 9999999.0f, 1e7f, 16777216.0f, 3.4028235e38f,
        std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
        std::numeric_limits<float>::quiet_NaN(),
    };
    for (float v : valeurs) EXPECT_EQ(formater(v), selonPrintf(v)) << "bits of " << v;
}

TEST(Moyenne, ArrondiCommePrintfAutourDesDemiCentiemes) {
    // Every x.xx5 between 0 and 21, and the floats on either side of it.
    for (int k = 0; k <= 4200; ++k) {
        // Odd k gives the half hundredths, such as 1 / 200 = 0.005, and even k the whole
        // hundredths between them.
        float milieu = static_cast<float>(k) / 200.0f;
        float v = milieu;
        // Three steps down, then seven values going up, cover the middle and three floats on each
        // side. Stepping toward -1 makes k = 0 start among the tiny negatives, which print as
        // -0.00.
        for (int pas = 0; pas < 3; ++pas) v = std::nextafter(v, -1.0f);
        for (int pas = 0; pas < 7; ++pas, v = std::nextafter(v, 100.0f))
            ASSERT_EQ(formater(v), selonPrintf(v)) << "near " << milieu;
    }
}

// The seed is fixed, so a failure comes back on the next run. Raw bit patterns also reach
// infinities, NaNs and subnormal numbers, which drawing from a range of values would hardly do.
TEST(Moyenne, ArrondiCommePrintfSurDesMotifsAuHasard) {
    std::mt19937 alea(20261222);
    for (int i = 0; i < 300000; ++i) {
        uint32_t bits = alea();
        float v;
        memcpy(&v, &bits, sizeof v);
        ASSERT_EQ(formater(v), selonPrintf(v)) << "bits " << bits;
    }
}

// Each case runs in both reader modes: reading ahead and byte by byte.
class LecteurDeuxModes : public ::testing::TestWithParam<bool> {
protected:
    FILE* f = nullptr;
    Lecteur l;
    // Overwrites `f`, so a test that calls this in a loop has to close the previous stream first.
    void ouvrir(const std::string& octets) {
        f = fluxSur(octets);
        ouvrirLecteur(l, f, GetParam());
    }
    // What remains unread, once the reader is closed.
    std::string reste() {
        // In block mode the stream is already past bytes that the reader hasn't handed out. Those
        // between `cur` and `fin` come first and are copied while the reader is still open; the
        // rest of the stream follows. After reading 42 from "42\n", both modes must give "\n".
        std::string r;
        if (l.parBlocs) r.assign(l.cur, l.fin);  // read ahead but not taken
        fermerLecteur(l);
        for (int c = getc(f); c != EOF; c = getc(f)) r.push_back(static_cast<char>(c));
        return r;
    }
    void TearDown() override {
        // Cleans up after the tests that don't call reste. The reader is closed before the stream
        // it reads from.
        if (l.tampon != nullptr || l.cur != nullptr) fermerLecteur(l);
        if (f != nullptr) fclose(f);
    }
};

// `valeur` is compared only when `lu` is ok, so the 0 in the other rows has no meaning; `reste` is
// checked in every row.
struct CasEntier {
    const char* entree;
    Lu lu;
    int valeur;
    const char* reste;
};

// The remainders fix how much a failed read takes. "abc" is left whole, but in "- 3" the sign is
// already consumed and only " 3" remains. A number out of range is consumed to its last digit.
TEST_P(LecteurDeuxModes, EntierCommeLeScanDecimal) {
    const CasEntier cas[] = {
        {"42\n", Lu::ok, 42, "\n"},
        {" \t\n\r\v\f-17x", Lu::ok, -17, "x"},  // any white space, line ends included
        {"+0007 ", Lu::ok, 7, " "},              // sign and leading zeros
        {"-0", Lu::ok, 0, ""},
        {"2147483647", Lu::ok, 2147483647, ""},
        {"-2147483648", Lu::ok, -2147483647 - 1, ""},
        {"000000000000000000000012", Lu::ok, 12, ""},
        {"2147483648", Lu::horsLimites, 0, ""},
        {"-2147483649", Lu::horsLimites, 0, ""},
        {"99999999999999999999999", Lu::horsLimites, 0, ""},
        {"12.5", Lu::ok, 12, ".5"},
        {"abc", Lu::invalide, 0, "abc"},
        {"- 3", Lu::invalide, 0, " 3"},
        {"+-3", Lu::invalide, 0, "-3"},
        {"", Lu::fin, 0, ""},
        {"  \n\n", Lu::fin, 0, ""},
    };
    for (const CasEntier& c : cas) {
        SCOPED_TRACE(c.entree);
        ouvrir(c.entree);
        int v = 0;
        EXPECT_EQ(lireEntier(l, v), c.lu);
        if (c.lu == Lu::ok) {
            EXPECT_EQ(v, c.valeur);
        }
        EXPECT_EQ(reste(), c.reste);
        // `f` is set to null after closing, or TearDown would close the same stream a second time.
        fclose(f);
        f = nullptr;
    }
}

struct CasReel {
    const char* entree;
    Lu lu;
    float valeur;
    const char* reste;
};

// Values are compared exactly, without a tolerance, so each row asks for the nearest float.
// 16777217 is 2^24 + 1, halfway between the floats 16777216 and 16777218, and goes to the first.
// An exponent without digits makes the whole number invalid, and "1e" is consumed all the same.
TEST_P(LecteurDeuxModes, ReelCommeLeScanDecimal) {
    const CasReel cas[] = {
        {"12.5\t", Lu::ok, 12.5f, "\t"},
        {"\n\n  14", Lu::ok, 14.0f, ""},
        {"+009.750", Lu::ok, 9.75f, ""},
        {"-0.5", Lu::ok, -0.5f, ""},
        {".5", Lu::ok, 0.5f, ""},
        {"5.", Lu::ok, 5.0f, ""},
        {"1.5e1x", Lu::ok, 15.0f, "x"},
        {"1E-1", Lu::ok, 0.1f, ""},
        {"0.1000000000000000000000000000000000000000000000000000000000000000000000001", Lu::ok, 0.1f, ""},
        {"12.34999999999999999999999999999999999999999999999999999999999999999999999", Lu::ok, 12.35f, ""},
        {"16777217", Lu::ok, 16777216.0f, ""},  // the nearest float, ties to even
        {"12,5", Lu::ok, 12.0f, ",5"},           // a comma is not a decimal point in the file
        {"1.2.3", Lu::ok, 1.2f, ".3"},
        {"1e40", Lu::horsLimites, 0, ""},
        {"inf", Lu::ok, std::numeric_limits<float>::infinity(), ""},
        {"-Infinity", Lu::ok, -std::numeric_limits<float>::infinity(), ""},
        {"douze", Lu::invalide, 0, "douze"},
        {".", Lu::invalide, 0, ""},
        {"-", Lu::invalide, 0, ""},
        {"1e", Lu::invalide, 0, ""},
        {"", Lu::fin, 0, ""},
    };
    for (const CasReel& c : cas) {
        SCOPED_TRACE(c.entree);
        ouvrir(c.entree);
        float v = 0;
        EXPECT_EQ(lireReel(l, v), c.lu);
        if (c.lu == Lu::ok) {
            EXPECT_EQ(v, c.valeur);
        }
        EXPECT_EQ(reste(), c.reste);
        fclose(f);
        f = nullptr;
    }
}

// The third argument lets a comma serve as the decimal point, and the dot still works. Without it,
// "12,5" stops at the comma and reads as 12.
TEST_P(LecteurDeuxModes, ReelAvecVirguleDecimale) {
    ouvrir("12,25 3.5");
    float a = 0, b = 0;
    EXPECT_EQ(lireReel(l, a, true), Lu::ok);
    EXPECT_EQ(lireReel(l, b, true), Lu::ok);
    EXPECT_EQ(a, 12.25f);
    EXPECT_EQ(b, 3.5f);
}

TEST_P(LecteurDeuxModes, MotEtLigne) {
    ouvrir("  \nDupont\nJean Marc\n\nÉlodie-Anne\nsans fin");
    char champ[TAILLE_TEXTE];
    EXPECT_EQ(lireMot(l, champ), Lu::ok);
    EXPECT_STREQ(champ, "Dupont");
    EXPECT_EQ(regarder(l), '\n');  // the word stops before its line end
    // Takes the line feed that the word left behind; otherwise the next lireLigne would return an
    // empty line.
    prendre(l);
    EXPECT_EQ(lireLigne(l, champ), Lu::ok);
    EXPECT_STREQ(champ, "Jean Marc");
    EXPECT_EQ(lireLigne(l, champ), Lu::ok);  // an empty line
    EXPECT_STREQ(champ, "");
    EXPECT_EQ(lireLigne(l, champ), Lu::ok);
    EXPECT_STREQ(champ, "Élodie-Anne");  // bytes as they come
    EXPECT_EQ(lireLigne(l, champ), Lu::ok);  // a last line without its line feed
    EXPECT_STREQ(champ, "sans fin");
    EXPECT_EQ(lireLigne(l, champ), Lu::fin);
    EXPECT_EQ(lireMot(l, champ), Lu::fin);
    // The input holds five line feeds, all taken by now, so a count starting at 1 stands at 6. The
    // last line has none and adds nothing.
    EXPECT_EQ(l.ligne, 6);
}

// The first line has 19 letters and fits; the second has 20. The word that is too long still
// leaves its first 19 bytes in the field, ended by a zero byte.
TEST_P(LecteurDeuxModes, ChampsDe19OctetsAuPlus) {
    ouvrir("abcdefghijklmnopqrs\nabcdefghijklmnopqrst\n");
    char champ[TAILLE_TEXTE];
    EXPECT_EQ(lireLigne(l, champ), Lu::ok);
    EXPECT_STREQ(champ, "abcdefghijklmnopqrs");
    EXPECT_EQ(lireMot(l, champ), Lu::tropLong);
    EXPECT_EQ(strlen(champ), 19u);
}

// The parameter reaches ouvrirLecteur through GetParam: true reads ahead in blocks, false byte by
// byte. The lambda puts the mode in the test's name.
INSTANTIATE_TEST_SUITE_P(Modes, LecteurDeuxModes, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "ParBlocs" : "ParOctets"; });

TEST(Lecteur, ErreurDeLectureDistincteDeLaFin) {
    // Reading a directory fails with an error, not with the end of the file.
    FILE* f = fopen("/", "r");
    // On Linux, opening a directory for reading succeeds and only the read fails, so the error
    // arises inside the reader.
    ASSERT_NE(f, nullptr);
    Lecteur l;
    ouvrirLecteur(l, f, true);
    int v = 0;
    EXPECT_EQ(lireEntier(l, v), Lu::erreurES);
    EXPECT_TRUE(l.erreurES);
    fermerLecteur(l);
    fclose(f);
}

TEST(Tampon, EcritToutEtSignaleUnEchec) {
    FILE* f = tmpfile();
    {
        Tampon t;
        t.flux = f;
        // More than three times the capacity, and not a multiple of it, so the text can't fit in
        // one filling and ends partway through another.
        std::string grand(3 * Tampon::CAPACITE + 17, 'x');
        ecrireOctets(t, grand.data(), grand.size());
        ecrireEntier(t, -2147483647 - 1);
        ecrireMoyenne(t, 12.5f);
        EXPECT_TRUE(viderTampon(t));
    }
    // 11 is the length of "-2147483648" and 5 that of "12.50". Only the number of bytes is checked
    // here, not their content.
    EXPECT_EQ(ftell(f), static_cast<long>(3 * Tampon::CAPACITE + 17 + 11 + 5));
    fclose(f);

    FILE* plein = fopen("/dev/full", "w");
    ASSERT_NE(plein, nullptr);
    // Writes to /dev/full fail for lack of space. Without stdio's own buffer the failure shows at
    // the write itself, in time for viderTampon to return false, rather than at fclose.
    setvbuf(plein, nullptr, _IONBF, 0);
    Tampon t;
    t.flux = plein;
    ecrireOctets(t, "abc", 3);
    EXPECT_FALSE(viderTampon(t));
    EXPECT_TRUE(t.erreur);
    fclose(plein);
}

}  // namespace
