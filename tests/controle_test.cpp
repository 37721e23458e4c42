// End to end: tpart2 run in a scratch directory on a given part2.don.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "outils.h"
#include "registres.h"
#include "socle/parallele.h"

namespace {

const std::string AVANT = "avantouverture\napres ouverture\napres chargement\n";
const std::string APRES = "apres affichage\n";

const std::string TROIS =
    "3\n"
    "1\nZola\nÉmile\n12.5 14 9.75 15\n1\nParis\nLettres\n0\n0\n"
    "2\nDupont\nJean\n10 11 12 13\n0\n"
    "3\nMartin\nLéa\n1 2 3 4\n0\n";
const std::string TROIS_LISTE =
    "2\nDupont\nJean\n10.00\t11.00\t12.00\t13.00\n0\nwhybitch"
    "3\nMartin\nLéa\n1.00\t2.00\t3.00\t4.00\n0\nwhybitch"
    "1\nZola\nÉmile\n12.50\t14.00\t9.75\t15.00\n1\nParis \nLettres \n0 \n0 \n";
const std::string TROIS_ECRIT =
    "3\n"
    "2\nDupont\nJean\n10.00\t 11.00\t 12.00\t 13.00\n0\n"
    "3\nMartin\nLéa\n1.00\t 2.00\t 3.00\t 4.00\n0\n"
    "1\nZola\nÉmile\n12.50\t 14.00\t 9.75\t 15.00\n1\nParis\nLettres\n0\n0\n";

struct Cas {
    const char* nom;
    std::optional<std::string> fichier;  // part2.don before the run; none: no file
    std::string sortie;                  // standard output
    std::optional<std::string> apres;    // part2.don after; none: as it was
    int statut;
};

class PasseDeControle : public ::testing::TestWithParam<Cas> {};

TEST_P(PasseDeControle, SortieFichierEtStatut) {
    const Cas& c = GetParam();
    DossierTemporaire d;
    if (c.fichier) ecrireFichier(d / "part2.don", *c.fichier);
    Resultat r = lancerTpart2(d.chemin);
    EXPECT_EQ(r.sortie, c.sortie);
    EXPECT_EQ(r.erreurs, "");
    EXPECT_EQ(r.statut, c.statut);
    if (!c.fichier) {
        EXPECT_TRUE(d.entrees().empty()) << "no file is created";
    } else {
        EXPECT_EQ(lireFichier(d / "part2.don"), c.apres.value_or(*c.fichier));
        EXPECT_EQ(d.entrees(), std::vector<std::string>{"part2.don"}) << "no temporary file is left";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cas, PasseDeControle,
    ::testing::Values(
        Cas{"SansFichier", std::nullopt, "avantouverture\npb ouv file", std::nullopt, 0},
        Cas{"FichierVide", "", AVANT + APRES, "0\n", 0},
        Cas{"FichierBlanc", "\n  \n", AVANT + APRES, "0\n", 0},
        Cas{"EnTeteZero", "0\n", AVANT + APRES, "0\n", 0},
        Cas{"EnTeteNegatif", "-3\n", AVANT + APRES, "-3\n", 0},
        Cas{"TrieParNom", TROIS, AVANT + TROIS_LISTE + APRES, TROIS_ECRIT, 0},
        Cas{"DejaTrieResteIdentique", TROIS_ECRIT, AVANT + TROIS_LISTE + APRES, std::nullopt, 0},
        Cas{"DerniereLigneSansFinDeLigne", "1\n4\nA\nB\n1 2 3 4\n-1",
            AVANT + "4\nA\nB\n1.00\t2.00\t3.00\t4.00\n-1\nwhybitch" + APRES,
            "1\n4\nA\nB\n1.00\t 2.00\t 3.00\t 4.00\n-1\n", 0},
        Cas{"NomTropLongNonReecrit", "2\n1\nZola\nA\n0 0 0 0\n0\n2\nDupontDupontDupontDup\nB\n0 0 0 0\n0\n",
            AVANT + "1\nZola\nA\n0.00\t0.00\t0.00\t0.00\n0\nwhybitch" + APRES +
                "part2.don, ligne 8 : nom de plus de 19 octets, fichier non réécrit\n",
            std::nullopt, 255},
        Cas{"FichierCourtNonReecrit", "2\n1\nZola\nA\n0 0 0 0\n1\nLyon\nDroit\n0\n",
            AVANT + APRES + "part2.don, ligne 9 : valeur manquante, fichier non réécrit\n", std::nullopt, 255},
        Cas{"TexteApresLeDernierNonReecrit", TROIS + "4\n",
            AVANT + TROIS_LISTE + APRES + "part2.don, ligne 21 : texte après le dernier candidat, fichier non réécrit\n",
            std::nullopt, 255}),
    [](const auto& info) { return std::string(info.param.nom); });

// Refused before anything is read (more file types in types_de_fichier_test.cpp).
TEST(PasseDeControleFichier, UnDossierALaPlaceDuFichierEstRefuse) {
    DossierTemporaire d;
    ASSERT_EQ(mkdir((d / "part2.don").c_str(), 0755), 0);
    Resultat r = lancerTpart2(d.chemin);
    EXPECT_EQ(r.sortie, "avantouverture\npart2.don n'est pas un fichier ordinaire : c'est un répertoire\n");
    EXPECT_EQ(r.statut, 255);
}

TEST(PasseDeControleFichier, SecondePasseIdentique) {
    DossierTemporaire d;
    ecrireFichier(d / "part2.don", lireFichier(EXEMPLES "/part2.don"));
    Resultat premiere = lancerTpart2(d.chemin);
    ASSERT_EQ(premiere.statut, 0) << premiere.sortie;
    const std::string ecrit = lireFichier(d / "part2.don");
    Resultat seconde = lancerTpart2(d.chemin);
    EXPECT_EQ(seconde.statut, 0);
    EXPECT_EQ(seconde.sortie, premiere.sortie);
    EXPECT_EQ(lireFichier(d / "part2.don"), ecrit);
}

// Big files are read in parts side by side, and sorted and walked on
// several threads. Whatever a file holds, the outcome (listing, messages,
// status, file after) is the one of one thread, which reads from the start
// in one go.
struct CasParties {
    const char* nom;
    std::string (*fichier)();  // made when the case runs: the files are megabytes
    bool bon = false;          // a good file: rewritten, status 0
};

// Replaces the first `ancien` after the middle of `s` by `nouveau`.
std::string auMilieu(std::string s, const std::string& ancien, const std::string& nouveau) {
    const size_t i = s.find(ancien, s.size() / 2);
    return i == std::string::npos ? s : s.replace(i, ancien.size(), nouveau);
}

// Every `ancien` of `s` replaced by `nouveau`.
std::string partout(const std::string& s, const std::string& ancien, const std::string& nouveau) {
    std::string r;
    size_t depuis = 0;
    for (size_t i; (i = s.find(ancien, depuis)) != std::string::npos; depuis = i + ancien.size())
        r.append(s, depuis, i - depuis).append(nouveau);
    return r.append(s, depuis);
}

const std::string& base() {
    static const std::string b = registreEnDesordre(30000, 2);
    return b;
}

std::string corps() { return base().substr(base().find('\n') + 1); }

// A candidate of 60,000 choices, across a part's end.
std::string grandCandidat() {
    std::string choix;
    for (int i = 0; i < 60000; ++i) choix += "Grenoble\nPhysique\n1\n2\n";
    return "30000\n" + auMilieu(corps(), "\n2\nGrenoble", "\n60002\n" + choix + "Grenoble");
}

// Blocks whose choices read as candidate blocks from many of their lines:
// a part that starts among them finds a block where there is none.
std::string choixCommeDesCandidats() {
    std::string s = "40000\n";
    for (int i = 0; i < 40000; ++i) {
        s += std::to_string(i) + "\nNom" + std::to_string(i % 97) + "\nP\n1 2 3 4\n3\n";
        for (int k = 0; k < 3; ++k) s += "7\n1 2 3 4\n0\n8\n";
    }
    return s;
}

// Every line a small number: a block reads from any line, so a part may
// start a line or two off and read a whole other register from there.
std::string toutEnNombres() {
    std::string s = "150000\n";
    for (int i = 0; i < 150000; ++i) {
        const int choix = i % 3;
        s += std::to_string(i % 10) + "\n" + std::to_string(i % 7) + "\n1\n2\n3\n4\n5\n" + std::to_string(choix) + "\n";
        for (int k = 0; k < choix; ++k) s += std::to_string(k) + "\n" + std::to_string(i % 5) + "\n0\n" + std::to_string(i % 4) + "\n";
    }
    return s;
}

// Surnames that tie on their first bytes, in no order: the sort of one
// thread and that of several must give the same order.
std::string nomsDifficilesEnDesordre() {
    const Attendus c = candidatsDifficiles(20000);
    std::string s = std::to_string(c.size()) + "\n";
    for (const auto& [nom, numero] : c) s += std::to_string(numero) + "\n" + nom + "\nP\n1 2 3 4\n0\n";
    return s;
}

const CasParties CAS_PARTIES[] = {
    {"intact", [] { return base(); }, true},
    {"annonce_plus_petite", [] { return "29999\n" + corps(); }},
    {"annonce_plus_grande", [] { return "30001\n" + corps(); }},
    {"annonce_nulle", [] { return "0\n" + corps(); }},
    {"moyenne_illisible_au_milieu", [] { return auMilieu(base(), "\t 14\t", "\t x\t"); }},
    {"octet_nul_au_milieu", [] { return auMilieu(base(), "Prénom", std::string("Pr\0nom", 6)); }},
    {"texte_apres_le_dernier", [] { return base() + "fin\n"; }},
    {"coupe_au_milieu_d_un_bloc", [] { return base().substr(0, base().size() - 20); }},
    {"grand_candidat_a_cheval", grandCandidat, true},
    {"trente_choix_par_candidat", [] { return registreEnDesordre(3000, 30); }, true},
    {"lignes_blanches_entre_blocs", [] { return partout(base(), "\nNom", "\n \n\nNom"); }, true},
    {"fins_de_ligne_crlf", [] { return partout(base(), "\n", "\r\n"); }},
    {"choix_comme_des_candidats", choixCommeDesCandidats, true},
    {"tout_en_nombres", toutEnNombres, true},
    {"noms_difficiles_en_desordre", nomsDifficilesEnDesordre, true},
};

void PrintTo(const CasParties& c, std::ostream* os) { *os << c.nom; }

class LectureEnParties : public ::testing::TestWithParam<CasParties> {};

TEST_P(LectureEnParties, CommeUneLectureDepuisLeDebut) {
    if (processeursDisponibles() < 2)
        GTEST_SKIP() << "one processor here: tpart2 reads every file in one go, whatever "
                        "PART2_PROCESSEURS says, so the runs cannot differ";
    const std::string fichier = GetParam().fichier();
    std::optional<Resultat> reference;
    std::string apresReference;
    for (const char* processeurs : {"1", "2", "8"}) {
        DossierTemporaire d;
        ecrireFichier(d / "part2.don", fichier);
        Lancement l;
        l.programme = TPART2;
        l.dossier = d.chemin;
        l.environnement = {std::string("PART2_PROCESSEURS=") + processeurs};
        Resultat r = lancer(l);
        const std::string apres = lireFichier(d / "part2.don");
        if (!reference) {
            if (GetParam().bon) {
                EXPECT_EQ(r.statut, 0);
            }
            reference = r;
            apresReference = apres;
            continue;
        }
        EXPECT_EQ(r.statut, reference->statut) << processeurs;
        EXPECT_TRUE(memesOctets(r.sortie, reference->sortie)) << processeurs;
        EXPECT_TRUE(memesOctets(apres, apresReference)) << processeurs;
        EXPECT_EQ(r.erreurs, "");
    }
}

INSTANTIATE_TEST_SUITE_P(Fichiers, LectureEnParties, ::testing::ValuesIn(CAS_PARTIES),
                         [](const auto& info) { return std::string(info.param.nom); });

// Root ignores permission bits, so the refusals are tested as a user
// without rights.
Lancement commeUtilisateurOrdinaire(const std::string& dossier, int utilisateur) {
    Lancement l;
    l.programme = TPART2;
    l.dossier = dossier;
    l.utilisateur = utilisateur;
    return l;
}

const std::string REFUS = AVANT + TROIS_LISTE + APRES + "pb ouv fichier part2.don\n";

// A save that failed: its message after the listing, status 255, and the
// old file alone in its directory, byte for byte.
void attendreRefusIntact(const Resultat& r, const DossierTemporaire& d, const std::string& sortie) {
    EXPECT_EQ(r.sortie, sortie);
    EXPECT_EQ(r.statut, 255);
    EXPECT_EQ(lireFichier(d / "part2.don"), TROIS);
    EXPECT_EQ(d.entrees(), std::vector<std::string>{"part2.don"});
}

// The file or its directory without the right the save needs.
TEST(Sauvegarde, SansDroitDEcrireLaisseIntact) {
    UTILISATEUR_SANS_DROITS(utilisateur);
    const struct {
        const char* pourquoi;
        mode_t fichier;
        mode_t dossier;  // 0: the directory as made
    } cas[] = {
        {"the file read-only", 0444, 0},
        {"the directory read-only", 0666, 0555},
        // Not even readable: no lock can be taken on it, which changes
        // nothing for a run that cannot write there anyway.
        {"the directory not readable", 0666, 0111},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.pourquoi);
        DossierTemporaire d;
        ecrireFichier(d / "part2.don", TROIS);
        chmod((d / "part2.don").c_str(), c.fichier);
        if (c.dossier != 0) chmod(d.chemin.c_str(), c.dossier);
        Resultat r = lancer(commeUtilisateurOrdinaire(d.chemin, utilisateur));
        if (c.dossier != 0) chmod(d.chemin.c_str(), 0755);
        attendreRefusIntact(r, d, REFUS);
    }
}

TEST(Sauvegarde, EchecDEcritureLaisseIntact) {
    DossierTemporaire d;
    ecrireFichier(d / "part2.don", TROIS);
    Lancement l;
    l.programme = TPART2;
    l.dossier = d.chemin;
    l.limiteTailleFichier = 100;  // the new file needs more
    Resultat r = lancer(l);
    attendreRefusIntact(r, d, AVANT + TROIS_LISTE + APRES + "pb ecriture fichier part2.don : limite de taille de fichier atteinte\n");
}

// What an unnamed new file cannot be had without (the panne_es shim takes
// it away): the save is then made under the lock into part2.don.tmp, and
// must keep the same.
struct FaconDEnregistrer {
    const char* nom;
    const char* sansNom;  // PART2_PANNE_SANS_NOM; null: the unnamed file, as the system gives it
};

const FaconDEnregistrer FACONS[] = {
    {"the unnamed file written while listing", nullptr},
    {"no unnamed file on this file system: saved under the lock", "o_tmpfile"},
    {"the unnamed file cannot be linked: saved again under the lock", "lien"},
};

// tpart2 in `dossier`, saving the way `f` says; false, having run nothing,
// when the shim cannot be had here.
bool lancerSelon(const FaconDEnregistrer& f, const std::string& dossier, Resultat& r) {
    Lancement l;
    l.programme = TPART2;
    l.dossier = dossier;
    if (f.sansNom != nullptr) {
#ifndef PANNE_ES
        return false;
#else
        l.environnement = {std::string("LD_PRELOAD=") + PANNE_ES, std::string("PART2_PANNE_SANS_NOM=") + f.sansNom};
#endif
    }
    r = lancer(l);
    if (f.sansNom != nullptr) {
        EXPECT_EQ(r.erreurs, std::string("panne_es: refus ") + f.sansNom + "\n") << "the shim refused nothing";
        r.erreurs.clear();
    }
    return true;
}

// The new file is a new inode with the old one's mode, and its owner and
// group where the saver may give them (root), whichever way it is saved.
TEST(Sauvegarde, GardeLesDroitsEtLeProprietaire) {
    const bool root = geteuid() == 0;
    const struct {
        const char* pourquoi;
        mode_t mode;
        bool autrui;  // part2.don is nobody's (65534), given to it by root
    } cas[] = {
        {"0640", 0640, false},
        {"0600, another user's file, saved by root", 0600, true},
        {"0664, another user's, group writable", 0664, true},
        {"0444, read-only: root writes it all the same", 0444, false},
    };
    for (const FaconDEnregistrer& f : FACONS)
        for (const auto& c : cas) {
            SCOPED_TRACE(std::string(f.nom) + ", " + c.pourquoi);
            if (c.autrui && !root) continue;  // only root gives a file away
            if (c.mode == 0444 && !root) continue;  // refused to others (SansDroitDEcrireLaisseIntact)
            DossierTemporaire d;
            ecrireFichier(d / "part2.don", TROIS);
            ASSERT_EQ(chmod((d / "part2.don").c_str(), c.mode), 0);
            if (c.autrui) {
                ASSERT_EQ(chown((d / "part2.don").c_str(), 65534, 65534), 0);
            }
            struct stat avant;
            ASSERT_EQ(stat((d / "part2.don").c_str(), &avant), 0);
            Resultat r;
            if (!lancerSelon(f, d.chemin, r)) break;  // no shim in this build
            ASSERT_EQ(r.statut, 0) << r.sortie;
            EXPECT_EQ(r.sortie, AVANT + TROIS_LISTE + APRES);
            EXPECT_EQ(r.erreurs, "");
            struct stat st;
            ASSERT_EQ(stat((d / "part2.don").c_str(), &st), 0);
            EXPECT_NE(st.st_ino, avant.st_ino) << "not a new file";
            EXPECT_EQ(st.st_mode & 07777, c.mode);
            EXPECT_EQ(st.st_uid, avant.st_uid);
            EXPECT_EQ(st.st_gid, avant.st_gid);
            EXPECT_EQ(lireFichier(d / "part2.don"), TROIS_ECRIT);
            EXPECT_EQ(d.entrees(), std::vector<std::string>{"part2.don"});
        }
}

// Whichever way it is saved, the listing, status, file and directory that
// the unnamed file gives.
TEST(Sauvegarde, SansFichierSansNomCommeAvecLui) {
    const struct {
        const char* pourquoi;
        std::string registre;
        bool lien;  // part2.don a link to donnees/registre.don
    } cas[] = {
        {"three candidates to sort", TROIS, false},
        {"the shipped sample behind a symbolic link", lireFichier(EXEMPLES "/part2.don"), true},
        {"an empty file: the header alone", "", false},
        {"30000 candidates: listed and written on several threads", base(), false},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.pourquoi);
        std::optional<Resultat> reference;
        std::string fichierReference;
        for (const FaconDEnregistrer& f : FACONS) {
            SCOPED_TRACE(f.nom);
            DossierTemporaire d;
            const std::string fichier = poserRegistre(d, c.registre, c.lien);
            Resultat r;
            if (!lancerSelon(f, d.chemin, r)) GTEST_SKIP() << "the shim wraps system calls that the sanitizers wrap too";
            EXPECT_EQ(r.statut, 0);
            EXPECT_EQ(r.erreurs, "");
            EXPECT_EQ(estLien(d / "part2.don"), c.lien);
            const std::vector<std::string> entrees =
                c.lien ? std::vector<std::string>{"donnees", "part2.don"} : std::vector<std::string>{"part2.don"};
            EXPECT_EQ(d.entrees(), entrees);
            if (c.lien) {
                EXPECT_EQ(entreesDe(d / "donnees"), std::vector<std::string>{"registre.don"});
            }
            if (!reference) {
                reference = r;
                fichierReference = lireFichier(fichier);
                continue;
            }
            EXPECT_TRUE(memesOctets(r.sortie, reference->sortie));
            EXPECT_TRUE(memesOctets(lireFichier(fichier), fichierReference));
        }
    }
}

TEST(Sauvegarde, LienSymboliqueResteUnLien) {
    DossierTemporaire d;
    ASSERT_EQ(mkdir((d / "donnees").c_str(), 0755), 0);
    ecrireFichier(d / "donnees/registre.don", TROIS);
    ASSERT_EQ(symlink("donnees/registre.don", (d / "part2.don").c_str()), 0);
    Resultat r = lancerTpart2(d.chemin);
    ASSERT_EQ(r.statut, 0) << r.sortie;
    struct stat st;
    ASSERT_EQ(lstat((d / "part2.don").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(lireFichier(d / "donnees/registre.don"), TROIS_ECRIT);
    EXPECT_EQ(d.entrees(), (std::vector<std::string>{"donnees", "part2.don"}));
}

TEST(Sauvegarde, TemporaireDUnePasseTueeEstRetire) {
    DossierTemporaire d;
    ecrireFichier(d / "part2.don", TROIS);
    ecrireFichier(d / "part2.don.tmp", "3\n2\nDupont\nJe");  // what a killed run leaves
    Resultat r = lancerTpart2(d.chemin);
    ASSERT_EQ(r.statut, 0) << r.sortie;
    EXPECT_EQ(lireFichier(d / "part2.don"), TROIS_ECRIT);
    EXPECT_EQ(d.entrees(), std::vector<std::string>{"part2.don"});
}

}  // namespace
