// sauvegarde_durcie_temporaire_test.cpp - a part2.don.tmp that the save
// cannot replace: a directory, a file of another user.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "outils.h"
#include "registres.h"
#include "sauvegarde_durcie.h"
#include "textes_menu.h"

namespace {

// --- A part2.don.tmp that cannot be replaced --------------------------------

// What stands at part2.don.tmp before the run, in a directory of `mode`.
enum class Reste {
    repertoireVide,
    repertoirePlein,
    fichierDAutrui,     // a file of another user
    fichierDuSauveur,   // a file of the saver itself
};

struct CasTemporaire {
    const char* pourquoi;
    const char* programme;
    Reste reste;
    mode_t dossier;      // mode of the directory of part2.don
    bool sansDroits;     // the saver is the unprivileged user, who owns part2.don
    const char* message; // null: the save succeeds and removes what stood there
};

const char TEMP_REPERTOIRE[] = "part2.don.tmp est un répertoire : enregistrement impossible\n";
const char TEMP_AUTRUI[] = "part2.don.tmp appartient à un autre utilisateur : enregistrement impossible\n";

// Runs each case of `table`: the message and nothing touched, or the save
// done and what stood there gone.
void verifierTemporaires(const std::vector<CasTemporaire>& table, const Personnes& p) {
    const Seul passe = reference(TPART2, echantillon());
    const Seul session = reference(CANDIDATURES, echantillon(), AJOUT_ZOLA);
    for (const CasTemporaire& cas : table) {
        SCOPED_TRACE(cas.pourquoi);
        const bool estSession = std::string(cas.programme) == CANDIDATURES;
        const Seul& normal = estSession ? session : passe;
        DossierTemporaire d;
        const std::string dossier = d / "registre";
        ASSERT_EQ(mkdir(dossier.c_str(), 0700), 0);
        ASSERT_EQ(chmod(dossier.c_str(), cas.dossier), 0);
        const std::string fichier = dossier + "/part2.don";
        const std::string temporaire = dossier + "/part2.don.tmp";
        ecrireFichier(fichier, echantillon());
        if (cas.sansDroits) {
            ASSERT_EQ(chown(fichier.c_str(), static_cast<uid_t>(p.u2), p.groupeU2), 0);
        }
        switch (cas.reste) {
        case Reste::repertoireVide: ASSERT_EQ(mkdir(temporaire.c_str(), 0777), 0); break;
        case Reste::repertoirePlein:
            ASSERT_EQ(mkdir(temporaire.c_str(), 0777), 0);
            ecrireFichier(temporaire + "/dedans", "x");
            break;
        case Reste::fichierDAutrui:
        case Reste::fichierDuSauveur: {
            ecrireFichier(temporaire, "reste d'un run tué\n");
            const bool autrui = cas.reste == Reste::fichierDAutrui;
            ASSERT_EQ(chown(temporaire.c_str(), static_cast<uid_t>(autrui ? p.u1 : p.u2),
                            autrui ? p.groupeU1 : p.groupeU2),
                      0);
            ASSERT_EQ(chmod(temporaire.c_str(), 0666), 0);
            break;
        }
        }
        Lancement l;
        l.programme = cas.programme;
        l.dossier = dossier;
        l.entree = estSession ? AJOUT_ZOLA : "";
        l.utilisateur = cas.sansDroits ? p.u2 : -1;
        l.delaiSecondes = 60;
        const Resultat r = lancer(l);
        EXPECT_EQ(r.erreurs, "");
        if (cas.message != nullptr && estSession) {
            // A session sees it before anything is typed, and only consults.
            const std::string raison(cas.message, strlen(cas.message) - strlen(" : enregistrement impossible\n"));
            const std::string debut = "part2.don ne peut pas être enregistré : " + raison + "\n";
            EXPECT_EQ(r.statut, 0);
            EXPECT_EQ(r.sortie.substr(0, debut.size()), debut);
            EXPECT_NE(r.sortie.find("\n" + debut.substr(0, debut.size() - 1) + " : le registre est seulement consultable\n"),
                      std::string::npos);
        } else if (cas.message != nullptr) {
            EXPECT_EQ(r.statut, 255);
            EXPECT_TRUE(memesOctets(r.sortie, normal.sortie + cas.message));
        }
        if (cas.message != nullptr) {
            EXPECT_TRUE(memesOctets(lireFichier(fichier), echantillon()));
            EXPECT_EQ(entreesDe(dossier), (std::vector<std::string>{"part2.don", "part2.don.tmp"}));
            if (cas.reste == Reste::fichierDAutrui) {
                EXPECT_EQ(lireFichier(temporaire), "reste d'un run tué\n") << "another user's file was written";
            }
            if (cas.reste == Reste::repertoirePlein) {
                EXPECT_EQ(entreesDe(temporaire), std::vector<std::string>{"dedans"});
            }
        } else {
            EXPECT_EQ(r.statut, 0);
            EXPECT_TRUE(memesOctets(r.sortie, normal.sortie));
            EXPECT_TRUE(memesOctets(lireFichier(fichier), normal.fichier));
            EXPECT_EQ(entreesDe(dossier), std::vector<std::string>{"part2.don"});
        }
    }
}

TEST(SauvegardeDurcie, TemporaireRepertoire) {
    verifierTemporaires(
        {
            {"tpart2, an empty directory", TPART2, Reste::repertoireVide, 0777, false, TEMP_REPERTOIRE},
            {"tpart2, a directory holding a file", TPART2, Reste::repertoirePlein, 0777, false, TEMP_REPERTOIRE},
            {"candidatures, a directory: the session's save", CANDIDATURES, Reste::repertoireVide, 0777, false,
             TEMP_REPERTOIRE},
        },
        Personnes{});
}

// Another user's leftover: in a sticky directory only its owner (or the
// directory's, or root) may remove it.
TEST(SauvegardeDurcie, TemporaireDUnAutreUtilisateur) {
    const Personnes p = trouverPersonnes();
    if (!p.pourquoiPas.empty()) GTEST_SKIP() << p.pourquoiPas;
    verifierTemporaires(
        {
            {"tpart2 unprivileged, another user's file in a sticky directory", TPART2, Reste::fichierDAutrui, 01777,
             true, TEMP_AUTRUI},
            {"candidatures unprivileged, another user's file in a sticky directory", CANDIDATURES,
             Reste::fichierDAutrui, 01777, true, TEMP_AUTRUI},
            {"tpart2 unprivileged, its own leftover in a sticky directory: removed, the save proceeds", TPART2,
             Reste::fichierDuSauveur, 01777, true, nullptr},
            {"tpart2 unprivileged, another user's file in a directory without the sticky bit: removed", TPART2,
             Reste::fichierDAutrui, 0777, true, nullptr},
        },
        p);
}

}  // namespace
