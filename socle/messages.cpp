// messages.cpp - the table of situations, their lines and their statuses.
#include "socle/messages.h"

#include "socle/attributs.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

namespace {

// One row of the table that signaler and statutDe share: the line to print for a situation and the
// status terminer passes to exit. Adding a situation means adding its row at the same place as in
// the enum.
struct Message {
    Situation situation;
    const char* format;  // printf format; its one %s, when it has one, is the file's name
    int statut;
};

// In the order of Situation, which statutDe and signaler index.
constexpr Message MESSAGES[] = {
    {Situation::aucune, "", 0},
    {Situation::illisible, "pb ouv file", 0},
    {Situation::occupe, "%s est utilisé par un autre programme, réessayez plus tard\n", STATUT_ECHEC},
    {Situation::refusee, "pb ouv fichier %s\n", STATUT_ECHEC},
    {Situation::echecEcriture, "pb ecriture fichier %s\n", STATUT_ECHEC},
    {Situation::modifie, "%s a été modifié par un autre programme, fichier non réécrit\n", STATUT_ECHEC},
    {Situation::modifieSaisie,
     "%s a été modifié par un autre programme : la modification saisie n'est pas enregistrée\n", STATUT_ECHEC},
    {Situation::plusDeMemoire, "pb malloc", STATUT_ECHEC},
    {Situation::temporaireRepertoire, "%s.tmp est un répertoire : enregistrement impossible\n", STATUT_ECHEC},
    {Situation::temporaireAutrui, "%s.tmp appartient à un autre utilisateur : enregistrement impossible\n",
     STATUT_ECHEC},
    {Situation::groupePerdu,
     "%s perdrait son groupe, qui ne pourrait plus le lire ni l'écrire : enregistrement impossible\n",
     STATUT_ECHEC},
    // Its second %s is the owner's name.
    {Situation::proprietairePerdu,
     "%s perdrait son propriétaire %s, qui ne pourrait plus le lire ni l'écrire : enregistrement impossible\n",
     STATUT_ECHEC},
    {Situation::modifieVerification, "%s a été modifié pendant la vérification : fichier non réécrit\n", 0},
};

// The enum's value is used directly as the index. The row's own situation is then compared with
// the one asked for, so a misplaced row stops the process instead of printing another situation's
// line.
const Message& messageDe(Situation s) {
    const Message& m = MESSAGES[static_cast<int>(s)];
    if (m.situation != s) abort();  // the table is out of the enum's order
    return m;
}

// What the file is, for the line that refuses it.
const char* nature(mode_t mode) {
    // The tests read the type bits of a full st_mode, so permission bits in the value do no harm.
    // The symbolic link case can only match a mode taken with lstat, since stat follows links.
    if (S_ISDIR(mode)) return "c'est un répertoire";
    if (S_ISFIFO(mode)) return "c'est un tube nommé";
    if (S_ISSOCK(mode)) return "c'est une socket";
    if (S_ISCHR(mode)) return "c'est un périphérique en mode caractère";
    if (S_ISBLK(mode)) return "c'est un périphérique en mode bloc";
    if (S_ISLNK(mode)) return "c'est un lien symbolique qui ne mène à aucun fichier";
    return "c'est un objet d'un type inconnu";
}

// The errno value that signaler adds to the line of a failed write; 0 means none is known.
// Printing does not clear it, so it stays until noterRaisonEcriture replaces it.
int raisonEcriture = 0;

// The text must outlive the call, because raisonEnFrancais returns this pointer itself.
struct RaisonSysteme {
    int erreur;
    const char* texte;
};

// The system's reasons in French, for every line that says why a call
// failed. The save's three (ENOSPC, EDQUOT, EFBIG) are the lines its users
// know and the documentation quotes.
constexpr RaisonSysteme RAISONS[] = {
    {ENOSPC, "plus de place sur le périphérique"},
    {EDQUOT, "quota de disque atteint"},
    {EFBIG, "limite de taille de fichier atteinte"},
    {ENOENT, "fichier ou dossier introuvable"},
    {EACCES, "permission refusée"},
    {EPERM, "permission refusée"},
    {EROFS, "système de fichiers en lecture seule"},
    {EISDIR, "c'est un dossier"},
    {ELOOP, "trop de liens symboliques"},
    {EMLINK, "trop de liens physiques"},
    {ENOTDIR, "un élément du chemin n'est pas un dossier"},
    {EIO, "erreur d'entrée-sortie"},
    {ENAMETOOLONG, "nom de fichier trop long"},
    {EBUSY, "ressource occupée"},
    {ETXTBSY, "ressource occupée"},
    {EMFILE, "trop de fichiers ouverts"},
    {ENFILE, "trop de fichiers ouverts"},
    {EEXIST, "le fichier existe déjà"},
    {EINVAL, "argument invalide"},
    {EPIPE, "tube fermé par son lecteur"},
    {ENOMEM, "plus de mémoire"},
    {EAGAIN, "ressource momentanément indisponible"},
    {EBADF, "descripteur de fichier invalide"},
    {ENXIO, "périphérique absent ou non prêt"},
    {ENODEV, "périphérique absent"},
    {EXDEV, "les deux noms sont sur des systèmes de fichiers différents"},
    {ENOTEMPTY, "dossier non vide"},
    {EINTR, "appel interrompu"},
    {EOPNOTSUPP, "opération non prise en charge"},
    {ESTALE, "fichier d'un partage réseau qui n'existe plus"},
};

// Gives only the end of the sentence that signalerVerrou prints after the colon.
const char* texteFauteVerrou(FauteVerrou f) {
    switch (f) {
    case FauteVerrou::aucune: break;
    case FauteVerrou::lien: return "c'est un lien symbolique";
    case FauteVerrou::tube: return "c'est un tube nommé";
    case FauteVerrou::repertoire: return "c'est un répertoire";
    case FauteVerrou::special: return "ce n'est pas un fichier ordinaire";
    case FauteVerrou::ferme: return "il ne s'ouvre pas en écriture pour cet utilisateur";
    case FauteVerrou::tropOuvert: return "il s'ouvre à d'autres que ceux qui peuvent écrire le registre";
    case FauteVerrou::autreProprietaire: return "il appartient à un utilisateur qui ne peut pas écrire le registre";
    }
    // Reached for aucune, which leaves the switch by its break, and for a value that matches no
    // case.
    return "";
}

}  // namespace

void signalerVerrou(const char* fichier, FauteVerrou f) {
    printf("%s ne peut pas servir de verrou : %s\n", fichier, texteFauteVerrou(f));
}

// Must come before signaler or terminer is called with echecEcriture; passing 0 brings back the
// plain line of the table.
void noterRaisonEcriture(int raison) { raisonEcriture = raison; }

int statutDe(Situation s) { return messageDe(s).statut; }

// Prints to stdout and returns; terminer is the one that also exits. Two situations need more than
// the file's name and are handled before the general case.
void signaler(Situation s) {
    if (s == Situation::proprietairePerdu) {
        // The owner of the file part2.don leads to, which the save would have replaced.
        char proprietaire[64] = "?";
        struct stat st;
        // When stat fails, the name stays "?", so the second %s still has a string to print.
        if (stat(NOM_FICHIER, &st) == 0) nommerUtilisateur(st.st_uid, proprietaire, sizeof proprietaire);
        printf(messageDe(s).format, NOM_FICHIER, proprietaire);
        return;
    }
    // With ENOSPC noted, for example, the line ends in " : plus de place sur le périphérique".
    if (s == Situation::echecEcriture && raisonEcriture != 0) {
        printf("pb ecriture fichier %s : %s\n", NOM_FICHIER, raisonEnFrancais(raisonEcriture));
        return;
    }
    // A format without %s, such as "pb malloc", leaves the name unused, which printf allows.
    printf(messageDe(s).format, NOM_FICHIER);
}

void terminer(Situation s) {
    signaler(s);
    // exit flushes stdout, so a line without a line feed still comes out. The status may be 0, as
    // for illisible.
    exit(statutDe(s));
}

void signalerNature(mode_t mode) { signalerNatureDe(NOM_FICHIER, mode); }

void signalerNatureDe(const char* nom, mode_t mode) {
    printf("%s n'est pas un fichier ordinaire : %s\n", nom, nature(mode));
}

// The motif goes in the middle of the sentence, so it should carry neither a final stop nor a line
// feed.
void signalerFaute(long ligne, const char* motif) {
    printf("%s, ligne %ld : %s, fichier non réécrit\n", NOM_FICHIER, ligne, motif);
}

const char* raisonEnFrancais(int erreur) {
    for (const RaisonSysteme& r : RAISONS)
        if (r.erreur == erreur) return r.texte;
    // One buffer per thread: the text of an unlisted error lasts until the same thread asks for
    // another unlisted one. An erreur of 9999 gives "erreur système 9999".
    static thread_local char autre[32];
    snprintf(autre, sizeof autre, "erreur système %d", erreur);
    return autre;
}

void signalerSortieImpossible(const char* programme, const char* quoi, int raison) {
    fprintf(stderr, "%s : écriture %s impossible", programme, quoi);
    // A raison of 0 means the cause is unknown, and the line then ends after "impossible".
    if (raison != 0) fprintf(stderr, " : %s", raisonEnFrancais(raison));
    fputc('\n', stderr);
    fflush(stderr);
}
