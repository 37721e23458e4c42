// The keyboard forms and the menu, driven in process from scripted standard
// input: the exact output, the record or register that results, and the
// input left unread.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "outils.h"
#include "registres.h"
#include "part2/part2.h"
#include "textes_menu.h"

using namespace textes;

namespace {

std::string nombre(double v) {
    char t[32];
    snprintf(t, sizeof t, "%.9g", v);
    return t;
}

std::string decrire(const Choix& c) {
    return std::string(c.ville) + "/" + c.departement + "/" + std::to_string(c.valeur1) + "/" +
           std::to_string(c.valeur2);
}

std::string decrire(const Candidat& c) {
    std::string s = std::to_string(c.numero) + "|" + c.nom + "|" + c.prenom + "|" + nombre(c.moyMaths) +
                    "|" + nombre(c.moyFrancais) + "|" + nombre(c.moyAnglais) + "|" +
                    nombre(c.moySpecialite) + "|" + std::to_string(c.nbChoix) + " [";
    for (ListeChoix m = c.choix; m != nullptr; m = m->suiv) {
        if (m != c.choix) s += ' ';
        s += decrire(m->ch);
    }
    return s + "]";
}

std::string decrire(ListeCandidat l) {
    std::string s;
    for (; l != nullptr; l = l->suiv) s += (s.empty() ? "" : "; ") + decrire(l->cand);
    return s;
}

// ---------------------------------------------------------------- forms

struct CasCandidat {
    const char* pourquoi;
    std::string entree;
    std::string sortie;
    bool complet;
    std::string candidat;  // decrire() of the record
    std::string reste;
};

const std::string TOUTES = Q_NUMERO + Q_NOM + Q_PRENOM + Q_MATHS + Q_FRANCAIS + Q_ANGLAIS + Q_SPECIALITE + Q_NB_CHOIX;
const std::string JEAN = "12|Dupont|Jean Marc|12.5|14|9.75|15|2 []";

const CasCandidat CAS_CANDIDAT[] = {
    {"the example of the form", "12\nDupont\nJean Marc\n12.5\n14\n9.75\n15\n2\n", TOUTES, true, JEAN, ""},
    {"a French user types a decimal comma", "12\nDupont\nJean Marc\n12,5\n14\n9,75\n15\n2\n", TOUTES, true, JEAN, ""},
    {"the averages may share a line, like any scan of numbers",
     "12\nDupont\nJean Marc\n12.5 14\t9.75\n\n15\n2\n", TOUTES, true, JEAN, ""},
    {"a number that is not one is dropped and asked again",
     "douze\n12\nDupont\nJean Marc\n12.5\n14\n9.75\n15\n2\n", Q_NUMERO + TOUTES, true, JEAN, ""},
    {"so is a number out of range",
     "99999999999\n12\nDupont\nJean Marc\n12.5\n14\n9.75\n15\n2\n", Q_NUMERO + TOUTES, true, JEAN, ""},
    {"an average that is not a number is asked again, the others are not",
     "12\nDupont\nJean Marc\nabc\n12.5\n14\n9.75\nquinze 15\n2\n",
     Q_NUMERO + Q_NOM + Q_PRENOM + Q_MATHS + Q_MATHS + Q_FRANCAIS + Q_ANGLAIS + Q_SPECIALITE + Q_SPECIALITE +
         Q_NB_CHOIX,
     true, JEAN, ""},
    {"the count of choices is asked again too",
     "12\nDupont\nJean Marc\n12.5\n14\n9.75\n15\ndeux\n2\n", TOUTES + Q_NB_CHOIX, true, JEAN, ""},
    {"a long surname keeps 19 bytes and the rest of its line is dropped",
     "12\nDeLaTourDAuvergneLauragais\nJean Marc\n12.5\n14\n9.75\n15\n2\n", TOUTES, true,
     "12|DeLaTourDAuvergneLa|Jean Marc|12.5|14|9.75|15|2 []", ""},
    {"names are whole lines: spaces kept, an empty first name allowed",
     "12\nDe la Tour\n\n12.5\n14\n9.75\n15\n2\n", TOUTES, true, "12|De la Tour||12.5|14|9.75|15|2 []", ""},
    {"the form takes the count's line end and no more", "12\nDupont\nJean Marc\n12.5\n14\n9.75\n15\n2\nsuite\n",
     TOUTES, true, JEAN, "suite\n"},
    {"end of input at the number", "", Q_NUMERO, false, "0|||0|0|0|0|0 []", ""},
    {"end of input right after the number", "12", Q_NUMERO + Q_NOM, false, "12|||0|0|0|0|0 []", ""},
    {"end of input at the surname", "12\n", Q_NUMERO + Q_NOM, false, "12|||0|0|0|0|0 []", ""},
    {"end of input at the first name", "12\nDupont\n", Q_NUMERO + Q_NOM + Q_PRENOM, false,
     "12|Dupont||0|0|0|0|0 []", ""},
    {"end of input at an average, after a refused one", "12\nDupont\nJean Marc\n12.5\n14\n9.75\nx",
     Q_NUMERO + Q_NOM + Q_PRENOM + Q_MATHS + Q_FRANCAIS + Q_ANGLAIS + Q_SPECIALITE + Q_SPECIALITE, false,
     "12|Dupont|Jean Marc|12.5|14|9.75|0|0 []", ""},
    {"end of input at the count", "12\nDupont\nJean Marc\n12.5\n14\n9.75\n15\n", TOUTES, false,
     "12|Dupont|Jean Marc|12.5|14|9.75|15|0 []", ""},
};

TEST(Formulaires, lireCandidat) {
    for (const CasCandidat& cas : CAS_CANDIDAT) {
        SCOPED_TRACE(cas.pourquoi);
        Candidat c{};
        bool complet = !cas.complet;
        Dialogue d = avecEntree(cas.entree, [&] { c = lireCandidat(&complet); });
        EXPECT_EQ(d.sortie, cas.sortie);
        EXPECT_EQ(complet, cas.complet);
        EXPECT_EQ(decrire(c), cas.candidat);
        EXPECT_EQ(c.choix, nullptr);
        EXPECT_EQ(d.reste, cas.reste);
    }
}

struct CasChoix {
    const char* pourquoi;
    std::string entree;
    std::string sortie;
    bool complet;
    std::string choix;
    std::string reste;
};

const CasChoix CAS_CHOIX[] = {
    {"the example of the form", "Lyon\nInformatique\n", Q_CHOIX, true, "Lyon/Informatique/0/0", ""},
    {"a city with a space is stored whole", "Le Mans\nDroit\n", Q_CHOIX, true, "Le Mans/Droit/0/0", ""},
    {"a long city keeps 19 bytes; the department is the next line",
     "SaintQuentinEnYvelines\nDroit\n", Q_CHOIX, true, "SaintQuentinEnYveli/Droit/0/0", ""},
    {"a long department keeps 19 bytes; the rest of its line is dropped",
     "Lyon\nSciences economiques et sociales\nsuite", Q_CHOIX, true, "Lyon/Sciences economique/0/0", "suite"},
    {"exactly 19 bytes fit", "Lyon\nSciences economique\nsuite", Q_CHOIX, true, "Lyon/Sciences economique/0/0",
     "suite"},
    {"a last line without its line end counts", "Lyon\nDroit", Q_CHOIX, true, "Lyon/Droit/0/0", ""},
    {"the form takes its two lines and no more", "Lyon\nDroit\n3\n", Q_CHOIX, true, "Lyon/Droit/0/0", "3\n"},
    {"end of input at the city", "", Q_VILLE, false, "//0/0", ""},
    {"end of input at the department", "Lyon\n", Q_CHOIX, false, "Lyon//0/0", ""},
};

TEST(Formulaires, lirechx) {
    for (const CasChoix& cas : CAS_CHOIX) {
        SCOPED_TRACE(cas.pourquoi);
        Choix c{};
        bool complet = !cas.complet;
        Dialogue d = avecEntree(cas.entree, [&] { c = lirechx(&complet); });
        EXPECT_EQ(d.sortie, cas.sortie);
        EXPECT_EQ(complet, cas.complet);
        EXPECT_EQ(decrire(c), cas.choix);
        EXPECT_EQ(d.reste, cas.reste);
    }
}

TEST(Formulaires, lesArgumentsSontFacultatifs) {
    Choix c{};
    Dialogue d = avecEntree("Lyon\nDroit\n", [&] { c = lirechx(); });
    EXPECT_EQ(decrire(c), "Lyon/Droit/0/0");
    Candidat k{};
    d = avecEntree("7\nZola\nÉmile\n1\n2\n3\n4\n0\n", [&] { k = lireCandidat(); });
    EXPECT_EQ(decrire(k), "7|Zola|Émile|1|2|3|4|0 []");
}

// ---------------------------------------------------------------- menu

ListeCandidat registreVide() { return nullptr; }

// The register's listing, in pieces.
using namespace dupontZola::listing;
const std::string LISTE = REGISTRE;
ListeCandidat registreDeDeux() { return dupontZola::enMemoire(); }

const std::string REGISTRE =
    "1007|Dupont|Jean Marc|15.25|11.5|13|16.75|2 [Lille/Chimie/0/0 Lyon/Informatique/3/4]; "
    "1042|Zola|Émile|12.5|14|9.75|15|0 []";
const std::string AVEC_PARIS =
    "1007|Dupont|Jean Marc|15.25|11.5|13|16.75|3 [Paris/Droit/0/0 Lille/Chimie/0/0 Lyon/Informatique/3/4]; "
    "1042|Zola|Émile|12.5|14|9.75|15|0 []";

struct CasMenu {
    const char* pourquoi;
    std::string entree;
    std::string sortie;
    bool modifie;
    std::string registre;  // decrire() of the register afterwards
    std::string reste;
    ListeCandidat (*registreInitial)() = registreDeDeux;
};

const CasMenu CAS_MENU[] = {
    // The main menu.
    {"wrong choices: the error block each time, only the first echoed", "7\n0\n1\n",
     MENU + "7" + ERREUR + ERREUR + SOUS_MENU, false, REGISTRE, ""},
    {"3 at the first prompt quits after its echo", "3\nsuite", MENU + "3", false, REGISTRE, "\nsuite"},
    {"3 at a re-prompt quits", "9\n3\n", MENU + "9" + ERREUR, false, REGISTRE, "\n"},
    {"2 prints the whole register", "2\n", MENU + "2" + LISTE, false, REGISTRE, "\n"},
    {"not a number is dropped and is a wrong choice, with nothing echoed", "abc 2\n", MENU + ERREUR + LISTE,
     false, REGISTRE, "\n"},
    {"a number out of range is a wrong choice", "99999999999\n3\n", MENU + ERREUR, false, REGISTRE, "\n"},
    {"not a number at a re-prompt", "7\n-x\n3\n", MENU + "7" + ERREUR + ERREUR, false, REGISTRE, "\n"},
    {"input that is never a choice cannot loop: it ends with the input", "a b\nc", MENU + ERREUR + ERREUR + ERREUR,
     false, REGISTRE, ""},
    {"end of input at the first prompt", "", MENU, false, REGISTRE, ""},
    {"end of input at a re-prompt", "0\n", MENU + "0" + ERREUR, false, REGISTRE, ""},
    {"the choice may come after blank lines", "\n\n  2\n", MENU + "2" + LISTE, false, REGISTRE, "\n"},
    // The submenu.
    {"a submenu entry out of range does nothing", "1\n4\nsuite", MENU + "1" + SOUS_MENU, false, REGISTRE,
     "\nsuite"},
    {"not a number at the submenu does nothing; the token is dropped", "1\nzz\nsuite", MENU + "1" + SOUS_MENU,
     false, REGISTRE, "\nsuite"},
    {"end of input at the submenu", "1\n", MENU + "1" + SOUS_MENU, false, REGISTRE, ""},
    // Add.
    {"add: the new choice goes first, the count follows, the register is printed",
     "1\n1\nDupont\nParis\nDroit\n", AJOUT + Q_CHOIX + DUPONT + "3\n" + PARIS + LILLE + LYON + ZOLA + "0\nwhybitch",
     true, AVEC_PARIS, ""},
    {"add: the surname may come after blank lines and spaces", "1\n1\n\n  Dupont\nParis\nDroit\n",
     AJOUT + Q_CHOIX + DUPONT + "3\n" + PARIS + LILLE + LYON + ZOLA + "0\nwhybitch", true, AVEC_PARIS, ""},
    {"add to a candidate with no choice: the count goes from 0 to 1", "1\n1\nZola\nParis\nDroit\n",
     AJOUT + Q_CHOIX + DUPONT + "2\n" + LILLE + LYON + ZOLA + "1\n" + PARIS, true,
     "1007|Dupont|Jean Marc|15.25|11.5|13|16.75|2 [Lille/Chimie/0/0 Lyon/Informatique/3/4]; "
     "1042|Zola|Émile|12.5|14|9.75|15|1 [Paris/Droit/0/0]",
     ""},
    {"add: a long city keeps 19 bytes, its overflow is not the department",
     "1\n1\nDupont\nSaintQuentinEnYvelines\nDroit\n",
     AJOUT + Q_CHOIX + DUPONT + "3\nSaintQuentinEnYveli \nDroit \n0 \n0 \n" + LILLE + LYON + ZOLA + "0\nwhybitch",
     true,
     "1007|Dupont|Jean Marc|15.25|11.5|13|16.75|3 [SaintQuentinEnYveli/Droit/0/0 Lille/Chimie/0/0 "
     "Lyon/Informatique/3/4]; 1042|Zola|Émile|12.5|14|9.75|15|0 []",
     ""},
    {"add: surnames are case-sensitive; an unknown one asks for no choice", "1\n1\ndupont\nParis\n",
     AJOUT + "Aucun candidat ne porte le nom dupont\n", false, REGISTRE, "Paris\n"},
    {"add: a long surname keeps 19 bytes and the rest of its line is dropped",
     "1\n1\nDupontDupontDupontDupont et plus\nParis\n",
     AJOUT + "Aucun candidat ne porte le nom DupontDupontDupontD\n", false, REGISTRE, "Paris\n"},
    {"add on the empty register finds nobody", "1\n1\nDupont\n", AJOUT + "Aucun candidat ne porte le nom Dupont\n",
     false, "", "", registreVide},
    {"add: a city with a space would not read back from the file: refused", "1\n1\nDupont\nLe Mans\nDroit\n",
     AJOUT + Q_CHOIX + VILLE_REFUSEE, false, REGISTRE, ""},
    {"add: an empty city likewise", "1\n1\nDupont\n\nDroit\n", AJOUT + Q_CHOIX + VILLE_REFUSEE, false, REGISTRE,
     ""},
    {"add: end of input at the surname", "1\n1\n", AJOUT, false, REGISTRE, ""},
    {"add: end of input at the city", "1\n1\nDupont\n", AJOUT + Q_VILLE, false, REGISTRE, ""},
    {"add: end of input at the department", "1\n1\nDupont\nParis\n", AJOUT + Q_CHOIX, false, REGISTRE, ""},
    // Modify.
    {"modify: the new choice takes the old one's place, values 0",
     "1\n2\n1007\nInformatique\nParis\nDroit\n",
     MODIF + Q_A_MODIFIER + Q_CHOIX + DUPONT + "2\n" + LILLE + PARIS + ZOLA + "0\nwhybitch", true,
     "1007|Dupont|Jean Marc|15.25|11.5|13|16.75|2 [Lille/Chimie/0/0 Paris/Droit/0/0]; "
     "1042|Zola|Émile|12.5|14|9.75|15|0 []",
     ""},
    {"modify: an unknown number", "1\n2\n4242\nChimie\n", MODIF + "Aucun candidat ne porte le numéro 4242\n",
     false, REGISTRE, "Chimie\n"},
    {"modify: not a number", "1\n2\nabc\nChimie\n", MODIF + NUMERO_ILLISIBLE, false, REGISTRE, "\nChimie\n"},
    {"modify: departments are case-sensitive", "1\n2\n1007\nchimie\nParis\n",
     MODIF + Q_A_MODIFIER + "Aucun choix de ce candidat en chimie\n", false, REGISTRE, "Paris\n"},
    {"modify: a candidate with no choice", "1\n2\n1042\nChimie\n",
     MODIF + Q_A_MODIFIER + "Aucun choix de ce candidat en Chimie\n", false, REGISTRE, ""},
    {"modify: a city with a space is refused", "1\n2\n1007\nChimie\nLe Mans\nDroit\n",
     MODIF + Q_A_MODIFIER + Q_CHOIX + VILLE_REFUSEE, false, REGISTRE, ""},
    {"modify: end of input at the number", "1\n2\n", MODIF, false, REGISTRE, ""},
    {"modify: end of input at the department", "1\n2\n1007\n", MODIF + Q_A_MODIFIER, false, REGISTRE, ""},
    {"modify: end of input in the form", "1\n2\n1007\nChimie\nParis\n", MODIF + Q_A_MODIFIER + Q_CHOIX, false,
     REGISTRE, ""},
    // Delete.
    {"delete: the choice goes, the count follows", "1\n3\n1007\nChimie\n",
     SUPPR + Q_A_SUPPRIMER + DUPONT + "1\n" + LYON + ZOLA + "0\nwhybitch", true,
     "1007|Dupont|Jean Marc|15.25|11.5|13|16.75|1 [Lyon/Informatique/3/4]; 1042|Zola|Émile|12.5|14|9.75|15|0 []",
     ""},
    {"delete: the last choice of the list", "1\n3\n1007\nInformatique\n",
     SUPPR + Q_A_SUPPRIMER + DUPONT + "1\n" + LILLE + ZOLA + "0\nwhybitch", true,
     "1007|Dupont|Jean Marc|15.25|11.5|13|16.75|1 [Lille/Chimie/0/0]; 1042|Zola|Émile|12.5|14|9.75|15|0 []", ""},
    {"delete: an unknown number", "1\n3\n1\n", SUPPR + "Aucun candidat ne porte le numéro 1\n", false, REGISTRE,
     ""},
    {"delete: an unknown department", "1\n3\n1007\nPhysique\n",
     SUPPR + Q_A_SUPPRIMER + "Aucun choix de ce candidat en Physique\n", false, REGISTRE, ""},
    {"delete: not a number", "1\n3\n-\n", SUPPR + NUMERO_ILLISIBLE, false, REGISTRE, "\n"},
    {"delete: end of input at the number", "1\n3\n", SUPPR, false, REGISTRE, ""},
    {"delete: end of input at the department", "1\n3\n1007\n", SUPPR + Q_A_SUPPRIMER, false, REGISTRE, ""},
};

TEST(Menu, dialogues) {
    for (const CasMenu& cas : CAS_MENU) {
        SCOPED_TRACE(cas.pourquoi);
        ListeCandidat l = cas.registreInitial();
        bool modifie = !cas.modifie;
        Dialogue d = avecEntree(cas.entree, [&] { test(l, &modifie); });
        EXPECT_EQ(d.sortie, cas.sortie);
        EXPECT_EQ(modifie, cas.modifie);
        EXPECT_EQ(decrire(l), cas.registre);
        EXPECT_EQ(d.reste, cas.reste);
        LibererListeCandidat(l);
    }
}

TEST(Menu, sansIndicateurDeModification) {
    ListeCandidat l = registreDeDeux();
    Dialogue d = avecEntree("1\n3\n1007\nChimie\n", [&] { test(l); });
    EXPECT_EQ(d.sortie, SUPPR + Q_A_SUPPRIMER + DUPONT + "1\n" + LYON + ZOLA + "0\nwhybitch");
    LibererListeCandidat(l);
}

}  // namespace
