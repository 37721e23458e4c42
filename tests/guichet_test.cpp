// guichet_test.cpp - the clerk's screens end to end: plain candidatures run in a scratch
// directory from scripted standard input; what it says, in order, then
// part2.don as it holds what was typed, read back by the check pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "guichet_commun.h"
#include "outils.h"
#include "textes_menu.h"

namespace {

using namespace petitRegistre;

// The no-break space that a space typed in a surname or a city becomes.
const std::string INSECABLE = "\xC2\xA0";

// A register where a surname and a city hold a no-break space.
const std::string LE_GOFF = "1050\nLe" + INSECABLE + "Goff\nYann\n11.00\t 11.00\t 11.00\t 11.00\n1\nLe" + INSECABLE +
                            "Mans\nInformatique\n0\n0\n";
// The leading 5 is the number of candidates that follow, the four of REGISTRE and this one, and
// must change with the list. The record stands after Lefèvre because surnames are ordered by their
// bytes: after "Le", the no-break space starts with 0xC2, which is above the "f" (0x66) of
// Lefèvre, whereas a plain space (0x20) would have put it before.
const std::string AVEC_LE_GOFF = "5\n" + DUPOND + DUPONT + LEFEVRE + LE_GOFF + ZOLA;

// Means equal to the hundredth, one of them a sum that a float makes
// slightly more; surnames whose accent puts them elsewhere in byte order.
const std::string MOYENNES_EGALES = "4\n1001\nAbel\nMarc\n12.65\t 12.65\t 12.65\t 12.65\n1\nLyon\nInformatique\n0\n0\n"
                                    "1003\nFaure\nAnne\n15.00\t 15.00\t 15.00\t 15.00\n1\nLyon\nDroit\n0\n0\n"
                                    "1002\nZola\nÉmile\n12.30\t 12.30\t 12.30\t 13.70\n1\nLyon\nDroit\n0\n0\n"
                                    "1004\nÉluard\nPaul\n15.00\t 15.00\t 15.00\t 15.00\n1\nLyon\nChimie\n0\n0\n";

// One scripted session, from the register it starts with to the file it leaves. The entries of CAS
// fill the fields by position, so the order here matters: a case that needs a later field must
// spell out those before it, which is why some pass REGISTRE twice just to reach absents. A field
// added anywhere but at the end shifts the entries already written.
struct CasGuichet {
    // Shown with a failure to tell which case it came from, so it says what rule the case is
    // about.
    const char* pourquoi;
    // The whole of standard input, one line per answer; an empty line is Enter, and the end of the
    // string is the end of the input, as Ctrl-D gives it. Answers are taken blindly in turn, so a
    // question added or dropped by a screen shifts the rest. In the case of the course refused
    // twice, "nice" and "LETTRES" are followed at once by "q": the refusal comes before the two
    // values are asked, so "q" reaches the card and not the first value.
    std::string entree;
    // What is typed does not show in the output, since it comes from a script: a question is
    // followed directly by what the program says next, as in "Seconde valeur [4] : Rien n'est
    // modifié". Texts between two entries are not checked. Repeats count refusals: the averages
    // 21, abc, 12.5.3 and -1 are four mistakes, hence four entries starting with "Une moyenne est"
    // before the question for French.
    std::vector<std::string> attendus;  // in the output, in this order
    // Compared byte for byte, so it also fixes the layout: an average typed 12,5 is expected as
    // 12.50, with a tab and a space before the next. A new record goes where byte order puts it:
    // Lefevre, with a plain "e" (0x65), comes before Lefèvre, whose "è" starts with 0xC3. Left
    // out, it means that the session must not change the usual register.
    std::string apres = REGISTRE;       // part2.don afterwards
    // A case with a register of its own has to give apres as well, even when nothing is to change,
    // because apres keeps its default of REGISTRE whatever is put here. The cases that only read
    // AVEC_LE_GOFF or MOYENNES_EGALES therefore name it twice.
    std::string avant = REGISTRE;
    // Looked for in the whole output, without regard to order. It catches what the file cannot
    // show: a correction that keeps every field leaves the same bytes whether or not it was saved
    // again, so that case forbids "Enregistré".
    std::vector<std::string> absents = {};  // nowhere in the output
};

// The strings are copied in when the program starts, so the constants used must be defined above.
// Limits are counted in bytes, 19 at most: "Abcdefghijklmnopqrst" has 20 letters and is 1 over;
// "Éléonore-Françoises" has 19 characters, but three accented ones make 22 bytes; "Saint Jean de
// Luz" has 17, and its three spaces, stored on two bytes each, make 20. In the ranking by mean,
// Dupont comes first with 56.50 / 4 = 14.125, ahead of Lefèvre and Zola, both at 14.00;
// LYON.substr(0, 18) keeps just the city and department lines, 5 + 13 bytes.
const CasGuichet CAS[] = {
    {"the main menu, each entry on its line, and quit with q", "q\n",
     {"Registre part2.don : 4 candidats\n1 Rechercher un candidat\n2 Nouveau candidat\n3 Afficher le registre\n"
      "4 Candidats d'une formation (ville, département)\n5 Annuler ma dernière modification\n0 Quitter\nVotre choix : "}},
    {"one candidate counted without a plural", "0\n", {"Registre part2.don : 1 candidat\n"}, "1\n" + ZOLA,
     "1\n" + ZOLA},
    {"a prefix finds namesakes, listed; the clerk picks one", "1\ndup\n1007\nq\n0\n",
     {"2 candidats trouvés :\n  1010  Dupond Anne, 1 choix\n  1007  Dupont Jean Marc, 2 choix\n",
      "Numéro du candidat voulu (Entrée pour revenir au menu) : ",
      "Candidat 1007 : Dupont Jean Marc\n"
      "Moyennes : maths 15,25, français 11,50, anglais 13,00, spécialité 16,75\n"
      "Choix :\n  1. Lille, Chimie (0, 0)\n  2. Lyon, Informatique (3, 4)\n"
      "a ajouter un choix\nm modifier un choix\ns supprimer un choix\nc corriger le candidat\n"
      "r retirer le candidat\nh historique\nq retour au menu\nVotre choix : ",
      "Registre part2.don"}},
    {"a number not in the list of namesakes, then back to the menu", "1\nDUP\n1042\n\n0\n",
     {"2 candidats trouvés", "Ce numéro n'est pas dans la liste : tapez l'un des numéros ci-dessus\n",
      "Numéro du candidat voulu"}},
    {"accents and case aside", "1\nLEFEVRE\nq\n1\nlefè\nq\n0\n",
     {"Candidat 1020 : Lefèvre Paul\n", "Aucun choix\n", "Candidat 1020 : Lefèvre Paul\n"}},
    {"an accented letter typed finds the plain one", "1\némi\n1\nzÔ\nq\n0\n",
     {"Aucun candidat dont le nom commence par « émi »\n", "Candidat 1042 : Zola Émile\n"}},
    {"a space typed finds the no-break space of a surname", "1\nle go\nq\n1\nLE" + INSECABLE + "G\nq\n0\n",
     {"Candidat 1050 : Le" + INSECABLE + "Goff Yann\n", "  1. Le" + INSECABLE + "Mans, Informatique (0, 0)\n",
      "Candidat 1050 : Le" + INSECABLE + "Goff Yann\n"},
     AVEC_LE_GOFF, AVEC_LE_GOFF},
    {"a course's city typed with a plain space", "4\nle mans\n\n0\n",
     {"Formation Le" + INSECABLE + "Mans, tous : 1 candidat, par moyenne\n",
      "  11,00       1050  Le" + INSECABLE + "Goff             Yann                Informatique\nRegistre"},
     AVEC_LE_GOFF, AVEC_LE_GOFF},
    {"by number", "1\n1042\nq\n1\n999\n0\n",
     {"Candidat 1042 : Zola Émile\n", "Aucun candidat ne porte le numéro 999\n"}},
    {"nothing typed to search: back to the menu", "1\n\n1\nzola\nq\n0\n",
     {"Numéro, début du nom (et du prénom), Entrée pour revenir : Registre part2.don", "Candidat 1042"},
     REGISTRE, REGISTRE, {"Réponse obligatoire"}},
    {"a space in a surname and a city is the no-break space; the default number", 
     "2\n\nLe  Goff\nMarie Anne\n12,5\n14\n9.5\n16\no\nLe Mans\nInformatique\n\n3\nq\n0\n",
     {"Numéro du candidat [1043] : ", "Nom : ", "Prénom : ", "Moyenne de maths : ",
      "Enregistré : candidat 1043 Le" + INSECABLE + "Goff Marie Anne créé\n",
      "Ajouter un choix maintenant ? (O/n) : ", "Ville : ", "Département d'études : ", "Première valeur [0] : ",
      "Seconde valeur [0] : ", "Enregistré : choix Le" + INSECABLE + "Mans, Informatique ajouté\n",
      "Candidat 1043 : Le" + INSECABLE + "Goff Marie Anne\n", "  1. Le" + INSECABLE + "Mans, Informatique (0, 3)\n",
      "Registre part2.don : 5 candidats"},
     "5\n" + DUPOND + DUPONT + LEFEVRE + "1043\nLe" + INSECABLE + "Goff\nMarie Anne\n12.50\t 14.00\t 9.50\t 16.00\n1\nLe" +
         INSECABLE + "Mans\nInformatique\n0\n3\n" + ZOLA},
    {"a number taken refused with who has it; a namesake created all the same",
     "2\n1007\n1050\nDupont\nJean  Marc\no\n10\n10\n10\n10\nn\nq\n0\n",
     {"Le numéro 1007 est déjà celui de Dupont Jean Marc : tapez-en un autre\n", "Numéro du candidat [1043] : ",
      "Ce nom et ce prénom sont déjà au registre :\n  1007  Dupont Jean Marc, 2 choix\n",
      "Créer quand même un autre candidat ? (o/N) : ", "Enregistré : candidat 1050 Dupont Jean  Marc créé\n",
      "Candidat 1050 : Dupont Jean  Marc\n", "Aucun choix\n"},
     "5\n" + DUPOND + DUPONT + "1050\nDupont\nJean  Marc\n10.00\t 10.00\t 10.00\t 10.00\n0\n" + LEFEVRE + ZOLA},
    {"a namesake whatever the case and accents, not created: Enter is no, ? explains", "2\n\nlefevre\nPAUL\n?\n\n0\n",
     {"Ce nom et ce prénom sont déjà au registre :\n  1020  Lefèvre Paul, 0 choix\n",
      "o crée un second candidat de ce nom", "Rien n'est créé\n"}},
    {"the same surname with another first name is no namesake", "2\n\nLefevre\nPierre\n10\n10\n10\n10\nn\nq\n0\n",
     {"Enregistré : candidat 1043 Lefevre Pierre créé\n"},
     "5\n" + DUPOND + DUPONT + "1043\nLefevre\nPierre\n10.00\t 10.00\t 10.00\t 10.00\n0\n" + LEFEVRE + ZOLA,
     REGISTRE, {"déjà au registre"}},
    {"a choice modified, its values kept", "1\n1007\nm\n2\nGrenoble\n\n\n\nq\n0\n",
     {"Numéro du choix à modifier (1 à 2, Entrée pour annuler) : ", "Ville [Lyon] : ",
      "Département d'études [Informatique] : ", "Première valeur [3] : ", "Seconde valeur [4] : ",
      "Enregistré : choix Lyon, Informatique devenu Grenoble, Informatique (3, 4)\n", "  2. Grenoble, Informatique (3, 4)\n"},
     "4\n" + DUPOND + DUPONT_FICHE + "2\n" + LILLE + "Grenoble\nInformatique\n3\n4\n" + LEFEVRE + ZOLA},
    {"a choice's two values alone modified: its own course, no second choice of it",
     "1\n1007\nm\n2\n\n\n7\n8\nq\n0\n",
     {"Enregistré : choix Lyon, Informatique devenu Lyon, Informatique (7, 8)\n", "  2. Lyon, Informatique (7, 8)\n"},
     "4\n" + DUPOND + DUPONT_FICHE + "2\n" + LILLE + "Lyon\nInformatique\n7\n8\n" + LEFEVRE + ZOLA, REGISTRE,
     {"Refusé", "Rien n'est modifié"}},
    {"a correction of the speciality average alone is a change",
     "1\n1020\nc\n\n\n\n\n\n15\nq\n0\n",
     {"Moyenne de spécialité [14,00] : Enregistré : candidat 1020 corrigé, Lefèvre Paul\n",
      "Moyennes : maths 14,00, français 14,00, anglais 14,00, spécialité 15,00\n"},
     "4\n" + DUPOND + DUPONT + "1020\nLefèvre\nPaul\n14.00\t 14.00\t 14.00\t 15.00\n0\n" + ZOLA, REGISTRE,
     {"Rien n'est modifié"}},
    {"a choice added, then the same course again refused before its values are asked",
     "1\n1020\na\nNice\nLettres\n5\n\na\nnice\nLETTRES\nq\n0\n",
     {"Enregistré : choix Nice, Lettres ajouté\n", "  1. Nice, Lettres (5, 0)\n",
      "Département d'études : Refusé : ce candidat a déjà un choix Nice, Lettres\n", "Rien n'est modifié\n"},
     "4\n" + DUPOND + DUPONT + "1020\nLefèvre\nPaul\n14.00\t 14.00\t 14.00\t 14.00\n1\nNice\nLettres\n5\n0\n" + ZOLA},
    {"a correction: each field with its value, Enter keeps it, the number stays",
     "1\n1020\nc\nLe Fèvre\n\n15,5\n\n\n20\nq\n0\n",
     {"Nom [Lefèvre] : ", "Prénom [Paul] : ", "Moyenne de maths [14,00] : ", "Moyenne de spécialité [14,00] : ",
      "Enregistré : candidat 1020 corrigé, Le" + INSECABLE + "Fèvre Paul\n",
      "Moyennes : maths 15,50, français 14,00, anglais 14,00, spécialité 20,00\n"},
     "4\n" + DUPOND + DUPONT + "1020\nLe" + INSECABLE + "Fèvre\nPaul\n15.50\t 14.00\t 14.00\t 20.00\n0\n" + ZOLA},
    {"a deletion declined by Enter, then confirmed", "1\n1007\ns\n1\n\ns\n1\nOui\nq\n0\n",
     {"Supprimer le choix 1 (Lille, Chimie) ? (o/N) : ", "Rien n'est modifié\n",
      "Enregistré : choix Lille, Chimie supprimé\n", "  1. Lyon, Informatique (3, 4)\n"},
     "4\n" + DUPOND + DUPONT_FICHE + "1\n" + LYON + LEFEVRE + ZOLA},
    {"a removal confirmed, whatever the count of choices", "1\n1007\nr\nNON\nr\no\n0\n",
     {"Retirer 1007 Dupont Jean Marc et ses 2 choix du registre ? (o/N) : ", "Rien n'est modifié\n",
      "Enregistré : candidat 1007 Dupont Jean Marc retiré du registre\n", "Registre part2.don : 3 candidats"},
     "3\n" + DUPOND + LEFEVRE + ZOLA},
    {"a choice of none to change", "1\n1042\nm\ns\nq\n0\n",
     {"Ce candidat n'a aucun choix : ajoutez-en un avec a\n", "Ce candidat n'a aucun choix"}},
    {"typing mistakes of each kind, each said on one line and asked again",
     "7\n2\nabc\n\nAbcdefghijklmnopqrst\n\nÉléonore-Françoises\nMartin\nLéa\n21\nabc\n12.5.3\n-1\n15\n12,25\n10\n8\n"
     "peut-être\nOUI\n\nSaint Jean de Luz\nPau\nDroit\nx\n2\n\nm\n9\n\nz\nq\n0\n",
     {"Choix inconnu : tapez 1, 2, 3, 4, 5 ou 0 (ou q) pour quitter\n",
      "Un numéro de candidat s'écrit en chiffres seulement, par exemple 1043\n",
      "1 octet de trop : 19 au plus, une lettre accentuée ou une espace en compte 2\n",
      "Réponse obligatoire : ce champ ne peut pas rester vide\n", "octets de trop", "Prénom : ",
      "Une moyenne est un nombre de 0 à 20, par exemple 12,5\n", "Une moyenne est", "Une moyenne est",
      "Une moyenne est", "Moyenne de français : ", "Enregistré : candidat 1043 Martin Léa créé\n",
      "Répondez o (oui) ou n (non), Entrée pour la réponse en capitale\n", "Ville : ",
      "Réponse obligatoire", "de trop : 19 au plus, une lettre accentuée ou une espace",
      "Un nombre entier est attendu, par exemple 3 ou -2\n",
      "Moyennes : maths 15,00, français 12,25, anglais 10,00, spécialité 8,00\n", "  1. Pau, Droit (2, 0)\n",
      "Tapez un numéro de choix de 1 à 1\n", "Rien n'est modifié\n", "Choix inconnu : tapez a, m, s, c, r, h ou q\n"},
     "5\n" + DUPOND + DUPONT + LEFEVRE + "1043\nMartin\nLéa\n15.00\t 12.25\t 10.00\t 8.00\n1\nPau\nDroit\n2\n0\n" + ZOLA},
    {"Ctrl-D in a form: what was saved stays saved", "1\n1007\ns\n1\no\na\nParis\n",
     {"Enregistré : choix Lille, Chimie supprimé\n", "Département d'études : ",
      "\nFin de la saisie : session terminée, ce qui a été enregistré le reste.\n"},
     "4\n" + DUPOND + DUPONT_FICHE + "1\n" + LYON + LEFEVRE + ZOLA},
    {"Ctrl-D at the menu", "", {"Votre choix : \nFin de la saisie : session terminée"}},
    {"the register as a table, choices indented under their candidate", "3\n0\n",
     {" Numéro Nom                 Prénom              Math. Fran. Angl. Spéc. Choix\n",
      "   1010 Dupond              Anne                 9,50 10,00 11,00 12,00     1\n"
      "        - Paris, Droit (0, 0)\n",
      "   1007 Dupont              Jean Marc           15,25 11,50 13,00 16,75     2\n"
      "        - Lille, Chimie (0, 0)\n        - Lyon, Informatique (3, 4)\n",
      "   1042 Zola                Émile               12,50 14,00  9,75 15,00     0\n"}},
    {"an empty register", "3\n0\n", {"Registre part2.don : 0 candidat\n", "Le registre ne contient aucun candidat\n"},
     "0\n", "0\n"},
    {"the candidates of a course by their mean, highest first, ties by surname",
     "1\n1020\na\nLyon\nInformatique\n\n\nq\n1\n1042\nc\n\n\n14\n14\n14\n14\nq\n1\n1042\na\nLyon\ninformatique\n\n\nq\n"
     "4\nlyon\nINFORMATIQUE\n4\nLille\n\n4\nBrest\n\n0\n",
     {"Formation Lyon, Informatique : 3 candidats, par moyenne\n", "Moyenne     Numéro  Nom                 Prénom\n",
      "       1007  Dupont              Jean Marc\n"
      "  14,00       1020  Lefèvre             Paul\n  14,00       1042  Zola                Émile\n",
      "Formation Lille, tous : 1 candidat, par moyenne\n", "       1007  Dupont              Jean Marc           Chimie\nRegistre",
      "Aucun candidat n'a choisi cette formation\n"},
     "4\n" + DUPOND + DUPONT + "1020\nLefèvre\nPaul\n14.00\t 14.00\t 14.00\t 14.00\n1\n" + LYON.substr(0, 18) +
         "0\n0\n" + "1042\nZola\nÉmile\n14.00\t 14.00\t 14.00\t 14.00\n1\nLyon\ninformatique\n0\n0\n"},
    {"equal means tie whatever a float sum makes of them; ties by surname, accents aside",
     "4\nLyon\n\n0\n",
     {"  15,00       1004  Éluard              Paul                Chimie\n"
      "  15,00       1003  Faure               Anne                Droit\n"
      "  12,65       1001  Abel                Marc                Informatique\n"
      "  12,65       1002  Zola                Émile               Droit\n"},
     MOYENNES_EGALES, MOYENNES_EGALES},
    {"a removal without choice and with one, said in grammatical French", "1\n1020\nr\nn\nq\n1\n1010\nr\no\n0\n",
     {"Retirer 1020 Lefèvre Paul, sans choix, du registre ? (o/N) : ", "Rien n'est modifié\n",
      "Retirer 1010 Dupond Anne et son choix du registre ? (o/N) : ",
      "Enregistré : candidat 1010 Dupond Anne retiré du registre\n", "Registre part2.don : 3 candidats"},
     "3\n" + DUPONT + LEFEVRE + ZOLA, REGISTRE, {"ses 0 choix", "ses 1 choix"}},
    {"a correction or a modification that keeps every field saves nothing, retyped or kept with Enter",
     "1\n1020\nc\n\n\n\n\n\n\nc\nLefèvre\nPaul\n14\n14,00\n14.0\n\nq\n1\n1007\nm\n2\nLyon\n\n3\n\nq\n0\n",
     {"Moyenne de spécialité [14,00] : Rien n'est modifié\n", "Moyenne de spécialité [14,00] : Rien n'est modifié\n",
      "Seconde valeur [4] : Rien n'est modifié\n"},
     REGISTRE, REGISTRE, {"Enregistré"}},
};

// Plain candidatures in `dossier` reading `entree`. Bounded: a screen that
// asks again forever fails instead of hanging.
Resultat lancerGuichet(const std::string& dossier, const std::string& entree) {
    // The input is handed over whole before the run, with no waiting for a question to show. A
    // case that has to interrupt the session, or change part2.don in the middle of it, cannot be
    // written this way and needs piloter.
    Lancement l = sessionSur(Menu::ecrans, dossier, entree);
    // The limit covers one whole session, not one answer, and has to be set before lancer is
    // called.
    l.delaiSecondes = 30;
    return lancer(l);
}

// Each case is judged on what the session said, on the bytes it left in part2.don, and on a run of
// tpart2 over that file. The checks are EXPECT and not ASSERT because all the cases share this one
// test: a fatal check would return from it at the first failure and leave the later cases unrun.
TEST(Guichet, ecransDepuisUneSaisie) {
    for (const CasGuichet& cas : CAS) {
        // Attached to every failure reported until the end of this turn of the loop; without it, a
        // failure would give only a line shared by all the cases.
        SCOPED_TRACE(cas.pourquoi);
        // Declared inside the loop so that each case has its own directory: whatever a session
        // leaves beside part2.don cannot reach the next one, and cases can be added or reordered
        // freely.
        DossierTemporaire d;
        // Written before the launch because the first thing the menu shows is the number of
        // candidates in this file.
        ecrireFichier(d / "part2.don", cas.avant);
        const Resultat r = lancerGuichet(d.chemin, cas.entree);
        // Expected of sessions cut short by the end of the input too, such as the case whose
        // entree is empty: running out of answers is a normal way to finish.
        EXPECT_EQ(r.statut, 0);
        // Refusals and typing mistakes are part of the dialogue and are looked for in sortie, so
        // even a case full of them expects nothing here.
        EXPECT_EQ(r.erreurs, "");
        // manquant returns text rather than a yes or no: comparing it with the empty string makes
        // the failure itself tell which expected text was not found, and the full output is added
        // to show what came instead.
        EXPECT_EQ(manquant(r.sortie, cas.attendus), "") << r.sortie;
        for (const std::string& absent : cas.absents) EXPECT_EQ(r.sortie.find(absent), std::string::npos) << absent;
        // Applies to every case, in addition to its own absents.
        EXPECT_EQ(r.sortie.find("whybitch"), std::string::npos);
        // Has to be read before tpart2 runs below: that program saves part2.don again, sorted and
        // laid out its own way, and could hide a record that the session put in the wrong place.
        EXPECT_EQ(lireFichier(d / "part2.don"), cas.apres);
        // A second program reads what the screens wrote, so the file is also tested as input and
        // not just against the text expected by the case.
        const Resultat controle = lancerTpart2(d.chemin);
        EXPECT_EQ(controle.statut, 0) << controle.sortie;
        // Checked apart from the status: a run that ends with 0 but prints these words still fails
        // the case.
        EXPECT_EQ(controle.sortie.find("non réécrit"), std::string::npos) << controle.sortie;
    }
}

}  // namespace
