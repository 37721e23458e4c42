// lecteur_test.cpp - the reader of bytes: its directives against the
// semantics of the formatted input they stand for, in both modes, and its
// fast paths against the byte-by-byte directives and scanf.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "outils.h"
#include "socle/lecteur.h"
#include "part2/part2.h"

namespace {

// Each case runs in both reader modes: reading ahead and byte by byte.
class LecteurDeuxModes : public ::testing::TestWithParam<bool> {
protected:
    FILE* f = nullptr;
    Lecteur l;
    void ouvrir(const std::string& octets) {
        f = fluxSur(octets);
        ouvrirLecteur(l, f, GetParam());
    }
    // What remains unread, once the reader is closed.
    std::string reste() {
        std::string r;
        if (l.parBlocs) r.assign(l.cur, l.fin);  // read ahead but not taken
        fermerLecteur(l);
        for (int c = getc(f); c != EOF; c = getc(f)) r.push_back(static_cast<char>(c));
        return r;
    }
    void TearDown() override {
        if (l.tampon != nullptr || l.cur != nullptr) fermerLecteur(l);
        if (f != nullptr) fclose(f);
    }
};

struct CasEntier {
    const char* entree;
    Lu lu;
    int valeur;
    const char* reste;
};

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
    EXPECT_EQ(l.ligne, 6);
}

TEST_P(LecteurDeuxModes, ChampsDe19OctetsAuPlus) {
    ouvrir("abcdefghijklmnopqrs\nabcdefghijklmnopqrst\n");
    char champ[TAILLE_TEXTE];
    EXPECT_EQ(lireLigne(l, champ), Lu::ok);
    EXPECT_STREQ(champ, "abcdefghijklmnopqrs");
    EXPECT_EQ(lireMot(l, champ), Lu::tropLong);
    EXPECT_EQ(strlen(champ), 19u);
}

INSTANTIATE_TEST_SUITE_P(Modes, LecteurDeuxModes, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "ParBlocs" : "ParOctets"; });

TEST(Lecteur, ErreurDeLectureDistincteDeLaFin) {
    // Reading a directory fails with an error, not with the end of the file.
    FILE* f = fopen("/", "r");
    ASSERT_NE(f, nullptr);
    Lecteur l;
    ouvrirLecteur(l, f, true);
    int v = 0;
    EXPECT_EQ(lireEntier(l, v), Lu::erreurES);
    EXPECT_TRUE(l.erreurES);
    fermerLecteur(l);
    fclose(f);
}
// What one directive gave: outcome, value, and where the reader stood after.
struct Issue {
    Lu lu;
    std::string valeur;  // the value's bits or bytes, printed
    std::string reste;   // the rest of the input, up to 8 bytes
    long ligne;
};

enum class Directive { entier, reel, mot, ligne };

std::string reste(Lecteur& l) {
    std::string r;
    for (int c = regarder(l); c >= 0 && r.size() < 8; c = regarder(l)) {
        r += static_cast<char>(c);
        prendre(l);
    }
    return r;
}

Issue lire(Directive d, Lecteur& l) {
    Issue i{};
    char champ[TAILLE_TEXTE] = "";
    switch (d) {
    case Directive::entier: {
        int v = -12345;
        i.lu = lireEntier(l, v);
        i.valeur = std::to_string(v);
        break;
    }
    case Directive::reel: {
        float v = -12345.0f;
        i.lu = lireReel(l, v);
        uint32_t bits;
        memcpy(&bits, &v, sizeof bits);
        char t[16];
        snprintf(t, sizeof t, "%08" PRIx32, bits);
        i.valeur = t;
        break;
    }
    case Directive::mot:
        i.lu = lireMot(l, champ);
        i.valeur = champ;
        break;
    case Directive::ligne:
        i.lu = lireLigne(l, champ);
        i.valeur = champ;
        break;
    }
    i.ligne = l.ligne;
    i.reste = reste(l);
    return i;
}

// Reads `texte` once with the block reader, whose fast paths apply, and
// once a byte at a time, where they never do (no token fits in one byte).
void comparer(Directive d, const std::string& texte) {
    SCOPED_TRACE("input: \"" + texte + "\"");
    FILE* f1 = fluxSur(texte);
    FILE* f2 = fluxSur(texte);
    Lecteur bloc, octet;
    ouvrirLecteur(bloc, f1, true);
    ouvrirLecteur(octet, f2, false);
    const Issue a = lire(d, bloc);
    const Issue b = lire(d, octet);
    fermerLecteur(bloc);
    fermerLecteur(octet);
    fclose(f1);
    fclose(f2);
    EXPECT_EQ(a.lu, b.lu);
    EXPECT_EQ(a.valeur, b.valeur);
    EXPECT_EQ(a.reste, b.reste);
    EXPECT_EQ(a.ligne, b.ligne);
}

TEST(CheminsRapides, EntiersCommeOctetParOctet) {
    const char* const cas[] = {
        "0\n", "7 ", "-0\n", "+7\n", "-1\t",
        "000000012\n",            // leading zeros
        "00000000000000000001\n", // more than nine digits, all but one zeros
        "999999999\n",            // the most the fast path takes
        "2147483647\n", "-2147483648\n",
        "2147483648\n",           // out of range
        "12ab\n",                 // ends on a letter: not the fast path's shape
        "12",                     // ends with the input
        "- 5\n", "+\n", "x\n",
        "  \n\t 42\n",            // white space and line ends before
    };
    for (const char* c : cas) comparer(Directive::entier, c);
}

TEST(CheminsRapides, ReelsCommeOctetParOctet) {
    const char* const cas[] = {
        "12.5\n", "12.50\t", "0.125\n", "0.005\n", "19.995\n", "20.00\n",
        "-0\n", "-0.00\n", "+3.25\n", "-19.99\n",
        "007.50\n", "0000000000000000000012.5\n",  // leading zeros, many
        "5.\n", ".5\n", ".\n", "-\n", "+.\n",
        "12.3456789012345678901234567890\n",         // a long run of decimals
        "0.1000000000\n", "0.10000000000\n",         // ten decimals, then eleven
        "16777216\n", "16777217\n", "16777215.5\n",  // around 2^24
        "1677721.65\n", "167772.165\n",
        "1e3\n", "2.5E-1\n", "1e\n",                 // exponents go the long way
        "inf\n", "nan\n", "0x1p3\n",
        "3,5\n",                                      // a comma ends the number
        "12.5",                                       // ends with the input
        " \n\n\t12.75 \n",
    };
    for (const char* c : cas) comparer(Directive::reel, c);
}

TEST(CheminsRapides, MotsEtLignesCommeOctetParOctet) {
    const std::string dixNeuf(19, 'a'), vingt(20, 'a');
    const std::string cas[] = {
        "Dupont\n", "Dupont \n", "Dupont", dixNeuf + "\n", vingt + "\n", dixNeuf,
        "\n", "Jean Marc\n", "\xc3\x89mile\n", "a\rb\n", "\t\n",
        std::string("Du\0pont\n", 8),  // a zero byte: the full directive decides
    };
    for (const std::string& c : cas) {
        comparer(Directive::mot, c);
        comparer(Directive::ligne, c);
    }
}

// The usual numbers are read eight bytes at a time when eight are at hand
// after the sign: every shape of up to eight digits with or without a
// point and decimals, ended by each kind of byte, with bytes after it so
// that the window holds. Then bytes of every value around the digits'
// codes, at random, which the test of a digit byte must tell apart.
TEST(CheminsRapides, NombresEnHuitOctetsCommeOctetParOctet) {
    const char* const fins[] = {"\n", " ", "\t", "\r", "x", "e", "E", ".", ":", "/", "-"};
    for (const char* signe : {"", "-", "+"}) {
        for (int entiers = 0; entiers <= 8; ++entiers) {
            for (int decimales = -1; decimales <= 8; ++decimales) {  // -1: no point
                for (const char* fin : fins) {
                    std::string texte = signe;
                    for (int k = 0; k < entiers; ++k) texte += static_cast<char>('9' - (k * 7 + decimales + 1) % 10);
                    if (decimales >= 0) texte += '.';
                    for (int k = 0; k < decimales; ++k) texte += static_cast<char>('0' + (k * 3 + entiers) % 10);
                    texte += fin;
                    texte += "12345678\n";
                    comparer(Directive::entier, texte);
                    comparer(Directive::reel, texte);
                }
            }
        }
    }
    const std::string octets = std::string("0123456789.+-e \n\t:/\xb0\xb9\xba\x30\x39\xf0\x20\x2e") + '\0';
    uint64_t etat = 12345;
    for (int i = 0; i < 20000; ++i) {
        std::string texte;
        for (int k = 0; k < 10; ++k) {
            etat = etat * 6364136223846793005ULL + 1442695040888963407ULL;
            texte += octets[(etat >> 33) % octets.size()];
        }
        comparer(Directive::entier, texte);
        comparer(Directive::reel, texte);
    }
}

// A number that straddles the end of a block is not the fast path's: the
// block reader must still read it as one. The averages line is moved across
// the end of the first block, one byte at a time.
TEST(CheminsRapides, NombreACheval) {
    constexpr size_t BLOC = 1 << 20;  // the loader's read block
    const std::string debut = "1\n12\nDupont\nJean\n";
    const std::string moyennes = "12.345678\t 0.125\t 19.995\t 7\n0\n";
    for (size_t k = 0; k <= 12; ++k) {
        const std::string texte = debut + std::string(BLOC - debut.size() - k, ' ') + moyennes;
        int n = 0;
        ErreurChargement e;
        ListeCandidat l = Chargementlistecandidat(fluxSur(texte), nullptr, n, &e);
        ASSERT_FALSE(e.presente) << k << ": " << e.motif;
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->cand.moyMaths, 12.345678f) << k;
        EXPECT_EQ(l->cand.moyFrancais, 0.125f) << k;
        EXPECT_EQ(l->cand.moyAnglais, 19.995f) << k;
        EXPECT_EQ(l->cand.moySpecialite, 7.0f) << k;
        EXPECT_EQ(l->cand.nbChoix, 0) << k;
        LibererListeCandidat(l);
    }
}

// Every average with up to three decimals from 0 to 20, with and without a
// sign: the reader gives the float nearest the text, as scanf does.
TEST(CheminsRapides, ReelsCommeScanf) {
    for (int i = 0; i <= 20000; ++i) {
        for (const char* signe : {"", "-", "+"}) {
            char texte[32];
            snprintf(texte, sizeof texte, "%s%d.%03d\n", signe, i / 1000, i % 1000);
            float attendu = 0, lu = 0;
            ASSERT_EQ(sscanf(texte, "%f", &attendu), 1);
            FILE* f = fluxSur(texte);
            Lecteur l;
            ouvrirLecteur(l, f, true);
            ASSERT_EQ(lireReel(l, lu), Lu::ok) << texte;
            fermerLecteur(l);
            fclose(f);
            ASSERT_EQ(memcmp(&lu, &attendu, sizeof lu), 0) << texte;
        }
    }
}

}  // namespace
