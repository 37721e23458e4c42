// fichier.cpp - the application file "part2.don": its loader and its writer.
//
// The file is text, one field a line, every line ending in a line feed:
//
//   line                 content                    written with    read with
//   header               N, the number of blocks    "%d\n"          "%d"
//   candidate 1          numero                     "%d\n"          "%d %s%*c" (takes line 2 too)
//   candidate 2          nom, one word              "%s\n"
//   candidate 3          prenom, may hold spaces    "%s\n"          a line read
//   candidate 4          the four averages          "%.2f\t %.2f\t %.2f\t %.2f\n"
//                                                                   "%f %f %f %f %d%*c" (and line 5)
//   candidate 5          nbChoix                    "%d\n"
//   choice 1             ville, one word            "%s\n"          "%s%*c"
//   choice 2             departement                "%s\n"          a line read
//   choice 3             valeur1                    "%d\n"          "%d %d%*c" (and line 4)
//   choice 4             valeur2                    "%d\n"
//
// Each candidate block is followed by exactly nbChoix choice blocks (none
// when it is 0 or negative). Text fields hold at most 19 bytes. Example, one
// candidate with one choice:
//
//   1\n12\nDupont\nJean Marc\n12.50\t 14.00\t 9.75\t 15.00\n1\nLyon\nInformatique\n0\n0\n
//
// The loader reads with the scans above, so any white space may stand
// between numbers. It refuses what it cannot read back faithfully (see
// Defaut below): the check pass then leaves the file as it is.
#include <cerrno>
#include <algorithm>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "parallele.h"
#include "parcours.h"
#include "part2.h"
#include "texte.h"
#include "verrou.h"

namespace {

// ---------------------------------------------------------------- faults

struct Rubrique {
    const char* nom;
    bool feminin;  // for the agreement of "manquant", "suivi"
};

const Rubrique NUMERO{"numéro", false};
const Rubrique NOM{"nom", false};
const Rubrique PRENOM{"prénom", false};
const Rubrique MOYENNE{"moyenne", true};
const Rubrique NB_CHOIX{"nombre de choix", false};
const Rubrique VILLE{"ville", true};
const Rubrique DEPARTEMENT{"département", false};
const Rubrique VALEUR{"valeur", true};
const Rubrique EN_TETE{"nombre de candidats", false};

enum class Defaut {
    aucun,
    lecture,        // a directive failed: see `lu`
    suiviDeTexte,   // a surname or city followed by something else than its line end
    blocsManquants, // the file ends before the number of blocks its header announces
    apresDernier,   // something else than white space after the last block
};

struct Faute {
    Defaut defaut = Defaut::aucun;
    Lu lu = Lu::ok;
    const Rubrique* rubrique = nullptr;
    long ligne = 0;
};

// Where the reader stands, as a line of the file: at the end of input after
// a final line feed, that is the last line, not the empty one after it.
long ligneCourante(Lecteur& l) {
    if (l.cur != nullptr && l.cur == l.fin && l.cur[-1] == '\n' && regarder(l) < 0)
        return l.ligne - 1;
    return l.ligne;
}

bool noter(Faute& f, Lecteur& l, Defaut d, Lu lu, const Rubrique* r) {
    f.defaut = d;
    f.lu = lu;
    f.rubrique = r;
    f.ligne = ligneCourante(l);
    return false;
}

// Checks the outcome of one directive; records a fault and returns false on failure.
bool verifier(Lu lu, Faute& f, Lecteur& l, const Rubrique& r) {
    return lu == Lu::ok || noter(f, l, Defaut::lecture, lu, &r);
}

// The French line that describes a fault.
void decrire(const Faute& f, int annonces, int lus, char (&motif)[96]) {
    const char* e = f.rubrique != nullptr && f.rubrique->feminin ? "e" : "";
    const char* nom = f.rubrique != nullptr ? f.rubrique->nom : "";
    switch (f.defaut) {
    case Defaut::aucun:
        motif[0] = '\0';
        return;
    case Defaut::suiviDeTexte:
        snprintf(motif, sizeof motif, "%s suivi%s d'autre chose que la fin de ligne", nom, e);
        return;
    case Defaut::blocsManquants:
        snprintf(motif, sizeof motif, "fin du fichier après %d des %d candidats annoncés", lus, annonces);
        return;
    case Defaut::apresDernier:
        snprintf(motif, sizeof motif, "texte après le dernier candidat");
        return;
    case Defaut::lecture:
        break;
    }
    switch (f.lu) {
    case Lu::fin: snprintf(motif, sizeof motif, "%s manquant%s", nom, e); break;
    case Lu::invalide: snprintf(motif, sizeof motif, "%s illisible", nom); break;
    case Lu::horsLimites: snprintf(motif, sizeof motif, "%s hors limites", nom); break;
    case Lu::tropLong: snprintf(motif, sizeof motif, "%s de plus de 19 octets", nom); break;
    case Lu::erreurES: snprintf(motif, sizeof motif, "erreur de lecture"); break;
    case Lu::ok: motif[0] = '\0'; break;
    }
}

// ---------------------------------------------------------------- blocks

// "%*c" after a surname or a city: the byte must be its line end. At the end
// of input the line read that follows reports the missing line.
bool finirMot(Lecteur& l, Faute& f, const Rubrique& r) {
    int c = regarder(l);
    if (c == '\n') prendre(l);
    else if (c >= 0) return noter(f, l, Defaut::suiviDeTexte, Lu::ok, &r);
    return true;
}

// A choice block in its usual shape, in one go over the bytes at hand with
// the directives' own fast paths; on anything else nothing is taken (the
// fields may have been written) and the directives read the block.
bool lireBlocChoixAuVol(Lecteur& l, Choix& c) {
    const unsigned char* const debut = l.cur;
    const long ligne = l.ligne;
    if (sauterBlancsAuVol(l) && motRapide(l, c.ville) && finDeLigneAuVol(l) && ligneRapide(l, c.departement) &&
        sauterBlancsAuVol(l) && entierRapide(l, c.valeur1) && sauterBlancsAuVol(l) &&
        entierRapide(l, c.valeur2) && octetAuVol(l))
        return true;
    l.cur = debut;
    l.ligne = ligne;
    return false;
}

// The same for the fixed fields of a candidate block.
bool lireFixesAuVol(Lecteur& l, Candidat& c) {
    const unsigned char* const debut = l.cur;
    const long ligne = l.ligne;
    if (sauterBlancsAuVol(l) && entierRapide(l, c.numero) && sauterBlancsAuVol(l) && motRapide(l, c.nom) &&
        finDeLigneAuVol(l) && ligneRapide(l, c.prenom) && sauterBlancsAuVol(l) && reelRapide(l, c.moyMaths) &&
        sauterBlancsAuVol(l) && reelRapide(l, c.moyFrancais) && sauterBlancsAuVol(l) &&
        reelRapide(l, c.moyAnglais) && sauterBlancsAuVol(l) && reelRapide(l, c.moySpecialite) &&
        sauterBlancsAuVol(l) && entierRapide(l, c.nbChoix) && octetAuVol(l))
        return true;
    l.cur = debut;
    l.ligne = ligne;
    return false;
}

// One choice block: "%s%*c", a line read, "%d %d%*c".
bool lireBlocChoix(Lecteur& l, Choix& c, Faute& f) {
    if (lireBlocChoixAuVol(l, c)) return true;
    return verifier(lireMot(l, c.ville), f, l, VILLE) && finirMot(l, f, VILLE) &&
           verifier(lireLigne(l, c.departement), f, l, DEPARTEMENT) &&
           verifier(lireEntier(l, c.valeur1), f, l, VALEUR) &&
           verifier(lireEntier(l, c.valeur2), f, l, VALEUR) && (sauterOctet(l), true);
}

// The averages and the count of choices: "%f %f %f %f %d%*c".
bool lireMoyennesEtNombre(Lecteur& l, Candidat& c, Faute& f) {
    return verifier(lireReel(l, c.moyMaths), f, l, MOYENNE) &&
           verifier(lireReel(l, c.moyFrancais), f, l, MOYENNE) &&
           verifier(lireReel(l, c.moyAnglais), f, l, MOYENNE) &&
           verifier(lireReel(l, c.moySpecialite), f, l, MOYENNE) &&
           verifier(lireEntier(l, c.nbChoix), f, l, NB_CHOIX) && (sauterOctet(l), true);
}

// A candidate's choices, when there are few, are read into an array, put
// in department order there, and only then given nodes, one after the
// other: the nodes of a list then lie in memory in list order, which the
// walks of the listing and of the writer count on (parcours.h).
constexpr int CHOIX_EN_TABLEAU = 16;

bool lireChoixEnTableau(Lecteur& l, Candidat& c, Faute& f) {
    Choix lus[CHOIX_EN_TABLEAU];
    for (int k = 0; k < c.nbChoix; ++k) {
        Choix ch{};
        if (!lireBlocChoix(l, ch, f)) return false;
        int j = k;
        // Strictly greater only move: equal departments keep file order.
        for (; j > 0 && strcmp(lus[j - 1].departement, ch.departement) > 0; --j) lus[j] = lus[j - 1];
        lus[j] = ch;
    }
    MaillonChoix** queue = &c.choix;
    for (int k = 0; k < c.nbChoix; ++k) {
        *queue = CreerMaillonChoix(lus[k]);
        queue = &(*queue)->suiv;
    }
    return true;
}

// The choice blocks of `c`, in department order. On a fault the choices
// read so far are freed.
bool lireChoixDe(Lecteur& l, Candidat& c, Faute& f) {
    c.choix = nullptr;
    if (c.nbChoix <= CHOIX_EN_TABLEAU) return lireChoixEnTableau(l, c, f);
    MaillonChoix** queue = &c.choix;
    for (int k = 0; k < c.nbChoix; ++k) {
        Choix ch{};
        if (!lireBlocChoix(l, ch, f)) {
            LibererListeChoix(c.choix);
            c.choix = nullptr;
            return false;
        }
        *queue = CreerMaillonChoix(ch);
        queue = &(*queue)->suiv;
    }
    c.choix = TrierListeChoix(c.choix);
    return true;
}

// One candidate block with its choices. `fin` is set when the input ends
// where a block would begin.
bool lireBlocCandidat(Lecteur& l, Candidat& c, Faute& f, bool& fin) {
    fin = false;
    if (lireFixesAuVol(l, c)) return lireChoixDe(l, c, f);
    Lu lu = lireEntier(l, c.numero);
    fin = lu == Lu::fin;
    return verifier(lu, f, l, NUMERO) && verifier(lireMot(l, c.nom), f, l, NOM) &&
           finirMot(l, f, NOM) && verifier(lireLigne(l, c.prenom), f, l, PRENOM) &&
           lireMoyennesEtNombre(l, c, f) && lireChoixDe(l, c, f);
}

// The candidate blocks after the header, in file order. Stops at the first fault.
ListeCandidat lireBlocs(Lecteur& l, int annonces, Faute& f, int& lus) {
    ListeCandidat tete = nullptr;
    MaillonCandidat** queue = &tete;
    for (lus = 0; lus < annonces; ++lus) {
        Candidat c{};
        bool fin = false;
        if (!lireBlocCandidat(l, c, f, fin)) {
            if (fin) f.defaut = Defaut::blocsManquants;
            break;
        }
        *queue = CreerMaillonCandidat(c);
        queue = &(*queue)->suiv;
    }
    return tete;
}

// ---------------------------------------------------------------- reading in parts
//
// A big file is read in parts side by side, a thread a part, each with its
// own reader and its own node pools. The thread of a part finds the first
// line at or after the part's start where a whole candidate block reads,
// then reads blocks until one would start at or past the part's end, and
// notes where that one starts; the thread of the first part starts with
// the header. The parts agree when each one stopped exactly where the next
// began, the last one read up to white space and the end of the file, and
// the blocks number what the header announces. A block reads the same from
// wherever its start is reached, so from the header on each part then
// starts on a true block, whatever look-alikes the file holds; a part's
// count alone would not tell a false start whose blocks rejoin the true
// ones. The register is then the parts' blocks
// end to end, as reading from the start would give. Anything else (a fault,
// a start that was not one, an odd layout) and the parts are dropped: the
// file is read again from the start in one go, which finds and reports
// what is wrong as always. Only regular files are read this way.

constexpr off_t OCTETS_MIN_PARTIE = off_t{1} << 20;  // smaller parts are not worth a thread
constexpr size_t LECTURE_PARTIE = size_t{256} << 10;  // each part's read buffer

struct Partie {
    off_t debut = 0;      // the part's bytes: [debut, fin)
    off_t fin = 0;
    bool derniere = false;
    off_t premier = -1;   // where its first block starts (after the first part)
    off_t suivant = -1;   // where the block after its last one starts
    ListeCandidat tete = nullptr;
    MaillonCandidat** queue = &tete;
    long blocs = 0;
    int annonces = 0;     // first part: the header
    bool lue = false;     // read to its end without a fault
    ReservesDeFil* reserves = nullptr;
    Candidat enCours{};   // the block being read: its choices are freed when the heap fails
};

void ajouter(Partie& p, const Candidat& c) {
    *p.queue = CreerMaillonCandidat(c);
    p.queue = &(*p.queue)->suiv;
    ++p.blocs;
}

// Moves the reader just past the next line feed; false when there is none.
bool allerALaLigne(Lecteur& l) {
    for (int c; (c = regarder(l)) >= 0;) {
        prendre(l);
        if (c == '\n') return true;
    }
    return false;
}

// The first line at or after the part's start where a whole block reads;
// the block is the part's first. Lines that start no block usually fail at
// their first field; the bytes that failed tries read are counted, and past
// the part's own size the part gives up, so that no file makes the search
// cost more than reading it.
bool trouverPremierBloc(Lecteur& l, Partie& p) {
    placerLecteur(l, p.debut - 1);  // a line starts at `debut` when a line feed is just before
    off_t lusEnVain = 0;
    while (lusEnVain <= p.fin - p.debut && allerALaLigne(l)) {
        const off_t ici = positionDe(l);
        if (ici >= p.fin && !p.derniere) return false;  // the part holds no start
        Candidat& c = p.enCours = Candidat{};
        Faute f;
        bool fin = false;
        if (lireBlocCandidat(l, c, f, fin)) {
            p.premier = ici;
            ajouter(p, c);
            c.choix = nullptr;  // the node holds them now
            return true;
        }
        lusEnVain += positionDe(l) - ici;
        placerLecteur(l, ici);
    }
    return false;
}

// Reads part `p`'s blocks into its list, from the reader `l`.
void lireBlocsDeLaPartie(Lecteur& l, Partie& p) {
    bool depart;
    if (p.debut == 0) {  // the first part: the header, then its first block
        depart = lireEntier(l, p.annonces) == Lu::ok && p.annonces > 0;
    } else {
        depart = trouverPremierBloc(l, p);
    }
    while (depart) {
        const off_t ici = positionDe(l);
        if (!p.derniere && ici >= p.fin) {
            p.suivant = ici;
            p.lue = true;
            break;
        }
        if (p.derniere) {
            sauterBlancs(l);
            if (regarder(l) < 0) {
                p.lue = !l.erreurES;
                break;
            }
        }
        Candidat& c = p.enCours = Candidat{};
        Faute f;
        bool fin = false;
        if (!lireBlocCandidat(l, c, f, fin)) break;
        ajouter(p, c);
        c.choix = nullptr;
    }
}

// Reads part `p`'s blocks into its list, on the calling thread. When the
// heap fails the part is left unread: the file is then read in one go,
// which alone may end the run with "pb malloc".
void lirePartie(int fd, Partie& p) {
    Lecteur l;
    if (ouvrirLecteurA(l, fd, p.debut, LECTURE_PARTIE)) {
        try {
            lireBlocsDeLaPartie(l, p);
        } catch (const std::bad_alloc&) {
            LibererListeChoix(p.enCours.choix);  // a list whole up to the node that failed
            p.enCours.choix = nullptr;
            p.lue = false;
        }
    }
    fermerLecteur(l);
}

// Whether the parts read give the register that reading from the start would.
bool partiesDAccord(const Partie* parties, int nombre) {
    long blocs = 0;
    for (int k = 0; k < nombre; ++k) {
        if (!parties[k].lue) return false;
        if (k + 1 < nombre && parties[k].suivant != parties[k + 1].premier) return false;
        blocs += parties[k].blocs;
    }
    return blocs == parties[0].annonces;
}

// Reads the whole file of `f` in parts when it is a big regular file and
// there are processors for it; true, with the blocks in file order and the
// header, when the parts agree. `f` is left as it was.
bool lireEnParties(FILE* f, ListeCandidat& lus, int& annonces) {
    const int fd = fileno(f);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // A stream not at the start of its file goes on from where it stands, in one go.
    if (ftello(f) != 0) return false;
    const off_t taille = st.st_size;
    const int nombre = static_cast<int>(std::min<off_t>(processeursDisponibles(), taille / OCTETS_MIN_PARTIE));
    if (nombre < 2) return false;
    Partie parties[PROCESSEURS_MAX];
    bool pret = true;
    for (int k = 0; k < nombre; ++k) {
        parties[k].debut = taille / nombre * k;
        parties[k].fin = k + 1 < nombre ? taille / nombre * (k + 1) : taille;
        parties[k].derniere = k + 1 == nombre;
        parties[k].reserves = creerReservesDeFil();
        pret = pret && parties[k].reserves != nullptr;
    }
    auto lireTache = [&](size_t k) {
        travaillerAvec(parties[k].reserves);
        lirePartie(fd, parties[k]);
        travaillerAvec(nullptr);
    };
    if (pret) enParallele(static_cast<size_t>(nombre), lireTache);
    const bool accord = pret && partiesDAccord(parties, nombre);
    for (int k = 0; k < nombre; ++k) {
        verserReserves(parties[k].reserves);
        if (!accord) LibererListeCandidat(parties[k].tete);
    }
    if (!accord) return false;
    lus = nullptr;
    MaillonCandidat** queue = &lus;
    for (int k = 0; k < nombre; ++k) {
        if (parties[k].tete == nullptr) continue;
        *queue = parties[k].tete;
        queue = parties[k].queue;
    }
    annonces = parties[0].annonces;
    return true;
}

// ---------------------------------------------------------------- writing

constexpr size_t PLACE_CANDIDAT = 2 * PLACE_ENTIER + 2 * PLACE_TEXTE + 4 * PLACE_MOYENNE + 8;
constexpr size_t PLACE_CHOIX = 2 * PLACE_TEXTE + 2 * PLACE_ENTIER + 4;

void ecrireChoixFichier(Tampon& t, ListeChoix l) {
    for (; l != nullptr; l = l->suiv) {
        char* p = place(t, PLACE_CHOIX);
        p = poserOctet(poserTexte(p, l->ch.ville), '\n');
        p = poserOctet(poserTexte(p, l->ch.departement), '\n');
        p = poserOctet(poserEntier(p, l->ch.valeur1), '\n');
        p = poserOctet(poserEntier(p, l->ch.valeur2), '\n');
        conclure(t, p);
    }
}

// The averages are separated by a tab and a space in the file.
char* poserSeparateur(char* p) { return poserOctet(poserOctet(p, '\t'), ' '); }

// One candidate block and its choice blocks.
void ecrireNoeudFichier(Tampon& t, const MaillonCandidat* m) {
    const Candidat& c = m->cand;
    char* p = place(t, PLACE_CANDIDAT);
    p = poserOctet(poserEntier(p, c.numero), '\n');
    p = poserOctet(poserTexte(p, c.nom), '\n');
    p = poserOctet(poserTexte(p, c.prenom), '\n');
    p = poserSeparateur(poserMoyenne(p, c.moyMaths));
    p = poserSeparateur(poserMoyenne(p, c.moyFrancais));
    p = poserSeparateur(poserMoyenne(p, c.moyAnglais));
    p = poserOctet(poserMoyenne(p, c.moySpecialite), '\n');
    p = poserOctet(poserEntier(p, c.nbChoix), '\n');
    conclure(t, p);
    ecrireChoixFichier(t, c.choix);
}

void ecrireCandidatsFichier(Tampon& t, ListeCandidat l) {
    Eclaireur e;
    partir(e, l);
    for (; l != nullptr; l = l->suiv) {
        avancer(e);
        ecrireNoeudFichier(t, l);
    }
}

[[noreturn]] void echecOuverture() {
    puts("pb ouv fichier part2.don");
    exit(-1);
}

[[noreturn]] void echecEcriture(const std::string& temporaire) {
    unlink(temporaire.c_str());
    puts("pb ecriture fichier part2.don");
    exit(-1);
}

// The old file must itself accept writing: renaming over it would replace
// a read-only file in a writable directory. Fills `st` when it exists.
enum class Cible { absente, inscriptible, refusee };

Cible examinerCible(const std::string& cible, struct stat& st) {
    int fd = open(cible.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? Cible::absente : Cible::refusee;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    close(fd);
    return ok ? Cible::inscriptible : Cible::refusee;
}

}  // namespace

// ---------------------------------------------------------------- operations

ListeCandidat Chargementlistecandidat(FILE* f, ListeCandidat l, int& n, ErreurChargement* erreur) {
    return FusionListeCandidat(l, chargerRegistre(f, n, erreur, nullptr));
}

ListeCandidat chargerRegistre(FILE* f, int& n, ErreurChargement* erreur, Ordre* ordre) {
    ListeCandidat lus = nullptr;
    int annonces = 0;
    if (lireEnParties(f, lus, annonces)) {
        fclose(f);
        n = annonces;
        if (erreur != nullptr) *erreur = ErreurChargement{};
        return TrierCandidatsCharges(lus, ordre);
    }
    Lecteur lecteur;
    ouvrirLecteur(lecteur, f, true);
    Faute faute;
    int nombreLus = 0;
    Lu lu = lireEntier(lecteur, annonces);
    if (lu == Lu::ok) {
        n = annonces;
        lus = lireBlocs(lecteur, annonces, faute, nombreLus);
        if (faute.defaut == Defaut::aucun) {
            sauterBlancs(lecteur);
            if (regarder(lecteur) >= 0) noter(faute, lecteur, Defaut::apresDernier, Lu::ok, nullptr);
        }
    } else if (lu != Lu::fin) {  // an empty or all-white file is the empty register
        verifier(lu, faute, lecteur, EN_TETE);
    }
    if (faute.defaut == Defaut::aucun && lecteur.erreurES)
        noter(faute, lecteur, Defaut::lecture, Lu::erreurES, nullptr);
    fermerLecteur(lecteur);
    fclose(f);
    if (erreur != nullptr) {
        erreur->presente = faute.defaut != Defaut::aucun;
        erreur->ligne = faute.ligne;
        decrire(faute, annonces, nombreLus, erreur->motif);
    }
    return TrierCandidatsCharges(lus, ordre);
}

Choix lireC(FILE* f) {
    Lecteur l;
    ouvrirLecteur(l, f, false);
    Choix c{};
    Faute faute;
    lireBlocChoix(l, c, faute);
    fermerLecteur(l);
    return c;
}

Candidat lireCa(FILE* f) {
    Lecteur l;
    ouvrirLecteur(l, f, false);
    Candidat c{};
    Faute faute;
    (void)(verifier(lireEntier(l, c.numero), faute, l, NUMERO) && sauterOctet(l) &&
           verifier(lireLigne(l, c.nom), faute, l, NOM) &&
           verifier(lireLigne(l, c.prenom), faute, l, PRENOM) && lireMoyennesEtNombre(l, c, faute));
    fermerLecteur(l);
    c.choix = nullptr;
    return c;
}

void saveChx(ListeChoix l, FILE* f) {
    Tampon t;
    t.flux = f;
    ecrireChoixFichier(t, l);
    viderTampon(t);
}

void saveC(ListeCandidat l, FILE* f) {
    Tampon t;
    t.flux = f;
    ecrireCandidatsFichier(t, l);
    viderTampon(t);
}

namespace {

// A save under way: the new version goes to a temporary file beside the
// old one, is flushed to disk, and only then renamed over it: at every
// instant the file is either the old version or the complete new one.
// Only the holder of the register's lock saves, so the temporary file is
// its own: one left there was left by a holder that was killed.
struct Sauvegarde {
    Registre* registre = nullptr;
    std::string temporaire;  // made before anything is written
    struct stat ancien {};
    bool existe = false;
    int fd = -1;
};

// How opening a save went. Opening prints nothing and never ends the
// process: the check pass opens before its listing and reports after it.
enum class Ouverture {
    ouverte,
    refusee,      // "part2.don" cannot be written: "pb ouv fichier part2.don"
    sansMemoire,  // the heap failed while the paths were made: "pb malloc"
};

// Opens the temporary file of the register `r` holds; nothing is created
// unless it is opened.
Ouverture ouvrirSauvegarde(Sauvegarde& s, Registre& r) {
    s.registre = &r;
    if (r.verrou < 0 || r.cible.empty()) return Ouverture::refusee;
    try {
        s.temporaire = r.cible + ".tmp";
    } catch (const std::bad_alloc&) {
        return Ouverture::sansMemoire;
    }
    const Cible etat = examinerCible(r.cible, s.ancien);
    if (etat == Cible::refusee) return Ouverture::refusee;
    s.existe = etat == Cible::inscriptible;
    unlink(s.temporaire.c_str());  // left by a run that was killed
    s.fd = open(s.temporaire.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                s.existe ? 0600 : 0666);
    return s.fd >= 0 ? Ouverture::ouverte : Ouverture::refusee;
}

// Ends the process as Save does when it cannot open.
[[noreturn]] void echecSauvegarde(Ouverture o) {
    if (o == Ouverture::sansMemoire) {
        fputs("pb malloc", stdout);
        exit(-1);
    }
    echecOuverture();
}

// Writes out what `t` holds, gives the new file the old one's owner and
// mode, puts it on disk and renames it over the old one, if part2.don is
// still the file the register describes; false, with the temporary file
// removed, when it is not. On any failure the temporary file is removed,
// the old one stays, and the process ends with -1.
bool terminerSauvegarde(Sauvegarde& s, Tampon& t) {
    bool ok = viderTampon(t);
    if (s.existe) {
        // Owner first: changing it may clear the set-id bits that chmod sets.
        if (s.ancien.st_uid != geteuid() || s.ancien.st_gid != getegid())
            (void)fchown(s.fd, s.ancien.st_uid, s.ancien.st_gid);  // allowed only to some
        ok = ok && fchmod(s.fd, s.ancien.st_mode & 07777) == 0;
    }
    ok = ok && fsync(s.fd) == 0;
    // As late as can be: a program that ignores the lock may have written since the load.
    if (ok && !registreInchange(*s.registre)) {
        close(s.fd);
        unlink(s.temporaire.c_str());
        return false;
    }
    if (ok) noterSauvegarde(*s.registre, s.fd);  // rename keeps the inode, size and times
    ok = close(s.fd) == 0 && ok;
    if (!ok || rename(s.temporaire.c_str(), s.registre->cible.c_str()) != 0) echecEcriture(s.temporaire);
    (void)fsync(s.registre->verrou);  // the rename is done; a failure here cannot be undone
    return true;
}

}  // namespace

bool sauverRegistre(Registre& r, ListeCandidat l, int n) {
    Sauvegarde s;
    const Ouverture o = ouvrirSauvegarde(s, r);
    if (o != Ouverture::ouverte) echecSauvegarde(o);
    Tampon t;
    t.fd = s.fd;
    ecrireEntier(t, n);
    ecrireOctet(t, '\n');
    ecrireCandidatsFichier(t, l);
    return terminerSauvegarde(s, t);
}

// Holds the register for the length of the save alone: nothing was read
// through it, so there is nothing to compare.
void Save(ListeCandidat l, int n) {
    Registre r;
    if (!prendreRegistre(r)) exit(-1);
    sauverRegistre(r, l, n);
    rendreRegistre(r);
}

namespace {

// The listing's form of a record differs from the file's only in its
// separators: the averages are separated by a tab alone, and every field of
// a choice is followed by a space before its line end. So each record is
// formatted once, for the file, and the listing copied from those bytes.
// These are the listing's layouts of AffC and AffCh; the same bytes are
// checked against AffListeCandidat by the tests of the check pass.
void ecrireNoeudDeuxFois(Tampon& console, Tampon& fichier, const MaillonCandidat* m) {
    const Candidat& c = m->cand;
    char* const f0 = place(fichier, PLACE_CANDIDAT);
    char* f = poserOctet(poserEntier(f0, c.numero), '\n');
    f = poserOctet(poserTexte(f, c.nom), '\n');
    f = poserOctet(poserTexte(f, c.prenom), '\n');
    char* moyennes[5];  // where each average starts, then the end of the last
    moyennes[0] = f;
    f = poserSeparateur(poserMoyenne(f, c.moyMaths));
    moyennes[1] = f;
    f = poserSeparateur(poserMoyenne(f, c.moyFrancais));
    moyennes[2] = f;
    f = poserSeparateur(poserMoyenne(f, c.moyAnglais));
    moyennes[3] = f;
    f = poserMoyenne(f, c.moySpecialite);
    moyennes[4] = f;
    f = poserOctet(f, '\n');
    f = poserOctet(poserEntier(f, c.nbChoix), '\n');
    conclure(fichier, f);

    char* l = place(console, PLACE_CANDIDAT + 8);
    const size_t tete = static_cast<size_t>(moyennes[0] - f0);
    memcpy(l, f0, tete);
    l += tete;
    for (int i = 0; i < 3; ++i) {
        const size_t n = static_cast<size_t>(moyennes[i + 1] - moyennes[i]) - 1;  // without the space
        memcpy(l, moyennes[i], n);
        l += n;
    }
    const size_t reste = static_cast<size_t>(f - moyennes[3]);
    memcpy(l, moyennes[3], reste);
    l += reste;
    if (c.choix == nullptr) {
        memcpy(l, "whybitch", 8);
        l += 8;
    }
    conclure(console, l);

    for (const MaillonChoix* ch = c.choix; ch != nullptr; ch = ch->suiv) {
        char* const g0 = place(fichier, PLACE_CHOIX);
        char* fins[4];  // the line end of each field
        char* g = poserTexte(g0, ch->ch.ville);
        fins[0] = g;
        g = poserTexte(poserOctet(g, '\n'), ch->ch.departement);
        fins[1] = g;
        g = poserEntier(poserOctet(g, '\n'), ch->ch.valeur1);
        fins[2] = g;
        g = poserEntier(poserOctet(g, '\n'), ch->ch.valeur2);
        fins[3] = g;
        g = poserOctet(g, '\n');
        conclure(fichier, g);

        char* k = place(console, PLACE_CHOIX + 8);
        const char* depuis = g0;
        for (char* fin : fins) {
            const size_t n = static_cast<size_t>(fin - depuis);
            memcpy(k, depuis, n);
            k += n;
            *k++ = ' ';
            *k++ = '\n';
            depuis = fin + 1;
        }
        conclure(console, k);
    }
}

// ---------------------------------------------------------------- the walk in slices
//
// With the nodes in an array, the walk is cut into slices of TRANCHE
// candidates. Threads format slices side by side, each into a slot of a
// ring of buffers of its own, and whichever thread completes the slice due
// next writes it out, then any that follow it already done: the bytes
// reach the console and the file in list order, as from one walk. A slice
// waits for its slot until the slice that used it before has been written.

constexpr size_t TRANCHE = 256;  // about 40 KB of listing: most slices fit a slot whole

struct Tranche {
    Tampon console;
    Tampon fichier;
    size_t reprise = 0;  // first node left for the writer: the slice's end when it fit whole
    bool faite = false;
};

struct Ecriture {
    Ecriture(const Ordre& o, Tranche* a, size_t taille)
        : ordre(o), anneau(a), tailleAnneau(taille), tranches((o.nombre + TRANCHE - 1) / TRANCHE) {}
    const Ordre& ordre;
    Tranche* anneau;
    size_t tailleAnneau;
    size_t tranches;
    std::mutex verrou;
    std::condition_variable slotLibre;
    size_t ecrites = 0;           // slices written out, in order
    bool ecrivainPresent = false; // a thread is writing out slices
    bool erreurConsole = false;   // carried from slot to slot, as one buffer would
    bool erreurFichier = false;
    off_t ecrits = 0;             // bytes of the file written out by whole slots
    off_t envoyes = 0;            // up to there, their writing to disk has been started
};

// The disk starts on what is written while the walk goes on: the fsync at
// the end then waits for the last few megabytes only, not the whole file.
// A hint: when it fails, the fsync does all the work, as without it.
constexpr off_t ENVOI_DISQUE = off_t{8} << 20;

void envoyerAuDisque(Ecriture& e, int fd) {
    if (e.ecrits - e.envoyes < ENVOI_DISQUE) return;
    // To the end of the file: the bytes of a slice that flushed on its own
    // are not counted in `ecrits`, but go with the next ones.
    (void)sync_file_range(fd, e.envoyes, 0, SYNC_FILE_RANGE_WRITE);
    e.envoyes = e.ecrits;
}

// Whether node `m` fits in the slot without a flush: ecrireNoeudDeuxFois
// asks each buffer for at most this much room.
bool tientDans(const Tranche& t, const MaillonCandidat* m) {
    size_t console = t.console.taille + PLACE_CANDIDAT + 8 + 8;
    size_t fichier = t.fichier.taille + PLACE_CANDIDAT;
    for (const MaillonChoix* c = m->cand.choix; c != nullptr && console <= Tampon::CAPACITE; c = c->suiv) {
        console += PLACE_CHOIX + 8;
        fichier += PLACE_CHOIX;
    }
    return console <= Tampon::CAPACITE && fichier <= Tampon::CAPACITE;
}

// Formats slice `s` into its slot, up to the first node that does not fit;
// the writer does the rest.
void formaterTranche(const Ordre& o, size_t s, Tranche& t) {
    const size_t fin = std::min((s + 1) * TRANCHE, o.nombre);
    size_t i = s * TRANCHE;
    for (; i < fin; ++i) {
        prechargerOrdre(o, i);
        if (!tientDans(t, o.noeuds[i])) break;
        ecrireNoeudDeuxFois(t.console, t.fichier, o.noeuds[i]);
    }
    t.reprise = i;
}

// Writes slice `s` out; whatever did not fit in the slot is formatted now,
// the buffers flushing as they fill.
void ecrireTranche(Ecriture& e, size_t s, Tranche& t) {
    t.console.erreur = e.erreurConsole;
    t.fichier.erreur = e.erreurFichier;
    const size_t fin = std::min((s + 1) * TRANCHE, e.ordre.nombre);
    for (size_t i = t.reprise; i < fin; ++i) ecrireNoeudDeuxFois(t.console, t.fichier, e.ordre.noeuds[i]);
    e.erreurConsole = !viderTampon(t.console);
    e.ecrits += static_cast<off_t>(t.fichier.taille);
    e.erreurFichier = !viderTampon(t.fichier);
    envoyerAuDisque(e, t.fichier.fd);
}

void traiterTranche(Ecriture& e, size_t s) {
    Tranche& t = e.anneau[s % e.tailleAnneau];
    std::unique_lock<std::mutex> verrou(e.verrou);
    e.slotLibre.wait(verrou, [&] { return s - e.ecrites < e.tailleAnneau; });
    verrou.unlock();
    formaterTranche(e.ordre, s, t);
    verrou.lock();
    t.faite = true;
    if (e.ecrivainPresent) return;  // it will come to this slice
    e.ecrivainPresent = true;
    while (e.ecrites < e.tranches && e.anneau[e.ecrites % e.tailleAnneau].faite) {
        const size_t due = e.ecrites;
        Tranche& prete = e.anneau[due % e.tailleAnneau];
        verrou.unlock();
        ecrireTranche(e, due, prete);
        verrou.lock();
        prete.faite = false;
        ++e.ecrites;
        e.slotLibre.notify_all();
    }
    e.ecrivainPresent = false;
}

// The walk of AfficherEtSauver through `o`; false, having done nothing,
// when there is no memory for the slots.
bool ecrireEnTranches(const Ordre& o, Tampon& console, Tampon& fichier) {
    const size_t tailleAnneau = 2 * static_cast<size_t>(processeursDisponibles());
    std::unique_ptr<Tranche[]> anneau(new (std::nothrow) Tranche[tailleAnneau]);
    if (anneau == nullptr) return false;
    for (size_t k = 0; k < tailleAnneau; ++k) {
        anneau[k].console.flux = console.flux;
        anneau[k].fichier.fd = fichier.fd;
    }
    // What the caller's buffers hold goes first.
    Ecriture e(o, anneau.get(), tailleAnneau);
    e.erreurConsole = !viderTampon(console);
    e.erreurFichier = !viderTampon(fichier);
    auto tache = [&e](size_t s) { traiterTranche(e, s); };
    enParallele(e.tranches, tache);
    console.erreur = e.erreurConsole;
    fichier.erreur = e.erreurFichier;
    return true;
}

}  // namespace

// One walk for both: the listing and the file read the same nodes in the
// same order, so the second reading finds them in the cache. The temporary
// file is opened before the listing, but what is printed, and when the
// process ends, is as for AffListeCandidat, then `apres`, then Save.
void AfficherEtSauver(ListeCandidat l, int n, const char* apres, const Ordre* ordre, Registre* registre) {
    Registre local;  // without a register held, for the save alone, as Save
    if (registre == nullptr) {
        if (!prendreRegistre(local)) exit(-1);
        registre = &local;
    }
    Sauvegarde s;
    const Ouverture o = ouvrirSauvegarde(s, *registre);
    const bool ouverte = o == Ouverture::ouverte;
    Tampon fichier;
    fichier.fd = s.fd;
    if (ouverte) {
        ecrireEntier(fichier, n);
        ecrireOctet(fichier, '\n');
    }
    Tampon console;
    console.flux = stdout;
    if (!ouverte || ordre == nullptr || ordre->noeuds == nullptr || !ecrireEnTranches(*ordre, console, fichier)) {
        Eclaireur e;
        partir(e, l);
        for (; l != nullptr; l = l->suiv) {
            avancer(e);
            if (ouverte) ecrireNoeudDeuxFois(console, fichier, l);
            else ecrireNoeudListing(console, l);
        }
    }
    viderTampon(console);
    puts(apres);
    if (!ouverte) echecSauvegarde(o);
    if (!terminerSauvegarde(s, fichier)) {
        puts(REGISTRE_MODIFIE);
        exit(-1);
    }
    rendreRegistre(local);
}
