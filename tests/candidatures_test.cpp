// candidatures end to end: the program run in a scratch directory on a
// part2.don, from scripted standard input and in a real terminal.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "outils.h"
#include "registres.h"
#include "textes_menu.h"

using namespace attendus;

namespace {

// The application menu's session.
Resultat lancerCandidatures(const std::string& dossier, const std::string& entree, int utilisateur = -1) {
    Lancement l = sessionSur(Menu::simple, dossier, entree);
    l.utilisateur = utilisateur;
    return lancer(l);
}

// Dupont with two choices, Zola with none, as the writer lays them out.
using namespace dupontZola::fichier;
const std::string FICHIER = REGISTRE;
// Zola's count as a hand-edited file may hold it: no block follows.
const std::string COMPTE_NEGATIF = "2\n" + DUPONT + "2\n" + LILLE + LYON + ZOLA + "-2\n";

struct CasFichier {
    const char* pourquoi;
    std::string entree;
    std::string apres;  // part2.don afterwards; empty: not written at all
    std::string relu;   // what the check pass must then list
    std::string avant = FICHIER;
};

const CasFichier CAS_FICHIER[] = {
    {"add: the choice first, the count follows", "1\n1\nDupont\nParis\nDroit\n",
     "2\n" + DUPONT + "3\n" + PARIS + LILLE + LYON + ZOLA + "0\n", "Paris \nDroit \n0 \n0 \n"},
    {"modify: in the old choice's place", "1\n2\n1007\nInformatique\nParis\nDroit\n",
     "2\n" + DUPONT + "2\n" + LILLE + PARIS + ZOLA + "0\n", "Lille \nChimie \n0 \n0 \nParis \nDroit \n0 \n0 \n"},
    {"delete: the count follows", "1\n3\n1007\nChimie\n", "2\n" + DUPONT + "1\n" + LYON + ZOLA + "0\n",
     "16.75\n1\nLyon \nInformatique \n3 \n4 \n"},
    {"add to a candidate whose count was negative: it becomes the list's length", "1\n1\nZola\nParis\nDroit\n",
     "2\n" + DUPONT + "2\n" + LILLE + LYON + ZOLA + "1\n" + PARIS, "15.00\n1\nParis \nDroit \n", COMPTE_NEGATIF},
    {"display changes nothing, even a file not in the writer's layout", "2\n", "", "",
     "1\n7\nMartin\nAnne\n10 12.5\n14 11\n0\n"},
    {"quit", "3\n", "", ""},
    {"end of input in the middle of an add", "1\n1\nDupont\nParis\n", "", ""},
    {"end of input in the middle of a modify", "1\n2\n1007\nChimie\n", "", ""},
    {"an unknown surname, not created", "1\n1\nDurand\nn\n3\n", "", ""},
    {"a refused city, then the input ends", "1\n1\nDupont\nLe Mans\n", "", ""},
    {"wrong answers at the submenu, then 3", "1\n4\n1\ntrois\n3\n", "", ""},
};

TEST(Candidatures, enregistreCeQueLeDialogueChange) {
    for (const CasFichier& cas : CAS_FICHIER) {
        SCOPED_TRACE(cas.pourquoi);
        DossierTemporaire d;
        ecrireFichier(d / "part2.don", cas.avant);
        const ino_t avant = inode(d / "part2.don");
        Resultat r = lancerCandidatures(d.chemin, cas.entree);
        EXPECT_EQ(r.statut, 0);
        EXPECT_EQ(r.erreurs, "");
        EXPECT_EQ(d.entrees(), entreesDuRegistre(lireFichier(d / "part2.don") != cas.avant));
        if (cas.apres.empty()) {
            EXPECT_EQ(lireFichier(d / "part2.don"), cas.avant);
            EXPECT_EQ(inode(d / "part2.don"), avant) << "the file was rewritten";
            continue;
        }
        EXPECT_EQ(lireFichier(d / "part2.don"), cas.apres);
        Resultat controle = lancerTpart2(d.chemin);
        EXPECT_EQ(controle.statut, 0);
        EXPECT_NE(controle.sortie.find(cas.relu), std::string::npos) << controle.sortie;
        EXPECT_EQ(controle.sortie.find("non réécrit"), std::string::npos) << controle.sortie;
    }
}

TEST(Candidatures, neDitRienDeSonPropre) {
    DossierTemporaire d;
    ecrireFichier(d / "part2.don", FICHIER);
    Resultat r = lancerCandidatures(d.chemin, "3\n");
    EXPECT_EQ(r.sortie, QUITTER + MENU + "3");
    EXPECT_EQ(r.erreurs, "");
    r = lancerCandidatures(d.chemin, "1\n3\n1007\nChimie\n");
    // The listing ends inside a line: the next menu starts on a line of its own.
    EXPECT_EQ(r.sortie, QUITTER + SUPPR + Q_A_SUPPRIMER + "1007\nDupont\nJean Marc\n15.25\t11.50\t13.00\t16.75\n1\n" +
                            "Lyon \nInformatique \n3 \n4 \n" + "1042\nZola\nÉmile\n12.50\t14.00\t9.75\t15.00\n" +
                            "0\nwhybitch\n" + MENU);
}

TEST(Candidatures, sansFichierLeRegistreEstVide) {
    struct {
        const char* pourquoi;
        std::string entree;
        std::string sortie;
    } const cas[] = {
        {"display says the register is empty", "2\n3\n", QUITTER + MENU + "2" + REGISTRE_VIDE + MENU + "3"},
        {"nobody to add a choice to, and none created", "1\n1\nDupont\nn\n",
         QUITTER + AJOUT + "Aucun candidat ne porte le nom Dupont\n" + Q_CREER + MENU},
        {"nobody to delete from", "1\n3\n1007\n", QUITTER + SUPPR + "Aucun candidat ne porte le numéro 1007\n" + MENU},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.pourquoi);
        DossierTemporaire d;
        Resultat r = lancerCandidatures(d.chemin, c.entree);
        EXPECT_EQ(r.statut, 0);
        EXPECT_EQ(r.sortie, c.sortie);
        EXPECT_TRUE(d.entrees().empty()) << "a file was created";
    }
}

// A file that the loader cannot read faithfully: the check pass's fault
// line, status -1, before any menu; the file is left as it was.
TEST(Candidatures, refuseUnFichierIllisible) {
    const struct {
        const char* pourquoi;
        std::string fichier;
    } cas[] = {
        {"fewer blocks than the header announces", "2\n" + DUPONT + "2\n" + LILLE + LYON},
        {"a choice block cut short", "2\n" + DUPONT + "2\n" + LILLE + "Lyon\n"},
        {"a surname longer than a field", "1\n7\nMartinMartinMartinMartin\nAnne\n1 2 3 4 0\n"},
        {"a surname followed by more text", "1\n7\nMartin Dupont\nAnne\n1 2 3 4 0\n"},
        {"text after the last block", FICHIER + "3\n"},
        {"an average that is not a number", "1\n7\nMartin\nAnne\n1 deux 3 4 0\n"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.pourquoi);
        DossierTemporaire d, controle;
        ecrireFichier(d / "part2.don", c.fichier);
        ecrireFichier(controle / "part2.don", c.fichier);
        Resultat attendu = lancerTpart2(controle.chemin);
        const std::string ligne = attendu.sortie.substr(attendu.sortie.find("apres affichage\n") + 16);
        ASSERT_NE(ligne.find("fichier non réécrit\n"), std::string::npos) << attendu.sortie;

        Resultat r = lancerCandidatures(d.chemin, "1\n1\nDupont\nParis\nDroit\n");
        EXPECT_EQ(r.statut, 255);
        EXPECT_EQ(r.sortie, ligne);
        EXPECT_EQ(lireFichier(d / "part2.don"), c.fichier);
        EXPECT_EQ(d.entrees(), std::vector<std::string>{"part2.don"});
    }
}

TEST(Candidatures, refuseUnFichierQuiNeSeLitPas) {
    UTILISATEUR_SANS_DROITS(utilisateur);
    DossierTemporaire d;
    ecrireFichier(d / "part2.don", FICHIER);
    chmod((d / "part2.don").c_str(), 0);
    // The superuser reads anything: the program then runs as nobody.
    Resultat r = lancerCandidatures(d.chemin, "2\n", utilisateur);
    EXPECT_EQ(r.statut, 255);
    EXPECT_EQ(r.sortie, "pb ouv fichier part2.don\n");
    chmod((d / "part2.don").c_str(), 0644);
    EXPECT_EQ(lireFichier(d / "part2.don"), FICHIER);
}

TEST(Candidatures, unLienResteUnLien) {
    DossierTemporaire d;
    mkdir((d / "donnees").c_str(), 0777);
    ecrireFichier(d / "donnees/vrai.don", FICHIER);
    ASSERT_EQ(symlink("donnees/vrai.don", (d / "part2.don").c_str()), 0);
    Resultat r = lancerCandidatures(d.chemin, "1\n3\n1007\nChimie\n");
    EXPECT_EQ(r.statut, 0);
    struct stat st {};
    ASSERT_EQ(lstat((d / "part2.don").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(lireFichier(d / "donnees/vrai.don"), "2\n" + DUPONT + "1\n" + LYON + ZOLA + "0\n");
}

}  // namespace

namespace {

const std::string MARTIN = "1500\nMartin\nAnne\n10.00\t 11.00\t 12.00\t 13.00\n";

// A session of five dialogues: create Martin with Paris / Droit, add Lyon /
// Chimie, modify Droit into Nice / Art, delete Chimie, delete Art and remove
// Martin; then 3. One answer a line, each with the prompt it answers.
const struct {
    const char* reponse;
    std::string question;  // what was printed last when this answer is read
} SESSION[] = {
    {"1", MENU}, {"1", SOUS_MENU}, {"Martin", Q_ETUDIANT}, {"o", Q_CREER}, {"1500", Q_NUMERO},
    {"Anne", Q_PRENOM}, {"10", Q_MATHS}, {"11", Q_FRANCAIS}, {"12", Q_ANGLAIS}, {"13", Q_SPECIALITE},
    {"0", Q_NB_CHOIX}, {"Paris", Q_VILLE}, {"Droit", Q_DEPARTEMENT},
    {"1", MENU}, {"1", SOUS_MENU}, {"Martin", Q_ETUDIANT}, {"Lyon", Q_VILLE}, {"Chimie", Q_DEPARTEMENT},
    {"1", MENU}, {"2", SOUS_MENU}, {"1500", Q_CANDIDAT}, {"Droit", Q_A_MODIFIER}, {"Nice", Q_VILLE},
    {"Art", Q_DEPARTEMENT},
    {"1", MENU}, {"3", SOUS_MENU}, {"1500", Q_CANDIDAT}, {"Chimie", Q_A_SUPPRIMER},
    {"1", MENU}, {"3", SOUS_MENU}, {"1500", Q_CANDIDAT}, {"Art", Q_A_SUPPRIMER}, {"o", Q_RETIRER},
    {"3", MENU},
};

// part2.don once the first `n` dialogues are done and saved; -1: Martin's
// last choice deleted, his removal not answered.
std::string fichierApres(int n) {
    const std::string avant = DUPONT + "2\n" + LILLE + LYON;
    const std::string apres = ZOLA + "0\n";
    switch (n) {
    case 0: return FICHIER;
    case 1: return "3\n" + avant + MARTIN + "1\n" + PARIS + apres;
    case 2: return "3\n" + avant + MARTIN + "2\nLyon\nChimie\n0\n0\n" + PARIS + apres;
    case 3: return "3\n" + avant + MARTIN + "2\nLyon\nChimie\n0\n0\nNice\nArt\n0\n0\n" + apres;
    case 4: return "3\n" + avant + MARTIN + "1\nNice\nArt\n0\n0\n" + apres;
    case -1: return "3\n" + avant + MARTIN + "0\n" + apres;
    default: return FICHIER;
    }
}

// The session cut after every answer: the input ends at each prompt in
// turn. The session then ends at once, status 0, with every dialogue done
// before saved and the one cut short changing nothing (except the last:
// its choice is already deleted when the removal is asked).
TEST(Session, finDeLEntreeAChaqueQuestion) {
    const size_t n = std::size(SESSION);
    for (size_t k = 0; k <= n; ++k) {
        SCOPED_TRACE(std::to_string(k) + " answers");
        std::string entree;
        int faits = 0;  // dialogues done within the k answers
        for (size_t i = 0; i < k; ++i) {
            entree += std::string(SESSION[i].reponse) + "\n";
            if (i + 1 < n && SESSION[i + 1].question == MENU) ++faits;
        }
        const bool retraitDemande = k == n - 2;
        DossierTemporaire d;
        ecrireFichier(d / "part2.don", FICHIER);
        Resultat r = lancerCandidatures(d.chemin, entree);
        EXPECT_EQ(r.statut, 0);
        EXPECT_EQ(r.erreurs, "");
        if (k < n) {
            const std::string& q = SESSION[k].question;
            EXPECT_GE(r.sortie.size(), q.size());
            EXPECT_EQ(r.sortie.substr(r.sortie.size() - std::min(q.size(), r.sortie.size())), q)
                << "the session did not end at the question of answer " << k;
        } else {
            EXPECT_EQ(r.sortie.substr(r.sortie.size() - 1 - MENU.size()), MENU + "3");
        }
        if (k == 0) {
            EXPECT_EQ(r.sortie, QUITTER + MENU);
        }
        EXPECT_EQ(lireFichier(d / "part2.don"), fichierApres(retraitDemande ? -1 : faits));
        EXPECT_EQ(d.entrees(), entreesDuRegistre(faits > 0 || retraitDemande));
    }
}

// What an empty folder gets: the clerk fills a register from nothing.
TEST(Session, unRegistreSeRemplitDepuisRien) {
    DossierTemporaire d;
    Resultat r = lancerCandidatures(d.chemin, "1\n1\nMartin\no\n1500\nAnne\n10\n11\n12\n13\n0\nParis\nDroit\n"
                                              "1\n1\nDupont\no\n1007\nJean Marc\n15,25\n11.5\n13\n16.75\n2\nLille\nChimie\n3\n");
    EXPECT_EQ(r.statut, 0);
    EXPECT_EQ(lireFichier(d / "part2.don"),
              "2\n" + DUPONT + "1\n" + LILLE + MARTIN + "1\n" + PARIS);
    Resultat controle = lancerTpart2(d.chemin);
    EXPECT_EQ(controle.statut, 0);
    EXPECT_EQ(controle.sortie.find("non réécrit"), std::string::npos) << controle.sortie;
}

// On a register long enough to be walked in slices, the listing that ends a
// change is printed in the walk that saves it: it must be the listing that
// entry 2 prints next, and the file the same on one thread (a walk by the
// links) as on several; where the change keeps the register in order, the
// one the check pass writes back.
TEST(Session, leListingDuChangementEstCeluiDeLAffichage) {
    const std::string registre = registreEnDesordre(3000, 2);
    const struct {
        const char* pourquoi;
        std::string entree;  // then 2, then 3
        bool enFin = true;   // the listing is the last thing the dialogue prints
        bool enOrdre = true; // the choices stay in department order
    } cas[] = {
        {"add", "1\n1\nNom0001500\nParis\nDroit\n"},
        // A modified choice keeps its place in its list.
        {"modify", "1\n2\n1500\nPhysique\nParis\nDroit\n", true, false},
        {"delete a choice", "1\n3\n1500\nPhysique\n"},
        {"create a candidate", "1\n1\nNouveau\no\n9999\nAnne\n10\n11\n12\n13\n1\nParis\nDroit\n"},
        {"delete both choices, the candidate removed",
         "1\n3\n1500\nPhysique\n1\n3\n1500\nMaths appliquées\no\n"},
        {"delete both choices, the candidate kept", "1\n3\n1500\nPhysique\n1\n3\n1500\nMaths appliquées\nn\n",
         false},
    };
    const std::string affichage = MENU + "2";
    for (const auto& c : cas) {
        std::string fichierSurUnFil;
        for (const char* processeurs : {"PART2_PROCESSEURS=1", "PART2_PROCESSEURS=8"}) {
            SCOPED_TRACE(std::string(c.pourquoi) + ", " + processeurs);
            DossierTemporaire d;
            ecrireFichier(d / "part2.don", registre);
            Lancement l = sessionSur(Menu::simple, d.chemin, c.entree + "2\n3\n");
            l.environnement = {processeurs};
            l.delaiSecondes = 120;
            const Resultat r = lancer(l);
            ASSERT_EQ(r.statut, 0);
            // ... listing of the change, MENU "2", the same listing, MENU "3".
            const size_t debut = r.sortie.rfind(affichage);
            const size_t fin = r.sortie.rfind(MENU);
            ASSERT_NE(debut, std::string::npos);
            ASSERT_GT(fin, debut);
            const std::string listing = r.sortie.substr(debut + affichage.size(), fin - debut - affichage.size());
            ASSERT_GT(listing.size(), 100000u);
            ASSERT_GE(debut, listing.size());
            if (c.enFin) EXPECT_TRUE(memesOctets(r.sortie.substr(debut - listing.size(), listing.size()), listing));
            else EXPECT_LT(r.sortie.find(listing), debut - listing.size());  // before the question
            const std::string fichier = lireFichier(d / "part2.don");
            ASSERT_NE(fichier, registre);
            if (fichierSurUnFil.empty()) fichierSurUnFil = fichier;
            else EXPECT_TRUE(memesOctets(fichier, fichierSurUnFil));
            if (!c.enOrdre) continue;
            Resultat controle = lancerTpart2(d.chemin);
            EXPECT_EQ(controle.statut, 0);
            EXPECT_TRUE(memesOctets(lireFichier(d / "part2.don"), fichier));
        }
    }
}

// Every text a clerk types, 18 to 22 bytes long with an accented letter at
// the 19-byte boundary, goes into the file cut between two characters: the
// file stays valid UTF-8 and reads back.
TEST(Session, lesTextesCoupesRestentDeLUtf8) {
    const struct {
        std::string tape;
        std::string garde;
    } cas[] = {
        {std::string(16, 'a') + "é", std::string(16, 'a') + "é"},
        {std::string(17, 'a') + "é", std::string(17, 'a') + "é"},
        {std::string(18, 'a') + "é", std::string(18, 'a')},
        {std::string(17, 'a') + "éb", std::string(17, 'a') + "é"},
        {std::string(17, 'a') + "€b", std::string(17, 'a')},
        {std::string(18, 'a') + "€b", std::string(18, 'a')},
        {std::string(16, 'a') + "😀bb", std::string(16, 'a')},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.tape);
        DossierTemporaire d;
        // The surname at the menu, then the first name, the city and the
        // department of the form; then the department at a modify.
        const std::string t = c.tape;
        Resultat r = lancerCandidatures(d.chemin, "1\n1\n" + t + "\no\n1500\n" + t + "\n10\n11\n12\n13\n0\n" + t +
                                                      "\n" + t + "\n1\n2\n1500\n" + t + "\nNice\nArt\n3\n");
        EXPECT_EQ(r.statut, 0);
        const std::string ligne = c.garde == c.tape ? "" : coupe(c.garde);
        const std::string fichier = lireFichier(d / "part2.don");
        EXPECT_EQ(fichier, "1\n1500\n" + c.garde + "\n" + c.garde + "\n10.00\t 11.00\t 12.00\t 13.00\n1\nNice\nArt\n0\n0\n");
        EXPECT_TRUE(utf8Valide(fichier));
        size_t lignes = 0;
        for (size_t p = r.sortie.find("Texte coupé"); p != std::string::npos; p = r.sortie.find("Texte coupé", p + 1))
            ++lignes;
        EXPECT_EQ(lignes, ligne.empty() ? 0u : 5u) << r.sortie;
        Resultat controle = lancerTpart2(d.chemin);
        EXPECT_EQ(controle.statut, 0);
        EXPECT_EQ(controle.sortie.find("non réécrit"), std::string::npos) << controle.sortie;
    }
}

Resultat lancerAvec(const char* programme, const std::string& dossier, std::vector<std::string> arguments) {
    Lancement l;
    l.programme = programme;
    l.dossier = dossier;
    l.arguments = std::move(arguments);
    l.delaiSecondes = 10;
    return lancer(l);
}

// --help, -h and --version: a text on standard output, status 0, and no
// file read or written, whatever part2.don holds. Arguments that are no
// options are ignored.
TEST(Options, aideEtVersion) {
    const struct {
        std::vector<std::string> arguments;
        std::string debut;  // how the output begins
    } cas[] = {
        {{"--help"}, "Utilisation : "},
        {{"-h"}, "Utilisation : "},
        {{"--version"}, " (part2) "},
        {{"inconnu", "--help"}, "Utilisation : "},
    };
    for (const char* programme : {TPART2, CANDIDATURES}) {
        const std::string nom = std::string(programme).substr(std::string(programme).rfind('/') + 1);
        for (const auto& c : cas) {
            SCOPED_TRACE(nom + " " + c.arguments.back());
            DossierTemporaire d;
            ecrireFichier(d / "part2.don", "pas un registre\n");
            Resultat r = lancerAvec(programme, d.chemin, c.arguments);
            EXPECT_EQ(r.statut, 0);
            EXPECT_EQ(r.erreurs, "");
            const std::string attendu = c.debut[0] == ' ' ? nom + c.debut : c.debut + nom;
            EXPECT_EQ(r.sortie.substr(0, attendu.size()), attendu) << r.sortie;
            EXPECT_EQ(lireFichier(d / "part2.don"), "pas un registre\n");
            EXPECT_EQ(d.entrees(), std::vector<std::string>{"part2.don"});
        }
    }
    // An argument that is no option ("-" is none): the run as without it.
    DossierTemporaire d;
    ecrireFichier(d / "part2.don", FICHIER);
    Resultat r = lancerAvec(CANDIDATURES, d.chemin, {"-", "fichier"});
    EXPECT_EQ(r.sortie, QUITTER + MENU);
    EXPECT_EQ(r.statut, 0);
}

}  // namespace

namespace {

// Input that no clerk types ends the session at once with its line and 255,
// rather than keep a dialogue turning; what was saved before it stays saved.
// A read error on standard input is no end of input: it is said, with the
// system's reason.
TEST(Candidatures, EntreeQuAucuneReponseNeContient) {
    // A choice added to Zola, saved before what follows: by the old menu's
    // entry 1 and by the screens' search, card and entry a.
    const struct {
        const char* nom;
        Menu menu;
        std::string ajout;
    } menus[] = {
        {"the application menu", Menu::simple, "1\n1\nZola\nLille\nDroit\n"},
        {"the clerk's screens", Menu::ecrans, "1\nZola\na\nLille\nDroit\n\n\n"},
    };
    const struct {
        const char* pourquoi;
        std::string suite;   // after the change
        const char* depuis;  // a file as standard input instead of the change and `suite`
        std::string ligne;   // the last line printed
    } cas[] = {
        {"an endless stream of zero bytes", "", "/dev/zero",
         "Saisie refusée : un octet nul a été lu, fin de la session\n"},
        {"a zero byte after a change", std::string("2\0\n", 3), nullptr,
         "Saisie refusée : un octet nul a été lu, fin de la session\n"},
        {"a line of 200,000 bytes after a change", std::string(200000, '1') + "\n", nullptr,
         "Saisie refusée : une ligne de plus de 65536 octets, fin de la session\n"},
        {"a directory as standard input: the system's reason in French on both menus", "", "/tmp",
         "Lecture de la saisie impossible : c'est un dossier, fin de la session\n"},
    };
    for (const auto& m : menus)
        for (const auto& c : cas) {
            SCOPED_TRACE(std::string(m.nom) + ": " + c.pourquoi);
            const DossierTemporaire d;
            ecrireFichier(d / "part2.don", FICHIER);
            Lancement l = sessionSur(m.menu, d.chemin, c.depuis != nullptr ? "" : m.ajout + c.suite);
            if (c.depuis != nullptr) l.entreeDepuis = c.depuis;
            l.delaiSecondes = 20;
            const Resultat r = lancer(l);
            EXPECT_EQ(r.statut, 255);
            const std::string& ligne = c.ligne;
            ASSERT_GE(r.sortie.size(), ligne.size());
            EXPECT_EQ(r.sortie.substr(r.sortie.size() - ligne.size()), ligne);
            const std::string apres = lireFichier(d / "part2.don");
            EXPECT_EQ(apres.find("Lille\nDroit\n") != std::string::npos, c.depuis == nullptr) << r.sortie;
            EXPECT_EQ(d.entrees(), entreesDuRegistre(c.depuis == nullptr));
        }
}

}  // namespace
