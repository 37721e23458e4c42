// messages.cpp - the table of situations, their lines and their statuses.
#include "socle/messages.h"

#include "socle/attributs.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace {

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

const Message& messageDe(Situation s) {
    const Message& m = MESSAGES[static_cast<int>(s)];
    if (m.situation != s) abort();  // the table is out of the enum's order
    return m;
}

// What the file is, for the line that refuses it.
const char* nature(mode_t mode) {
    if (S_ISDIR(mode)) return "c'est un répertoire";
    if (S_ISFIFO(mode)) return "c'est un tube nommé";
    if (S_ISSOCK(mode)) return "c'est une socket";
    if (S_ISCHR(mode)) return "c'est un périphérique en mode caractère";
    if (S_ISBLK(mode)) return "c'est un périphérique en mode bloc";
    if (S_ISLNK(mode)) return "c'est un lien symbolique qui ne mène à aucun fichier";
    return "c'est un objet d'un type inconnu";
}

int raisonEcriture = 0;

// Said in French for the failures a clerk can act on; the system's words otherwise.
const char* texteRaison(int raison) {
    if (raison == ENOSPC) return "plus de place sur le périphérique";
    if (raison == EDQUOT) return "quota de disque atteint";
    if (raison == EFBIG) return "limite de taille de fichier atteinte";
    return strerror(raison);
}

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
    return "";
}

}  // namespace

void signalerVerrou(const char* fichier, FauteVerrou f) {
    printf("%s ne peut pas servir de verrou : %s\n", fichier, texteFauteVerrou(f));
}

void noterRaisonEcriture(int raison) { raisonEcriture = raison; }

int statutDe(Situation s) { return messageDe(s).statut; }

void signaler(Situation s) {
    if (s == Situation::proprietairePerdu) {
        // The owner of the file part2.don leads to, which the save would have replaced.
        char proprietaire[64] = "?";
        struct stat st;
        if (stat(NOM_FICHIER, &st) == 0) nommerUtilisateur(st.st_uid, proprietaire, sizeof proprietaire);
        printf(messageDe(s).format, NOM_FICHIER, proprietaire);
        return;
    }
    if (s == Situation::echecEcriture && raisonEcriture != 0) {
        printf("pb ecriture fichier %s : %s\n", NOM_FICHIER, texteRaison(raisonEcriture));
        return;
    }
    printf(messageDe(s).format, NOM_FICHIER);
}

void terminer(Situation s) {
    signaler(s);
    exit(statutDe(s));
}

void signalerNature(mode_t mode) { signalerNatureDe(NOM_FICHIER, mode); }

void signalerNatureDe(const char* nom, mode_t mode) {
    printf("%s n'est pas un fichier ordinaire : %s\n", nom, nature(mode));
}

void signalerFaute(long ligne, const char* motif) {
    printf("%s, ligne %ld : %s, fichier non réécrit\n", NOM_FICHIER, ligne, motif);
}

void signalerSortieImpossible(const char* programme, const char* quoi, int raison) {
    fprintf(stderr, "%s : écriture %s impossible", programme, quoi);
    if (raison != 0) fprintf(stderr, " : %s", strerror(raison));
    fputc('\n', stderr);
    fflush(stderr);
}
