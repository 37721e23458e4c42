// parties.cpp - the reading in parts: where each part starts, and whether
// the parts agree.
//
// The outcome is the reading from the start, or nothing. Each part has its
// own reader and its own node pools. Its thread finds the first line at or
// after the part's start where a whole candidate block reads, then reads
// blocks until one would start at or past the part's end, and notes where
// that one starts; the thread of the first part starts with the header.
// The parts agree when each one stopped exactly where the next began, the
// last one read up to white space and the end of the file, and the blocks
// number what the header announces. A block reads the same from wherever
// its start is reached, so from the header on each part then starts on a
// true block, whatever look-alikes the file holds; a part's count alone
// would not tell a false start whose blocks rejoin the true ones. Anything
// else (a fault, a start that was not one, an odd layout) and the parts
// are dropped. Only regular files are read this way.
#include "socle/parties.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <sys/stat.h>
#include <sys/types.h>

#include "socle/blocs.h"
#include "socle/lecteur.h"
#include "socle/noeuds.h"
#include "socle/parallele.h"

namespace {

constexpr off_t OCTETS_MIN_PARTIE = off_t{1} << 20;  // smaller parts are not worth a thread
constexpr size_t LECTURE_PARTIE = size_t{256} << 10;  // each part's read buffer

// Each part on cache lines of its own: its thread writes into it at every
// block (the block being read, the tail of the list), and parts side by
// side in an array would otherwise share lines between threads.
struct alignas(64) Partie {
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
    std::atomic<bool>* abandon = nullptr;  // set by the first part that fails: the others stop
};

// Bytes a part scans between two looks at whether another part has failed.
constexpr off_t OCTETS_ENTRE_REGARDS = off_t{1} << 16;

bool abandonnee(const Partie& p) { return p.abandon->load(std::memory_order_relaxed); }

void ajouterALaPartie(Partie& p, const Candidat& c) {
    *p.queue = creerNoeud(c);
    p.queue = &(*p.queue)->suiv;
    ++p.blocs;
}

// Moves the reader just past the next line feed; false when there is none
// before the part's end (a part without one holds no block start, and the
// parts then cannot agree), or another part has failed.
bool allerALaLigne(Lecteur& l, const Partie& p) {
    off_t vus = 0;
    for (int c; (c = regarder(l)) >= 0;) {
        prendre(l);
        if (c == '\n') return true;
        if (++vus % OCTETS_ENTRE_REGARDS == 0 && (abandonnee(p) || (!p.derniere && positionDe(l) > p.fin)))
            return false;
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
    while (lusEnVain <= p.fin - p.debut && allerALaLigne(l, p)) {
        const off_t ici = positionDe(l);
        if (ici >= p.fin && !p.derniere) return false;  // the part holds no start
        Candidat& c = p.enCours = Candidat{};
        Faute f;
        bool fin = false;
        if (lireBlocCandidat(l, c, f, fin)) {
            p.premier = ici;
            ajouterALaPartie(p, c);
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
    while (depart && !abandonnee(p)) {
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
        ajouterALaPartie(p, c);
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
    if (!p.lue) p.abandon->store(true, std::memory_order_relaxed);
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

// Whether the file begins as a register does: a header, then a whole first
// block. One that does not is read in one go, which stops at its first
// fault at once, rather than split into parts that would each search their
// bytes for a block.
bool commenceCommeUnRegistre(int fd) {
    Lecteur l;
    bool oui = false;
    if (ouvrirLecteurA(l, fd, 0, LECTURE_PARTIE)) {
        int annonces = 0;
        Candidat c{};
        Faute f;
        bool fin = false;
        oui = lireEntier(l, annonces) == Lu::ok && annonces > 0 && lireBlocCandidat(l, c, f, fin);
        LibererListeChoix(c.choix);
    }
    fermerLecteur(l);
    return oui;
}

}  // namespace

bool lireEnParties(FILE* f, ListeCandidat& lus, int& annonces) {
    const int fd = fileno(f);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // A stream not at the start of its file goes on from where it stands, in one go.
    if (ftello(f) != 0) return false;
    const off_t taille = st.st_size;
    const int nombre = static_cast<int>(std::min<off_t>(processeursDisponibles(), taille / OCTETS_MIN_PARTIE));
    if (nombre < 2 || !commenceCommeUnRegistre(fd)) return false;
    std::atomic<bool> abandon{false};
    Partie parties[PROCESSEURS_MAX];
    bool pret = true;
    for (int k = 0; k < nombre; ++k) {
        parties[k].debut = taille / nombre * k;
        parties[k].fin = k + 1 < nombre ? taille / nombre * (k + 1) : taille;
        parties[k].derniere = k + 1 == nombre;
        parties[k].abandon = &abandon;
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
