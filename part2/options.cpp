// options.cpp - the command line of the programs: --help, -h and --version.
#include <cstdio>
#include <cstring>

#include "descripteurs.h"
#include "part2.h"

namespace {

const char AIDE_TPART2[] =
    "Utilisation : tpart2 [--help | -h | --version]\n"
    "\n"
    "Contrôle du registre des candidatures : charge le fichier part2.don du\n"
    "dossier courant, affiche tout le registre entre des lignes de suivi, puis\n"
    "réécrit le fichier trié, par nom puis par département. Ne lit rien au\n"
    "clavier ; les autres arguments sont ignorés.\n"
    "\n"
    "Statut de sortie :\n"
    "  0    le registre est réécrit, ou part2.don ne s'ouvre pas (« pb ouv file »)\n"
    "  255  part2.don ne se lit pas fidèlement (laissé tel quel), ne s'écrit pas\n"
    "       (l'ancien fichier est gardé) ou la mémoire manque\n"
    "\n"
    "Voir aussi : candidatures(1), part2.don(5).\n";

const char AIDE_CANDIDATURES[] =
    "Utilisation : candidatures [--help | -h | --version]\n"
    "\n"
    "Menu de gestion des candidatures sur le fichier part2.don du dossier\n"
    "courant (un registre vide s'il n'existe pas) : afficher le registre,\n"
    "ajouter, modifier ou supprimer un choix d'études, créer ou retirer un\n"
    "candidat. Le menu revient après chaque opération ; 3 ou la fin de la\n"
    "saisie (Ctrl-D) termine. Chaque modification est enregistrée aussitôt.\n"
    "Les autres arguments sont ignorés.\n"
    "\n"
    "Statut de sortie :\n"
    "  0    fin normale\n"
    "  255  part2.don ne se lit pas fidèlement (laissé tel quel), ne s'ouvre\n"
    "       pas, ne s'écrit pas (l'ancien fichier est gardé) ou la mémoire manque\n"
    "\n"
    "Voir aussi : tpart2(1), part2.don(5).\n";

const char* nomDe(Programme p) { return p == Programme::tpart2 ? "tpart2" : "candidatures"; }

bool ecrire(const char* texte) { return fputs(texte, stdout) >= 0 && viderSortie(); }

}  // namespace

bool traiterOptions(Programme programme, int argc, char** argv, int& statut) {
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        bool ecrit;
        if (strcmp(a, "--help") == 0 || strcmp(a, "-h") == 0) {
            nommerSortie("de l'aide");
            ecrit = ecrire(programme == Programme::tpart2 ? AIDE_TPART2 : AIDE_CANDIDATURES);
        } else if (strcmp(a, "--version") == 0) {
            nommerSortie("de la version");
            ecrit = printf("%s (part2) %s\n", nomDe(programme), PART2_VERSION) > 0 && viderSortie();
        } else {
            continue;
        }
        statut = ecrit ? 0 : -1;
        return true;
    }
    return false;
}
