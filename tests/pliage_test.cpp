// Names folded for the clerk's search: case, accents and the kind of space aside.
#include <gtest/gtest.h>

#include <string>

#include "part2/pliage.h"

namespace {

struct CasPliage {
    const char* texte;
    const char* plie;
};

const CasPliage CAS[] = {
    {"Dupont", "dupont"},
    {"LEFÈVRE", "lefevre"},
    {"Lefèvre", "lefevre"},
    {"éèêë ÉÈÊË", "eeee eeee"},
    {"àâä ÀÂÄ", "aaa aaa"},
    {"îï ÎÏ ôö ÔÖ", "ii ii oo oo"},
    {"ùûü ÙÛÜ", "uuu uuu"},
    {"ç Ç ÿ Ÿ", "c c y y"},
    {"æ Æ œ Œ", "ae ae oe oe"},
    {"Le\xC2\xA0Goff", "le goff"},
    {"Le\tGoff", "le goff"},
    {"Le \xC2\xA0\t Goff", "le goff"},   // a run of spaces of any kind is one
    {"Saint\xC2\xA0\xC2\xA0Malo", "saint malo"},
    {"Straße", "strasse"},
    {"×÷", "×÷"},               // signs, not letters: kept
    {"\xC3", "\xC3"},           // a sequence cut short is kept as it is
    {"Łódź", "Łodź"},           // beyond Latin-1 kept; its ó folds
    {"", ""},
};

TEST(Pliage, plier) {
    for (const CasPliage& cas : CAS) {
        SCOPED_TRACE(cas.texte);
        EXPECT_EQ(plier(cas.texte), cas.plie);
    }
}

TEST(Pliage, commencePar) {
    const struct {
        const char* nom;
        const char* debut;
        bool attendu;
    } cas[] = {
        {"Dupont", "dup", true},   {"Dupond", "DUP", true},        {"Lefèvre", "lefevre", true},
        {"Lefèvre", "lefè", true}, {"Le\xC2\xA0Goff", "le g", true}, {"Le\xC2\xA0Goff", "leg", false},
        {"Le\xC2\xA0Goff", "le  go", true},
        {"Zola", "zolas", false},  {"Zola", "", true},             {"Martin", "art", false},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(std::string(c.nom) + " / " + c.debut);
        EXPECT_EQ(commencePar(plier(c.nom), plier(c.debut)), c.attendu);
    }
}

}  // namespace
