// chargement_en_parties_test.cpp - the loader reading a big regular file in
// parts on several threads: the same outcome as in one go, parts that do
// not join refused, a huge sparse file refused at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "outils.h"
#include "part2/fichier.h"
#include "socle/parallele.h"
#include "socle/parties.h"
#include "registres.h"
#include "part2/part2.h"

namespace {

// What a load gave: the register as the listing prints it, the header, and
// the fault.
struct Charge {
    std::string listing;
    int n = -1;
    ErreurChargement erreur;
};

// A stream over the bytes themselves, which has no file under it: the
// loader reads it in one go. (fluxSur's temporary file is a regular file.)
FILE* fluxEnMemoire(const std::string& octets) {
    return fmemopen(const_cast<char*>(octets.data()), octets.size(), "r");
}

// Whether the file at `chemin` is read in parts, and they agree.
bool luEnParties(const std::string& chemin) {
    FILE* f = fopen(chemin.c_str(), "r");
    if (f == nullptr) return false;
    ListeCandidat lus = nullptr;
    int annonces = 0;
    const bool enParties = lireEnParties(f, lus, annonces);
    fclose(f);
    LibererListeCandidat(lus);
    return enParties;
}

const char UN_PROCESSEUR[] = "one processor here: every file is read in one go, so the reading in parts cannot be tested";

Charge chargerDepuis(FILE* f) {
    Charge c;
    ListeCandidat l = chargerRegistre(f, c.n, &c.erreur, nullptr);
    c.listing = capturerSortie([&] { AffListeCandidat(l); });
    LibererListeCandidat(l);
    return c;
}

// A big register read from a file, in parts on several threads, against the
// same bytes read from memory, which is always done in one go: the same
// register, header and fault, on the file as made and on many damaged
// copies, damaged around the places where the parts begin.
TEST(ChargementEnParties, CommeEnUneFois) {
    if (processeursDisponibles() < 2) GTEST_SKIP() << UN_PROCESSEUR;
    const std::string base = registreEnDesordre(25000, 2);
    const DossierTemporaire d;
    const std::string chemin = d / "registre.don";
    ecrireFichier(chemin, base);
    ASSERT_TRUE(luEnParties(chemin)) << "the file as made must be read in parts";
    uint64_t etat = 12345;
    auto auHasard = [&etat](uint64_t n) {
        etat = etat * 6364136223846793005ULL + 1442695040888963407ULL;
        return (etat >> 33) % n;
    };
    const char* const remplacants[] = {"\n", " ", "x", "7", "\n\n", "-", "1 2 3 4\n", ""};
    for (int essai = 0; essai < 120; ++essai) {
        std::string texte = base;
        for (int k = 0, fautes = essai == 0 ? 0 : 1 + static_cast<int>(auHasard(3)); k < fautes; ++k) {
            // Near a fourteenth ... a quarter, a half of the file, where parts begin.
            const size_t part = texte.size() / (2 + auHasard(13));
            const size_t ici = std::min(texte.size() - 1, part * (1 + auHasard(2)) + auHasard(400) - 200);
            texte.replace(ici, 1 + auHasard(3), remplacants[auHasard(std::size(remplacants))]);
        }
        ecrireFichier(chemin, texte);
        const Charge enParties = chargerDepuis(fopen(chemin.c_str(), "r"));
        const Charge enUneFois = chargerDepuis(fluxEnMemoire(texte));
        SCOPED_TRACE(essai);
        EXPECT_EQ(enParties.n, enUneFois.n);
        EXPECT_EQ(enParties.erreur.presente, enUneFois.erreur.presente);
        EXPECT_EQ(enParties.erreur.ligne, enUneFois.erreur.ligne);
        EXPECT_STREQ(enParties.erreur.motif, enUneFois.erreur.motif);
        EXPECT_TRUE(memesOctets(enParties.listing, enUneFois.listing));
    }
}

}  // namespace

namespace {

// A file where, at every place a part may begin (k/n of the file, n up to
// 8), a whole block reads from a line that is no block's start, and the
// blocks read on from there come back to the true ones with the same count:
//
//   ...  Ville\nDept...\n0\n0\n        the true block B's choices, then two
//   7\n8\n0\n0\n9\n9\n0\n2\n          more, from the part's first byte on
//   5\nNomC\n3\n1\n2\n3\n4\n0\n       the true block B2, no choices
//
// Read from the part's first byte, "7 8 0 0 9 9 0 2" is a block with two
// choices, which are B2's eight lines: the part reads as many blocks as
// the truth, one of them false; only where the previous part stopped (at
// B2) tells it. Filler blocks elsewhere, white space to the exact size.
std::string registreAFaussesEntrees(size_t taille, int& blocs) {
    std::vector<size_t> debuts;
    for (size_t n = 2; n <= 8; ++n)
        for (size_t k = 1; k < n; ++k) debuts.push_back(taille / n * k);
    std::sort(debuts.begin(), debuts.end());
    debuts.erase(std::unique(debuts.begin(), debuts.end()), debuts.end());
    std::string s = "00000000\n";  // the count, written at the end
    blocs = 0;
    auto remplir = [&](size_t jusqua) {
        for (; s.size() + 200 < jusqua; ++blocs)
            s += std::to_string(blocs) + "\nNomA\nPrénom " + std::to_string(blocs % 9) +
                 "\n1.00\t 2.00\t 3.00\t 4.00\n1\nVille\nDept x\n1\n2\n";
    };
    for (size_t debut : debuts) {
        remplir(debut);
        const std::string fixes = "9\nNomB\nP\n1\n2\n3\n4\n";
        const size_t reste = debut - s.size() - fixes.size() - 3;  // "NN\n": B's count of choices
        const size_t avant = (reste - 16) / 15;                    // choices of 15 bytes before
        const size_t dernier = reste - 15 * avant - 11;            // the length of the last one's department
        s += fixes + (avant + 3 < 10 ? "0" : "") + std::to_string(avant + 3) + "\n";
        for (size_t i = 0; i < avant; ++i) s += "Ville\nDept\n0\n0\n";
        s += "Ville\n" + std::string(dernier, 'D') + "\n0\n0\n";
        EXPECT_EQ(s.size(), debut);
        s += "7\n8\n0\n0\n9\n9\n0\n2\n5\nNomC\n3\n1\n2\n3\n4\n0\n";
        blocs += 2;
    }
    remplir(taille);
    s.resize(taille, '\n');
    const std::string compte = std::to_string(blocs);
    s.replace(8 - compte.size(), compte.size(), compte);
    return s;
}

// Parts that each read a register, as many blocks in all as announced,
// but do not meet where one stopped and the next began, are not taken.
TEST(ChargementEnParties, PartiesQuiNeSeRejoignentPasRefusees) {
    if (processeursDisponibles() < 2) GTEST_SKIP() << UN_PROCESSEUR;
    int blocs = 0;
    const std::string texte = registreAFaussesEntrees(size_t{9} << 20, blocs);
    const DossierTemporaire d;
    ecrireFichier(d / "registre.don", texte);
    EXPECT_FALSE(luEnParties(d / "registre.don")) << "the parts do not meet: they must be refused";
    const Charge enParties = chargerDepuis(fopen((d / "registre.don").c_str(), "r"));
    const Charge enUneFois = chargerDepuis(fluxEnMemoire(texte));
    ASSERT_FALSE(enUneFois.erreur.presente) << enUneFois.erreur.ligne << ": " << enUneFois.erreur.motif;
    EXPECT_EQ(enUneFois.n, blocs);
    EXPECT_FALSE(enParties.erreur.presente);
    EXPECT_EQ(enParties.n, blocs);
    EXPECT_TRUE(memesOctets(enParties.listing, enUneFois.listing));
}

}  // namespace

namespace {

// Huge files that are no register: the time to refuse one follows the bytes
// before its first fault, not the file's size, on every count of threads.
// Sparse, so they cost no disk; the bound is the one of a hung run.
TEST(ChargementEnParties, GrosFichierCreuxRefuseAussitot) {
    const struct {
        const char* pourquoi;
        std::string debut;  // then zeros up to 32 GB
        std::string ligne;  // the loader's line
    } cas[] = {
        {"zeros only: no header", "", "part2.don, ligne 1 : nombre de candidats illisible, fichier non réécrit\n"},
        {"a register, then zeros: no line feed in any part after the first",
         "1\n7\nMartin\nAnne\n1 2 3 4\n0\n",
         "part2.don, ligne 7 : texte après le dernier candidat, fichier non réécrit\n"},
    };
    for (const auto& c : cas) {
        for (const char* processeurs : {"1", "2", "8", "14"}) {
            SCOPED_TRACE(std::string(c.pourquoi) + ", PART2_PROCESSEURS=" + processeurs);
            const DossierTemporaire d;
            ecrireFichier(d / "part2.don", c.debut);
            if (truncate((d / "part2.don").c_str(), off_t{32} << 30) != 0)
                GTEST_SKIP() << "no sparse file of 32 GB here: " << strerror(errno);
            Lancement l;
            l.programme = TPART2;
            l.dossier = d.chemin;
            l.delaiSecondes = 20;
            l.environnement = {std::string("PART2_PROCESSEURS=") + processeurs};
            const Resultat r = lancer(l);
            EXPECT_EQ(r.statut, 255);
            ASSERT_GE(r.sortie.size(), c.ligne.size());
            EXPECT_EQ(r.sortie.substr(r.sortie.size() - c.ligne.size()), c.ligne);
        }
    }
}

}  // namespace
