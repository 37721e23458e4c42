// A clerk's day at the screens of candidatures, in a real terminal: the
// program runs in a tmux pane, each answer is typed once its question is on
// the screen, typing mistakes are made and answered, Ctrl-C and Ctrl-D are
// pressed as keys; then the register is read back by the check pass and
// compared whole with what was typed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <unistd.h>

#include "outils.h"
#include "terminal.h"

namespace {

// What a space typed in a surname or a city becomes in the file. A terminal
// shows it as a space; the screen read back gives its bytes.
const std::string NBSP = "\xC2\xA0";

// The register the day starts from, as the writer lays it out.
const std::string DEBUT =
    "4\n"
    "1007\nDupont\nJean Marc\n15.25\t 11.50\t 13.00\t 16.75\n2\nLille\nChimie\n0\n0\nLyon\nInformatique\n3\n4\n"
    "1020\nLefèvre\nPaul\n14.00\t 14.00\t 14.00\t 14.00\n0\n"
    "1030\nMartin\nAnne\n10.00\t 12.00\t 11.00\t 13.00\n1\nNice\nDroit\n1\n1\n"
    "1042\nZola\nÉmile\n12.50\t 14.00\t 9.75\t 15.00\n0\n";

// The register at the end of the day: the candidates created with what was
// typed, the corrections and changes made, nothing of what was abandoned.
const std::string FIN =
    "6\n"
    "1044\nDe" + NBSP + "La" + NBSP + "Fontaine\nJean\n11.00\t 12.00\t 13.00\t 14.00\n1\nLe" + NBSP +
    "Havre\nLogistique\n2\n5\n"
    "1007\nDupont\nJean Marc\n15.25\t 11.50\t 13.00\t 16.75\n1\nLa" + NBSP + "Rochelle\nInformatique\n3\n4\n"
    "1045\nDupont\nLuc\n9.50\t 10.00\t 10.50\t 11.00\n0\n"
    "1020\nLefèvre\nPierre\n14.00\t 16.50\t 14.00\t 14.00\n0\n"
    "1043\nLe" + NBSP + "Goff\nYann\n12.00\t 13.50\t 14.25\t 15.00\n2\nLa" + NBSP +
    "Rochelle\nBiologie marine\n0\n0\nLe" + NBSP + "Mans\nInformatique\n1\n2\n"
    "1042\nZola\nÉmile\n12.50\t 14.00\t 9.75\t 15.00\n1\nLe" + NBSP + "Havre\nLettres\n1\n0\n";

// The main menu under its heading, up to where the entry is typed.
std::string menu(int candidats) {
    return "Registre part2.don : " + std::to_string(candidats) +  // fewer than 1 000: no group
           " candidats\n1 Rechercher un candidat\n2 Nouveau candidat\n3 Afficher le registre\n"
           "4 Candidats d'une formation (ville, département)\n5 Annuler ma dernière modification\n0 Quitter\nVotre choix : ";
}

const std::string ACTIONS =
    "a ajouter un choix\nm modifier un choix\ns supprimer un choix\nc corriger le candidat\n"
    "r retirer le candidat\nh historique\nq retour au menu\nVotre choix : ";

// A candidate's card, up to where the action is typed.
std::string fiche(const std::string& titre, const std::string& moyennes, const std::vector<std::string>& choix) {
    std::string f = "Candidat " + titre + "\nMoyennes : " + moyennes + "\n";
    if (choix.empty()) f += "Aucun choix\n";
    else f += "Choix :\n";
    for (size_t i = 0; i < choix.size(); ++i) f += "  " + std::to_string(i + 1) + ". " + choix[i] + "\n";
    return f + ACTIONS;
}

const std::string DUPONT = "1007 : Dupont Jean Marc";
const std::string MOYENNES_DUPONT = "maths 15,25, français 11,50, anglais 13,00, spécialité 16,75";
const std::string MOYENNES_MARTIN = "maths 10,00, français 12,00, anglais 11,00, spécialité 13,00";
const std::string MOYENNES_ZOLA = "maths 12,50, français 14,00, anglais 9,75, spécialité 15,00";
const std::string MOYENNE_REFUSEE = "Une moyenne est un nombre de 0 à 20, par exemple 12,5\n";

// One step of the day: what the screen shows after the step before, then
// the answer typed, or the key pressed instead.
struct Etape {
    std::string attendu;
    std::string tape;
    const char* touche = nullptr;
};

// Bounds the wait for one question: far above what a screen takes to
// come, so a stuck program fails the test instead of hanging it.
constexpr double DELAI = 10;
// A Ctrl-C that lands between a question and its read is taken only at the
// next one: when the screen does not move for this long, it is pressed
// again. A program that took the first has said so well before.
constexpr double RELANCE = 3;

// Waits for `attendu` after `depuis`, pressing `touche` again while the
// screen does not show it.
bool attendreEnRelancant(const Terminal& t, const std::string& attendu, size_t& depuis, const char* touche) {
    for (double ecoule = 0; ecoule < DELAI; ecoule += RELANCE) {
        if (t.attendreApres(attendu, depuis, RELANCE)) return true;
        t.touche(touche);
    }
    return false;
}

// Plays `etapes` in the pane, then waits for the status line the shell
// prints; false, with the screen, at the first step whose screen never
// comes. `dernier`: what the screen shows between the last step's and the
// status line.
bool derouler(const Terminal& t, const std::vector<Etape>& etapes, const std::string& dernier, std::string& statut) {
    size_t depuis = 0;
    const char* relance = nullptr;
    for (size_t i = 0; i < etapes.size(); ++i) {
        const Etape& e = etapes[i];
        const bool vu = relance != nullptr ? attendreEnRelancant(t, e.attendu, depuis, relance)
                                           : t.attendreApres(e.attendu, depuis, DELAI);
        if (!vu) {
            ADD_FAILURE() << "step " << i << ": never shown\n" << e.attendu << "\nthe screen:\n" << t.ecran();
            return false;
        }
        relance = e.touche != nullptr && std::string(e.touche) == "C-c" ? e.touche : nullptr;
        if (e.touche != nullptr) t.touche(e.touche);
        else t.taper(e.tape);
    }
    const size_t finDesEtapes = depuis;
    const bool fini = relance != nullptr ? attendreEnRelancant(t, "statut ", depuis, relance)
                                         : t.attendreApres("statut ", depuis, DELAI);
    if (!fini || !t.attendreApres("\n", depuis, DELAI)) {
        ADD_FAILURE() << "the session did not end; the screen:\n" << t.ecran();
        return false;
    }
    const std::string e = t.ecran();
    const size_t ligneStatut = e.rfind("statut ", depuis);
    EXPECT_EQ(e.substr(finDesEtapes, ligneStatut - finDesEtapes), dernier) << e;
    statut = e.substr(ligneStatut + 7, e.find('\n', ligneStatut) - ligneStatut - 7);
    return true;
}

// The morning: three new candidates, a namesake among them, searches, a
// correction, a choice changed and one deleted, a removal, two forms and a
// confirmation abandoned by Ctrl-C, typing mistakes of each kind; Ctrl-C at
// the menu ends it.
std::vector<Etape> matinee() {
    return {
        // An unknown entry of the menu.
        {menu(4), "7"},
        {"Choix inconnu : tapez 1, 2, 3, 4, 5 ou 0 (ou q) pour quitter\nVotre choix : ", "2"},

        // Le Goff: a number taken, an empty surname, averages out of range
        // and not a number, a yes-no answer that is neither.
        {"Numéro du candidat [1043] : ", "1020"},
        {"Le numéro 1020 est déjà celui de Lefèvre Paul : tapez-en un autre\nNuméro du candidat [1043] : ", ""},
        {"Nom : ", ""},
        {"Réponse obligatoire : ce champ ne peut pas rester vide\nNom : ", "Le Goff"},
        {"Prénom : ", "Yann"},
        {"Moyenne de maths : ", "25"},
        {MOYENNE_REFUSEE + "Moyenne de maths : ", "abc"},
        {MOYENNE_REFUSEE + "Moyenne de maths : ", "12"},
        {"Moyenne de français : ", "13,5"},
        {"Moyenne d'anglais : ", "14.25"},
        {"Moyenne de spécialité : ", "15"},
        // Saved once its own form is whole; then the first choice.
        {"Enregistré : candidat 1043 Le" + NBSP + "Goff Yann créé\nAjouter un choix maintenant ? (O/n) : ", "peut-être"},
        {"Répondez o (oui) ou n (non), Entrée pour la réponse en capitale\nAjouter un choix maintenant ? (O/n) : ", "?"},
        {"o ou Entrée saisit un premier choix", ""},
        {"Ville : ", "Le Mans"},
        {"Département d'études : ", "Informatique"},
        {"Première valeur [0] : ", "1"},
        {"Seconde valeur [0] : ", "2"},
        {"Enregistré : choix Le" + NBSP + "Mans, Informatique ajouté\n" +
             fiche("1043 : Le" + NBSP + "Goff Yann", "maths 12,00, français 13,50, anglais 14,25, spécialité 15,00",
                   {"Le" + NBSP + "Mans, Informatique (1, 2)"}),
         "a"},
        // A city within 19 bytes as typed, over them once its spaces are no-break
        // ones: refused, not cut.
        {"Ville : ", "Saint Jean de Luz"},
        {"1 octet de trop : 19 au plus, une lettre accentuée ou une espace en compte 2\n"
         "Ville : ",
         "La Rochelle"},
        {"Département d'études : ", "Biologie marine"},
        {"Première valeur [0] : ", ""},
        {"Seconde valeur [0] : ", ""},
        {"Enregistré : choix La" + NBSP + "Rochelle, Biologie marine ajouté\n" +
             fiche("1043 : Le" + NBSP + "Goff Yann", "maths 12,00, français 13,50, anglais 14,25, spécialité 15,00",
                   {"La" + NBSP + "Rochelle, Biologie marine (0, 0)", "Le" + NBSP + "Mans, Informatique (1, 2)"}),
         "q"},

        // De La Fontaine: a first name one byte too long, asked again.
        {menu(5), "2"},
        {"Numéro du candidat [1044] : ", ""},
        {"Nom : ", "De La Fontaine"},
        {"Prénom : ", "Jean-Christophe Marc"},
        {"1 octet de trop : 19 au plus, une lettre accentuée en compte 2\n"
         "Prénom : ",
         "Jean"},
        {"Moyenne de maths : ", "11"},
        {"Moyenne de français : ", "12"},
        {"Moyenne d'anglais : ", "13"},
        {"Moyenne de spécialité : ", "14"},
        {"Enregistré : candidat 1044 De" + NBSP + "La" + NBSP + "Fontaine Jean créé\n"
         "Ajouter un choix maintenant ? (O/n) : ",
         "OUI"},
        {"Ville : ", "Le Havre"},
        {"Département d'études : ", "Logistique"},
        {"Première valeur [0] : ", "2"},
        {"Seconde valeur [0] : ", "5"},
        {"Enregistré : choix Le" + NBSP + "Havre, Logistique ajouté\n" +
             fiche("1044 : De" + NBSP + "La" + NBSP + "Fontaine Jean",
                   "maths 11,00, français 12,00, anglais 13,00, spécialité 14,00",
                   {"Le" + NBSP + "Havre, Logistique (2, 5)"}),
         "q"},

        // A namesake (surname and first name) shown, and not created (Enter
        // is no); then a second Dupont, who is no namesake.
        {menu(6), "2"},
        {"Numéro du candidat [1045] : ", ""},
        {"Nom : ", "Dupont"},
        {"Prénom : ", "jean marc"},
        {"Ce nom et ce prénom sont déjà au registre :\n  1007  Dupont Jean Marc, 2 choix\n"
         "Créer quand même un autre candidat ? (o/N) : ",
         ""},
        {"Rien n'est créé\n" + menu(6), "2"},
        {"Numéro du candidat [1045] : ", ""},
        {"Nom : ", "Dupont"},
        {"Prénom : ", "Luc"},
        {"Moyenne de maths : ", "9,5"},
        {"Moyenne de français : ", "10"},
        {"Moyenne d'anglais : ", "10.5"},
        {"Moyenne de spécialité : ", "11"},
        {"Enregistré : candidat 1045 Dupont Luc créé\nAjouter un choix maintenant ? (O/n) : ", "n"},
        {fiche("1045 : Dupont Luc", "maths 9,50, français 10,00, anglais 10,50, spécialité 11,00", {}),
         "q"},

        // Lefèvre found without its accent; the first name and one average
        // corrected, Enter keeping the rest.
        {menu(7), "1"},
        {"Numéro, début du nom (et du prénom), Entrée pour revenir : ", "lefevre"},
        {fiche("1020 : Lefèvre Paul", "maths 14,00, français 14,00, anglais 14,00, spécialité 14,00", {}), "c"},
        {"Nom [Lefèvre] : ", ""},
        {"Prénom [Paul] : ", "Pierre"},
        {"Moyenne de maths [14,00] : ", ""},
        {"Moyenne de français [14,00] : ", "16,5"},
        {"Moyenne d'anglais [14,00] : ", ""},
        {"Moyenne de spécialité [14,00] : ", ""},
        {"Enregistré : candidat 1020 corrigé, Lefèvre Pierre\n" +
             fiche("1020 : Lefèvre Pierre", "maths 14,00, français 16,50, anglais 14,00, spécialité 14,00", {}),
         "q"},

        // The Duponts listed; the first picked by its number, its second
        // choice moved to another city with its values kept, its first
        // deleted.
        {menu(7), "1"},
        {"Numéro, début du nom (et du prénom), Entrée pour revenir : ", "dup"},
        {"2 candidats trouvés :\n  1007  Dupont Jean Marc, 2 choix\n  1045  Dupont Luc, 0 choix\n"
         "Numéro du candidat voulu (Entrée pour revenir au menu) : ",
         "1007"},
        {fiche(DUPONT, MOYENNES_DUPONT, {"Lille, Chimie (0, 0)", "Lyon, Informatique (3, 4)"}), "m"},
        {"Numéro du choix à modifier (1 à 2, Entrée pour annuler) : ", "2"},
        {"Ville [Lyon] : ", "La Rochelle"},
        {"Département d'études [Informatique] : ", ""},
        {"Première valeur [3] : ", ""},
        {"Seconde valeur [4] : ", ""},
        {"Enregistré : choix Lyon, Informatique devenu La" + NBSP + "Rochelle, Informatique (3, 4)\n" +
             fiche(DUPONT, MOYENNES_DUPONT, {"Lille, Chimie (0, 0)", "La" + NBSP + "Rochelle, Informatique (3, 4)"}),
         "s"},
        {"Numéro du choix à supprimer (1 à 2, Entrée pour annuler) : ", "1"},
        {"Supprimer le choix 1 (Lille, Chimie) ? (o/N) : ", "o"},
        {"Enregistré : choix Lille, Chimie supprimé\n" +
             fiche(DUPONT, MOYENNES_DUPONT, {"La" + NBSP + "Rochelle, Informatique (3, 4)"}),
         "q"},

        // Ctrl-C in a correction goes back to the card, then in a new
        // candidate's form to the menu: nothing of either is saved.
        {menu(7), "1"},
        {"Numéro, début du nom (et du prénom), Entrée pour revenir : ", "zola"},
        {fiche("1042 : Zola Émile", MOYENNES_ZOLA, {}), "c"},
        {"Nom [Zola] : ", "Zoé"},
        {"Prénom [Émile] : ", "", "C-c"},
        {"Saisie abandonnée.\n" + fiche("1042 : Zola Émile", MOYENNES_ZOLA, {}), "q"},
        {menu(7), "2"},
        {"Numéro du candidat [1046] : ", ""},
        {"Nom : ", "Bernard"},
        {"Prénom : ", "Marc"},
        {"Moyenne de maths : ", "12"},
        {"Moyenne de français : ", "", "C-c"},
        {"Saisie abandonnée.\n" + menu(7), "1"},

        // Martin's removal: Ctrl-C at its question is no; Ctrl-C at the
        // card goes back to the menu; found again by surname and first
        // name, it is removed with its choice.
        {"Numéro, début du nom (et du prénom), Entrée pour revenir : ", "martin"},
        {fiche("1030 : Martin Anne", MOYENNES_MARTIN, {"Nice, Droit (1, 1)"}), "r"},
        {"Retirer 1030 Martin Anne et son choix du registre ? (o/N) : ", "", "C-c"},
        {"Rien n'est modifié\n" + fiche("1030 : Martin Anne", MOYENNES_MARTIN, {"Nice, Droit (1, 1)"}), "", "C-c"},
        {menu(7), "1"},
        {"Numéro, début du nom (et du prénom), Entrée pour revenir : ", "martin a"},
        {fiche("1030 : Martin Anne", MOYENNES_MARTIN, {"Nice, Droit (1, 1)"}), "r"},
        {"Retirer 1030 Martin Anne et son choix du registre ? (o/N) : ", "o"},
        {"Enregistré : candidat 1030 Martin Anne retiré du registre\n" + menu(6), "", "C-c"},
    };
}

// The afternoon: a choice added to Zola, then Ctrl-D in a new form ends
// the session, the choice saved and the form not.
std::vector<Etape> apresMidi() {
    return {
        {menu(6), "1"},
        {"Numéro, début du nom (et du prénom), Entrée pour revenir : ", "1042"},
        {fiche("1042 : Zola Émile", MOYENNES_ZOLA, {}), "a"},
        {"Ville : ", "Le Havre"},
        {"Département d'études : ", "Lettres"},
        {"Première valeur [0] : ", "1"},
        {"Seconde valeur [0] : ", ""},
        {"Enregistré : choix Le" + NBSP + "Havre, Lettres ajouté\n" +
             fiche("1042 : Zola Émile", MOYENNES_ZOLA, {"Le" + NBSP + "Havre, Lettres (1, 0)"}),
         "q"},
        {menu(6), "2"},
        {"Numéro du candidat [1046] : ", ""},
        {"Nom : ", "Bernard"},
        {"Prénom : ", "", "C-d"},
    };
}

// The evening, on a screen of 12 lines: a look at the whole register, longer
// than the screen, so it comes through the pager (less -FRX, PAGER being
// unset), which shows its first page and its prompt, and is left with q;
// the menu comes back and 0 quits.
std::vector<Etape> soiree() {
    return {
        {menu(6), "3"},
        {" Numéro Nom", "", nullptr},
        {"\n:", "", "q"},
        // The menu is printed over the pager's prompt line, where the wait
        // for the prompt left off: its last line is what comes after.
        {"Votre choix : ", "0"},
    };
}

// One session of the screens in a fresh pane of `lignes` lines, ended by
// the steps; the status the program ended with, as the shell in the pane
// saw it.
std::string seance(const DossierTemporaire& d, const std::vector<Etape>& etapes, const std::string& dernier,
                   int lignes = 24) {
    Terminal t{d / "sock", d / "tmux.conf"};
    t.lignesEntieres = true;
    // The shell in the pane reports the status (tmux may be slow to collect
    // a process that ended); its trap keeps it alive through the Ctrl-C
    // meant for the program, and lets the program have SIGINT as a clerk's
    // terminal gives it.
    t.ouvrir(d.chemin, "trap : INT; unset PAGER; " + citer(CANDIDATURES) + "; s=$?; echo; echo statut $s", 80, lignes);
    std::string statut;
    const bool fini = derouler(t, etapes, dernier, statut);
    t.fermer();
    return fini ? statut : "(unfinished)";
}

TEST(Journee, unJourAuGuichetDansUnTerminal) {
    if (!tmuxPresent()) GTEST_SKIP() << "tmux is not installed";
    DossierTemporaire d;
    ecrireFichier(d / "part2.don", DEBUT);
    ecrireFichier(d / "tmux.conf", "set -g remain-on-exit on\nset -g status off\nset -g history-limit 20000\n");

    // Ctrl-C at the menu ends the session as Ctrl-D does, with its line.
    ASSERT_EQ(seance(d, matinee(), "^C\nFin de la saisie : session terminée, ce qui a été enregistré le reste.\n\n"),
              "0");
    ASSERT_EQ(seance(d, apresMidi(), "\nFin de la saisie : session terminée, ce qui a été enregistré le reste.\n\n"),
              "0");

    if (access("/usr/bin/less", X_OK) == 0) {
        EXPECT_EQ(seance(d, soiree(), "0\n\n", 12), "0");
    }
    EXPECT_EQ(lireFichier(d / "part2.don"), FIN);
    const Resultat controle = lancerTpart2(d.chemin);
    EXPECT_EQ(controle.statut, 0) << controle.sortie << controle.erreurs;
    EXPECT_EQ(lireFichier(d / "part2.don"), FIN) << "the check pass reads it back as the writer laid it out";
}

}  // namespace
