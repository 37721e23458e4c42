// What an answer must be, judged once for both menus: the application
// menu's forms and candidatures --menu-simple, the clerk's screens. Each
// answer is read whole and judged whole, however long; and the averages
// that a register written elsewhere holds out of their range are listed
// as they are, without undefined behaviour (run under the asan preset).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "outils.h"
#include "part2/part2.h"
#include "textes_menu.h"

namespace {

using namespace attendus;

size_t occurrences(const std::string& texte, const std::string& motif) {
    size_t n = 0;
    for (size_t p = texte.find(motif); p != std::string::npos; p = texte.find(motif, p + 1)) ++n;
    return n;
}

std::string deuxDecimales(float v) {
    char t[64];
    snprintf(t, sizeof t, "%.2f", static_cast<double>(v));
    return t;
}

// ---------------------------------------------------------------- averages

// Typed at the application menu's question of an average: whether it is
// taken, and as what. One not taken is asked again with the question alone,
// as a word typed there always was.
const struct {
    const char* pourquoi;
    std::string tape;
    bool prise;
    float valeur;
} CAS_MOYENNE[] = {
    {"an infinity is no average", "inf", false, 0},
    {"nor in capitals, nor spelled out", "INFINITY", false, 0},
    {"nor is NaN", "nan", false, 0},
    {"an exponent: 1e3 is 1000, above 20", "1e3", false, 0},
    {"below 0", "-5", false, 0},
    {"one hundredth above 20", "20,01", false, 0},
    {"a sign, even before an average in range", "+12", false, 0},
    {"a number followed by more", "12,5x", false, 0},
    {"two separators", "12.5.3", false, 0},
    {"20 is the highest", "20", true, 20},
    {"0 the lowest", "0", true, 0},
    {"a decimal comma", "12,5", true, 12.5f},
    {"a decimal point", "12.5", true, 12.5f},
    {"blanks around it, as the scan always let by", " \t12,5 \r", true, 12.5f},
};

// The candidate form of lireCandidat: the average is the maths one; the
// next answers are taken by whatever question comes next.
TEST(Reponses, moyennesDuFormulaire) {
    for (const auto& cas : CAS_MOYENNE) {
        SCOPED_TRACE(cas.pourquoi);
        Candidat c{};
        bool complet = false;
        const Dialogue d =
            avecEntree("12\nDupont\nJean\n" + cas.tape + "\n10\n14\n9.75\n15\n2\n", [&] { c = lireCandidat(&complet); });
        EXPECT_TRUE(complet);
        const std::string debut = Q_NUMERO + Q_NOM + Q_PRENOM + Q_MATHS;
        const std::string fin = Q_FRANCAIS + Q_ANGLAIS + Q_SPECIALITE + Q_NB_CHOIX;
        if (cas.prise) {
            EXPECT_EQ(d.sortie, debut + fin);
            EXPECT_EQ(c.moyMaths, cas.valeur);
            EXPECT_EQ(c.moyFrancais, 10);
            EXPECT_EQ(c.nbChoix, 15);
            EXPECT_EQ(d.reste, "2\n");
        } else {
            EXPECT_EQ(d.sortie, debut + Q_MATHS + fin);
            EXPECT_EQ(c.moyMaths, 10);
            EXPECT_EQ(c.moySpecialite, 15);
            EXPECT_EQ(c.nbChoix, 2);
            EXPECT_EQ(d.reste, "");
        }
    }
}

const std::string ZOLA = "1042\nZola\nÉmile\n12.50\t 14.00\t 9.75\t 15.00\n0\n";

// The same answers at candidatures --menu-simple, creating Martin: what
// part2.don keeps of them.
TEST(Reponses, moyennesDuMenuSimpleEnregistrees) {
    for (const auto& cas : CAS_MOYENNE) {
        SCOPED_TRACE(cas.pourquoi);
        DossierTemporaire d;
        ecrireFichier(d / "part2.don", "1\n" + ZOLA);
        Lancement l;
        l.programme = CANDIDATURES;
        l.dossier = d.chemin;
        l.entree = "1\n1\nMartin\no\n1500\nAnne\n" + cas.tape + "\n" + (cas.prise ? "" : "10\n") +
                   "14\n9.75\n15\n1\nParis\nDroit\n3\n";
        l.delaiSecondes = 20;
        const Resultat r = lancer(l);
        EXPECT_EQ(r.statut, 0) << r.sortie;
        EXPECT_EQ(occurrences(r.sortie, Q_MATHS), cas.prise ? 1u : 2u) << r.sortie;
        const std::string maths = cas.prise ? deuxDecimales(cas.valeur) : "10.00";
        EXPECT_EQ(lireFichier(d / "part2.don"),
                  "2\n1500\nMartin\nAnne\n" + maths + "\t 14.00\t 9.75\t 15.00\n1\nParis\nDroit\n0\n0\n" + ZOLA);
    }
}

// ---------------------------------------------------------------- long answers

// A candidate number typed longer than a buffer of 256 bytes would hold:
// judged whole, in both menus, up to the longest line a console reader
// takes; a longer line ends the session as it always did.
const std::string BLANCS_300(300, ' ');
const struct {
    const char* pourquoi;
    std::string tape;
    int cree;  // the candidate created: 7300 for the answer, 1500 for the one typed after it; 0 for none
} CAS_NUMERO_LONG[] = {
    {"300 blanks, then a word: not a number", "7300" + BLANCS_300 + "garbage", 1500},
    {"300 blanks after the number and nothing else: the number", "7300" + BLANCS_300, 7300},
    {"60,000 blanks then a word, within the longest line", "7300" + std::string(60000, ' ') + "x", 1500},
    {"digits past the 256th byte: not a number of an int", std::string(300, '7'), 1500},
    {"a line of 70,000 bytes ends the session, nothing created", "7300" + std::string(69996, ' '), 0},
};

const std::string FIN_LIGNE_TROP_LONGUE = "Saisie refusée : une ligne de plus de 65536 octets, fin de la session\n";

TEST(Reponses, numeroLongJugeEntierDansLesDeuxMenus) {
    const struct {
        const char* menu;
        bool ecrans;
        std::string avant, apres;  // typed before the number, and after it (the number 1500 first)
        std::string refus;         // what says the number was refused
        std::string tropGrand;     // what says digits make too large a number, when the menu says it apart
    } menus[] = {
        {"the application menu", false, "1\n1\nMartin\no\n", "Anne\n10\n14\n9.75\n15\n1\nParis\nDroit\n3\n", Q_NUMERO,
         ""},
        {"the clerk's screens", true, "2\n", "Martin\nAnne\n10\n14\n9.75\n15\nn\nq\n0\n",
         "Un numéro de candidat s'écrit en chiffres seulement, par exemple 1043\n",
         "Numéro trop grand : 2\u00A0147\u00A0483\u00A0647 au plus\n"},
    };
    for (const auto& m : menus)
        for (const auto& cas : CAS_NUMERO_LONG) {
            SCOPED_TRACE(std::string(m.menu) + ": " + cas.pourquoi);
            DossierTemporaire d;
            ecrireFichier(d / "part2.don", "1\n" + ZOLA);
            Lancement l;
            l.programme = CANDIDATURES;
            l.ecrans = m.ecrans;
            l.dossier = d.chemin;
            l.entree = m.avant + cas.tape + "\n" + (cas.cree == 7300 ? "" : "1500\n") + m.apres;
            l.delaiSecondes = 20;
            const Resultat r = lancer(l);
            const std::string fichier = lireFichier(d / "part2.don");
            if (cas.cree == 0) {
                EXPECT_EQ(r.statut, 255);
                ASSERT_GE(r.sortie.size(), FIN_LIGNE_TROP_LONGUE.size());
                EXPECT_EQ(r.sortie.substr(r.sortie.size() - FIN_LIGNE_TROP_LONGUE.size()), FIN_LIGNE_TROP_LONGUE);
                EXPECT_EQ(fichier, "1\n" + ZOLA);
                continue;
            }
            EXPECT_EQ(r.statut, 0) << r.sortie.substr(0, 2000);
            const size_t refus = occurrences(r.sortie, m.refus) - (m.ecrans ? 0 : 1) +  // the menu's own asking
                                 (m.tropGrand.empty() ? 0 : occurrences(r.sortie, m.tropGrand));
            EXPECT_EQ(refus, cas.cree == 1500 ? 1u : 0u) << r.sortie.substr(0, 2000);
            EXPECT_NE(fichier.find(std::to_string(cas.cree) + "\nMartin\nAnne\n10.00\t 14.00\t 9.75\t 15.00\n"),
                      std::string::npos)
                << fichier;
            EXPECT_EQ(fichier.find(cas.cree == 7300 ? "1500\n" : "7300\n"), std::string::npos) << fichier;
        }
}

// Texts typed with more than 256 bytes on their line: judged whole. The
// screens refuse a text the field cannot hold and make a word of the
// blanks within a surname; the application menu cuts a text as it always
// did, saying so.
TEST(Reponses, texteLongJugeEntier) {
    const std::string INSECABLE = "\xC2\xA0";
    const struct {
        const char* pourquoi;
        bool ecrans;
        std::string nom, prenom;  // typed, each with what follows its line when it is refused
        std::string fiche;        // the block's surname and first name in part2.don
        std::string dit;          // in the output
    } cas[] = {
        {"screens: 300 blanks within a surname are one no-break space", true, "Martin" + BLANCS_300 + "Garnier",
         "Anne", "Martin" + INSECABLE + "Garnier\nAnne\n", "Enregistré : candidat 1500 Martin" + INSECABLE + "Garnier"},
        {"screens: a first name with a word after 300 blanks is too long", true, "Martin",
         "Anne" + BLANCS_300 + "x\nAnne", "Martin\nAnne\n",
         "286 octets de trop : 19 au plus, une lettre accentuée en compte 2\n"},
        {"application menu: the same first name cut at 19 bytes", false, "Martin", "Anne" + BLANCS_300 + "x",
         "Martin\nAnne               \n", coupe("Anne" + std::string(15, ' '))},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.pourquoi);
        DossierTemporaire d;
        ecrireFichier(d / "part2.don", "1\n" + ZOLA);
        Lancement l;
        l.programme = CANDIDATURES;
        l.ecrans = c.ecrans;
        l.dossier = d.chemin;
        const std::string moyennes = "10\n14\n9.75\n15\n";
        l.entree = c.ecrans ? "2\n1500\n" + c.nom + "\n" + c.prenom + "\n" + moyennes + "n\nq\n0\n"
                            : "1\n1\n" + c.nom + "\no\n1500\n" + c.prenom + "\n" + moyennes + "1\nParis\nDroit\n3\n";
        l.delaiSecondes = 20;
        const Resultat r = lancer(l);
        EXPECT_EQ(r.statut, 0) << r.sortie;
        EXPECT_NE(r.sortie.find(c.dit), std::string::npos) << r.sortie;
        EXPECT_NE(lireFichier(d / "part2.don").find("1500\n" + c.fiche + "10.00\t 14.00\t 9.75\t 15.00\n"),
                  std::string::npos)
            << lireFichier(d / "part2.don");
    }
}

}  // namespace
