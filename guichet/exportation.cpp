// exportation.cpp - candidatures --export: the register read without the
// lock, written as CSV through the replace of a file (remplacement.h).
#include "guichet/exportation.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "guichet/ecran.h"
#include "part2/fichier.h"
#include "part2/textes.h"
#include "socle/attributs.h"
#include "socle/descripteurs.h"
#include "socle/identite.h"
#include "socle/memoire.h"
#include "socle/messages.h"
#include "socle/parallele.h"
#include "socle/parcours.h"
#include "socle/remplacement.h"
#include "socle/tampon.h"
#include "socle/verrou.h"

namespace {

// ---------------------------------------------------------------- the lines

// The byte order mark tells a spreadsheet the file is UTF-8: without it,
// one set to French reads the accents as Windows-1252.
constexpr char EN_TETE[] =
    "\xEF\xBB\xBF"
    "Numéro;Nom;Prénom;Moyenne maths;Moyenne français;Moyenne anglais;Moyenne spécialité;"
    "Ville;Département;Valeur 1;Valeur 2\r\n";
constexpr char FIN_DE_LIGNE[] = "\r\n";
constexpr char CSV_SANS_CHOIX[] = ";;;;\r\n";

// Room for a text field quoted, every byte of it a doubled quote, and the
// apostrophe that keeps a spreadsheet from reading a formula in it.
constexpr size_t PLACE_CHAMP = 2 * (TAILLE_TEXTE - 1) + 3;
// The candidate's fields and the ";" between them.
constexpr size_t PLACE_CSV_CANDIDAT = PLACE_ENTIER + 2 * PLACE_CHAMP + 4 * PLACE_MOYENNE + 6;
// ";" then the choice's fields, then the line end.
constexpr size_t PLACE_CSV_CHOIX = 2 * PLACE_CHAMP + 2 * PLACE_ENTIER + 4 + 2;

inline bool aGuillemeter(const char* texte, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const char c = texte[i];
        if (c == ';' || c == '"' || c == '\r' || c == '\n') return true;
    }
    return false;
}

// What a spreadsheet takes for the start of a formula (=, +, -, @) or
// drops before one (a tab, a carriage return): "=HYPERLINK(...)" would be a
// live link, "+33612" a number.
inline bool commenceCommeUneFormule(const char* texte) {
    const char c = texte[0];
    return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r';
}

inline bool aUneInsecable(const char* texte, size_t n) {
    return memchr(texte, 0xA0, n) != nullptr;  // the second byte of C2 A0; rare otherwise
}

// A text field, between double quotes (each one inside doubled) when it
// holds what would otherwise end it. A field a spreadsheet would read as a
// formula begins with an apostrophe, which LibreOffice and Excel show and
// never evaluate. The no-break spaces of a surname or a city are plain
// spaces, as a filter typed in the spreadsheet has them.
char* poserChamp(char* p, const char* texte) {
    const size_t n = longueurTexte(texte);
    const bool formule = commenceCommeUneFormule(texte);
    if (!formule && !aUneInsecable(texte, n) && !aGuillemeter(texte, n)) {
        memcpy(p, texte, n);
        return p + n;
    }
    const bool guillemets = aGuillemeter(texte, n);
    if (guillemets) *p++ = '"';
    if (formule) *p++ = '\'';
    for (size_t i = 0; i < n; ++i) {
        if (texte[i] == '\xC2' && i + 1 < n && texte[i + 1] == '\xA0') {
            *p++ = ' ';
            ++i;
            continue;
        }
        if (texte[i] == '"') *p++ = '"';
        *p++ = texte[i];
    }
    if (guillemets) *p++ = '"';
    return p;
}

// "%.2f" with a decimal comma: a spreadsheet set to French reads "12.50"
// as text, or as a date.
char* poserMoyenneCsv(char* p, float v) {
    const size_t n = formaterMoyenne(p, v);
    if (n >= 3 && p[n - 3] == '.') p[n - 3] = ',';  // infinities and NaN have none
    return p + n;
}

// The candidate's fields, without line end: the start of each of its lines.
size_t poserCandidatCsv(char* debut, const Candidat& c) {
    char* p = poserEntier(debut, c.numero);
    p = poserChamp(poserOctet(p, ';'), c.nom);
    p = poserChamp(poserOctet(p, ';'), c.prenom);
    for (float moyenne : {c.moyMaths, c.moyFrancais, c.moyAnglais, c.moySpecialite})
        p = poserMoyenneCsv(poserOctet(p, ';'), moyenne);
    return static_cast<size_t>(p - debut);
}

char* poserChoix(char* p, const Choix& c) {
    p = poserChamp(poserOctet(p, ';'), c.ville);
    p = poserChamp(poserOctet(p, ';'), c.departement);
    p = poserEntier(poserOctet(p, ';'), c.valeur1);
    p = poserEntier(poserOctet(p, ';'), c.valeur2);
    memcpy(p, FIN_DE_LIGNE, 2);
    return p + 2;
}

// ---------------------------------------------------------------- the slices

// The bytes of a slice of the register, grown as it is formatted.
struct Morceau {
    char* octets = nullptr;  // malloc'd
    size_t taille = 0;
    size_t capacite = 0;
    size_t lignes = 0;  // of the CSV formatted into it since it was last emptied
};

// Room for `n` more bytes: where they go.
char* reserverMorceau(Morceau& m, size_t n) {
    if (m.taille + n > m.capacite) {
        const size_t capacite = std::max(m.capacite * 2, m.taille + n + (size_t{1} << 16));
        char* octets = static_cast<char*>(realloc(m.octets, capacite));
        if (octets == nullptr) plusDeMemoire();
        m.octets = octets;
        m.capacite = capacite;
    }
    return m.octets + m.taille;
}

void conclureMorceau(Morceau& m, const char* fin) { m.taille = static_cast<size_t>(fin - m.octets); }

// The lines of one candidate: one a choice, or one with the choice fields empty.
void formaterCandidat(Morceau& m, const Candidat& c) {
    char debut[PLACE_CSV_CANDIDAT];
    const size_t n = poserCandidatCsv(debut, c);
    if (c.choix == nullptr) {
        char* p = reserverMorceau(m, n + sizeof CSV_SANS_CHOIX - 1);
        memcpy(p, debut, n);
        memcpy(p + n, CSV_SANS_CHOIX, sizeof CSV_SANS_CHOIX - 1);
        conclureMorceau(m, p + n + sizeof CSV_SANS_CHOIX - 1);
        ++m.lignes;
        return;
    }
    for (const MaillonChoix* ch = c.choix; ch != nullptr; ch = ch->suiv) {
        char* p = reserverMorceau(m, n + PLACE_CSV_CHOIX);
        memcpy(p, debut, n);
        conclureMorceau(m, poserChoix(p + n, ch->ch));
        ++m.lignes;
    }
}

void libererMorceaux(Morceau* morceaux, size_t n) {
    for (size_t i = 0; i < n; ++i) free(morceaux[i].octets);
}

// Candidates a slice, and slices a round: two rounds' bytes are held at
// once, one written while the next is formatted, some 30 MB.
constexpr size_t PAR_TRANCHE = 2048;
constexpr size_t TRANCHES_MAX = 2 * PROCESSEURS_MAX;

// Writes `n` bytes whatever each call takes; false, errno set, on a failure.
bool ecrireTout(int fd, const char* p, size_t n) {
    while (n > 0) {
        const ssize_t k = write(fd, p, n);
        if (k < 0 && errno == EINTR) continue;
        if (k < 0) return false;
        if (k == 0) {
            errno = EIO;
            return false;
        }
        p += k;
        n -= static_cast<size_t>(k);
    }
    return true;
}

// The slices of a round, formatted on the threads: the walk waits on
// memory, the nodes lying in file order, and the threads' waits overlap.
struct TourDExport {
    const Ordre* ordre = nullptr;
    size_t debut = 0;  // the round's first candidate
    size_t tranches = 0;
    Morceau morceaux[TRANCHES_MAX];
    void operator()(size_t i) {
        Morceau& m = morceaux[i];
        m.taille = 0;
        m.lignes = 0;
        const size_t premier = debut + i * PAR_TRANCHE;
        const size_t fin = std::min(premier + PAR_TRANCHE, ordre->nombre);
        for (size_t k = premier; k < fin; ++k) {
            prechargerOrdre(*ordre, k);
            formaterCandidat(m, ordre->noeuds[k]->cand);
        }
    }
};

// The writing of a round, on a thread of its own while the next one is
// formatted: the file takes the bytes at one pace, however many threads
// make them, so the formatting hides behind it.
struct EcritureCsv {
    int fd = -1;
    const TourDExport* tour = nullptr;
    bool ok = true;
    int raison = 0;
    Aide aide;
};

void* ecrireTour(void* p) {
    EcritureCsv& e = *static_cast<EcritureCsv*>(p);
    for (size_t i = 0; e.ok && i < e.tour->tranches; ++i) {
        e.ok = ecrireTout(e.fd, e.tour->morceaux[i].octets, e.tour->morceaux[i].taille);
        if (!e.ok) e.raison = errno;
    }
    return nullptr;
}

// Waits for the round being written, if any; false when it failed.
bool attendreEcriture(EcritureCsv& e) {
    if (e.aide.pile != nullptr) attendreAide(e.aide);
    e.tour = nullptr;
    return e.ok;
}

// Formats the rounds in turn into the two tours, each written while the
// next is formatted (in the calling thread when no thread can be had).
bool ecrireParTours(int fd, const Ordre& o, size_t& lignes) {
    static TourDExport tours[2];  // their buffers reused from round to round
    const size_t tranches = std::min(TRANCHES_MAX, static_cast<size_t>(2 * processeursDisponibles()));
    EcritureCsv e;
    e.fd = fd;
    size_t k = 0;
    for (size_t debut = 0; debut < o.nombre; debut += tranches * PAR_TRANCHE, k ^= 1) {
        TourDExport& tour = tours[k];
        tour.ordre = &o;
        tour.debut = debut;
        tour.tranches = std::min(tranches, (o.nombre - debut + PAR_TRANCHE - 1) / PAR_TRANCHE);
        enParallele(tour.tranches, tour);
        for (size_t i = 0; i < tour.tranches; ++i) lignes += tour.morceaux[i].lignes;
        if (!attendreEcriture(e)) break;
        e.tour = &tour;
        if (!lancerAide(e.aide, ecrireTour, &e)) ecrireTour(&e);
    }
    const bool ok = attendreEcriture(e);
    for (TourDExport& t : tours) {
        libererMorceaux(t.morceaux, TRANCHES_MAX);
        t = TourDExport{};
    }
    errno = e.raison;
    return ok;
}

// The same by the links, where there is no array of the nodes.
bool ecrireParLesLiens(int fd, ListeCandidat l, size_t& lignes) {
    Morceau m;
    bool ok = true;
    for (const MaillonCandidat* c = l; ok && c != nullptr; c = c->suiv) {
        formaterCandidat(m, c->cand);
        if (m.taille < (size_t{1} << 20) && c->suiv != nullptr) continue;
        ok = ecrireTout(fd, m.octets, m.taille);
        m.taille = 0;
    }
    lignes += m.lignes;
    const int raison = errno;
    free(m.octets);
    errno = raison;
    return ok;
}

// ---------------------------------------------------------------- the register read

// Reads part2.don into `l`; false, after the line that says why, when it
// is not a regular file, cannot be opened or cannot be read faithfully: an
// export of what was read would pass for the whole. The register lives as
// long as the process, which hands its memory back whole at its end; its
// nodes stay reachable from their pools, where a leak checker looks.
bool lireRegistre(ListeCandidat& l, Ordre& ordre) {
    Identite identite;
    FILE* f = nullptr;
    mode_t type = 0;
    switch (ouvrirEnLecture(NOM_FICHIER, lireNom(NOM_FICHIER), identite, f, type)) {
    case Lecture::ouvert: break;
    case Lecture::absent: return true;
    case Lecture::pasOrdinaire:
        signalerNature(type);
        return false;
    case Lecture::refuse:
        signaler(Situation::refusee);
        return false;
    }
    int n = 0;
    ErreurChargement erreur;
    l = chargerRegistre(f, n, &erreur, &ordre);
    if (!erreur.presente) return true;
    AfficherErreurChargement(erreur);
    return false;
}

// ---------------------------------------------------------------- the file written

// Whether the destination examined into `m` refuses the export, after the
// line that says why: one of the register's files, under any name (its
// own temporary file included, which the replace would take for a killed
// run's), what is not a regular file, or a file there without --force.
bool destinationRefusee(const char* fichier, bool forcer, Remplacement& m) {
    mode_t type = 0;
    const EtatDestination etat = examinerDestination(m, fichier, type);
    if (fichierDuRegistre(m.cible) || fichierDuRegistre(m.cible + ".tmp")) {
        printf(textes::EXPORT_DU_REGISTRE, fichier);
        return true;
    }
    switch (etat) {
    case EtatDestination::nouvelle: return false;
    case EtatDestination::fichier:
        if (forcer) return false;
        printf(textes::EXPORT_EXISTE, fichier);
        return true;
    case EtatDestination::pasOrdinaire:
    case EtatDestination::sansFichier: signalerNatureDe(fichier, type); return true;
    case EtatDestination::inaccessible: break;
    }
    printf(textes::EXPORT_IMPOSSIBLE, fichier, raisonEnFrancais(m.raison));
    return true;
}

// The line for a replace that could not be opened.
void signalerOuverture(const char* fichier, Situation s, const Remplacement& m) {
    char proprietaire[64];
    switch (s) {
    case Situation::temporaireRepertoire: printf(textes::EXPORT_TEMPORAIRE_REPERTOIRE, m.cible.c_str()); return;
    case Situation::temporaireAutrui: printf(textes::EXPORT_TEMPORAIRE_AUTRUI, m.cible.c_str()); return;
    case Situation::groupePerdu: printf(textes::EXPORT_GROUPE_PERDU, fichier); return;
    case Situation::proprietairePerdu:
        nommerUtilisateur(m.ancien.st_uid, proprietaire, sizeof proprietaire);
        printf(textes::EXPORT_PROPRIETAIRE_PERDU, fichier, proprietaire);
        return;
    case Situation::occupe: printf(textes::EXPORT_OCCUPE, fichier); return;
    case Situation::plusDeMemoire: plusDeMemoire();
    default: printf(textes::EXPORT_IMPOSSIBLE, fichier, raisonEnFrancais(m.raison != 0 ? m.raison : EIO)); return;
    }
}

// The CSV of the register, into the temporary file, and its count of
// lines, the header's included; false, errno set, on the first failed write.
bool ecrireCsv(int fd, ListeCandidat l, const Ordre& ordre, size_t& lignes) {
    lignes = 1;
    return ecrireTout(fd, EN_TETE, sizeof EN_TETE - 1) &&
           (ordre.noeuds != nullptr ? ecrireParTours(fd, ordre, lignes) : ecrireParLesLiens(fd, l, lignes));
}

size_t compterCandidats(ListeCandidat l) {
    size_t n = 0;
    for (; l != nullptr; l = l->suiv) ++n;
    return n;
}

// The rows a spreadsheet holds: the lines past them it drops.
constexpr size_t LIGNES_TABLEUR = 1048576;

}  // namespace

int exporterRegistre(const char* fichier, bool forcer) {
    nommerSortie("du compte rendu");
    Remplacement m;
    try {
        if (destinationRefusee(fichier, forcer, m)) return STATUT_ECHEC;
    } catch (const std::bad_alloc&) {
        plusDeMemoire();
    }
    ListeCandidat registre = nullptr;
    Ordre ordre;  // the nodes in list order, for slices on the threads
    if (!lireRegistre(registre, ordre)) {
        libererOrdre(ordre);
        return STATUT_ECHEC;
    }
    // The array spares a walk by the links, which would wait on each node.
    const size_t candidats = ordre.noeuds != nullptr ? ordre.nombre : compterCandidats(registre);
    const Situation ouverture = ouvrirRemplacement(m);
    if (ouverture != Situation::aucune) {
        libererOrdre(ordre);
        signalerOuverture(fichier, ouverture, m);
        return STATUT_ECHEC;
    }
    size_t lignes = 0;
    const bool ecrit = ecrireCsv(m.fd, registre, ordre, lignes);
    if (!ecrit) m.raison = errno != 0 ? errno : EIO;
    libererOrdre(ordre);
    // Without --force, onto a name still free: a file made there since the check is kept.
    if (!finirRemplacement(m, ecrit) || !mettreEnPlace(m, forcer)) {
        if (m.raison == EEXIST && !forcer) printf(textes::EXPORT_EXISTE, fichier);
        else printf(textes::EXPORT_IMPOSSIBLE, fichier, raisonEnFrancais(m.raison));
        return STATUT_ECHEC;
    }
    printf(textes::EXPORT_FAIT, candidats, candidats == 1 ? "" : "s", candidats == 1 ? "" : "s", fichier);
    if (lignes > LIGNES_TABLEUR)
        printf(textes::EXPORT_TROP_DE_LIGNES, enGroupes(static_cast<long long>(lignes - LIGNES_TABLEUR)).c_str());
    return 0;
}
