// One real session of candidatures in a terminal, as a person meets it:
// the program runs in a tmux pane, keys are typed one answer at a time, each
// once its question is on the screen, and the screen is read back.
#include <gtest/gtest.h>

#include <string>

#include "outils.h"
#include "terminal.h"

namespace {

// The screen of the session below, from its first line to the status.
const char ECRAN[] =
    "Pour quitter, répondre 3 au menu, ou terminer la saisie (Ctrl-D).\n"
    "Menu :\n"
    "(1) Gestion Candidature\n"
    "(2) Affichage Candidature\n"
    "1\n"
    "1Menu :\n"
    "(1) Ajouter une Candidature\n"
    " (2) Modifier une Candidature\n"
    " (3) Supprimer une Candidature1\n"
    "Veuillez renseigner votre nom d'étudiant\n"
    "Martin\n"
    "Aucun candidat ne porte le nom Martin\n"
    "Créer ce candidat ? (o/n)\n"
    "o\n"
    "Veuillez entrer votre numéro de Candidat1500\n"
    "Prénom du candidat :\n"
    "Anne\n"
    "Moyenne de maths :\n"
    "10\n"
    "Moyenne de français :\n"
    "11,5\n"
    "Moyenne d'anglais :\n"
    "12\n"
    "Moyenne de spécialité au choix :\n"
    "13\n"
    "Nombre de choix :\n"
    "1\n"
    "Saisir le choix de la ville\n"
    "Paris\n"
    "Saisir le choix du departement d'étude\n"
    "Droit\n"
    "1007\n"
    "Dupont\n"
    "Jean Marc\n"
    "15.25   11.50   13.00   16.75\n"
    "1\n"
    "Lille\n"
    "Chimie\n"
    "0\n"
    "0\n"
    "1500\n"
    "Martin\n"
    "Anne\n"
    "10.00   11.50   12.00   13.00\n"
    "1\n"
    "Paris\n"
    "Droit\n"
    "0\n"
    "0\n"
    "1042\n"
    "Zola\n"
    "Émile\n"
    "12.50   14.00   9.75    15.00\n"
    "0\n"
    "whybitch\n"
    "Menu :\n"
    "(1) Gestion Candidature\n"
    "(2) Affichage Candidature\n"
    "1\n"
    "1Menu :\n"
    "(1) Ajouter une Candidature\n"
    " (2) Modifier une Candidature\n"
    " (3) Supprimer une Candidature1\n"
    "Veuillez renseigner votre nom d'étudiant\n"
    "Martin\n"
    "Saisir le choix de la ville\n"
    "Lyon\n"
    "Saisir le choix du departement d'étude\n"
    "Chimie\n"
    "1007\n"
    "Dupont\n"
    "Jean Marc\n"
    "15.25   11.50   13.00   16.75\n"
    "1\n"
    "Lille\n"
    "Chimie\n"
    "0\n"
    "0\n"
    "1500\n"
    "Martin\n"
    "Anne\n"
    "10.00   11.50   12.00   13.00\n"
    "2\n"
    "Lyon\n"
    "Chimie\n"
    "0\n"
    "0\n"
    "Paris\n"
    "Droit\n"
    "0\n"
    "0\n"
    "1042\n"
    "Zola\n"
    "Émile\n"
    "12.50   14.00   9.75    15.00\n"
    "0\n"
    "whybitch\n"
    "Menu :\n"
    "(1) Gestion Candidature\n"
    "(2) Affichage Candidature\n"
    "1\n"
    "1Menu :\n"
    "(1) Ajouter une Candidature\n"
    " (2) Modifier une Candidature\n"
    " (3) Supprimer une Candidature2\n"
    "Entrer le numéro de candidat\n"
    "1500\n"
    "Entrer le département du choix à modifier\n"
    "Droit\n"
    "Saisir le choix de la ville\n"
    "Nice\n"
    "Saisir le choix du departement d'étude\n"
    "Art\n"
    "1007\n"
    "Dupont\n"
    "Jean Marc\n"
    "15.25   11.50   13.00   16.75\n"
    "1\n"
    "Lille\n"
    "Chimie\n"
    "0\n"
    "0\n"
    "1500\n"
    "Martin\n"
    "Anne\n"
    "10.00   11.50   12.00   13.00\n"
    "2\n"
    "Lyon\n"
    "Chimie\n"
    "0\n"
    "0\n"
    "Nice\n"
    "Art\n"
    "0\n"
    "0\n"
    "1042\n"
    "Zola\n"
    "Émile\n"
    "12.50   14.00   9.75    15.00\n"
    "0\n"
    "whybitch\n"
    "Menu :\n"
    "(1) Gestion Candidature\n"
    "(2) Affichage Candidature\n"
    "1\n"
    "1Menu :\n"
    "(1) Ajouter une Candidature\n"
    " (2) Modifier une Candidature\n"
    " (3) Supprimer une Candidature3\n"
    "Entrer le numéro de candidat\n"
    "1500\n"
    "Entrer le département du choix à supprimer\n"
    "Chimie\n"
    "1007\n"
    "Dupont\n"
    "Jean Marc\n"
    "15.25   11.50   13.00   16.75\n"
    "1\n"
    "Lille\n"
    "Chimie\n"
    "0\n"
    "0\n"
    "1500\n"
    "Martin\n"
    "Anne\n"
    "10.00   11.50   12.00   13.00\n"
    "1\n"
    "Nice\n"
    "Art\n"
    "0\n"
    "0\n"
    "1042\n"
    "Zola\n"
    "Émile\n"
    "12.50   14.00   9.75    15.00\n"
    "0\n"
    "whybitch\n"
    "Menu :\n"
    "(1) Gestion Candidature\n"
    "(2) Affichage Candidature\n"
    "1\n"
    "1Menu :\n"
    "(1) Ajouter une Candidature\n"
    " (2) Modifier une Candidature\n"
    " (3) Supprimer une Candidature3\n"
    "Entrer le numéro de candidat\n"
    "1500\n"
    "Entrer le département du choix à supprimer\n"
    "Art\n"
    "1007\n"
    "Dupont\n"
    "Jean Marc\n"
    "15.25   11.50   13.00   16.75\n"
    "1\n"
    "Lille\n"
    "Chimie\n"
    "0\n"
    "0\n"
    "1500\n"
    "Martin\n"
    "Anne\n"
    "10.00   11.50   12.00   13.00\n"
    "0\n"
    "whybitch1042\n"
    "Zola\n"
    "Émile\n"
    "12.50   14.00   9.75    15.00\n"
    "0\n"
    "whybitch\n"
    "Retirer ce candidat du registre ? (o/n)\n"
    "o\n"
    "1007\n"
    "Dupont\n"
    "Jean Marc\n"
    "15.25   11.50   13.00   16.75\n"
    "1\n"
    "Lille\n"
    "Chimie\n"
    "0\n"
    "0\n"
    "1042\n"
    "Zola\n"
    "Émile\n"
    "12.50   14.00   9.75    15.00\n"
    "0\n"
    "whybitch\n"
    "Menu :\n"
    "(1) Gestion Candidature\n"
    "(2) Affichage Candidature\n"
    "3\n"
    "3\n"
    "statut 0";

// A clerk's session: create Martin with a first choice, add one, modify
// one, delete both and Martin with them, quit.
TEST(Terminal, uneSessionCreeModifieEtRetire) {
    // GTEST_SKIP returns from the test body, so without tmux no file is written and no server is
    // started.
    if (!tmuxPresent()) GTEST_SKIP() << "tmux is not installed";
    DossierTemporaire d;
    // The first line is the number of candidates. Each record then gives a number, a name, a first
    // name, four averages and a count of choices, followed by that many blocks of four lines: 1007
    // announces 1 and has a town, a department and two zeros, while 1042 announces 0 and ends
    // there. The same string is compared with the file at the end, so a change here also has to be
    // carried into ECRAN.
    const std::string fichier =
        "2\n1007\nDupont\nJean Marc\n15.25\t 11.50\t 13.00\t 16.75\n1\nLille\nChimie\n0\n0\n"
        "1042\nZola\nÉmile\n12.50\t 14.00\t 9.75\t 15.00\n0\n";
    // Written before the pane opens, in the directory where ouvrir starts the program.
    ecrireFichier(d / "part2.don", fichier);
    // remain-on-exit keeps the pane, and so its screen, after the shell has ended; otherwise the
    // session would close with it and the last capture could find nothing. The history matters
    // because the session prints far more than the 40 rows of the pane, and both the question
    // counts and the final comparison need the lines that scrolled off.
    ecrireFichier(d / "tmux.conf", "set -g remain-on-exit on\nset -g status off\nset -g history-limit 5000\n");
    // Only the socket and the configuration are given, in the order of the struct's fields. The
    // session name keeps its default, and so does lignesEntieres: the screen is read row by row,
    // without the blanks that end a line, which is the form ECRAN is written in. A pane narrower
    // than the longest line of ECRAN would wrap it and break the comparison.
    Terminal t{d / "sock", d / "tmux.conf"};
    // A shell in the pane reports the status: tmux itself may be slow to
    // collect a process that has ended.
    t.ouvrir(d.chemin, CANDIDATURES " --menu-simple; s=$?; echo; echo statut $s", 80, 40);

    // One row for each answer, in the order the program asks; the blank lines separate visits to
    // the main menu. The second visit goes from the name straight to the town, since the candidate
    // exists by then and no (o/n) is asked. Deleting the first of two choices returns to the menu,
    // but deleting the last one brings one more (o/n), about the candidate.
    const struct {
        const char* question;  // what the answer waits for: shown once more each time it is asked
        // Typed as it stands, followed by Enter. The average typed as "11,5" is expected back on
        // the screen as 11.50.
        const char* reponse;
    } etapes[] = {
        {"(2) Affichage Candidature", "1"}, {"(3) Supprimer une Candidature", "1"}, {"nom d'étudiant", "Martin"},
        {"(o/n)", "o"}, {"numéro de Candidat", "1500"}, {"Prénom du candidat", "Anne"}, {"Moyenne de maths", "10"},
        {"Moyenne de français", "11,5"}, {"Moyenne d'anglais", "12"}, {"spécialité", "13"},
        {"Nombre de choix", "1"}, {"choix de la ville", "Paris"}, {"departement d'étude", "Droit"},

        {"(2) Affichage Candidature", "1"}, {"(3) Supprimer une Candidature", "1"}, {"nom d'étudiant", "Martin"},
        {"choix de la ville", "Lyon"}, {"departement d'étude", "Chimie"},

        {"(2) Affichage Candidature", "1"}, {"(3) Supprimer une Candidature", "2"}, {"numéro de candidat", "1500"},
        {"choix à modifier", "Droit"}, {"choix de la ville", "Nice"}, {"departement d'étude", "Art"},

        {"(2) Affichage Candidature", "1"}, {"(3) Supprimer une Candidature", "3"}, {"numéro de candidat", "1500"},
        {"choix à supprimer", "Chimie"},
        {"(2) Affichage Candidature", "1"}, {"(3) Supprimer une Candidature", "3"}, {"numéro de candidat", "1500"},
        {"choix à supprimer", "Art"}, {"(o/n)", "o"},

        {"(2) Affichage Candidature", "3"},
    };
    // Turns false at the first question that never comes. Later answers would then reach the wrong
    // question, so the loop stops and the screen comparison is left out.
    bool ok = true;
    for (size_t i = 0; i < std::size(etapes) && ok; ++i) {
        // Old questions stay in the captured history, so finding the text once doesn't show that
        // it was asked again. The count of rows up to this one with the same question says how
        // often it must be visible by now: "choix de la ville" stands at rows 11, 16 and 22, which
        // wait for one, two and three occurrences.
        size_t fois = 0;
        // Building a std::string makes this a comparison of the characters, not of two pointers.
        // Case counts: "numéro de Candidat" and "numéro de candidat" are different questions with
        // separate counts.
        for (size_t j = 0; j <= i; ++j) fois += std::string(etapes[j].question) == etapes[i].question;
        // Answering only after the question shows keeps each typed echo in its place on the
        // screen; keys sent early could be echoed before the question and change the transcript.
        ok = t.attendre(etapes[i].question, fois);
        if (!ok) ADD_FAILURE() << "never asked \"" << etapes[i].question << "\" for answer " << i << "; the screen:\n" << t.ecran();
        else t.taper(etapes[i].reponse);
    }
    if (ok) {
        // The shell prints this line once the program has ended. It saves $? in s first, because
        // the plain echo that ends the program's last line would replace it with its own status.
        EXPECT_TRUE(t.attendre("statut ")) << t.ecran();
        // Up to the status line: tmux may add its own line below it.
        std::string ecran = t.ecran();
        // The line feed is searched from the status onward, and the cut leaves it out, as ECRAN
        // ends in "statut 0" without one. If either search finds nothing, substr keeps the whole
        // screen and the comparison shows it.
        ecran = ecran.substr(0, ecran.find('\n', ecran.find("statut ")));
        // The terminal echoes what is typed; tabs show as spaces to the next stop.
        EXPECT_EQ(ecran, ECRAN);
    }
    // Reached after a failed step too, since ADD_FAILURE and EXPECT don't leave the test. The
    // server runs detached from this process and would otherwise outlive it, with the program
    // still waiting for an answer.
    t.fermer();
    // The candidate added on the way has been removed again, so the file has to match its starting
    // content byte for byte, tabs and order of records included.
    EXPECT_EQ(lireFichier(d / "part2.don"), fichier);
}

}  // namespace
