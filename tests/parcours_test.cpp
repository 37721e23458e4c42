// parcours_test.cpp - the check pass's one walk, by the links and in
// slices on the threads, against AffListeCandidat and Save.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "outils.h"
#include "registres.h"
#include "part2/fichier.h"
#include "socle/parcours.h"
#include "part2/part2.h"
#include "socle/tri.h"
#include "socle/verrou.h"

namespace {

// Loads `texte` and runs the check pass's walk on it in a scratch directory,
// through the loader's array of nodes (`enTranches`, which walks in slices
// on the threads) or by the links: the listing and the file must be those
// of AffListeCandidat, then the trace line, and of Save.
void verifierUnPassage(const std::string& texte, bool enTranches) {
    const DossierTemporaire dossier;
    const DansDossier ici(dossier.chemin);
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
        capturerSortie([&] {
            Registre r;
            ASSERT_TRUE(prendreRegistre(r));
            listerRegistre(l, enTranches ? &ordre : nullptr);
            puts("apres affichage");
            EXPECT_EQ(sauverRegistre(r, l, n, enTranches ? &ordre : nullptr), Situation::aucune);
            rendreRegistre(r);
        });
    const std::string fichier = lireFichier("part2.don");
    libererOrdre(ordre);
    LibererListeCandidat(l);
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

// AffListeCandidat and Save walk a long register in slices too, through an
// array of its nodes found by the links: the bytes must be those of each
// node printed on its own (AffC, then "whybitch" or its choices), and of
// saveC's walk by the links. The counts straddle the length from which the
// slices are taken.
TEST(EnTranches, AffListeCandidatEtSaveCommeNoeudParNoeud) {
    for (size_t nombre : {size_t{1023}, size_t{1024}, size_t{5000}}) {
        SCOPED_TRACE(nombre);
        const DossierTemporaire dossier;
        const DansDossier ici(dossier.chemin);
        int n = 0;
        ErreurChargement e;
        ListeCandidat l = Chargementlistecandidat(fluxSur(registreEnTranches(nombre)), nullptr, n, &e);
        ASSERT_FALSE(e.presente) << e.ligne << ": " << e.motif;
        const std::string listing = capturerSortie([&] {
            for (const MaillonCandidat* m = l; m != nullptr; m = m->suiv) {
                AffC(m->cand);
                if (m->cand.choix == nullptr) fputs("whybitch", stdout);
                AffListChoix(m->cand.choix);
            }
        });
        FILE* f = tmpfile();
        ASSERT_NE(f, nullptr);
        fprintf(f, "%d\n", n);
        saveC(l, f);
        std::string blocs;
        rewind(f);
        for (int c; (c = getc(f)) != EOF;) blocs += static_cast<char>(c);
        fclose(f);

        EXPECT_TRUE(memesOctets(capturerSortie([&] { AffListeCandidat(l); }), listing));
        Save(l, n);
        EXPECT_TRUE(memesOctets(lireFichier("part2.don"), blocs));
        LibererListeCandidat(l);
    }
}
