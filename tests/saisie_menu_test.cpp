// saisie_menu_test.cpp - the menu, driven in process from scripted standard
// input: the exact output, the register that results, and the input left
// unread.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "outils.h"
#include "registres.h"
#include "part2/part2.h"
#include "saisie_commun.h"
#include "textes_menu.h"

using namespace attendus;

namespace {

// ---------------------------------------------------------------- menu

ListeCandidat registreVide() { return nullptr; }

// The register's listing, in pieces.
using namespace dupontZola::listing;
// REGISTRE here is the listing's, found through the using-directive just above. Further down this
// namespace declares its own REGISTRE, in decrire() form, which hides the other from that point
// on. LISTE therefore has to stay above that declaration: moved below it, the same line would
// compile and hold the wrong text.
const std::string LISTE = REGISTRE;
ListeCandidat registreDeDeux() { return dupontZola::enMemoire(); }

// Dupont with his one choice, and Zola with none.
ListeCandidat registreUnChoix() {
    Candidat dupont = candidat(1007, "Dupont", "Jean Marc", 15.25f, 11.5f, 13, 16.75f);
    // With a single choice, deleting Chimie takes the count from 1 to 0, which is what brings up
    // Q_RETIRER; registreDeDeux still has Lyon after the same answers and gets no question.
    dupont.choix = InsertC(nullptr, choix("Lille", "Chimie", 0, 0));
    dupont.nbChoix = 1;
    return Insert(Insert(nullptr, dupont), candidat(1042, "Zola", "Émile", 12.5f, 14, 9.75f, 15));
}

// Dupont alone, with one choice.
ListeCandidat registreSeul() {
    ListeCandidat l = registreUnChoix();
    // Zola's node is freed while l still leads to it, then unlinked. Unlinking first would lose
    // the node; leaving the pointer would have the test's final LibererListeCandidat(l) walk into
    // freed memory.
    LibererListeCandidat(l->suiv);
    l->suiv = nullptr;
    return l;
}

// Two candidates named Dupont, in file order, then Zola.
ListeCandidat registreHomonymes() {
    ListeCandidat l = registreUnChoix();
    // 1003 is inserted when 1007 is already there and is expected behind it: candidates of equal
    // surname keep the order of insertion, not that of their numbers. Dupont starts with one
    // choice and Claire with none, so the counts afterwards, 2 and 0 or 1 and 1, tell which of the
    // two was picked.
    return Insert(l, candidat(1003, "Dupont", "Claire", 13.5f, 15, 12.25f, 14));
}

// A surname stored with a no-break space, as the forms store "Le Goff".
const std::string NBSP = "\xC2\xA0";
ListeCandidat registreLeGoff() {
    // The listing is expected by surname, which puts Le Goff between Dupont and Zola. The
    // temporary string lives until the end of the full expression, long enough for candidat to
    // copy its bytes into the record.
    return Insert(registreDeDeux(), candidat(1030, ("Le" + NBSP + "Goff").c_str(), "Yann", 11, 11, 11, 11));
}
// The text stops before the count, like DUPONT and ZOLA from the listing, so that a case appends
// the count and choices it expects: a 1 and PARIS after an added choice, or for none a 0 and
// whybitch, which has no line end.
const std::string LE_GOFF = "1030\nLe" + NBSP + "Goff\nYann\n11.00\t11.00\t11.00\t11.00\n";
const std::string R_LE_GOFF = "1030|Le" + NBSP + "Goff|Yann|11|11|11|11|";

const std::string CLAIRE = "1003\nDupont\nClaire\n13.50\t15.00\t12.25\t14.00\n";
// The R_ texts follow decrire(), where 11.50 of the listing is 11.5. Dupont's stops at the bar
// before the count, as do Claire's and Le Goff's, for the cases to add count and choices; Zola's
// already carries 0 [], so a case that gives him a choice has to write his record out.
const std::string R_DUPONT = "1007|Dupont|Jean Marc|15.25|11.5|13|16.75|";
const std::string R_ZOLA = "1042|Zola|Émile|12.5|14|9.75|15|0 []";
const std::string R_CLAIRE = "1003|Dupont|Claire|13.5|15|12.25|14|";
// The candidate form after its number, in the add path.
const std::string FORMULAIRE = Q_PRENOM + Q_MATHS + Q_FRANCAIS + Q_ANGLAIS + Q_SPECIALITE + Q_NB_CHOIX + Q_CHOIX;
// The output up to the question whether to create, for the entries 1, 1 and Martin. The answer
// typed next does not appear after it, as these texts hold what the program writes and not what is
// typed.
const std::string CREER_MARTIN = AJOUT + "Aucun candidat ne porte le nom Martin\n" + Q_CREER;
// The count is 1 whatever was typed for it: the cases answer 4, 0 or 1 and expect this same text,
// because it follows the list of choices. 12,75 typed with a comma is likewise listed as 12.75.
const std::string MARTIN = "1500\nMartin\nAnne Sophie\n10.00\t12.75\t14.50\t11.00\n1\n" + PARIS;
const std::string AVEC_MARTIN = DUPONT + "2\n" + LILLE + LYON + MARTIN + ZOLA + "0\nwhybitch";
const std::string R_AVEC_MARTIN = R_DUPONT + "2 [Lille/Chimie/0/0 Lyon/Informatique/3/4]; "
                                  "1500|Martin|Anne Sophie|10|12.75|14.5|11|1 [Paris/Droit/0/0]; " + R_ZOLA;
// Number and first name are enough to choose by, the surname being the same for both; they come in
// register order and not by number.
const std::string HOMONYMES = "Plusieurs candidats portent le nom Dupont :\n1007 Jean Marc\n1003 Claire\n" + Q_CANDIDAT;
const std::string R_HOMONYMES = R_DUPONT + "1 [Lille/Chimie/0/0]; " + R_CLAIRE + "0 []; " + R_ZOLA;

// From here on the bare name REGISTRE means this decrire() text, so in the table the output column
// uses LISTE and the register column REGISTRE. It is also what a refused or interrupted entry must
// leave: the same two candidates, with their choices and counts untouched.
const std::string REGISTRE =
    "1007|Dupont|Jean Marc|15.25|11.5|13|16.75|2 [Lille/Chimie/0/0 Lyon/Informatique/3/4]; "
    "1042|Zola|Émile|12.5|14|9.75|15|0 []";
// Paris comes before Lille, so an added choice goes to the head of the list and not into
// alphabetical place, and the count follows from 2 to 3. Its two values, which these dialogues do
// not type, are 0.
const std::string AVEC_PARIS =
    "1007|Dupont|Jean Marc|15.25|11.5|13|16.75|3 [Paris/Droit/0/0 Lille/Chimie/0/0 Lyon/Informatique/3/4]; "
    "1042|Zola|Émile|12.5|14|9.75|15|0 []";

// One run of test() over one register: what is typed, then the four things judged afterwards. The
// rows are filled by position, so a new field belongs at the end, with a default, or the existing
// rows would shift.
struct CasMenu {
    const char* pourquoi;
    std::string entree;
    // The complete output, compared byte for byte. The program echoes the number read at the first
    // prompt but not the later ones: 7, 0, 1 gives MENU, 7, the error block twice, then SOUS_MENU,
    // with no 0 and no 1.
    std::string sortie;
    // True as soon as the register has changed, even if the dialogue stops afterwards: deleting a
    // last choice and then answering n, or nothing, still counts, whereas a form cut off by the
    // end of input does not.
    bool modifie;
    std::string registre;  // decrire() of the register afterwards
    // Shows how many lines were taken. For 1, 1x, Dupont the submenu refuses 1x and returns, and
    // Dupont must still be there; an empty rest would mean that it had been read as the answer to
    // another question.
    std::string reste;
    // Rows that stop before this field start from Dupont and Zola. A function is stored instead of
    // a list, so that a fresh register is built for the run and no case sees the changes of
    // another.
    ListeCandidat (*registreInitial)() = registreDeDeux;
};

// The array is initialised at run time, after the constants above it in this file, so those must
// stay above. Texts are cut at 19 bytes, counted once runs of blanks have become no-break spaces
// of two bytes. Saint Jean de Luz is 17 characters as typed but 5+2+4+2+2+2+3 = 20 bytes, and
// loses its z. BeaumontLesAutels X makes 17+2+1 = 20: the cut leaves the no-break space last, and
// it goes too, which leaves 17 bytes.
const CasMenu CAS_MENU[] = {
    // The main menu.
    {"wrong choices: the error block each time, only the first echoed", "7\n0\n1\n",
     MENU + "7" + ERREUR + ERREUR + SOUS_MENU, false, REGISTRE, ""},
    {"3 at the first prompt quits after its echo, taking its line", "3\nsuite", MENU + "3", false, REGISTRE, "suite"},
    {"3 at a re-prompt quits", "9\n3\nsuite", MENU + "9" + ERREUR, false, REGISTRE, "suite"},
    {"2 prints the whole register", "2\n", MENU + "2" + LISTE, false, REGISTRE, ""},
    {"2 on the empty register says so", "2\n", MENU + "2" + REGISTRE_VIDE, false, "", "", registreVide},
    {"not a number is a wrong choice, with nothing echoed", "abc\n2\n", MENU + ERREUR + LISTE, false, REGISTRE, ""},
    {"an answer is a line: a number with more after it is not a choice", "1x\n2\n", MENU + ERREUR + LISTE, false,
     REGISTRE, ""},
    {"two numbers on a line are not a choice either", "1 1\n2\n", MENU + ERREUR + LISTE, false, REGISTRE, ""},
    {"nor is a choice followed by a word", "2 abc\n3\n", MENU + ERREUR, false, REGISTRE, ""},
    {"blanks after the number are allowed, a carriage return among them", "2 \t\r\n", MENU + "2" + LISTE, false,
     REGISTRE, ""},
    {"a number out of range is a wrong choice", "99999999999\n3\n", MENU + ERREUR, false, REGISTRE, ""},
    {"not a number at a re-prompt", "7\n-x\n3\n", MENU + "7" + ERREUR + ERREUR, false, REGISTRE, ""},
    {"a line with more after the number at a re-prompt", "7\n3x\n3\n", MENU + "7" + ERREUR + ERREUR, false,
     REGISTRE, ""},
    {"input that is never a choice cannot loop: it ends with the input", "a b\nc", MENU + ERREUR + ERREUR, false,
     REGISTRE, ""},
    {"end of input at the first prompt", "", MENU, false, REGISTRE, ""},
    {"end of input at a re-prompt", "0\n", MENU + "0" + ERREUR, false, REGISTRE, ""},
    {"the choice may come after blank lines", "\n\n  2\n", MENU + "2" + LISTE, false, REGISTRE, ""},
    // The submenu.
    {"a submenu entry out of range gets the error line", "1\n4\nsuite", MENU + "1" + SOUS_MENU + ERREUR_LIGNE, false,
     REGISTRE, "suite"},
    {"not a number at the submenu likewise; the line is dropped", "1\ntrois\nsuite",
     MENU + "1" + SOUS_MENU + ERREUR_LIGNE, false, REGISTRE, "suite"},
    {"an entry with more on its line likewise, not fed to the next question", "1\n1x\nDupont\n",
     MENU + "1" + SOUS_MENU + ERREUR_LIGNE, false, REGISTRE, "Dupont\n"},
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
    {"add: a long city is cut, its overflow is not the department",
     "1\n1\nDupont\nSaintQuentinEnYvelines\nDroit\n",
     AJOUT + Q_VILLE + coupe("SaintQuentinEnYveli") + Q_DEPARTEMENT + DUPONT + "3\nSaintQuentinEnYveli \nDroit \n0 \n0 \n" + LILLE + LYON + ZOLA + "0\nwhybitch",
     true,
     "1007|Dupont|Jean Marc|15.25|11.5|13|16.75|3 [SaintQuentinEnYveli/Droit/0/0 Lille/Chimie/0/0 "
     "Lyon/Informatique/3/4]; 1042|Zola|Émile|12.5|14|9.75|15|0 []",
     ""},
    {"add: blanks after the surname are dropped", "1\n1\nDupont \t\nParis\nDroit\n",
     AJOUT + Q_CHOIX + DUPONT + "3\n" + PARIS + LILLE + LYON + ZOLA + "0\nwhybitch", true, AVEC_PARIS, ""},
    {"add: surnames are case-sensitive; an unknown one offers to create, and n creates nothing",
     "1\n1\ndupont\nn\nParis\n", AJOUT + "Aucun candidat ne porte le nom dupont\n" + Q_CREER, false, REGISTRE,
     "Paris\n"},
    {"add: a surname is the whole line, its spaces a no-break space; the rest is not the city",
     "1\n1\nDupont Jean\nnon\nParis\n", AJOUT + "Aucun candidat ne porte le nom Dupont" + NBSP + "Jean\n" + Q_CREER,
     false, REGISTRE, "Paris\n"},
    {"add: a surname typed with a space finds the one stored with a no-break space", "1\n1\nLe  Goff\nParis\nDroit\n",
     AJOUT + Q_CHOIX + DUPONT + "2\n" + LILLE + LYON + LE_GOFF + "1\n" + PARIS + ZOLA + "0\nwhybitch", true,
     R_DUPONT + "2 [Lille/Chimie/0/0 Lyon/Informatique/3/4]; " + R_LE_GOFF + "1 [Paris/Droit/0/0]; " + R_ZOLA, "",
     registreLeGoff},
    {"add: a long surname is cut, says so, and the rest of its line is dropped",
     "1\n1\nDupontDupontDupontDupont et plus\n\nParis\n",
     AJOUT + coupe("DupontDupontDupontD") + "Aucun candidat ne porte le nom DupontDupontDupontD\n" + Q_CREER, false,
     REGISTRE, "Paris\n"},
    {"add on the empty register finds nobody; end of input at the question", "1\n1\nDupont\n",
     AJOUT + "Aucun candidat ne porte le nom Dupont\n" + Q_CREER, false, "", "", registreVide},
    {"add: a city typed with spaces is one word, each run of blanks a no-break space",
     "1\n1\nDupont\n  Le \t Mans  \nDroit\n",
     AJOUT + Q_CHOIX + DUPONT + "3\nLe" + NBSP + "Mans \nDroit \n0 \n0 \n" + LILLE + LYON + ZOLA + "0\nwhybitch", true,
     R_DUPONT + "3 [Le" + NBSP + "Mans/Droit/0/0 Lille/Chimie/0/0 Lyon/Informatique/3/4]; " + R_ZOLA, ""},
    {"add: a no-break space counts two bytes; a long city is cut as any text",
     "1\n1\nDupont\nSaint Jean de Luz\nDroit\n",
     AJOUT + Q_VILLE + coupe("Saint" + NBSP + "Jean" + NBSP + "de" + NBSP + "Lu") + Q_DEPARTEMENT + DUPONT +
         "3\nSaint" + NBSP + "Jean" + NBSP + "de" + NBSP + "Lu \nDroit \n0 \n0 \n" + LILLE + LYON + ZOLA + "0\nwhybitch",
     true,
     R_DUPONT + "3 [Saint" + NBSP + "Jean" + NBSP + "de" + NBSP + "Lu/Droit/0/0 Lille/Chimie/0/0 Lyon/Informatique/3/4]; " +
         R_ZOLA,
     ""},
    {"add: a city cut just after a no-break space does not end in one", "1\n1\nDupont\nBeaumontLesAutels X\nDroit\n",
     AJOUT + Q_VILLE + coupe("BeaumontLesAutels") + Q_DEPARTEMENT + DUPONT + "3\nBeaumontLesAutels \nDroit \n0 \n0 \n" +
         LILLE + LYON + ZOLA + "0\nwhybitch",
     true, R_DUPONT + "3 [BeaumontLesAutels/Droit/0/0 Lille/Chimie/0/0 Lyon/Informatique/3/4]; " + R_ZOLA, ""},
    {"add: an empty city likewise, as often as it comes", "1\n1\nDupont\n\n\nParis\nDroit\n",
     AJOUT + Q_VILLE + VILLE_REFUSEE + Q_VILLE + VILLE_REFUSEE + Q_CHOIX + DUPONT + "3\n" + PARIS + LILLE + LYON +
         ZOLA + "0\nwhybitch",
     true, AVEC_PARIS, ""},
    {"add: end of input after a refused city", "1\n1\nDupont\n\n", AJOUT + Q_VILLE + VILLE_REFUSEE + Q_VILLE,
     false, REGISTRE, ""},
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
    {"modify: not a number", "1\n2\nabc\nChimie\n", MODIF + NUMERO_ILLISIBLE, false, REGISTRE, "Chimie\n"},
    {"modify: a number with more on its line is not a number, and the rest is not the department",
     "1\n2\n1007abc\nChimie\n", MODIF + NUMERO_ILLISIBLE, false, REGISTRE, "Chimie\n"},
    {"modify: departments are case-sensitive", "1\n2\n1007\nchimie\nParis\n",
     MODIF + Q_A_MODIFIER + "Aucun choix de ce candidat en chimie\n", false, REGISTRE, "Paris\n"},
    {"modify: a candidate with no choice", "1\n2\n1042\nChimie\n",
     MODIF + Q_A_MODIFIER + "Aucun choix de ce candidat en Chimie\n", false, REGISTRE, ""},
    {"modify: a city with a space is one word with a no-break space", "1\n2\n1007\nInformatique\nLe Mans\nDroit\n",
     MODIF + Q_A_MODIFIER + Q_CHOIX + DUPONT + "2\n" + LILLE + "Le" + NBSP + "Mans \nDroit \n0 \n0 \n" + ZOLA +
         "0\nwhybitch",
     true, R_DUPONT + "2 [Lille/Chimie/0/0 Le" + NBSP + "Mans/Droit/0/0]; " + R_ZOLA, ""},
    {"modify: an empty city is refused, the form again", "1\n2\n1007\nInformatique\n\nParis\nDroit\n",
     MODIF + Q_A_MODIFIER + Q_VILLE + VILLE_REFUSEE + Q_CHOIX + DUPONT + "2\n" + LILLE + PARIS + ZOLA + "0\nwhybitch",
     true,
     "1007|Dupont|Jean Marc|15.25|11.5|13|16.75|2 [Lille/Chimie/0/0 Paris/Droit/0/0]; "
     "1042|Zola|Émile|12.5|14|9.75|15|0 []",
     ""},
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
    {"delete: not a number", "1\n3\n-\n", SUPPR + NUMERO_ILLISIBLE, false, REGISTRE, ""},
    {"delete: two numbers on the line", "1\n3\n1007 1042\nChimie\n", SUPPR + NUMERO_ILLISIBLE, false, REGISTRE,
     "Chimie\n"},
    {"delete: end of input at the number", "1\n3\n", SUPPR, false, REGISTRE, ""},
    // Remove a candidate after its last choice.
    {"remove: yes; the question on a line of its own after the listing", "1\n3\n1007\nChimie\no\n",
     SUPPR + Q_A_SUPPRIMER + DUPONT + "0\nwhybitch" + ZOLA + "0\nwhybitch\n" + Q_RETIRER + ZOLA + "0\nwhybitch", true,
     R_ZOLA, "", registreUnChoix},
    {"remove: no keeps the candidate without choices", "1\n3\n1007\nChimie\nn\n",
     SUPPR + Q_A_SUPPRIMER + DUPONT + "0\nwhybitch" + ZOLA + "0\nwhybitch\n" + Q_RETIRER, true,
     R_DUPONT + "0 []; " + R_ZOLA, "", registreUnChoix},
    {"remove: end of input at the question keeps it too", "1\n3\n1007\nChimie\n",
     SUPPR + Q_A_SUPPRIMER + DUPONT + "0\nwhybitch" + ZOLA + "0\nwhybitch\n" + Q_RETIRER, true,
     R_DUPONT + "0 []; " + R_ZOLA, "", registreUnChoix},
    {"remove the last candidate: the register says it is empty", "1\n3\n1007\nChimie\nOui\n",
     SUPPR + Q_A_SUPPRIMER + DUPONT + "0\nwhybitch\n" + Q_RETIRER + REGISTRE_VIDE, true, "", "", registreSeul},
    {"no question while choices are left", "1\n3\n1007\nChimie\no\n",
     SUPPR + Q_A_SUPPRIMER + DUPONT + "1\n" + LYON + ZOLA + "0\nwhybitch", true,
     R_DUPONT + "1 [Lyon/Informatique/3/4]; " + R_ZOLA, "o\n"},
    // Create a candidate in the add path.
    {"create: the form without its surname, one choice, placed by surname, count from the list",
     "1\n1\nMartin\no\n1500\nAnne Sophie\n10\n12,75\n14.5\n11\n4\nParis\nDroit\n",
     CREER_MARTIN + Q_NUMERO + FORMULAIRE + AVEC_MARTIN, true, R_AVEC_MARTIN, ""},
    {"create: OUI in capitals, blanks around it", "1\n1\nMartin\n OUI \n1500\nAnne Sophie\n10\n12,75\n14.5\n11\n0\nParis\nDroit\n",
     CREER_MARTIN + Q_NUMERO + FORMULAIRE + AVEC_MARTIN, true, R_AVEC_MARTIN, ""},
    {"create: a number taken is refused, naming its candidate",
     "1\n1\nMartin\no\n1042\n1007\n1500\nAnne Sophie\n10\n12,75\n14.5\n11\n1\nParis\nDroit\n",
     CREER_MARTIN + Q_NUMERO + "Le numéro 1042 est déjà celui de Zola Émile\n" + Q_NUMERO +
         "Le numéro 1007 est déjà celui de Dupont Jean Marc\n" + Q_NUMERO + FORMULAIRE + AVEC_MARTIN,
     true, R_AVEC_MARTIN, ""},
    {"create: numbers with more on their line are asked again",
     "1\n1\nMartin\no\n1500x\n1500\nAnne Sophie\n10 sur 20\n10\n12,75\n14.5\n11\n1 choix\n1\nParis\nDroit\n",
     CREER_MARTIN + Q_NUMERO + Q_NUMERO + Q_PRENOM + Q_MATHS + Q_MATHS + Q_FRANCAIS + Q_ANGLAIS + Q_SPECIALITE +
         Q_NB_CHOIX + Q_NB_CHOIX + Q_CHOIX + AVEC_MARTIN,
     true, R_AVEC_MARTIN, ""},
    {"create: a surname and a city typed with spaces are stored as one word each, placed by surname",
     "1\n1\nDupont Jean\no\n1500\nPaul\n1\n2\n3\n4\n0\nLe Mans\nDroit\n",
     AJOUT + "Aucun candidat ne porte le nom Dupont" + NBSP + "Jean\n" + Q_CREER + Q_NUMERO + FORMULAIRE + DUPONT +
         "2\n" + LILLE + LYON + "1500\nDupont" + NBSP + "Jean\nPaul\n1.00\t2.00\t3.00\t4.00\n1\nLe" + NBSP +
         "Mans \nDroit \n0 \n0 \n" + ZOLA + "0\nwhybitch",
     true,
     R_DUPONT + "2 [Lille/Chimie/0/0 Lyon/Informatique/3/4]; 1500|Dupont" + NBSP + "Jean|Paul|1|2|3|4|1 [Le" + NBSP +
         "Mans/Droit/0/0]; " + R_ZOLA,
     ""},
    {"create: its city is checked too", "1\n1\nMartin\no\n1500\nAnne Sophie\n10\n12,75\n14.5\n11\n1\n\nParis\nDroit\n",
     CREER_MARTIN + Q_NUMERO + FORMULAIRE.substr(0, FORMULAIRE.size() - Q_CHOIX.size()) + Q_VILLE + VILLE_REFUSEE +
         Q_CHOIX + AVEC_MARTIN,
     true, R_AVEC_MARTIN, ""},
    {"create: any other answer creates nothing", "1\n1\nMartin\nd'accord\n1500\n", CREER_MARTIN, false, REGISTRE,
     "1500\n"},
    {"create: oui followed by more is not oui", "1\n1\nMartin\noui mais\n1500\n", CREER_MARTIN, false, REGISTRE,
     "1500\n"},
    {"create: end of input at the number creates nothing", "1\n1\nMartin\no\n", CREER_MARTIN + Q_NUMERO, false,
     REGISTRE, ""},
    {"create: end of input at an average", "1\n1\nMartin\no\n1500\nAnne\n10\n",
     CREER_MARTIN + Q_NUMERO + Q_PRENOM + Q_MATHS + Q_FRANCAIS, false, REGISTRE, ""},
    {"create: end of input at the department", "1\n1\nMartin\no\n1500\nAnne Sophie\n10\n12,75\n14.5\n11\n1\nParis\n",
     CREER_MARTIN + Q_NUMERO + FORMULAIRE, false, REGISTRE, ""},
    {"create in the empty register", "1\n1\nMartin\no\n1500\nAnne Sophie\n10\n12,75\n14.5\n11\n1\nParis\nDroit\n",
     CREER_MARTIN + Q_NUMERO + FORMULAIRE + MARTIN, true,
     "1500|Martin|Anne Sophie|10|12.75|14.5|11|1 [Paris/Droit/0/0]", "", registreVide},
    // Namesakes in the add path.
    {"namesakes: listed, one picked by number", "1\n1\nDupont\n1003\nParis\nDroit\n",
     AJOUT + HOMONYMES + Q_CHOIX + DUPONT + "1\n" + LILLE + CLAIRE + "1\n" + PARIS + ZOLA + "0\nwhybitch", true,
     R_DUPONT + "1 [Lille/Chimie/0/0]; " + R_CLAIRE + "1 [Paris/Droit/0/0]; " + R_ZOLA, "", registreHomonymes},
    {"namesakes: the first may be picked too", "1\n1\nDupont\n1007\nParis\nDroit\n",
     AJOUT + HOMONYMES + Q_CHOIX + DUPONT + "2\n" + PARIS + LILLE + CLAIRE + "0\nwhybitch" + ZOLA + "0\nwhybitch",
     true, R_DUPONT + "2 [Paris/Droit/0/0 Lille/Chimie/0/0]; " + R_CLAIRE + "0 []; " + R_ZOLA, "",
     registreHomonymes},
    {"namesakes: a number not theirs changes nothing", "1\n1\nDupont\n1042\nParis\n",
     AJOUT + HOMONYMES + "Aucun candidat Dupont ne porte le numéro 1042, rien n'est modifié\n", false, R_HOMONYMES,
     "Paris\n", registreHomonymes},
    {"namesakes: not a number", "1\n1\nDupont\n1003x\nParis\n", AJOUT + HOMONYMES + NUMERO_ILLISIBLE, false,
     R_HOMONYMES, "Paris\n", registreHomonymes},
    {"namesakes: end of input at the number", "1\n1\nDupont\n", AJOUT + HOMONYMES, false, R_HOMONYMES, "",
     registreHomonymes},
    {"delete: end of input at the department", "1\n3\n1007\n", SUPPR + Q_A_SUPPRIMER, false, REGISTRE, ""},
};

// Plays each row on its own register. EXPECT rather than ASSERT lets a failing row go through its
// remaining comparisons, reach the freeing of its list and leave the following rows to run.
TEST(Menu, dialogues) {
    for (const CasMenu& cas : CAS_MENU) {
        SCOPED_TRACE(cas.pourquoi);
        ListeCandidat l = cas.registreInitial();
        // Starts as the opposite of the expected value, so the case passes only if test() writes
        // the flag, on the paths that change nothing as well as on the others.
        bool modifie = !cas.modifie;
        // l is captured by reference since test() may give it another head: removing the first
        // candidate of registreUnChoix leaves Zola first, and removing that of registreSeul leaves
        // no list at all.
        Dialogue d = avecEntree(cas.entree, [&] { test(l, &modifie); });
        EXPECT_EQ(d.sortie, cas.sortie);
        EXPECT_EQ(modifie, cas.modifie);
        // Judges the list itself and not just its listing, which some dialogues never print: after
        // a refused entry the output ends with the message, and this comparison shows that no
        // record moved.
        EXPECT_EQ(decrire(l), cas.registre);
        EXPECT_EQ(d.reste, cas.reste);
        LibererListeCandidat(l);
    }
}

TEST(Menu, sansIndicateurDeModification) {
    ListeCandidat l = registreDeDeux();
    // The flag is left to its default. The dialogue is one that changes the register, where a flag
    // would have to be set, and the output must be that of the same entries in the table.
    Dialogue d = avecEntree("1\n3\n1007\nChimie\n", [&] { test(l); });
    EXPECT_EQ(d.sortie, SUPPR + Q_A_SUPPRIMER + DUPONT + "1\n" + LYON + ZOLA + "0\nwhybitch");
    LibererListeCandidat(l);
}

}  // namespace

namespace {

// What the menu tells a caller that runs it again.
TEST(Menu, laSuiteDuDialogue) {
    const struct {
        const char* pourquoi;
        std::string entree;
        // True after the choice 3, even with a 2 still waiting, or once the input has run out, at
        // a prompt or in a form. The last row completes its add and is finished all the same,
        // because reading Droit without a line end met the end of the input; the add to Zola, with
        // a 3 still waiting, is not.
        bool fini;
        // True where the register listing came last and stopped at Zola's whybitch, which has no
        // line end, so that a caller can end the line before printing more. The add to Zola ends
        // with the Paris choice and its line end, hence false.
        bool ligneOuverte;
    } cas[] = {
        {"3 at the first prompt", "3\n2\n", true, false},
        {"3 at a re-prompt", "0\n3\n2\n", true, false},
        {"end of input at the first prompt", "", true, false},
        {"end of input in a form", "1\n1\nDupont\nParis\n", true, false},
        {"a display ending with Zola's whybitch, more to come", "2\n3\n", false, true},
        {"an add, more to come", "1\n1\nZola\nParis\nDroit\n3\n", false, false},
        {"a wrong submenu entry, more to come", "1\n9\n3\n", false, false},
        {"an add whose last line has no line end: the input has ended", "1\n1\nDupont\nParis\nDroit", true, true},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.pourquoi);
        ListeCandidat l = registreDeDeux();
        SuiteDialogue suite;
        // Both fields start as the opposite of what is expected, so a value that test() left alone
        // would fail the case.
        suite.fini = !c.fini;
        suite.ligneOuverte = !c.ligneOuverte;
        // The flag is null here although some of these dialogues change the register: a caller may
        // ask for the suite without the flag.
        avecEntree(c.entree, [&] { test(l, nullptr, &suite); });
        EXPECT_EQ(suite.fini, c.fini);
        EXPECT_EQ(suite.ligneOuverte, c.ligneOuverte);
        LibererListeCandidat(l);
    }
}

}  // namespace
