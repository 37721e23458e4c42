// guichet_autre_programme_test.cpp - the clerk's screens while another
// program replaces part2.don: a card read, a creation that waits.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "guichet_commun.h"
#include "outils.h"
#include "textes_menu.h"

namespace {

using namespace petitRegistre;

// ---------------------------------------------------------------- another program

struct CasConcurrent {
    // Goes to SCOPED_TRACE, so a failed check names the row it came from.
    const char* pourquoi;
    // The steps once Dupont's card shows, the other program's replacement
    // of part2.don in the steps that hold one.
    std::vector<Etape> (*etapes)(const std::string& dossier);
    // manquant resumes after the end of each text it finds, so a text that also shows earlier in
    // the output does not count for a later entry.
    std::vector<std::string> attendus;  // in the output, in this order
    // Searched in the whole output, from the first menu on, so a row can only list text that no
    // earlier screen of its run shows.
    std::vector<std::string> absents;
    std::string apres;                  // part2.don afterwards
};

// The header line has to agree with the records that follow: three here, four in the two contents
// below, which keep Dupont.
const std::string SANS_DUPONT = "3\n" + DUPOND + LEFEVRE + ZOLA;
// The "1" is Dupont's count of choices. With Lille gone, Lyon moves from position 2 to position 1,
// which the rows below rely on.
const std::string DUPONT_SANS_LILLE = "4\n" + DUPOND + DUPONT_FICHE + "1\n" + LYON + LEFEVRE + ZOLA;
// Dupont's record is spelled out because the record itself changes here, while both choices stay.
const std::string DUPONT_CORRIGE =
    "4\n" + DUPOND + "1007\nDupont\nJean Marc\n15.25\t 12.50\t 13.00\t 16.75\n2\n" + LILLE + LYON + LEFEVRE + ZOLA;

// The steps are built by a function because the replacement needs the path of a directory that
// exists only once the test runs. Each row ends by typing 0 at the menu, so the program leaves by
// itself.
const CasConcurrent CAS_CONCURRENTS[] = {
    {"the candidate removed while its card is read: said, back to the menu before any form",
     [](const std::string& d) {
         // piloter runs the replacement after the card has shown and before it types "m", so the
         // key acts on a card already out of date. The next step types nothing: it moves the
         // search past the new count, so that the last prompt matched is the menu's.
         return std::vector<Etape>{{FICHE_DUPONT, false, "m\n", remplacer(d, SANS_DUPONT)},
                                   {"Registre part2.don : 3 candidats\n", false, ""},
                                   {"Votre choix : ", false, "0\n"}};
     },
     {"Le candidat 1007 n'est plus au registre (un autre poste l'a retiré)\n", "Registre part2.don : 3 candidats\n"},
     {"Numéro du choix", "Ville"}, SANS_DUPONT},
    {"a choice deleted while the card is read: the card again, as it now is, before the action",
     [](const std::string& d) {
         // The empty step waits for the end of the notice, so "q" answers the prompt of the card
         // shown again, not an earlier one.
         return std::vector<Etape>{{FICHE_DUPONT, false, "s\n", remplacer(d, DUPONT_SANS_LILLE)},
                                   {"refaites\nvotre choix\n", false, ""},
                                   {"Votre choix : ", false, "q\n"},
                                   {"Votre choix : ", false, "0\n"}};
     },
     {"Un autre poste vient de modifier ce candidat : voici sa fiche à jour, refaites\nvotre choix\n"
      "Candidat 1007 : Dupont Jean Marc\n",
      "Choix :\n  1. Lyon, Informatique (3, 4)\na ajouter"},
     {"Supprimer le choix", "Enregistré"}, DUPONT_SANS_LILLE},
    {"the choice to delete deleted meanwhile by another program: refused with why, the card again",
     [](const std::string& d) {
         // The file changes at the last question, after choice 1 was picked as Lille. In the new
         // file choice 1 is Lyon, so a deletion by position would remove the wrong one; the
         // expected file still holds Lyon.
         return std::vector<Etape>{{FICHE_DUPONT, false, "s\n"},
                                   {"annuler) : ", false, "1\n"},
                                   {"Supprimer le choix 1 (Lille, Chimie) ? (o/N) : ", false, "o\n",
                                    remplacer(d, DUPONT_SANS_LILLE)},
                                   {"Votre choix : ", false, "q\n"},
                                   {"Votre choix : ", false, "0\n"}};
     },
     {"Modification impossible : le choix Lille, Chimie du candidat 1007 n'est plus au\nregistre, rien n'est "
      "enregistré\n",
      "Choix :\n  1. Lyon, Informatique (3, 4)\na ajouter"},
     {"Enregistré"}, DUPONT_SANS_LILLE},
    {"a choice modified after another program took the one before it: the one seen is changed, by its course",
     [](const std::string& d) {
         // Lyon is picked as 2 but is 1 once the file is replaced. The empty answers keep the
         // values in brackets, hence Grenoble, Informatique, 3, 4. The last question has its own
         // step, so the replacement is in place well before the form ends.
         return std::vector<Etape>{{FICHE_DUPONT, false, "m\n"},
                                   {"annuler) : ", false, "2\n"},
                                   {"Ville [Lyon] : ", false, "Grenoble\n\n\n", remplacer(d, DUPONT_SANS_LILLE)},
                                   {"Seconde valeur [4] : ", false, "\n"},
                                   {"Votre choix : ", false, "q\n"},
                                   {"Votre choix : ", false, "0\n"}};
     },
     {"Enregistré : choix Lyon, Informatique devenu Grenoble, Informatique (3, 4)\n",
      "Choix :\n  1. Grenoble, Informatique (3, 4)\na ajouter"},
     {}, "4\n" + DUPOND + DUPONT_FICHE + "1\nGrenoble\nInformatique\n3\n4\n" + LEFEVRE + ZOLA},
    {"the candidate corrected elsewhere during a correction: said as such, not as gone",
     [](const std::string& d) {
         // Five lines answer the surname, the first name and three averages; the sixth question is
         // waited for apart. The expected file is the other program's, so Durand must not reach
         // it.
         return std::vector<Etape>{{FICHE_DUPONT, false, "c\n"},
                                   {"Nom [Dupont] : ", false, "Durand\n\n\n\n\n", remplacer(d, DUPONT_CORRIGE)},
                                   {"Moyenne de spécialité [16,75] : ", false, "\n"},
                                   {"Votre choix : ", false, "q\n"},
                                   {"Votre choix : ", false, "0\n"}};
     },
     {"Modification impossible : un autre poste a modifié la fiche du candidat 1007\nentre-temps, rien n'est "
      "enregistré\nCandidat 1007 : Dupont Jean Marc\nMoyennes : maths 15,25, français 12,50"},
     {"n'est plus au registre", "Enregistré"}, DUPONT_CORRIGE},
    {"a course added by another program while the clerk types it: refused as a second choice of that course",
     [](const std::string& d) {
         // The course is typed in another case than the file's "Nice, Droit", so the row also
         // checks that case does not hide a duplicate.
         return std::vector<Etape>{{FICHE_DUPONT, false, "a\n"},
                                   {"Ville : ", false, "nice\nDROIT\n\n\n", remplacer(d, DUPONT_AVEC_NICE)},
                                   {"Votre choix : ", false, "q\n"},
                                   {"Votre choix : ", false, "0\n"}};
     },
     {"Refusé : ce candidat a déjà un choix Nice, Droit\nRien n'est modifié\n", "  2. Nice, Droit (0, 0)\n"},
     {"Enregistré"}, DUPONT_AVEC_NICE},
};

// A candidate created while part2.don does not read (another program
// appended text to it) waits in the session; once the file reads again,
// the session reads it, makes the creation again on it, and the menu counts
// the candidate; the next save holds both creations, and its header too.
TEST(Guichet, creationEnAttenteCompteeQuandLeRegistreSeRelit) {
    DossierTemporaire d;
    ecrireFichier(d / "part2.don", REGISTRE);
    const std::string dossier = d.chemin;
    // Rewrites the file in place with a line after the last candidate, which the loader refuses.
    // The directory is captured by value, so the step owns its copy.
    const auto illisible = [dossier] { ecrireFichier(dossier + "/part2.don", REGISTRE + "x\n"); };
    // The file breaks before Martin is typed, and is restored only after the menu has counted 5,
    // the four on file plus the one waiting. The number then offered, 1044, shows that 1043 is
    // taken.
    const Interactif r = piloter(d.chemin, {
        {"Votre choix : ", false, "2\n"},
        {"Numéro du candidat [1043] : ", false, "\n"},
        {"Nom : ", false, "Martin\nLéa\n10\n10\n10\n10\nn\n", illisible},
        {"Registre part2.don : 5 candidats\n", false, "3\n", remplacer(d.chemin, REGISTRE)},
        {"   1043 Martin ", false, "2\n"},
        {"Numéro du candidat [1044] : ", false, "\nDurand\nAnne\n10\n10\n10\n10\nn\n"},
        {"Enregistré : candidat 1044 Durand Anne créé\n", false, "q\n0\n"},
    });
    EXPECT_EQ(r.statut, 0) << r.sortie;
    // The count of 5 is listed twice on purpose: the second must come from a menu drawn after the
    // list, once the file reads again.
    EXPECT_EQ(manquant(r.sortie, {"texte après le dernier candidat, fichier non réécrit\n",
                                  "Registre part2.don : 5 candidats\n", "   1043 Martin ",
                                  "Registre part2.don : 5 candidats\n", "Enregistré : candidat 1044 Durand Anne créé\n",
                                  "Registre part2.don : 6 candidats\n"}),
              "")
        << r.sortie;
    const std::string moyennes = "10.00\t 10.00\t 10.00\t 10.00\n0\n";
    // Records go in surname order, not in order of creation: Durand (1044) falls between Dupont
    // and Lefevre, Martin (1043) between Lefevre and Zola.
    EXPECT_EQ(lireFichier(d / "part2.don"), "6\n" + DUPOND + DUPONT + "1044\nDurand\nAnne\n" + moyennes + LEFEVRE +
                                                "1043\nMartin\nLéa\n" + moyennes + ZOLA);
}

// Each row gets its own directory and a fresh register, so a replacement cannot leak into the next
// row.
TEST(Guichet, ficheFaceAUnAutreProgramme) {
    for (const CasConcurrent& cas : CAS_CONCURRENTS) {
        SCOPED_TRACE(cas.pourquoi);
        DossierTemporaire d;
        ecrireFichier(d / "part2.don", REGISTRE);
        // The opening shared by the rows: the menu, then the search by number that leads to
        // Dupont's card, where their own steps start.
        std::vector<Etape> etapes = {{"Votre choix : ", false, "1\n"},
                                     {"Numéro, début du nom (et du prénom), Entrée pour revenir : ", false, "1007\n"}};
        for (Etape& e : cas.etapes(d.chemin)) etapes.push_back(std::move(e));
        const Interactif r = piloter(d.chemin, etapes);
        EXPECT_EQ(r.statut, 0) << r.sortie;
        EXPECT_EQ(manquant(r.sortie, cas.attendus), "") << r.sortie;
        for (const std::string& absent : cas.absents) EXPECT_EQ(r.sortie.find(absent), std::string::npos) << absent;
        EXPECT_EQ(lireFichier(d / "part2.don"), cas.apres);
    }
}

}  // namespace
