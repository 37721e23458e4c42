// options.cpp - the command line of the programs: --help, -h and --version,
// and candidatures' --menu-simple, --export and --force.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "socle/descripteurs.h"
#include "part2/part2.h"
#include "part2/textes.h"

using namespace textes;

namespace {

// Any value other than tpart2 gives "candidatures", as do the choices of text in refuser and
// aider.
const char* nomDe(Programme p) { return p == Programme::tpart2 ? "tpart2" : "candidatures"; }

// fputs may only have filled the buffer, so the text counts as written once viderSortie has
// succeeded too.
bool ecrire(const char* texte) { return fputs(texte, stdout) >= 0 && viderSortie(); }

// The fault of the command line, `format` taking `argument`, then the
// usage line; the status it ends with.
int refuser(Programme programme, const char* format, const char* argument) {
    nommerSortie("de l'usage");
    // `format` has to be one of this file's own literals with exactly one %s, as printf interprets
    // it; the user's text goes in only as `argument`. The && stops at the first write that fails,
    // so the usage line never follows a broken message.
    const bool ecrit = printf("%s : ", nomDe(programme)) > 0 && printf(format, argument) > 0 &&
                       ecrire(programme == Programme::tpart2 ? USAGE_TPART2 : USAGE_CANDIDATURES);
    // 2 says that the command line was refused; -1, seen as 255, that even the refusal could not
    // be printed.
    return ecrit ? 2 : -1;
}

int aider(Programme programme) {
    nommerSortie("de l'aide");
    const bool tpart2 = programme == Programme::tpart2;
    return ecrire(tpart2 ? USAGE_TPART2 : USAGE_CANDIDATURES) && ecrire(tpart2 ? AIDE_TPART2 : AIDE_CANDIDATURES) ? 0 : -1;
}

int annoncerVersion(Programme programme) {
    nommerSortie("de la version");
    return printf(VERSION, nomDe(programme), PART2_VERSION) > 0 && viderSortie() ? 0 : -1;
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
    bool journal = false;
    long candidat = -1;  // --journal NUMÉRO
};

// A candidate's number, as --journal takes it.
bool numeroDeCandidat(const char* a, long& n) {
    if (*a < '0' || *a > '9') return false;
    char* fin = nullptr;
    n = strtol(a, &fin, 10);
    return *fin == '\0' && n <= 2147483647L;
}

// candidatures' option at argv[i], into `l`; false when argv[i] is none of
// them. --export takes the next argument, which moves `i`.
bool lireOption(int argc, char** argv, int& i, Lues& l) {
    const char* a = argv[i];
    if (strcmp(a, "--menu-simple") == 0) {
        l.menuSimple = true;
    } else if (strcmp(a, "--journal") == 0) {
        l.journal = true;
        long n = 0;
        if (i + 1 < argc && numeroDeCandidat(argv[i + 1], n)) {
            l.candidat = n;
            ++i;
        }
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
    if (l.sansFichier) return EXPORT_SANS_FICHIER;
    if (l.journal && (l.exporter || l.menuSimple || l.forcer)) return JOURNAL_SEUL;
    if (l.exporter && l.menuSimple) return EXPORT_ET_MENU_SIMPLE;
    if (l.forcer && !l.exporter) return FORCE_SANS_EXPORT;
    return nullptr;
}

Demande demandeDe(Programme programme, const Lues& l) {
    Demande d;
    if (programme == Programme::tpart2) return d;
    d.travail = l.journal    ? Travail::journal
                : l.exporter ? Travail::exportation
                : l.menuSimple ? Travail::menuSimple
                               : Travail::session;
    d.candidat = l.candidat;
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
        statut = refuser(programme, OPTION_INCONNUE, a);
        return true;
    }
    if (const char* faute = fauteDe(lues)) {
        statut = refuser(programme, faute, "");
        return true;
    }
    if (demande != nullptr) *demande = demandeDe(programme, lues);
    return false;
}
