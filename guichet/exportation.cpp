// exportation.cpp - candidatures --export: the register read without the
// lock, written as CSV into a temporary file beside the destination, put
// on disk, then renamed over it.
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

#include "socle/attributs.h"
#include "socle/descripteurs.h"
#include "part2/fichier.h"
#include "socle/identite.h"
#include "socle/memoire.h"
#include "socle/messages.h"
#include "socle/parallele.h"
#include "socle/parcours.h"
#include "socle/signaux.h"
#include "socle/tampon.h"
#include "socle/vidage.h"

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

// Room for a text field quoted, every byte of it a doubled quote.
constexpr size_t PLACE_CHAMP = 2 * (TAILLE_TEXTE - 1) + 2;
// The candidate's fields and the ";" between them.
constexpr size_t PLACE_CANDIDAT = PLACE_ENTIER + 2 * PLACE_CHAMP + 4 * PLACE_MOYENNE + 6;
// ";" then the choice's fields, then the line end.
constexpr size_t PLACE_CHOIX = 2 * PLACE_CHAMP + 2 * PLACE_ENTIER + 4 + 2;

inline bool aGuillemeter(const char* texte, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const char c = texte[i];
        if (c == ';' || c == '"' || c == '\r' || c == '\n') return true;
    }
    return false;
}

// A text field, between double quotes (each one inside doubled) when it
// holds what would otherwise end it.
char* poserChamp(char* p, const char* texte) {
    const size_t n = longueurTexte(texte);
    if (!aGuillemeter(texte, n)) {
        memcpy(p, texte, n);
        return p + n;
    }
    *p++ = '"';
    for (size_t i = 0; i < n; ++i) {
        if (texte[i] == '"') *p++ = '"';
        *p++ = texte[i];
    }
    *p++ = '"';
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
size_t poserCandidat(char* debut, const Candidat& c) {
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
    char debut[PLACE_CANDIDAT];
    const size_t n = poserCandidat(debut, c);
    if (c.choix == nullptr) {
        char* p = reserverMorceau(m, n + sizeof CSV_SANS_CHOIX - 1);
        memcpy(p, debut, n);
        memcpy(p + n, CSV_SANS_CHOIX, sizeof CSV_SANS_CHOIX - 1);
        conclureMorceau(m, p + n + sizeof CSV_SANS_CHOIX - 1);
        return;
    }
    for (const MaillonChoix* ch = c.choix; ch != nullptr; ch = ch->suiv) {
        char* p = reserverMorceau(m, n + PLACE_CHOIX);
        memcpy(p, debut, n);
        conclureMorceau(m, poserChoix(p + n, ch->ch));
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
bool ecrireParTours(int fd, const Ordre& o) {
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
bool ecrireParLesLiens(int fd, ListeCandidat l) {
    Morceau m;
    bool ok = true;
    for (const MaillonCandidat* c = l; ok && c != nullptr; c = c->suiv) {
        formaterCandidat(m, c->cand);
        if (m.taille < (size_t{1} << 20) && c->suiv != nullptr) continue;
        ok = ecrireTout(fd, m.octets, m.taille);
        m.taille = 0;
    }
    const int raison = errno;
    free(m.octets);
    errno = raison;
    return ok;
}

// ---------------------------------------------------------------- the register read

// The register exported lives as long as the process, which hands its
// memory back whole at its end; held here so that it stays reachable to
// the very end, where a leak checker looks.
ListeCandidat registreExporte = nullptr;

// The names of the register's own files, which an export must not take.
constexpr const char* NOMS_DU_REGISTRE[] = {NOM_FICHIER, "part2.don.tmp", "part2.don.verrou"};

// The directory that holds `chemin`.
std::string dossierDe(const std::string& chemin) {
    const size_t barre = chemin.rfind('/');
    return barre == std::string::npos ? "." : barre == 0 ? "/" : chemin.substr(0, barre);
}

bool memeFichier(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether `fichier` is part2.don (by any name) or names one of the
// register's files in the working directory, made or not.
bool estDuRegistre(const std::string& fichier) {
    struct stat a, b;
    if (stat(fichier.c_str(), &a) == 0 && stat(NOM_FICHIER, &b) == 0 && memeFichier(a, b)) return true;
    const std::string nom = fichier.substr(fichier.rfind('/') + 1);  // npos + 1 is 0
    bool nomDuRegistre = false;
    for (const char* n : NOMS_DU_REGISTRE) nomDuRegistre = nomDuRegistre || nom == n;
    return nomDuRegistre && stat(dossierDe(fichier).c_str(), &a) == 0 && stat(".", &b) == 0 && memeFichier(a, b);
}

// Reads part2.don into registreExporte; false, after the line that says
// why, when it is not a regular file, cannot be opened or cannot be read
// faithfully: an export of what was read would pass for the whole.
bool lireRegistre(Ordre& ordre) {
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
    registreExporte = chargerRegistre(f, n, &erreur, &ordre);
    if (!erreur.presente) return true;
    AfficherErreurChargement(erreur);
    return false;
}

// ---------------------------------------------------------------- the file written

// An export under way.
struct Export {
    const char* fichier = nullptr;  // as the user named it, for the messages
    std::string cible;              // the file replaced: `fichier`, or the one its link leads to
    std::string temporaire;
    bool forcer = false;
    bool existe = false;            // `cible` is a regular file, of stat `ancien`
    struct stat ancien {};
    int fd = -1;
    Vidage vidage;    // puts the file on disk while it is written
    Signaux signaux;  // held from the open of the temporary file to its rename
    int raison = 0;   // errno of the first failure
};

// A link stays a link: the file it leads to is the one replaced. One that
// leads nowhere is replaced itself.
std::string cibleDe(const char* fichier) {
    struct stat st;
    if (lstat(fichier, &st) != 0 || !S_ISLNK(st.st_mode)) return fichier;
    char* vers = realpath(fichier, nullptr);
    if (vers == nullptr) return fichier;
    std::string cible = vers;
    free(vers);
    return cible;
}

// Keeps the reason of the first failure, for the line that reports it.
bool echouer(Export& e, int raison) {
    if (e.raison == 0) e.raison = raison != 0 ? raison : EIO;
    return false;
}

// Opens the temporary file beside the target, its name the process's own
// so that two exports to one file do not share it.
bool ouvrirTemporaire(Export& e) {
    e.cible = cibleDe(e.fichier);
    struct stat st;
    e.existe = stat(e.cible.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    if (e.existe) e.ancien = st;
    e.temporaire = e.cible + ".tmp" + std::to_string(getpid());
    tenirSignaux(e.signaux);
    // A file of that name is a killed run's: this process's number was its own.
    (void)unlink(e.temporaire.c_str());
    e.fd = open(e.temporaire.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, e.existe ? 0600 : 0666);
    if (e.fd < 0) {
        relacherSignaux(e.signaux);
        return echouer(e, errno);
    }
    commencerVidage(e.vidage, e.fd);
    return true;
}

// The CSV of the register, into the temporary file; false, with the
// reason, on the first failed write.
bool ecrireCsv(Export& e, ListeCandidat l, const Ordre& ordre) {
    const bool ok = ecrireTout(e.fd, EN_TETE, sizeof EN_TETE - 1) &&
                    (ordre.noeuds != nullptr ? ecrireParTours(e.fd, ordre) : ecrireParLesLiens(e.fd, l));
    return ok || echouer(e, errno);
}

// Renames the temporary file over the target, or, without --force, to a
// name still free: a file made there since the check is not replaced.
int renommer(const Export& e) {
    if (e.forcer) return rename(e.temporaire.c_str(), e.cible.c_str());
    if (renameat2(AT_FDCWD, e.temporaire.c_str(), AT_FDCWD, e.cible.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    // A file system without it: a hard link is refused as well on a name taken.
    if (link(e.temporaire.c_str(), e.cible.c_str()) != 0) return -1;
    unlink(e.temporaire.c_str());
    return 0;
}

// The directory of `cible`, so that the rename is on disk too; done, a
// failure cannot be undone.
void mettreRenommageSurDisque(const std::string& cible) {
    const int fd = open(dossierDe(cible).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)fsync(fd);
    close(fd);
}

// Puts the file on disk, with the mode of the one it replaces, and in
// its place; false, the temporary file removed, on any failure.
bool terminer(Export& e, bool ecrit) {
    // Its thread must end whatever happened; the kernel tells a lost
    // write-back to one flush only, so a failed one is the export's.
    const bool vide = finirVidage(e.vidage);
    bool ok = ecrit;
    if (ok && !vide) ok = echouer(e, EIO);
    if (ok && e.existe && !garderAttributsEtMode(e.fd, e.cible.c_str(), e.ancien)) ok = echouer(e, errno);
    if (ok && fsync(e.fd) != 0) ok = echouer(e, errno);
    if (close(e.fd) != 0 && ok) ok = echouer(e, errno);
    if (ok && renommer(e) != 0) ok = echouer(e, errno);
    if (!ok) unlink(e.temporaire.c_str());
    relacherSignaux(e.signaux);
    if (ok) mettreRenommageSurDisque(e.cible);
    return ok;
}

size_t compterCandidats(ListeCandidat l) {
    size_t n = 0;
    for (; l != nullptr; l = l->suiv) ++n;
    return n;
}

void signalerExiste(const char* fichier) {
    printf("%s existe déjà : ajouter --force pour le remplacer\n", fichier);
}

}  // namespace

int exporterRegistre(const char* fichier, bool forcer) {
    nommerSortie("du compte rendu");
    if (estDuRegistre(fichier)) {
        printf("%s est un fichier du registre : exporter dans un autre fichier\n", fichier);
        return STATUT_ECHEC;
    }
    struct stat st;
    if (!forcer && lstat(fichier, &st) == 0) {
        signalerExiste(fichier);
        return STATUT_ECHEC;
    }
    Ordre ordre;  // the nodes in list order, for slices on the threads
    if (!lireRegistre(ordre)) {
        libererOrdre(ordre);
        return STATUT_ECHEC;
    }
    // The array spares a walk by the links, which would wait on each node.
    const size_t candidats = ordre.noeuds != nullptr ? ordre.nombre : compterCandidats(registreExporte);
    Export e;
    e.fichier = fichier;
    e.forcer = forcer;
    bool ok = false;
    try {
        ok = ouvrirTemporaire(e) && terminer(e, ecrireCsv(e, registreExporte, ordre));
    } catch (const std::bad_alloc&) {
        plusDeMemoire();
    }
    libererOrdre(ordre);
    if (!ok) {
        if (e.raison == EEXIST && !forcer) signalerExiste(fichier);
        else printf("exportation dans %s impossible : %s\n", fichier, strerror(e.raison));
        return STATUT_ECHEC;
    }
    printf("%zu candidat%s exporté%s dans %s\n", candidats, candidats == 1 ? "" : "s", candidats == 1 ? "" : "s",
           fichier);
    return 0;
}
