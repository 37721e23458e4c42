// pliage.cpp - folding names for the clerk's searches.
#include "part2/pliage.h"

#include "socle/lecteur.h"

namespace {

// The letters of U+00C0 to U+00DF and U+00E0 to U+00FF share their low five
// bits (À and à, É and é): one table serves both cases. Null: kept as it is
// (× ÷ Þ þ). The last entry differs (ß, ÿ) and is handled apart.
const char* const BASES[32] = {
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
    "d", "n", "o", "o", "o", "o", "o", nullptr, "o", "u", "u", "u", "u", "y", nullptr, nullptr,
};

// The folding of the two-byte sequence `a b`, or nullptr when it has none.
const char* base(unsigned char a, unsigned char b) {
    if (a == 0xC2 && b == 0xA0) return " ";  // no-break space
    if (a == 0xC5 && (b == 0x92 || b == 0x93)) return "oe";
    if (a == 0xC5 && b == 0xB8) return "y";  // Ÿ
    if (a != 0xC3 || b < 0x80 || b > 0xBF) return nullptr;
    if (b == 0x9F) return "ss";
    if (b == 0xBF) return "y";
    return BASES[b & 0x1F];
}

// A clerk who types two spaces means one: a run of them folds to one.
void ajouterEspace(std::string& plie) {
    if (plie.empty() || plie.back() != ' ') plie += ' ';
}

}  // namespace

std::string plier(const char* texte) {
    std::string plie;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(texte); *p != '\0'; ++p) {
        if (p[1] != '\0') {
            if (const char* b = base(p[0], p[1])) {
                if (*b == ' ') ajouterEspace(plie);
                else plie += b;
                ++p;
                continue;
            }
        }
        if (estBlanc(*p)) ajouterEspace(plie);
        else if (*p >= 'A' && *p <= 'Z') plie += static_cast<char>(*p | 0x20);
        else plie += static_cast<char>(*p);
    }
    return plie;
}

bool commencePar(const std::string& texte, const std::string& debut) {
    return texte.compare(0, debut.size(), debut) == 0;
}
