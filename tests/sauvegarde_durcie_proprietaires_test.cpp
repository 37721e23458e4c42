// sauvegarde_durcie_proprietaires_test.cpp - the owner and group of the old
// file, which the new one must keep or the save refuse.
#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "outils.h"
#include "registres.h"
#include "sauvegarde_durcie.h"
#include "textes_menu.h"

namespace {

// --- What the new file keeps of the old one ---------------------------------

struct CasGroupe {
    const char* pourquoi;
    mode_t dossier;      // mode of the register's directory, owned by root and the group
    mode_t fichier;      // mode of part2.don, owned by `proprietaire` and the group
    bool membre;         // the saver is in the group
    bool aLuiMeme;       // part2.don is the saver's own (u2), not u1's
    const char* refus;   // the line of the refusal; null: the save proceeds
};

const char GROUPE_PERDU[] =
    "part2.don perdrait son groupe, qui ne pourrait plus le lire ni l'écrire : enregistrement impossible\n";
// With the owner's name.
const char PROPRIETAIRE_PERDU[] =
    "part2.don perdrait son propriétaire %s, qui ne pourrait plus le lire ni l'écrire : enregistrement impossible\n";

// Who owns the new file, and with which group: the old owner where the
// saver may give it (root), the group where the saver may; an old owner
// or a group that would lose an access it had refuses the save.
TEST(SauvegardeDurcie, LeGroupeDeLAncienFichier) {
    const Personnes p = trouverPersonnes();
    if (!p.pourquoiPas.empty()) GTEST_SKIP() << p.pourquoiPas;
    const passwd* u1 = getpwuid(static_cast<uid_t>(p.u1));
    ASSERT_NE(u1, nullptr);
    char ligne[256];
    snprintf(ligne, sizeof ligne, PROPRIETAIRE_PERDU, u1->pw_name);
    const std::string proprietairePerdu = ligne;
    const CasGroupe table[] = {
        {"the saver in the group: it cannot give the owner, who would lose reading and writing", 0770, 0660, true,
         false, proprietairePerdu.c_str()},
        {"the saver in the group, others may read: the owner would lose writing", 0770, 0664, true, false,
         proprietairePerdu.c_str()},
        {"the saver in the group, others may read and write: the owner keeps them, the group is kept", 0770, 0666,
         true, false, nullptr},
        {"the saver not in the group, which could read and write: it would lock the group out", 0777, 0666, false,
         false, GROUPE_PERDU},
        {"the saver not in the group, which could only read", 0777, 0646, false, false, GROUPE_PERDU},
        {"the saver not in the group, which could only write", 0777, 0626, false, false, GROUPE_PERDU},
        {"the saver not in the group, which had no access, others as the owner: nothing is lost", 0777, 0606, false,
         false, nullptr},
        {"the saver's own file in another of its groups: the new file keeps that group, not the saver's own", 0770,
         0660, true, true, nullptr},
    };
    const Seul normal = reference(TPART2, echantillon());
    for (const CasGroupe& cas : table) {
        SCOPED_TRACE(cas.pourquoi);
        DossierTemporaire d;
        const std::string dossier = d / "registre";
        ASSERT_EQ(mkdir(dossier.c_str(), 0700), 0);
        ASSERT_EQ(chown(dossier.c_str(), 0, p.g), 0);
        ASSERT_EQ(chmod(dossier.c_str(), cas.dossier), 0);
        const std::string fichier = dossier + "/part2.don";
        ecrireFichier(fichier, echantillon());
        const uid_t proprietaire = static_cast<uid_t>(cas.aLuiMeme ? p.u2 : p.u1);
        ASSERT_EQ(chown(fichier.c_str(), proprietaire, p.g), 0);
        ASSERT_EQ(chmod(fichier.c_str(), cas.fichier), 0);
        Lancement l;
        l.programme = TPART2;
        l.dossier = dossier;
        l.utilisateur = p.u2;
        if (cas.membre) l.groupes = {p.g};
        l.delaiSecondes = 60;
        const Resultat r = lancer(l);
        EXPECT_EQ(r.erreurs, "");
        struct stat st {};
        ASSERT_EQ(stat(fichier.c_str(), &st), 0);
        if (cas.refus != nullptr) {
            EXPECT_EQ(r.statut, 255);
            EXPECT_TRUE(memesOctets(r.sortie, normal.sortie + cas.refus));
            EXPECT_TRUE(memesOctets(lireFichier(fichier), echantillon()));
            EXPECT_EQ(st.st_uid, proprietaire);
            EXPECT_EQ(st.st_gid, p.g);
        } else {
            EXPECT_EQ(r.statut, 0);
            EXPECT_TRUE(memesOctets(r.sortie, normal.sortie));
            EXPECT_TRUE(memesOctets(lireFichier(fichier), normal.fichier));
            EXPECT_EQ(st.st_uid, static_cast<uid_t>(p.u2)) << "the owner cannot be given";
            EXPECT_EQ(st.st_gid, cas.membre ? p.g : p.groupeU2);
        }
        EXPECT_EQ(st.st_mode & 07777, cas.fichier);
        EXPECT_EQ(entreesDe(dossier), std::vector<std::string>{"part2.don"});
    }
}

// A session sees before anything is typed that its saves would take the
// file from its owner, and only consults.
TEST(SauvegardeDurcie, SessionSurLeFichierDUnAutre) {
    const Personnes p = trouverPersonnes();
    if (!p.pourquoiPas.empty()) GTEST_SKIP() << p.pourquoiPas;
    const passwd* u1 = getpwuid(static_cast<uid_t>(p.u1));
    ASSERT_NE(u1, nullptr);
    const std::string nomU1 = u1->pw_name;  // getpwuid's entry is overwritten by the next lookup
    DossierTemporaire d;
    const std::string dossier = d / "registre";
    ASSERT_EQ(mkdir(dossier.c_str(), 0700), 0);
    ASSERT_EQ(chown(dossier.c_str(), 0, p.g), 0);
    ASSERT_EQ(chmod(dossier.c_str(), 0770), 0);
    const std::string fichier = dossier + "/part2.don";
    ecrireFichier(fichier, echantillon());
    ASSERT_EQ(chown(fichier.c_str(), static_cast<uid_t>(p.u1), p.g), 0);
    ASSERT_EQ(chmod(fichier.c_str(), 0660), 0);
    Lancement l;
    l.programme = CANDIDATURES;
    l.dossier = dossier;
    l.entree = AJOUT_ZOLA;
    l.utilisateur = p.u2;
    l.groupes = {p.g};
    l.delaiSecondes = 60;
    const Resultat r = lancer(l);
    const std::string debut = std::string("part2.don ne peut pas être enregistré : il perdrait son propriétaire ") +
                              nomU1 + ", qui ne pourrait plus le lire ni l'écrire\n";
    EXPECT_EQ(r.statut, 0);
    EXPECT_EQ(r.sortie.substr(0, debut.size()), debut);
    EXPECT_TRUE(memesOctets(lireFichier(fichier), echantillon()));
    EXPECT_EQ(entreesDe(dossier), std::vector<std::string>{"part2.don"});
}

}  // namespace
