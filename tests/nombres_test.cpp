// nombres_test.cpp - the fast paths of the reader, the writer and the sort
// against what they stand in for: the byte-by-byte directives, scanf and
// printf, and a plain stable sort.
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "outils.h"
#include "registres.h"
#include "part2/fichier.h"
#include "part2/lecteur.h"
#include "part2/parcours.h"
#include "part2/part2.h"
#include "part2/tampon.h"

namespace {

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

std::string commePrintf(float v) {
    char t[64];
    snprintf(t, sizeof t, "%.2f", static_cast<double>(v));
    return t;
}

std::string formate(float v) {
    char t[64];
    return std::string(t, formaterMoyenne(t, v));
}

// "%.2f" rounds the exact binary value, ties to even: values that sit on a
// rounding boundary, or one step of a float on either side of it.
TEST(CheminsRapides, MoyennesCommePrintfAuxFrontieres) {
    const float cas[] = {0.125f, 0.375f, 0.005f, 0.015f, 19.995f, 2.675f, 1.005f, 0.0f, -0.0f,
                         -0.001f, -0.005f, -0.125f, 20.0f, 1e-45f, 1.17549435e-38f, 9999999.0f,
                         1e7f, 16777216.0f, 3.40282347e38f, INFINITY, -INFINITY, NAN};
    for (float v : cas) {
        for (float w : {std::nextafter(v, -INFINITY), v, std::nextafter(v, INFINITY)})
            EXPECT_EQ(formate(w), commePrintf(w)) << "bits of " << v;
    }
    // Every half hundredth from -20 to 20 and its neighbours.
    for (int i = -4000; i <= 4000; ++i) {
        const float v = static_cast<float>(i) / 200.0f;
        for (float w : {std::nextafter(v, -INFINITY), v, std::nextafter(v, INFINITY)})
            ASSERT_EQ(formate(w), commePrintf(w)) << i;
    }
}

// Bit patterns spread over all floats, from a fixed seed.
TEST(CheminsRapides, MoyennesCommePrintfAuHasard) {
    uint64_t etat = 12345;
    for (int i = 0; i < 200000; ++i) {
        etat = etat * 6364136223846793005ULL + 1442695040888963407ULL;
        const uint32_t bits = static_cast<uint32_t>(etat >> 32);
        float v;
        memcpy(&v, &bits, sizeof v);
        ASSERT_EQ(formate(v), commePrintf(v)) << std::hex << bits;
    }
}

// The writer's text and number pieces against printf, at every length of a field.
TEST(CheminsRapides, TextesEtEntiersCommePrintf) {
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
    for (int v : {0, -1, 7, 10, -2147483647 - 1, 2147483647, 1000000}) {
        char sortie[PLACE_ENTIER], attendu[16];
        snprintf(attendu, sizeof attendu, "%d", v);
        EXPECT_EQ(std::string(sortie, poserEntier(sortie, v)), attendu);
    }
}

// ---------------------------------------------------------------- sort

// Surnames around the lengths where the sort keys change hands (8 and 12
// bytes) and at the limit of a field, sharing long prefixes, with bytes
// above 0x7f; many candidates per surname so that stability shows.
std::vector<std::string> nomsDifficiles() {
    return {"Dupont", "Dupontel", "Dupontelle", "Dupontellerie", "Dupontelleries1234",
            "Dupontelleries12345", "Dupontelleries12344", "Dupontel\xc3\xa9", "DupontelA",
            "Dupontellx", "Dupontelly", "A", "Z", "a", "\xc3\x89mile", "\xc3\x89", "Du",
            "Dupontelle\xff", "Dupontelle\x01"};
}

using Attendus = std::vector<std::pair<std::string, int>>;

// Candidates drawn from those surnames, numbered in file order.
Attendus candidatsDifficiles(size_t nombre) {
    const std::vector<std::string> noms = nomsDifficiles();
    Attendus c;
    uint64_t etat = 7;
    for (size_t i = 0; i < nombre; ++i) {
        etat = etat * 6364136223846793005ULL + 1442695040888963407ULL;
        c.emplace_back(noms[(etat >> 33) % noms.size()], static_cast<int>(i));
    }
    return c;
}

std::string texteDe(const Attendus& c) {
    std::string texte = std::to_string(c.size()) + "\n";
    for (const auto& [nom, numero] : c)
        texte += std::to_string(numero) + "\n" + nom + "\nP\n1.00\t 2.00\t 3.00\t 4.00\n0\n";
    return texte;
}

void trierCommeLeRegistre(Attendus& c) {
    std::stable_sort(c.begin(), c.end(), [](const auto& a, const auto& b) {
        return strcmp(a.first.c_str(), b.first.c_str()) < 0;
    });
}

// A register big enough for the sort by keys, in file order, sorted, and in
// reverse: ascending surnames, equal surnames in file order, nothing lost
// or invented (each candidate carries its serial number).
TEST(TriParCles, OrdreEtStabilite) {
    for (size_t nombre : {size_t{300}, size_t{5000}}) {
        Attendus hasard = candidatsDifficiles(nombre);
        Attendus trie = hasard;
        trierCommeLeRegistre(trie);
        Attendus inverse(trie.rbegin(), trie.rend());
        for (const Attendus* fichier : {&hasard, &trie, &inverse}) {
            Attendus attendus = *fichier;
            trierCommeLeRegistre(attendus);
            // Without the array of nodes the records are moved into list
            // order; with it the nodes are relinked.
            for (bool avecOrdre : {false, true}) {
                int n = 0;
                ErreurChargement e;
                Ordre ordre;
                ListeCandidat l = chargerRegistre(fluxSur(texteDe(*fichier)), n, &e, avecOrdre ? &ordre : nullptr);
                ASSERT_FALSE(e.presente) << e.motif;
                size_t i = 0;
                for (MaillonCandidat* m = l; m != nullptr; m = m->suiv, ++i) {
                    ASSERT_LT(i, attendus.size());
                    ASSERT_EQ(m->cand.nom, attendus[i].first) << i << (avecOrdre ? " (relinked)" : "");
                    ASSERT_EQ(m->cand.numero, attendus[i].second) << i << (avecOrdre ? " (relinked)" : "");
                }
                EXPECT_EQ(i, nombre);
                libererOrdre(ordre);
                LibererListeCandidat(l);
            }
        }
    }
}

// ---------------------------------------------------------------- one walk

// Loads `texte` and runs the check pass's walk on it in a scratch directory,
// through the loader's array of nodes (`enTranches`, which walks in slices
// on the threads) or by the links: the listing and the file must be those
// of AffListeCandidat, then the trace line, and of Save.
void verifierUnPassage(const std::string& texte, bool enTranches) {
    const DossierTemporaire dossier;
    char ici[4096];
    ASSERT_NE(getcwd(ici, sizeof ici), nullptr);
    ASSERT_EQ(chdir(dossier.chemin.c_str()), 0);
    int n = 0;
    ErreurChargement e;
    Ordre ordre;
    ListeCandidat l = chargerRegistre(fluxSur(texte), n, &e, enTranches ? &ordre : nullptr);
    ASSERT_FALSE(e.presente) << e.ligne << ": " << e.motif;
    size_t i = 0;
    for (MaillonCandidat* m = l; enTranches && m != nullptr; m = m->suiv, ++i) {
        ASSERT_LT(i, ordre.nombre);
        ASSERT_EQ(ordre.noeuds[i], m) << i;
    }
    EXPECT_EQ(i, ordre.nombre);
    const std::string attenduListing = capturerSortie([&] { AffListeCandidat(l); }) + "apres affichage\n";
    Save(l, n);
    const std::string attenduFichier = lireFichier("part2.don");
    const std::string listing =
        capturerSortie([&] { AfficherEtSauver(l, n, "apres affichage", enTranches ? &ordre : nullptr); });
    const std::string fichier = lireFichier("part2.don");
    libererOrdre(ordre);
    LibererListeCandidat(l);
    ASSERT_EQ(chdir(ici), 0);
    EXPECT_TRUE(memesOctets(listing, attenduListing));
    EXPECT_TRUE(memesOctets(fichier, attenduFichier));
    EXPECT_EQ(dossier.entrees(), std::vector<std::string>{"part2.don"});
}

// The check pass prints and saves in one walk, copying the listing from the
// file's bytes: the same output as AffListeCandidat, then the trace line,
// and the same file as Save, on records that stress the copy (a first name
// with a tab and a space, averages from printf itself, negative counts, no
// choices, fields of every length).
TEST(UnPassage, CommeAffListeCandidatPuisSave) {
    const std::string texte =
        "5\n"
        "-7\nZola\nJean\t Marc \n12.5 14 9.75 15\n2\nParis\nLettres modernes\n0\n-3\nAix\n\n12\n7\n"
        "1007\nDupont\n\n1e8 -0 3.4e38 -0.004\n-2\n"
        "2147483647\nAbcdefghijklmnopqrs\nAbcdefghijklmnopqrs\n19.995 0.005 0.125 20\n1\n"
        "Abcdefghijklmnopqrs\nAbcdefghijklmnopqrs\n-2147483648\n2147483647\n"
        "0\nE\nx\n0 0 0 0\n0\n"
        "3\n\xc3\x89mile\nL\xc3\xa9" "a\n1 2 3 4\n1\nLyon\n \n1\n1\n";
    verifierUnPassage(texte, false);
}

}  // namespace

namespace {

// A register for the walk in slices: many slices, candidates without
// choices, and a few whose listing alone outgrows a slot (more than 64 KB),
// one of them first and one last.
std::string registreEnTranches(size_t nombre) {
    const Attendus c = candidatsDifficiles(nombre);
    std::string texte = std::to_string(nombre) + "\n";
    for (size_t i = 0; i < nombre; ++i) {
        const int choix = i == 0 || i == nombre - 1 || i == nombre / 2 ? 1500 : static_cast<int>(i % 4);
        texte += std::to_string(c[i].second) + "\n" + c[i].first + "\nPr\xc3\xa9nom " + std::to_string(i) +
                 "\n" + std::to_string(i % 2000) + ".125\t 0.005\t 19.995\t 7\n" + std::to_string(choix) + "\n";
        for (int k = 0; k < choix; ++k)
            texte += "Ville" + std::to_string(k % 7) + "\nD\xc3\xa9partement " + std::to_string((k * 37) % 11) +
                     "\n" + std::to_string(k) + "\n-" + std::to_string(i) + "\n";
    }
    return texte;
}

}  // namespace

// The check pass's walk through the loader's array of nodes, on as many
// threads as the machine gives, prints and writes exactly what
// AffListeCandidat and Save do.
TEST(UnPassage, EnTranchesCommeAffListeCandidatPuisSave) {
    for (size_t nombre : {size_t{1}, size_t{300}, size_t{5000}}) {
        SCOPED_TRACE(nombre);
        verifierUnPassage(registreEnTranches(nombre), true);
    }
}
