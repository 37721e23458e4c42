// tampon_test.cpp - the writer of bytes: its flushes and failures, and its
// "%.2f", text and number pieces against printf itself.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "outils.h"
#include "socle/tampon.h"

namespace {

// "%.2f" as the record writers put it.
std::string formater(float v) {
    char s[PLACE_MOYENNE];
    return std::string(s, poserMoyenne(s, v));
}

std::string selonPrintf(float v) {
    char s[80];
    snprintf(s, sizeof s, "%.2f", static_cast<double>(v));
    return s;
}

TEST(Moyenne, ArrondiCommePrintfSurLesValeursRemarquables) {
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
        float milieu = static_cast<float>(k) / 200.0f;
        float v = milieu;
        for (int pas = 0; pas < 3; ++pas) v = std::nextafter(v, -1.0f);
        for (int pas = 0; pas < 7; ++pas, v = std::nextafter(v, 100.0f))
            ASSERT_EQ(formater(v), selonPrintf(v)) << "near " << milieu;
    }
}

TEST(Moyenne, ArrondiCommePrintfSurDesMotifsAuHasard) {
    std::mt19937 alea(20261222);
    for (int i = 0; i < 300000; ++i) {
        uint32_t bits = alea();
        float v;
        memcpy(&v, &bits, sizeof v);
        ASSERT_EQ(formater(v), selonPrintf(v)) << "bits " << bits;
    }
}

// "%.2f" rounds the exact binary value, ties to even: values that sit on a
// rounding boundary, or one step of a float on either side of it.
TEST(Moyenne, CommePrintfAuxFrontieres) {
    const float cas[] = {0.125f, 0.375f, 0.005f, 0.015f, 19.995f, 2.675f, 1.005f, 0.0f, -0.0f,
                         -0.001f, -0.005f, -0.125f, 20.0f, 1e-45f, 1.17549435e-38f, 9999999.0f,
                         1e7f, 16777216.0f, 3.40282347e38f, INFINITY, -INFINITY, NAN,
                         // ties to even with a large whole part, halves about 2^23, -9999999
                         // (the edge of the path without printf, negative), a NaN with its sign set
                         0.625f, 0.875f, 1048575.125f, 2097151.875f, 8388607.5f, 8388608.5f,
                         -9999999.0f, -NAN};
    for (float v : cas) {
        for (float w : {std::nextafter(v, -INFINITY), v, std::nextafter(v, INFINITY)})
            EXPECT_EQ(formater(w), selonPrintf(w)) << "bits of " << v;
    }
    // Every half hundredth from -20 to 20 and its neighbours.
    for (int i = -4000; i <= 4000; ++i) {
        const float v = static_cast<float>(i) / 200.0f;
        for (float w : {std::nextafter(v, -INFINITY), v, std::nextafter(v, INFINITY)})
            ASSERT_EQ(formater(w), selonPrintf(w)) << i;
    }
}

// Bit patterns spread over all floats, from a fixed seed.
TEST(Moyenne, CommePrintfAuHasard) {
    uint64_t etat = 12345;
    for (int i = 0; i < 200000; ++i) {
        etat = etat * 6364136223846793005ULL + 1442695040888963407ULL;
        const uint32_t bits = static_cast<uint32_t>(etat >> 32);
        float v;
        memcpy(&v, &bits, sizeof v);
        ASSERT_EQ(formater(v), selonPrintf(v)) << std::hex << bits;
    }
}

// The writer's text and number pieces against printf, at every length of a field.
TEST(Tampon, TextesEtEntiersCommePrintf) {
    for (size_t n = 0; n <= TAILLE_TEXTE - 1; ++n) {
        char champ[TAILLE_TEXTE];
        memset(champ, 'x', sizeof champ);  // bytes past the zero byte must not show
        memset(champ, 'a', n);
        champ[n] = '\0';
        char sortie[64];
        char* fin = poserTexte(sortie, champ);
        EXPECT_EQ(std::string(sortie, fin), std::string(n, 'a'));
        EXPECT_EQ(longueurTexte(champ), n);
    }
    for (int v : {0, -1, 7, 9, 10, 99, 100, -9, -10, -99, -100, -2147483647 - 1, 2147483647, 1000000}) {
        char sortie[PLACE_ENTIER], attendu[16];
        snprintf(attendu, sizeof attendu, "%d", v);
        EXPECT_EQ(std::string(sortie, poserEntier(sortie, v)), attendu);
    }
}

// Checked and unchecked writes on a buffer filled to each of its edges:
// what room they ask is flushed first, and the bytes reach the stream
// whole and in order. Then a failing stream.
TEST(Tampon, EcritToutEtSignaleUnEchec) {
    for (size_t remplissage : {size_t{0}, size_t{17}, Tampon::CAPACITE - PLACE_MOYENNE - PLACE_ENTIER,
                               Tampon::CAPACITE - PLACE_MOYENNE - 1, Tampon::CAPACITE - PLACE_ENTIER,
                               Tampon::CAPACITE - 1, Tampon::CAPACITE}) {
        FILE* f = tmpfile();
        ASSERT_NE(f, nullptr);
        const std::string grand = std::string(3 * Tampon::CAPACITE, 'x') + std::string(remplissage, 'y');
        {
            Tampon t;
            t.flux = f;
            ecrireOctets(t, grand.data(), grand.size());
            ecrireEntier(t, -2147483647 - 1);
            conclure(t, poserMoyenne(place(t, PLACE_MOYENNE), 12.5f));
            ecrireOctet(t, '\n');
            EXPECT_TRUE(viderTampon(t));
        }
        rewind(f);
        std::string lu;
        for (int c = getc(f); c != EOF; c = getc(f)) lu.push_back(static_cast<char>(c));
        fclose(f);
        EXPECT_TRUE(lu == grand + "-214748364812.50\n") << remplissage << ": " << lu.size() << " bytes";
    }

    FILE* plein = fopen("/dev/full", "w");
    ASSERT_NE(plein, nullptr);
    setvbuf(plein, nullptr, _IONBF, 0);
    Tampon t;
    t.flux = plein;
    ecrireOctets(t, "abc", 3);
    EXPECT_FALSE(viderTampon(t));
    EXPECT_TRUE(t.erreur);
    fclose(plein);
}

}  // namespace
