// registre.cpp - the register generator. Its own random source, so that the
// files do not depend on the standard library's distributions.
#include "registre.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <vector>

namespace {

// splitmix64: small, fast and the same everywhere.
struct Hasard {
    // Each draw advances this one counter, so the next values depend only on the seed and on how
    // many draws came before. Adding or removing a draw changes everything generated after it.
    uint64_t etat;
    uint64_t suivant() {
        uint64_t z = (etat += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // Gives 0 to n - 1; n must not be 0, as it is the divisor.
    uint32_t jusqua(uint32_t n) { return static_cast<uint32_t>(suivant() % n); }
};

// Surnames are built from syllables, so that a big register has many
// distinct ones and many shared ones; some start with an accented letter.
const char* const DEBUTS[] = {"Du", "Mar", "Ber", "Le", "Ro", "Fa", "Gi", "Mo", "La", "Bo",
                              "Che", "Pe", "Da", "Gar", "Lam", "Fon", "Ga", "Vi", "É", "Ô",
                              "Ma", "Ri", "Sa", "To", "Cla", "Dé", "Lé", "Ni", "Bla", "Fra"};
const char* const MILIEUX[] = {"", "ran", "bon", "ti", "chet", "ro", "mi", "ber", "la", "nou",
                               "vau", "gne", "ssa", "rdi", "lle", "coi", "mar", "pi"};
const char* const FINS[] = {"nd", "t", "rd", "ux", "n", "lier", "rre", "y", "z", "", "s", "ault",
                            "eau", "in", "ot", "et", "ier", "as", "ès", "é"};

const char* const PRENOMS[] = {"Jean", "Marie", "Anne", "Paul", "Louise", "Léa", "Émile", "Hugo",
                               "Claire", "Lucas", "Chloé", "Jules", "Inès", "Noé", "Zoé", "Marc"};
// The repeated empty entries leave three first names in ten without a second one; the other
// entries bring their own leading space, since the two parts are simply joined.
const char* const SECONDS[] = {"", "", "", " Marc", " Sophie", " Claire", " Xavier", " Luc",
                               " Anne", " Pierre"};

const char* const VILLES[] = {"Paris", "Lyon", "Marseille", "Lille", "Nantes", "Rennes", "Aix",
                              "Grenoble", "Bordeaux", "Toulouse", "Strasbourg", "Brest",
                              "Saint-Étienne", "Nancy", "Caen", "Dijon", "Orléans", "Pau"};
const char* const DEPARTEMENTS[] = {"Informatique", "Lettres modernes", "Maths appliquées",
                                    "Chimie", "Droit", "Biologie", "Économie", "Histoire",
                                    "Sciences politiques", "Arts plastiques", "Génie civil",
                                    "Physique", "Médecine", "Langues vivantes", "Aéronautique",
                                    "Gestion", "Philosophie", "Génie électrique"};

template <class T, size_t N>
constexpr uint32_t taille(T (&)[N]) {
    // The length comes from the array's type, so a table can grow without a count to update,
    // though the names and choices drawn for a given seed then change.
    return N;
}

struct ChoixGenere {
    std::string ville, departement;
    int valeur1, valeur2;
};

struct CandidatGenere {
    int numero;
    std::string nom, prenom;
    // Whole hundredths, 0 to 2000, so that the two decimals are written exactly, with no
    // floating-point rounding.
    int centiemes[4];
    std::vector<ChoixGenere> choix;
};

std::string nomAuHasard(Hasard& h, uint32_t pool) {
    // A surname is a number below `pool`, written in syllables: the pool
    // bounds how many distinct surnames there are.
    uint32_t k = h.jusqua(pool);
    // The digits of k are taken in mixed base, lowest first: 1000 gives 1000 % 30 = 10, "Che",
    // then 33 % 18 = 15, "coi", then 1 % 20 = 1, "t", hence "Checoit".
    std::string s = DEBUTS[k % taille(DEBUTS)];
    k /= taille(DEBUTS);
    s += MILIEUX[k % taille(MILIEUX)];
    k /= taille(MILIEUX);
    s += FINS[k % taille(FINS)];
    k /= taille(FINS);
    // Something is left of k only from 30 * 18 * 20 = 10800 on, so smaller numbers stop at three
    // syllables.
    if (k > 0) s += MILIEUX[k % taille(MILIEUX)];
    // The cut counts bytes, not letters. The longest name these tables can form has 15, so it
    // matters only if longer syllables are added.
    return s.substr(0, 19);
}

CandidatGenere candidatAuHasard(Hasard& h, int numero, uint32_t pool) {
    CandidatGenere c;
    c.numero = numero;
    c.nom = nomAuHasard(h, pool);
    c.prenom = std::string(PRENOMS[h.jusqua(taille(PRENOMS))]) + SECONDS[h.jusqua(taille(SECONDS))];
    for (int& m : c.centiemes) m = static_cast<int>(h.jusqua(2001));  // 0.00 to 20.00
    int nb = static_cast<int>(h.jusqua(7));
    // Inside braces the draws are made from left to right: city, department, then the two values.
    for (int i = 0; i < nb; ++i)
        c.choix.push_back({VILLES[h.jusqua(taille(VILLES))], DEPARTEMENTS[h.jusqua(taille(DEPARTEMENTS))],
                           static_cast<int>(h.jusqua(100)), static_cast<int>(h.jusqua(1000))});
    return c;
}

void ajouterEntier(std::string& s, int v) {
    char t[16];
    // to_chars adds no terminating zero; the pointer it returns marks the end of the digits.
    // Sixteen bytes hold any 32-bit int with its sign.
    s.append(t, std::to_chars(t, t + sizeof t, v).ptr);
    s += '\n';
}

void ajouterMoyenne(std::string& s, int centiemes) {
    char t[16];
    // Expects a value of 0 or more: 1205 gives "12", then '.', '0' and '5', and 5 gives "0.05".
    char* p = std::to_chars(t, t + sizeof t, centiemes / 100).ptr;
    *p++ = '.';
    *p++ = static_cast<char>('0' + centiemes % 100 / 10);
    *p++ = static_cast<char>('0' + centiemes % 10);
    s.append(t, p);
}

void ajouterCandidat(std::string& s, const CandidatGenere& c) {
    ajouterEntier(s, c.numero);
    s += c.nom + '\n' + c.prenom + '\n';
    for (int i = 0; i < 4; ++i) {
        ajouterMoyenne(s, c.centiemes[i]);
        s += i < 3 ? "\t " : "\n";
    }
    // The count is taken from the list itself, so it matches the number of choice blocks written
    // after it.
    ajouterEntier(s, static_cast<int>(c.choix.size()));
    for (const ChoixGenere& ch : c.choix) {
        s += ch.ville + '\n' + ch.departement + '\n';
        ajouterEntier(s, ch.valeur1);
        ajouterEntier(s, ch.valeur2);
    }
}

bool avantNom(const CandidatGenere& a, const CandidatGenere& b) {
    return strcmp(a.nom.c_str(), b.nom.c_str()) < 0;  // unsigned bytes, as the register
}

bool avantDepartement(const ChoixGenere& a, const ChoixGenere& b) {
    return strcmp(a.departement.c_str(), b.departement.c_str()) < 0;
}

}  // namespace

// The match is exact, case included; on false `ordre` is left as it was.
bool lireOrdre(const char* texte, OrdreFichier& ordre) {
    if (strcmp(texte, "random") == 0) ordre = OrdreFichier::aleatoire;
    else if (strcmp(texte, "sorted") == 0) ordre = OrdreFichier::trie;
    else if (strcmp(texte, "reverse") == 0) ordre = OrdreFichier::inverse;
    else return false;
    return true;
}

// The candidates are all drawn before any ordering, so the same count and seed give the same
// candidates in each of the three orders. `nombre` must not be negative, as it is cast to an
// unsigned size.
std::string genererRegistre(long nombre, OrdreFichier ordre, uint64_t graine, long* choix) {
    Hasard h{graine};
    // About one distinct surname for every four candidates, at least a few.
    const uint32_t pool = static_cast<uint32_t>(std::max<long>(16, nombre / 4));
    std::vector<CandidatGenere> candidats;
    candidats.reserve(static_cast<size_t>(nombre));
    for (long i = 0; i < nombre; ++i)
        candidats.push_back(candidatAuHasard(h, static_cast<int>(100000 + h.jusqua(9900000)), pool));
    if (ordre != OrdreFichier::aleatoire) {
        // Stable, so candidates who share a surname stay in the order they were drawn.
        std::stable_sort(candidats.begin(), candidats.end(), avantNom);
        for (CandidatGenere& c : candidats)
            std::stable_sort(c.choix.begin(), c.choix.end(), avantDepartement);
    }
    if (ordre == OrdreFichier::inverse) {
        // Reversing the sorted list also turns round equal surnames: A1, A2, B becomes B, A2, A1,
        // which a sort with the opposite comparison would not do.
        std::reverse(candidats.begin(), candidats.end());
        for (CandidatGenere& c : candidats) std::reverse(c.choix.begin(), c.choix.end());
    }
    std::string s;
    // Only an estimate to limit reallocations; the string still grows if the blocks take more.
    s.reserve(static_cast<size_t>(nombre) * 150 + 16);
    ajouterEntier(s, static_cast<int>(nombre));
    long total = 0;
    for (const CandidatGenere& c : candidats) {
        ajouterCandidat(s, c);
        total += static_cast<long>(c.choix.size());
    }
    if (choix != nullptr) *choix = total;
    return s;
}
