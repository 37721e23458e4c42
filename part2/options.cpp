// options.cpp - the command line of the programs: --help, -h and --version,
// and candidatures' --menu-simple, --export and --force.
#include <cstdio>
#include <cstring>

#include "socle/descripteurs.h"
#include "part2/part2.h"

namespace {

const char AIDE_TPART2[] =
    "Utilisation : tpart2 [--help | -h | --version]\n"
    "\n"
    "Contrôle du registre des candidatures : charge le fichier part2.don du\n"
    "dossier courant, affiche tout le registre entre des lignes de suivi, puis\n"
    "réécrit le fichier trié, par nom puis par département. Ne lit rien au\n"
    "clavier. Une option inconnue est refusée sans rien lire ni écrire ; les\n"
    "autres arguments sont ignorés.\n"
    "\n"
    "Statut de sortie :\n"
    "  0    le registre est réécrit, ou part2.don ne s'ouvre pas (« pb ouv file »)\n"
    "  2    option inconnue\n"
    "  255  part2.don est laissé tel quel, une ligne dit pourquoi :\n"
    "       - il ne se lit pas fidèlement (« part2.don, ligne L : motif, fichier\n"
    "         non réécrit ») ou n'est pas un fichier ordinaire (un répertoire…) ;\n"
    "       - un autre programme tient le registre plus de 30 secondes :\n"
    "         « part2.don est utilisé par un autre programme, réessayez plus tard » ;\n"
    "       - il ne peut pas être réécrit (« pb ouv fichier part2.don »,\n"
    "         « pb ecriture fichier part2.don », part2.don.tmp qui est un\n"
    "         répertoire ou à un autre utilisateur, un groupe qu'il perdrait) ;\n"
    "       - un programme qui ignore le verrou l'a modifié pendant le passage\n"
    "         (« … modifié par un autre programme, fichier non réécrit ») ;\n"
    "       - la mémoire manque (« pb malloc »).\n"
    "       255 aussi quand la liste ne s'écrit pas sur la sortie standard (la\n"
    "       raison sur la sortie d'erreur) ; le registre est alors réécrit.\n"
    "\n"
    "Voir aussi : candidatures(1), part2.don(5).\n";

const char AIDE_CANDIDATURES[] =
    "Utilisation : candidatures [--help | -h | --version | --menu-simple |\n"
    "                            --export FICHIER [--force]]\n"
    "\n"
    "Écrans du guichet sur le fichier part2.don du dossier courant (un\n"
    "registre vide s'il n'existe pas) : rechercher un candidat par numéro ou\n"
    "par le début de son nom, créer un candidat, afficher le registre ou les\n"
    "candidats d'une formation ; depuis la fiche d'un candidat, ajouter,\n"
    "modifier ou supprimer un choix, corriger ou retirer le candidat. 0 (ou q)\n"
    "au menu ou la fin de la saisie (Ctrl-D) termine. Chaque modification est\n"
    "enregistrée aussitôt.\n"
    "\n"
    "  --menu-simple     le menu de gestion d'origine (1, 2, 3) à la place\n"
    "  --export FICHIER  écrit le registre dans FICHIER en CSV pour un tableur\n"
    "                    (UTF-8, « ; », virgule décimale), sans toucher part2.don\n"
    "  --force           avec --export : remplace FICHIER s'il existe\n"
    "\n"
    "Une option inconnue est refusée sans rien lire ni écrire ; les autres\n"
    "arguments sont ignorés.\n"
    "\n"
    "Statut de sortie :\n"
    "  0    fin normale, ou registre exporté\n"
    "  2    option inconnue, ou mal employée\n"
    "  255  une ligne dit pourquoi ; ce qui a été enregistré le reste :\n"
    "       - part2.don ne se lit pas fidèlement (« part2.don, ligne L : motif,\n"
    "         fichier non réécrit », laissé tel quel), n'est pas un fichier\n"
    "         ordinaire ou ne s'ouvre pas (« pb ouv fichier part2.don ») ;\n"
    "       - un autre programme tient le registre plus de 30 secondes, au\n"
    "         chargement ou à un enregistrement :\n"
    "         « part2.don est utilisé par un autre programme, réessayez plus tard » ;\n"
    "       - une modification ne s'enregistre pas, l'ancien fichier gardé\n"
    "         (« pb ouv fichier part2.don », « pb ecriture fichier part2.don »,\n"
    "         part2.don.tmp qui est un répertoire ou à un autre utilisateur, un\n"
    "         groupe que le fichier perdrait), ou part2.don change trois fois de\n"
    "         suite pendant qu'elle s'enregistre (« … la modification saisie\n"
    "         n'est pas enregistrée ») ;\n"
    "       - la session finit sur des modifications qui attendaient un part2.don\n"
    "         lisible (« Fin de la session : 1 modification(s) non enregistrée(s),\n"
    "         part2.don ne se lit pas fidèlement ») ;\n"
    "       - la saisie ne se lit plus (un octet nul, une ligne de plus de 65536\n"
    "         octets, une erreur de lecture) ou le dialogue ne s'écrit plus ;\n"
    "       - la mémoire manque (« pb malloc ») ;\n"
    "       - avec --export : FICHIER existe (sans --force), est un fichier du\n"
    "         registre ou ne s'écrit pas, ou part2.don ne se lit pas fidèlement.\n"
    "\n"
    "Voir aussi : tpart2(1), part2.don(5).\n";

// The usage line that follows a fault of the command line.
const char USAGE_TPART2[] = "Usage : tpart2 [--help | --version]\n";
const char USAGE_CANDIDATURES[] =
    "Usage : candidatures [--help | --version | --menu-simple | --export FICHIER [--force]]\n";

const char* nomDe(Programme p) { return p == Programme::tpart2 ? "tpart2" : "candidatures"; }

bool ecrire(const char* texte) { return fputs(texte, stdout) >= 0 && viderSortie(); }

// The fault of the command line, `format` taking `argument`, then the
// usage line; the status it ends with.
int refuser(Programme programme, const char* format, const char* argument) {
    nommerSortie("de l'usage");
    const bool ecrit = printf("%s : ", nomDe(programme)) > 0 && printf(format, argument) > 0 &&
                       ecrire(programme == Programme::tpart2 ? USAGE_TPART2 : USAGE_CANDIDATURES);
    return ecrit ? 2 : -1;
}

int aider(Programme programme) {
    nommerSortie("de l'aide");
    return ecrire(programme == Programme::tpart2 ? AIDE_TPART2 : AIDE_CANDIDATURES) ? 0 : -1;
}

int annoncerVersion(Programme programme) {
    nommerSortie("de la version");
    return printf("%s (part2) %s\n", nomDe(programme), PART2_VERSION) > 0 && viderSortie() ? 0 : -1;
}

// A lone "-" is not an option: by custom it names standard input or output.
bool estOption(const char* a) { return a[0] == '-' && a[1] != '\0'; }

// candidatures' own options, as they are met.
struct Lues {
    bool menuSimple = false;
    bool exporter = false;
    bool sansFichier = false;  // --export with no file after it
    bool forcer = false;
    const char* fichier = nullptr;
};

// candidatures' option at argv[i], into `l`; false when argv[i] is none of
// them. --export takes the next argument, which moves `i`.
bool lireOption(int argc, char** argv, int& i, Lues& l) {
    const char* a = argv[i];
    if (strcmp(a, "--menu-simple") == 0) {
        l.menuSimple = true;
    } else if (strcmp(a, "--force") == 0) {
        l.forcer = true;
    } else if (strcmp(a, "--export") == 0) {
        l.exporter = true;
        // A file name that looks like an option is more likely a forgotten
        // file: "--export --force" must not write a file named "--force".
        if (i + 1 < argc && argv[i + 1][0] != '-') l.fichier = argv[++i];
        else l.sansFichier = true;
    } else {
        return false;
    }
    return true;
}

// The fault of a set of options each known, or nullptr.
const char* fauteDe(const Lues& l) {
    if (l.sansFichier) return "l'option « --export » demande un nom de fichier%s\n";
    if (l.exporter && l.menuSimple) return "les options « --export » et « --menu-simple » s'excluent%s\n";
    if (l.forcer && !l.exporter) return "l'option « --force » ne s'emploie qu'avec « --export »%s\n";
    return nullptr;
}

Demande demandeDe(Programme programme, const Lues& l) {
    Demande d;
    if (programme == Programme::tpart2) return d;
    d.travail = l.exporter ? Travail::exportation : l.menuSimple ? Travail::menuSimple : Travail::session;
    d.fichier = l.fichier;
    d.forcer = l.forcer;
    return d;
}

}  // namespace

bool traiterOptions(Programme programme, int argc, char** argv, int& statut, Demande* demande) {
    Lues lues;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (strcmp(a, "--help") == 0 || strcmp(a, "-h") == 0) {
            statut = aider(programme);
            return true;
        }
        if (strcmp(a, "--version") == 0) {
            statut = annoncerVersion(programme);
            return true;
        }
        if (!estOption(a) || (programme == Programme::candidatures && lireOption(argc, argv, i, lues))) continue;
        statut = refuser(programme, "option inconnue « %s »\n", a);
        return true;
    }
    if (const char* faute = fauteDe(lues)) {
        statut = refuser(programme, faute, "");
        return true;
    }
    if (demande != nullptr) *demande = demandeDe(programme, lues);
    return false;
}
