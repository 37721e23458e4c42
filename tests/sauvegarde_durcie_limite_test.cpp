// sauvegarde_durcie_limite_test.cpp - a save under a file size limit, SIGXFSZ
// at its default: a failed write, reported, and part2.don left whole.
#include <gtest/gtest.h>

#include <string>
#include <stdexcept>

#include "outils.h"
#include "registres.h"
#include "sauvegarde_durcie.h"
#include "textes_menu.h"

namespace {

const char ECHEC_ECRITURE[] = "pb ecriture fichier part2.don : limite de taille de fichier atteinte\n";

// A session's output up to its save, when the save fails: all it printed
// in a run that saved, up to the form's last question. The listing that
// ends a change comes once it is saved, and the menu after it.
std::string sessionJusquALaSauvegarde(const Seul& normal) {
    const std::string derniere = "Saisir le choix du departement d'étude\n";
    const size_t ou = normal.sortie.rfind(derniere);
    if (ou == std::string::npos) throw std::runtime_error("a session that saved a choice asks for its department");
    return normal.sortie.substr(0, ou + derniere.size());
}

// --- A file size limit, SIGXFSZ at its default ------------------------------

struct CasLimite {
    const char* pourquoi;
    const char* programme;
    std::string registre;
    const char* entree;
    long limite;    // RLIMIT_FSIZE in bytes; -1: the size of the new file, which must then fit
};

// ThreadSanitizer's runtime raises SIGXFSZ itself, before main, in a process
// started with a zero file size limit: that row cannot run under it.
#if defined(__SANITIZE_THREAD__)
constexpr bool RUNTIME_SANS_LIMITE_NULLE = true;
#else
constexpr bool RUNTIME_SANS_LIMITE_NULLE = false;
#endif

// The programs ignore SIGXFSZ themselves: the limit is a failed write,
// reported, and not an end by the signal that would leave part2.don.tmp.
TEST(SauvegardeDurcie, LimiteDeTailleSansSigxfszIgnore) {
    const CasLimite table[] = {
        {"tpart2, the sample over a 100-byte limit", TPART2, echantillon(), "", 100},
        {"tpart2, a zero limit: the first byte of the new file fails", TPART2, echantillon(), "", 0},
        {"tpart2, 3000 candidates over a limit just past the writer's first 64 KiB buffer", TPART2,
         registreEnDesordre(3000, 2), "", 65537},
        {"tpart2, the limit the new file's size: the save fits and succeeds", TPART2, echantillon(), "", -1},
        {"candidatures, a session whose save goes over a 100-byte limit", CANDIDATURES, echantillon(), AJOUT_ZOLA,
         100},
        {"candidatures, the limit the new file's size: the session saves", CANDIDATURES, echantillon(), AJOUT_ZOLA,
         -1},
    };
    for (const CasLimite& cas : table) {
        SCOPED_TRACE(cas.pourquoi);
        if (cas.limite == 0 && RUNTIME_SANS_LIMITE_NULLE) continue;
        const bool session = std::string(cas.programme) == CANDIDATURES;
        const Seul normal = reference(cas.programme, cas.registre, cas.entree);
        ASSERT_NE(normal.fichier, cas.registre) << "the case must make the save change the file";
        DossierTemporaire d;
        ecrireFichier(d / "part2.don", cas.registre);
        Lancement l;
        l.programme = cas.programme;
        l.dossier = d.chemin;
        l.entree = cas.entree;
        l.delaiSecondes = 120;
        l.limiteTailleFichier = cas.limite >= 0 ? cas.limite : static_cast<long>(normal.fichier.size());
        l.sigxfszIgnore = false;
        const Resultat r = lancer(l);
        EXPECT_EQ(r.erreurs, "");
        if (cas.limite < 0) {
            EXPECT_EQ(r.statut, 0);
            EXPECT_TRUE(memesOctets(r.sortie, normal.sortie));
            EXPECT_TRUE(memesOctets(lireFichier(d / "part2.don"), normal.fichier));
        } else {
            EXPECT_EQ(r.statut, 255) << (r.statut == 128 + SIGXFSZ ? "ended by SIGXFSZ" : "");
            const std::string avant = session ? sessionJusquALaSauvegarde(normal) : normal.sortie;
            // A session's journal line, put on disk before the new file is
            // written, is the first write the limit refuses.
            const std::string echec =
                session ? "part2.don.journal ne peut pas être écrit (limite de taille de fichier atteinte) : modification non "
                          "enregistrée, fin de la session\n"
                        : ECHEC_ECRITURE;
            EXPECT_TRUE(memesOctets(r.sortie, avant + echec));
            EXPECT_TRUE(memesOctets(lireFichier(d / "part2.don"), cas.registre));
        }
        EXPECT_EQ(horsJournal(d.entrees()), std::vector<std::string>{"part2.don"});
    }
}

}  // namespace
