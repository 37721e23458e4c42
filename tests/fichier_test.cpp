// The application file: the loader on in-memory input, the block readers
// and the writers.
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

// Holds both sides of one load: `l` and `n` go in as the starting list and count and come back
// changed, so a test can set them before the call. The destructor frees the list even when an
// ASSERT leaves the test early. Pass it by reference, since a copy would release the same list
// twice.
struct Chargement {
    ListeCandidat l = nullptr;
    int n = 0;
    ErreurChargement erreur;
    ~Chargement() { LibererListeCandidat(l); }
};

void charger(Chargement& c, const std::string& octets) {
    c.l = Chargementlistecandidat(fluxSur(octets), c.l, c.n, &c.erreur);
}

// The bytes that the writer gives for a register and its header.
std::string ecrit(ListeCandidat l, int n) {
    // The header is printed here because saveC writes the blocks alone. `n` is therefore taken as
    // given and not checked against the list: a null list with -3 gives "-3\n".
    FILE* f = tmpfile();
    fprintf(f, "%d\n", n);
    saveC(l, f);
    fflush(f);
    // After the writes the stream position is the number of bytes written, which sizes the string.
    // It has to be taken before rewind sets it back to 0.
    std::string s(static_cast<size_t>(ftell(f)), '\0');
    rewind(f);
    EXPECT_EQ(fread(s.data(), 1, s.size(), f), s.size());
    fclose(f);
    return s;
}

// Already in the writer's own form: two decimals, a tab and a space between averages, one line
// feed after each field. This lets tests compare it byte for byte with what is written.
const std::string DUPONT =
    "1\n12\nDupont\nJean Marc\n12.50\t 14.00\t 9.75\t 15.00\n1\nLyon\nInformatique\n0\n0\n";

TEST(Chargement, ExempleDuFormat) {
    Chargement c;
    charger(c, DUPONT);
    ASSERT_FALSE(c.erreur.presente) << c.erreur.motif;
    EXPECT_EQ(c.n, 1);
    ASSERT_NE(c.l, nullptr);
    const Candidat& d = c.l->cand;
    EXPECT_EQ(d.numero, 12);
    EXPECT_STREQ(d.nom, "Dupont");
    EXPECT_STREQ(d.prenom, "Jean Marc");
    // Exact comparison works because 12.5, 14, 9.75 and 15 all have an exact binary form. A value
    // such as 12.1 would need the `f` suffix to match.
    EXPECT_EQ(d.moyMaths, 12.5f);
    EXPECT_EQ(d.moyFrancais, 14.0f);
    EXPECT_EQ(d.moyAnglais, 9.75f);
    EXPECT_EQ(d.moySpecialite, 15.0f);
    EXPECT_EQ(d.nbChoix, 1);
    ASSERT_NE(d.choix, nullptr);
    EXPECT_STREQ(d.choix->ch.ville, "Lyon");
    EXPECT_STREQ(d.choix->ch.departement, "Informatique");
    EXPECT_EQ(d.choix->suiv, nullptr);
    EXPECT_EQ(c.l->suiv, nullptr);
    EXPECT_EQ(ecrit(c.l, c.n), DUPONT);
}

// Files that the scans accept, and the bytes the writer gives for them.
TEST(Chargement, FormesAccepteesParLesScans) {
    struct Cas {
        const char* pourquoi;
        std::string entree;
        std::string sortie;
    };
    // Averages pass through a float before being printed with two decimals. The float nearest
    // 13.005 lies just above it and gives 13.01, while 0.125 is exact, a tie, and goes to the even
    // digit, 0.12. Field lengths count bytes: nine "É" of two bytes plus "x" make 19, the longest
    // accepted.
    const Cas cas[] = {
        {"white space of any kind between numbers",
         "\n 1 \n\n+0012\tDupont\nJean Marc\n12.5\n\n14 9.75\t\v15\f 1\nLyon\nInformatique\n  -0 \n\n+0\n",
         DUPONT},
        {"any number of decimals, rounded by the writer",
         "1\n1\nA\n\n12.499999 13.005 0.125 19.995000001\n0\n",
         "1\n1\nA\n\n12.50\t 13.01\t 0.12\t 20.00\n0\n"},
        {"a last line without its line feed", "1\n1\nA\nB\n1 2 3 4\n0", "1\n1\nA\nB\n1.00\t 2.00\t 3.00\t 4.00\n0\n"},
        {"a negative header, nothing after it", "-3\n", "-3\n"},
        {"a header of 0", "0\n\n\n", "0\n"},
        {"a negative count of choices is kept", "1\n1\nA\nB\n1 2 3 4\n-2\n", "1\n1\nA\nB\n1.00\t 2.00\t 3.00\t 4.00\n-2\n"},
        {"an empty first name and department",
         "1\n1\nA\n\n0 0 0 0\n1\nX\n\n5\n6\n",
         "1\n1\nA\n\n0.00\t 0.00\t 0.00\t 0.00\n1\nX\n\n5\n6\n"},
        {"the rest of a line after a count is taken by its %*c",
         "1\n1\nA\nB\n1 2 3 4\n0x\n", "1\n1\nA\nB\n1.00\t 2.00\t 3.00\t 4.00\n0\n"},
        {"19-byte fields, accented bytes as they come",
         "1\n1\nÉÉÉÉÉÉÉÉÉx\nabcdefghijklmnopqrs\n1 2 3 4\n1\nabcdefghijklmnopqrs\nÉconomie & gestion\n1\n2\n",
         "1\n1\nÉÉÉÉÉÉÉÉÉx\nabcdefghijklmnopqrs\n1.00\t 2.00\t 3.00\t 4.00\n1\nabcdefghijklmnopqrs\nÉconomie & gestion\n1\n2\n"},
        {"a carriage return in a line is a byte of the field",
         "1\n1\nA\nB\r\n1 2 3 4\n0\n", "1\n1\nA\nB\r\n1.00\t 2.00\t 3.00\t 4.00\n0\n"},
    };
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.pourquoi);
        Chargement c;
        charger(c, k.entree);
        EXPECT_FALSE(c.erreur.presente) << c.erreur.motif;
        // The output is compared with `sortie`, not with the input: many spellings load, but the
        // writer has one form for them all.
        EXPECT_EQ(ecrit(c.l, c.n), k.sortie);
    }
}

// With no header to read, the loader reports no fault and leaves the caller's count alone, so the
// 5 must survive. A header that is present but unreadable, such as "trois", is a fault instead.
TEST(Chargement, FichierVideOuBlancGardeLeCompteDonne) {
    for (const char* entree : {"", " \n\t\n"}) {
        Chargement c;
        c.n = 5;
        charger(c, entree);
        EXPECT_FALSE(c.erreur.presente);
        EXPECT_EQ(c.n, 5);
        EXPECT_EQ(c.l, nullptr);
    }
}

// Candidates come out by surname and choices by department, with equal keys in file order. The two
// Duponts stay "Premier" then "Second", and the two Physique choices keep values 1 then 3 after
// Chimie has moved ahead of them.
TEST(Chargement, OrdreDesNomsEtDesDepartementsStable) {
    Chargement c;
    charger(c,
            "4\n"
            "1\nZola\nA\n0 0 0 0\n3\nX\nPhysique\n1\n0\nX\nChimie\n2\n0\nX\nPhysique\n3\n0\n"
            "2\nDupont\nPremier\n0 0 0 0\n0\n"
            "3\nMartin\nB\n0 0 0 0\n0\n"
            "4\nDupont\nSecond\n0 0 0 0\n0\n");
    ASSERT_FALSE(c.erreur.presente) << c.erreur.motif;
    std::string ordre;
    for (ListeCandidat m = c.l; m != nullptr; m = m->suiv) ordre += std::string(m->cand.prenom) + " ";
    EXPECT_EQ(ordre, "Premier Second B A ");
    std::string choix;
    // Zola is first in the file but sorts last of the four, hence the three steps along the list.
    for (ListeChoix ch = c.l->suiv->suiv->suiv->cand.choix; ch != nullptr; ch = ch->suiv)
        choix += std::string(ch->ch.departement) + std::to_string(ch->ch.valeur1) + " ";
    EXPECT_EQ(choix, "Chimie2 Physique1 Physique3 ");
}

// Loading adds to the list it receives. On equal surnames the candidate already there stays ahead
// of the one from the file, so "Déjà là" comes before "Du fichier".
TEST(Chargement, FusionneAvecLeRegistreDonne) {
    Chargement c;
    // Zeroed so that `choix` is null and `nbChoix` is 0: the destructor of `c` later frees this
    // candidate along with the loaded ones.
    Candidat deja{};
    snprintf(deja.nom, sizeof deja.nom, "Dupont");
    snprintf(deja.prenom, sizeof deja.prenom, "Déjà là");
    c.l = Insert(nullptr, deja);
    charger(c, "2\n1\nAdam\nA\n0 0 0 0\n0\n2\nDupont\nDu fichier\n0 0 0 0\n0\n");
    ASSERT_FALSE(c.erreur.presente);
    std::string ordre;
    for (ListeCandidat m = c.l; m != nullptr; m = m->suiv) ordre += std::string(m->cand.prenom) + "|";
    EXPECT_EQ(ordre, "A|Déjà là|Du fichier|");
}

// Each damaged file, the line and the fault the loader reports.
TEST(Chargement, DefautsSignalesAvecLeurLigne) {
    // Cases that need another header use substr(2), which drops the leading "1\n" and keeps the
    // line numbers as they are.
    const std::string debut = "1\n7\nDupont\nJean\n";  // lines 1 to 4
    const std::string moyennes = "1 2 3 4\n";           // line 5
    struct Cas {
        const char* pourquoi;
        std::string entree;
        long ligne;
        const char* motif;
    };
    const Cas cas[] = {
        {"a header that is not a number", "trois\n", 1, "nombre de candidats illisible"},
        {"a header out of range", "\n\n4294967296\n", 3, "nombre de candidats hors limites"},
        {"fewer blocks than announced", "2\n" + debut.substr(2) + moyennes + "0\n", 6,
         "fin du fichier après 1 des 2 candidats annoncés"},
        {"no block at all", "3\n", 1, "fin du fichier après 0 des 3 candidats annoncés"},
        {"a number that is not one", "1\nDupont\nJean\n", 2, "numéro illisible"},
        {"a number out of range", "1\n-2147483649\nDupont\n", 2, "numéro hors limites"},
        {"a surname longer than 19 bytes", "1\n7\nDupontDupontDupontDu\nJean\n", 3, "nom de plus de 19 octets"},
        {"a surname followed by a space", "1\n7\nDu pont\nJean\n", 3, "nom suivi d'autre chose que la fin de ligne"},
        {"a surname ending a DOS line", "1\r\n7\r\nDupont\r\nJean\r\n", 3, "nom suivi d'autre chose que la fin de ligne"},
        {"a surname with a zero byte", std::string("1\n7\nDu\0pont\nJean\n", 17), 3, "nom illisible"},
        {"the surname missing", "1\n7\n", 2, "nom manquant"},
        {"the first name missing", "1\n7\nDupont\n", 3, "prénom manquant"},
        {"a first name longer than 19 bytes", "1\n7\nDupont\nJean Marc Marie Pierre\n", 4, "prénom de plus de 19 octets"},
        {"an average that is not a number", debut + "12.5 x 3 4\n0\n", 5, "moyenne illisible"},
        {"an average out of range", debut + "1 2 3e39 4\n0\n", 5, "moyenne hors limites"},
        {"an average missing", debut + "1 2 3\n", 5, "moyenne manquante"},
        {"the count of choices missing", debut + moyennes, 5, "nombre de choix manquant"},
        {"a count of choices too big", debut + "1 2 3 4\n3000000000\n", 6, "nombre de choix hors limites"},
        {"fewer choices than counted", debut + moyennes + "1\n", 6, "ville manquante"},
        {"a city with a space", debut + moyennes + "1\nLe Mans\nDroit\n0\n0\n", 7,
         "ville suivie d'autre chose que la fin de ligne"},
        {"a department longer than 19 bytes", debut + moyennes + "1\nLyon\nSciences politiques2\n0\n0\n", 8,
         "département de plus de 19 octets"},
        {"the department missing", debut + moyennes + "1\nLyon\n", 7, "département manquant"},
        {"a value that is not a number", debut + moyennes + "1\nLyon\nDroit\nzéro\n0\n", 9, "valeur illisible"},
        {"the second value missing", debut + moyennes + "1\nLyon\nDroit\n0\n", 9, "valeur manquante"},
        {"text after the last block", debut + moyennes + "0\n\nDupont\n", 8, "texte après le dernier candidat"},
        {"blocks after a header of 0", "0\n1\nA\n", 2, "texte après le dernier candidat"},
        {"blocks after a negative header", "-1\n" + debut.substr(2) + moyennes + "0\n", 2,
         "texte après le dernier candidat"},
    };
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.pourquoi);
        Chargement c;
        charger(c, k.entree);
        EXPECT_TRUE(c.erreur.presente);
        EXPECT_EQ(c.erreur.ligne, k.ligne);
        EXPECT_STREQ(c.erreur.motif, k.motif);
    }
}

// Adam has his name, averages and one of two values, yet is dropped whole, while Zola, complete
// before the fault, stays in the list. A caller can thus meet a reported fault and a list that is
// not empty.
TEST(Chargement, GardeLesCandidatsLusEntiersAvantUnDefaut) {
    Chargement c;
    charger(c, "3\n1\nZola\nA\n0 0 0 0\n0\n2\nAdam\nB\n0 0 0 0\n1\nLyon\nDroit\n0\n");  // Adam's last value missing
    EXPECT_TRUE(c.erreur.presente);
    ASSERT_NE(c.l, nullptr);
    EXPECT_STREQ(c.l->cand.nom, "Zola");
    EXPECT_EQ(c.l->suiv, nullptr);
}

TEST(Chargement, ErreurDeLecture) {
    Chargement c;
    // On Linux, opening a directory for reading succeeds and the first read fails. The loader so
    // gets a valid stream with a read error, which it must tell apart from a plain end of file.
    c.l = Chargementlistecandidat(fopen("/", "r"), nullptr, c.n, &c.erreur);
    EXPECT_TRUE(c.erreur.presente);
    EXPECT_STREQ(c.erreur.motif, "erreur de lecture");
}

// A valid file cut at every length either loads whole or reports a fault.
TEST(Chargement, FichierTronqueAChaqueOctet) {
    // The last number has a single digit on purpose of this test: a final -12 cut to -1 would
    // still load, with another value, and fail the comparison below.
    const std::string complet =
        "3\n5\nZola\nÉmile\n12.50\t 14.00\t 9.75\t 15.00\n2\nParis\nLettres\n0\n0\nAix\nHistoire\n1\n2\n"
        "8\nAdam\nJean Marc\n1.25\t 2.00\t 3.00\t 4.00\n0\n"
        "9\nMartin\nLéa\n10.00\t 11.00\t 12.00\t 13.00\n1\nLyon\nDroit\n-1\n-2\n";
    Chargement ref;
    charger(ref, complet);
    ASSERT_FALSE(ref.erreur.presente);
    const std::string attendu = ecrit(ref.l, ref.n);
    for (size_t k = 0; k < complet.size(); ++k) {
        Chargement c;
        charger(c, complet.substr(0, k));
        // A cut at 0 is left out because an empty file loads without a fault and would be written
        // as "0\n". The longest cut loses just the final line feed and must load whole.
        if (!c.erreur.presente && k > 0) {
            EXPECT_EQ(ecrit(c.l, c.n), attendu) << "accepted a file cut at " << k;
        }
    }
}

// The second writing is compared with the first, not with the example file, since a file may load
// without being in the writer's form. The displays are compared too.
TEST(Ecriture, RelectureDonneLeMemeRegistreEtLesMemesOctets) {
    Chargement premier;
    charger(premier, lireFichier(EXEMPLES "/part2.don"));
    ASSERT_FALSE(premier.erreur.presente) << premier.erreur.motif;
    const std::string octets = ecrit(premier.l, premier.n);
    Chargement second;
    charger(second, octets);
    ASSERT_FALSE(second.erreur.presente);
    EXPECT_EQ(ecrit(second.l, second.n), octets);
    EXPECT_EQ(capturerSortie([&] { AffListeCandidat(second.l); }),
              capturerSortie([&] { AffListeCandidat(premier.l); }));
}

TEST(Ecriture, BlocsDeChoix) {
    Choix a{"Lyon", "Informatique", 0, 0};
    Choix b{"Aix", "Droit public", -5, 2147483647};
    // InsertTC puts the new choice at the head, so `b` goes in first for Lyon to be written before
    // Aix. Sorting by department would give the reverse, Droit before Informatique.
    ListeChoix l = InsertTC(InsertTC(nullptr, b), a);
    FILE* f = tmpfile();
    saveChx(l, f);
    rewind(f);
    char tampon[128] = {};
    size_t n = fread(tampon, 1, sizeof tampon - 1, f);
    fclose(f);
    EXPECT_EQ(std::string(tampon, n), "Lyon\nInformatique\n0\n0\nAix\nDroit public\n-5\n2147483647\n");
    LibererListeChoix(l);
}

// Both readers share one stream, so each must stop at the end of its own block. The words "reste"
// and "suite" act as markers: a reader that went too far would swallow them.
TEST(LectureDeBloc, ChoixPuisCandidatSansLireAuDela) {
    FILE* f = fluxSur("Lyon\nInformatique\n3 4\nreste\n12\nDupont de la Tour\nJean\n1 2.5 3 4\n2\nsuite");
    Choix ch = lireC(f);
    EXPECT_STREQ(ch.ville, "Lyon");
    EXPECT_STREQ(ch.departement, "Informatique");
    EXPECT_EQ(ch.valeur1, 3);
    EXPECT_EQ(ch.valeur2, 4);
    char mot[16] = {};
    ASSERT_EQ(fscanf(f, "%15s", mot), 1);  // the stream stands right after the block
    EXPECT_STREQ(mot, "reste");
    Candidat c = lireCa(f);
    EXPECT_EQ(c.numero, 12);
    EXPECT_STREQ(c.nom, "Dupont de la Tour");  // a whole line here
    EXPECT_STREQ(c.prenom, "Jean");
    EXPECT_EQ(c.moyFrancais, 2.5f);
    EXPECT_EQ(c.nbChoix, 2);
    // lireCa reads the count of choices but none of the choices, so `nbChoix` is 2 beside a null
    // list until the caller reads them.
    EXPECT_EQ(c.choix, nullptr);
    ASSERT_EQ(fscanf(f, "%15s", mot), 1);
    EXPECT_STREQ(mot, "suite");
    fclose(f);
}

}  // namespace

namespace {

// A test with a scratch directory as the working directory.
class DansUnDossier : public ::testing::Test {
protected:
    // Declared first because members are built in order and `ici` takes its path from `d`.
    DossierTemporaire d;
    DansDossier ici{d.chemin};  // made after `d`, undone before it
};

using Save_ = DansUnDossier;

TEST_F(Save_, CreeLeFichierAbsentSelonLeMasque) {
    Chargement c;
    charger(c, DUPONT);
    // The mask belongs to the whole process, so it is put back right after Save. A new file asked
    // for with 0666 under 027 gets 0640, the mode expected below.
    mode_t masque = umask(027);
    Save(c.l, 1);
    umask(masque);
    EXPECT_EQ(lireFichier("part2.don"), DUPONT);
    struct stat st;
    ASSERT_EQ(stat("part2.don", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(d.entrees(), std::vector<std::string>{"part2.don"});
}

TEST_F(Save_, EcritLEnTeteDonneEtNonLeCompte) {
    Save(nullptr, 42);
    EXPECT_EQ(lireFichier("part2.don"), "42\n");
}

TEST_F(Save_, UnDossierALaPlaceDuFichierEstRefuse) {
    ASSERT_EQ(mkdir("part2.don", 0755), 0);
    // Save ends the process here, so it runs in a child and the parent goes on to look at the
    // directory. The empty pattern accepts whatever the child prints on standard error.
    EXPECT_EXIT(Save(nullptr, 0), ::testing::ExitedWithCode(255), "");
    struct stat st;
    ASSERT_EQ(stat("part2.don", &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(d.entrees(), std::vector<std::string>{"part2.don"});
}

}  // namespace
