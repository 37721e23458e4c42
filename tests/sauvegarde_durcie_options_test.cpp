// sauvegarde_durcie_options_test.cpp - an option's text (help, version) that
// cannot be written: said on standard error, part2.don untouched.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "outils.h"
#include "registres.h"
#include "sauvegarde_durcie.h"
#include "textes_menu.h"

namespace {

// --- An option's text that cannot be written --------------------------------

enum class SortieOption {
    pleine,       // /dev/full
    sansLecteur,  // a pipe whose reader is gone, SIGPIPE ignored
    tube,         // a pipe read to its end
};

// One row of the table. The two last fields go together: pleine and sansLecteur make the write
// fail and need the expected message, tube lets it through and takes null.
struct CasOption {
    const char* pourquoi;
    const char* programme;
    const char* option;
    SortieOption sortie;
    const char* erreurs;  // what standard error must say; null: the text is written, status 0
};

// Each row runs one program with one option and one kind of standard output, then checks the
// status, both streams and the directory. The checks are EXPECTs, so a failing row does not stop
// the rows after it.
TEST(SauvegardeDurcie, AideEtVersionSansSortie) {
    const CasOption table[] = {
        {"tpart2 --help on a full disk", TPART2, "--help", SortieOption::pleine,
         "tpart2 : écriture de l'aide impossible : plus de place sur le périphérique\n"},
        {"tpart2 -h on a full disk", TPART2, "-h", SortieOption::pleine,
         "tpart2 : écriture de l'aide impossible : plus de place sur le périphérique\n"},
        {"tpart2 --version on a full disk", TPART2, "--version", SortieOption::pleine,
         "tpart2 : écriture de la version impossible : plus de place sur le périphérique\n"},
        {"candidatures --help on a full disk", CANDIDATURES, "--help", SortieOption::pleine,
         "candidatures : écriture de l'aide impossible : plus de place sur le périphérique\n"},
        {"candidatures -h on a full disk", CANDIDATURES, "-h", SortieOption::pleine,
         "candidatures : écriture de l'aide impossible : plus de place sur le périphérique\n"},
        {"candidatures --version on a full disk", CANDIDATURES, "--version", SortieOption::pleine,
         "candidatures : écriture de la version impossible : plus de place sur le périphérique\n"},
        {"tpart2 --help into a pipe closed early, SIGPIPE ignored", TPART2, "--help", SortieOption::sansLecteur,
         "tpart2 : écriture de l'aide impossible : tube fermé par son lecteur\n"},
        {"candidatures --version into a pipe closed early, SIGPIPE ignored", CANDIDATURES, "--version", SortieOption::sansLecteur,
         "candidatures : écriture de la version impossible : tube fermé par son lecteur\n"},
        {"tpart2 --help into a pipe: written, 0", TPART2, "--help", SortieOption::tube, nullptr},
        {"candidatures --version into a pipe: written, 0", CANDIDATURES, "--version", SortieOption::tube, nullptr},
    };
    for (const CasOption& cas : table) {
        SCOPED_TRACE(cas.pourquoi);
        // A register beside it, which an option must leave alone.
        DossierTemporaire d;
        ecrireFichier(d / "part2.don", echantillon());
        Lancement l;
        l.programme = cas.programme;
        l.arguments = {cas.option};
        l.dossier = d.chemin;
        l.delaiSecondes = 30;
        // At most one of these two settings applies to a row; a tube row leaves both off, and its
        // text comes back in r.sortie.
        l.sortieSansLecteur = cas.sortie == SortieOption::sansLecteur;
        // Opening /dev/full succeeds and a write to it fails with ENOSPC, so the program learns of
        // the failure only if it checks its writes.
        if (cas.sortie == SortieOption::pleine) l.sortieVers = "/dev/full";
        const Resultat r = lancer(l);
        if (cas.erreurs != nullptr) {
            // A run ended by SIGPIPE would give 128 + 13 = 141 here, so 255 also shows that the
            // program itself chose to end.
            EXPECT_EQ(r.statut, 255);
            EXPECT_EQ(r.erreurs, cas.erreurs);
        } else {
            EXPECT_EQ(r.statut, 0);
            EXPECT_EQ(r.erreurs, "");
            // Only the shape of the text is checked, so its wording can change without touching
            // this test.
            EXPECT_FALSE(r.sortie.empty());
            EXPECT_EQ(r.sortie.back(), '\n');
        }
        EXPECT_EQ(r.sortie.find("avantouverture"), std::string::npos) << "the option ran the program";
        // An ordinary tpart2 run changes this sample, so identical bytes show that no save took
        // place.
        EXPECT_EQ(lireFichier(d / "part2.don"), echantillon());
        // The list is exact: a leftover temporary, lock or journal file would fail it too.
        EXPECT_EQ(d.entrees(), std::vector<std::string>{"part2.don"});
    }
}

}  // namespace
