// liste.cpp - the register: node allocation, the ordered lists, the lookups
// and the console listing.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "parallele.h"
#include "parcours.h"
#include "part2.h"
#include "texte.h"

namespace {

// Nodes come from blocks of many nodes rather than one heap chunk each: a
// register of millions of nodes then costs little more than its records.
// Freed nodes are reused; when no node of a kind is alive any more, its
// blocks go back to the heap. Sanitizer builds take one heap chunk per node
// (PART2_NOEUD_PAR_NOEUD) so that every misuse of a node is caught.

template <class Maillon>
struct Reserve {
    Maillon* libres = nullptr;   // freed nodes, linked through suiv
    char* prochain = nullptr;    // room left in the newest block
    char* finBloc = nullptr;
    void* blocs = nullptr;       // every block, linked through its first word
    size_t vivants = 0;          // nodes handed out and not freed
    size_t tailleBloc = 64;      // nodes in the next block; grows to a cap
};

constexpr size_t ENTETE_BLOC = 16;  // the link to the next block, padded for alignment
constexpr size_t MAX_NOEUDS_BLOC = 65536;

template <class Maillon>
Maillon* allouer(Reserve<Maillon>& r) {
#ifdef PART2_NOEUD_PAR_NOEUD
    (void)r;
    return static_cast<Maillon*>(malloc(sizeof(Maillon)));
#else
    Maillon* m = r.libres;
    if (m != nullptr) {
        r.libres = m->suiv;
    } else {
        if (r.prochain == r.finBloc) {
            char* bloc = static_cast<char*>(malloc(ENTETE_BLOC + r.tailleBloc * sizeof(Maillon)));
            if (bloc == nullptr) return nullptr;
            memcpy(bloc, &r.blocs, sizeof r.blocs);
            r.blocs = bloc;
            r.prochain = bloc + ENTETE_BLOC;
            r.finBloc = r.prochain + r.tailleBloc * sizeof(Maillon);
            if (r.tailleBloc < MAX_NOEUDS_BLOC) r.tailleBloc *= 2;
        }
        m = reinterpret_cast<Maillon*>(r.prochain);
        r.prochain += sizeof(Maillon);
    }
    ++r.vivants;
    return m;
#endif
}

template <class Maillon>
void liberer(Reserve<Maillon>& r, Maillon* m) {
#ifdef PART2_NOEUD_PAR_NOEUD
    (void)r;
    free(m);
#else
    m->suiv = r.libres;
    r.libres = m;
    if (--r.vivants > 0) return;
    while (r.blocs != nullptr) {
        void* suivant;
        memcpy(&suivant, r.blocs, sizeof suivant);
        free(r.blocs);
        r.blocs = suivant;
    }
    r = Reserve<Maillon>{};
#endif
}

// The pools of a thread that makes nodes beside others (the loader's
// parts), poured into the shared ones once it is done.
template <class Maillon>
void verser(Reserve<Maillon>& vers, Reserve<Maillon>& r) {
    if (r.blocs != nullptr) {
        void* dernier = r.blocs;  // a pool has few blocks: they grow to a cap
        for (void* suivant; memcpy(&suivant, dernier, sizeof suivant), suivant != nullptr;) dernier = suivant;
        memcpy(dernier, &vers.blocs, sizeof vers.blocs);
        vers.blocs = r.blocs;
    }
    if (r.libres != nullptr) {
        Maillon* dernier = r.libres;
        while (dernier->suiv != nullptr) dernier = dernier->suiv;
        dernier->suiv = vers.libres;
        vers.libres = r.libres;
    }
    vers.vivants += r.vivants;
    r = Reserve<Maillon>{};  // the room left in its newest block goes with the blocks
}

Reserve<MaillonCandidat> reservePartageeCandidats;
Reserve<MaillonChoix> reservePartageeChoix;

}  // namespace

struct ReservesDeFil {
    Reserve<MaillonCandidat> candidats;
    Reserve<MaillonChoix> choix;
};

namespace {

thread_local ReservesDeFil* reservesDuFil = nullptr;  // nullptr: the shared pools

Reserve<MaillonCandidat>& reserveCandidats() {
    return reservesDuFil != nullptr ? reservesDuFil->candidats : reservePartageeCandidats;
}
Reserve<MaillonChoix>& reserveChoix() {
    return reservesDuFil != nullptr ? reservesDuFil->choix : reservePartageeChoix;
}

const char* cleDe(const MaillonCandidat* m) { return m->cand.nom; }
const char* cleDe(const MaillonChoix* m) { return m->ch.departement; }

// strcmp compares as unsigned bytes, which is the register's order.
template <class Maillon>
bool avant(const Maillon* a, const Maillon* b) {
    return strcmp(cleDe(a), cleDe(b)) < 0;
}

// Merges two sorted lists; on equal keys the node of `a` goes first, which
// keeps the sort stable when `a` holds the older nodes.
template <class Maillon>
Maillon* fusionner(Maillon* a, Maillon* b) {
    Maillon* tete = nullptr;
    Maillon** queue = &tete;
    while (a != nullptr && b != nullptr) {
        if (avant(b, a)) {
            *queue = b;
            b = b->suiv;
        } else {
            *queue = a;
            a = a->suiv;
        }
        queue = &(*queue)->suiv;
    }
    *queue = a != nullptr ? a : b;
    return tete;
}

// Bottom-up merge sort: allocates nothing, cannot fail, no recursion.
// Runs already in order are taken whole, so a sorted list costs one pass.
//
// Invariant: paliers[i] is empty or a sorted run, and every node in
// paliers[i] came before every node in paliers[j] for j < i and before the
// run in hand. Merging always puts the older run first.
// Only paliers[0, hauteur) are ever looked at, so a short list, such as a
// candidate's choices, costs no pass over all 64.
template <class Maillon>
Maillon* trier(Maillon* l) {
    Maillon* paliers[64];
    int hauteur = 0;
    while (l != nullptr) {
        Maillon* serie = l;
        Maillon* dernier = l;
        while (dernier->suiv != nullptr && !avant(dernier->suiv, dernier)) dernier = dernier->suiv;
        l = dernier->suiv;
        dernier->suiv = nullptr;
        int i = 0;
        for (; i < hauteur && i < 63 && paliers[i] != nullptr; ++i) {
            serie = fusionner(paliers[i], serie);
            paliers[i] = nullptr;
        }
        if (i == hauteur && hauteur < 64) paliers[hauteur++] = nullptr;
        paliers[i] = fusionner(paliers[i], serie);
    }
    Maillon* resultat = nullptr;
    for (int i = 0; i < hauteur; ++i)
        if (paliers[i] != nullptr) resultat = fusionner(paliers[i], resultat);
    return resultat;
}

// ---------------------------------------------------------------- sorting a loaded register
//
// A register sorted by its links lies in memory in file order, so every
// merge of a list sort jumps across the whole heap and waits on memory. A
// freshly loaded register is instead sorted as an array of keys, cut by the
// first two bytes of the surname into buckets that threads sort side by
// side, then relinked in that order. The nodes that the loader allocated lie
// in a few runs of consecutive nodes (the pool's blocks); a node's place is
// its rank in file order, found through those runs.

struct Troncon {
    MaillonCandidat* debut;  // first node of the run
    size_t premiere;         // place of that node; the run goes on to the next run's
};

struct Places {
    Troncon* troncons = nullptr;
    size_t nombreTroncons = 0;
};

// The node at place `j`.
MaillonCandidat* noeudA(const Places& p, size_t j) {
    // Binary search without branches: the runs are few and the places
    // asked for random, so a mispredicted branch would cost more than a step.
    const Troncon* t = p.troncons;
    for (size_t n = p.nombreTroncons; n > 1;) {
        const size_t moitie = n / 2;
        t = t[moitie].premiere <= j ? t + moitie : t;
        n -= moitie;
    }
    return t->debut + (j - t->premiere);
}

// A sort key: the first twelve bytes of the surname as big-endian numbers,
// which compare as the bytes do, unsigned; bytes from the zero byte on
// count as 0. Then the place, which keeps equal surnames in file order.
struct Cle {
    uint64_t tete;   // bytes 0 to 7
    uint32_t place;  // rank in file order
    uint32_t suite;  // bytes 8 to 11
};

// Marks the zero bytes of `x` (the lowest mark is the first zero byte).
uint64_t zerosDe(uint64_t x) { return (x - 0x0101010101010101ULL) & ~x & 0x8080808080808080ULL; }

Cle cleDeTri(const char* nom, uint32_t place) {
    uint64_t tete, suite = 0;
    memcpy(&tete, nom, sizeof tete);
    uint64_t zeros = zerosDe(tete);
    if (zeros != 0) {
        tete &= (uint64_t{1} << (__builtin_ctzll(zeros) & ~7)) - 1;
    } else {
        uint32_t quatre;
        memcpy(&quatre, nom + 8, sizeof quatre);
        suite = quatre | 0xffffffff00000000ULL;  // no mark from the bytes past the four
        zeros = zerosDe(suite);
        if (zeros != 0) suite &= (uint64_t{1} << (__builtin_ctzll(zeros) & ~7)) - 1;
        suite = __builtin_bswap32(static_cast<uint32_t>(suite));
    }
    return {__builtin_bswap64(tete), place, static_cast<uint32_t>(suite)};
}

// Twelve bytes of surname, then the place: two integer comparisons. Ties on
// the twelve bytes between longer surnames are settled afterwards.
bool avantCle(const Cle& a, const Cle& b) {
    if (a.tete != b.tete) return a.tete < b.tete;
    return (uint64_t{a.suite} << 32 | a.place) < (uint64_t{b.suite} << 32 | b.place);
}

// Surnames longer than twelve bytes that share their first twelve lie
// together after the sort, in file order: order each such group by the
// rest of the surname, stably, so that equal ones keep file order.
void departagerLongs(Cle* cles, size_t nombre, const Places& p) {
    for (size_t i = 0; i < nombre;) {
        size_t j = i + 1;
        while (j < nombre && cles[j].tete == cles[i].tete && cles[j].suite == cles[i].suite) ++j;
        if (j - i > 1 && (cles[i].suite & 0xff) != 0)
            std::stable_sort(cles + i, cles + j, [&p](const Cle& a, const Cle& b) {
                return strcmp(noeudA(p, a.place)->cand.nom + 12, noeudA(p, b.place)->cand.nom + 12) < 0;
            });
        i = j;
    }
}

// The bucket of a surname: its first two bytes, which are the top of its key.
constexpr size_t SEAUX = 65536;
size_t seauDe(const char* nom) {
    return static_cast<size_t>(static_cast<unsigned char>(nom[0])) << 8 |
           (nom[0] != '\0' ? static_cast<unsigned char>(nom[1]) : 0);
}

// Below this, the list sort is as fast and needs no array.
constexpr size_t MIN_CLES = 256;

// Counts the nodes of `l`, the runs of consecutive nodes and the surnames
// of each bucket; false when the list is already sorted.
bool mesurer(ListeCandidat l, size_t& nombre, size_t& troncons, uint32_t* comptes) {
    nombre = troncons = 0;
    bool enOrdre = true;
    for (MaillonCandidat* m = l; m != nullptr; m = m->suiv, ++nombre) {
        ++comptes[seauDe(m->cand.nom)];
        if (m->suiv != nullptr) {
            if (enOrdre && avant(m->suiv, m)) enOrdre = false;
            if (m->suiv != m + 1) ++troncons;
        } else {
            ++troncons;
        }
    }
    return !enOrdre;
}

// The keys of `l`, each put in its bucket (`comptes` turns from the bucket
// sizes into their ends), and the runs of its nodes.
void poserCles(ListeCandidat l, Cle* cles, uint32_t* comptes, Places& p) {
    uint32_t debut = 0;
    for (size_t s = 0; s < SEAUX; ++s) {
        const uint32_t taille = comptes[s];
        comptes[s] = debut;
        debut += taille;
    }
    uint32_t j = 0;
    MaillonCandidat* precedent = nullptr;
    for (MaillonCandidat* m = l; m != nullptr; precedent = m, m = m->suiv, ++j) {
        if (precedent == nullptr || m != precedent + 1) p.troncons[p.nombreTroncons++] = {m, j};
        cles[comptes[seauDe(m->cand.nom)]++] = cleDeTri(m->cand.nom, j);
    }
}

// Sorts each bucket; buckets are gathered into about TACHES_PAR_PROCESSEUR
// tasks a thread, so that a thread that drew small buckets takes more.
constexpr size_t TACHES_PAR_PROCESSEUR = 8;

void trierSeaux(Cle* cles, size_t nombre, const uint32_t* fins, const Places& p) {
    // Task k sorts the whole buckets in [bornes[k], bornes[k + 1]).
    uint32_t bornes[TACHES_PAR_PROCESSEUR * PROCESSEURS_MAX + 1];
    const size_t voulues = TACHES_PAR_PROCESSEUR * static_cast<size_t>(processeursDisponibles());
    const size_t part = nombre / voulues + 1;
    size_t taches = 0;
    bornes[0] = 0;
    for (size_t s = 0; s < SEAUX && taches + 1 < voulues; ++s)
        if (fins[s] - bornes[taches] >= part) bornes[++taches] = fins[s];
    if (bornes[taches] < nombre) bornes[++taches] = static_cast<uint32_t>(nombre);
    auto trierTache = [&](size_t k) {
        // The buckets of a task, one by one: a bucket is in its place already.
        uint32_t a = bornes[k];
        const uint32_t b = bornes[k + 1];
        while (a < b) {
            const uint32_t fin = *std::upper_bound(fins, fins + SEAUX, a);
            std::sort(cles + a, cles + fin, avantCle);
            departagerLongs(cles + a, fin - a, p);
            a = fin;
        }
    };
    enParallele(taches, trierTache);
}

// The nodes of `l` into `o`, by its links; `o` stays empty without memory.
void remplirOrdre(ListeCandidat l, Ordre& o) {
    size_t nombre = 0;
    for (const MaillonCandidat* m = l; m != nullptr; m = m->suiv) ++nombre;
    if (nombre == 0) return;
    o.noeuds = static_cast<MaillonCandidat**>(malloc(nombre * sizeof(MaillonCandidat*)));
    if (o.noeuds == nullptr) return;
    o.nombre = nombre;
    for (size_t i = 0; l != nullptr; l = l->suiv) o.noeuds[i++] = l;
}

// Where the keys do not serve: sorts `l` by its links unless it is in order
// already, then fills `ordre`, when asked for, by walking it.
ListeCandidat trierParLesLiens(ListeCandidat l, bool enOrdre, Ordre* ordre) {
    if (!enOrdre) l = trier(l);
    if (ordre != nullptr) remplirOrdre(l, *ordre);
    return l;
}

// Turns the sorted keys into their nodes, in the same memory: the i-th
// pointer takes bytes that only keys before the i-th held.
MaillonCandidat** noeudsDesCles(Cle* cles, size_t nombre, const Places& p) {
    char* const octets = reinterpret_cast<char*>(cles);
    for (size_t i = 0; i < nombre; ++i) {
        Cle c;
        memcpy(&c, octets + i * sizeof(Cle), sizeof c);
        MaillonCandidat* m = noeudA(p, c.place);
        memcpy(octets + i * sizeof m, &m, sizeof m);
    }
    void* plusPetit = realloc(octets, nombre * sizeof(MaillonCandidat*));
    return static_cast<MaillonCandidat**>(plusPetit != nullptr ? plusPetit : octets);
}

// For a register that will be walked by its links (the menu's listings and
// saves), the records are moved between the nodes instead, so that the
// i-th node in memory holds the i-th candidate and the walks read memory
// straight through. Place k takes the record of place cles[k].place, by
// exchanges, with `envers[j]` the place that wants the record now at j:
// each step's addresses come from the arrays, not from the step before, so
// the processor overlaps the steps' cache misses. Returns the head, linked
// in memory order; nullptr, having done nothing, without memory.
ListeCandidat rangerEnMemoire(Cle* cles, size_t nombre, const Places& p) {
    auto* envers = static_cast<uint32_t*>(malloc(nombre * sizeof(uint32_t)));
    if (envers == nullptr) return nullptr;
    for (size_t k = 0; k < nombre; ++k) envers[cles[k].place] = static_cast<uint32_t>(k);
    constexpr size_t AVANCE = 16;
    for (size_t k = 0; k < nombre; ++k) {
        if (k + AVANCE < nombre) {
            // What step k + AVANCE will touch, asked for now; a hint, so
            // that a place changed in between does no harm.
            const uint32_t plusTard = cles[k + AVANCE].place;
            precharger(reinterpret_cast<uintptr_t>(noeudA(p, plusTard)), sizeof(MaillonCandidat));
            prechargerLigne(reinterpret_cast<uintptr_t>(&envers[plusTard]));
            prechargerLigne(reinterpret_cast<uintptr_t>(&cles[envers[k + AVANCE]]));
        }
        const uint32_t source = cles[k].place;
        if (source == k) continue;
        // The record that k wants comes to k; the one k held goes to
        // `source`, for the place that wants it.
        std::swap(noeudA(p, k)->cand, noeudA(p, source)->cand);
        const uint32_t demandeur = envers[k];
        cles[demandeur].place = source;
        envers[source] = demandeur;
    }
    free(envers);
    for (size_t t = 0; t < p.nombreTroncons; ++t) {
        MaillonCandidat* debut = p.troncons[t].debut;
        const size_t fin = t + 1 < p.nombreTroncons ? p.troncons[t + 1].premiere : nombre;
        const size_t longueur = fin - p.troncons[t].premiere;
        for (size_t i = 0; i + 1 < longueur; ++i) debut[i].suiv = &debut[i + 1];
        debut[longueur - 1].suiv = t + 1 < p.nombreTroncons ? p.troncons[t + 1].debut : nullptr;
    }
    return p.troncons[0].debut;
}

// Links the nodes in the order of the array, in slices side by side.
void lierDansLOrdre(const Ordre& o) {
    constexpr size_t PAR_TACHE = 16384;
    auto lierTache = [&o](size_t k) {
        const size_t debut = k * PAR_TACHE;
        const size_t fin = std::min(debut + PAR_TACHE, o.nombre);
        for (size_t i = debut; i < fin; ++i) {
            if (i + 16 < o.nombre) prechargerLigne(reinterpret_cast<uintptr_t>(&o.noeuds[i + 16]->suiv));
            o.noeuds[i]->suiv = i + 1 < o.nombre ? o.noeuds[i + 1] : nullptr;
        }
    };
    enParallele((o.nombre + PAR_TACHE - 1) / PAR_TACHE, lierTache);
}

}  // namespace

ReservesDeFil* creerReservesDeFil() { return new (std::nothrow) ReservesDeFil; }

void travaillerAvec(ReservesDeFil* r) { reservesDuFil = r; }

void verserReserves(ReservesDeFil* r) {
    if (r == nullptr) return;
    verser(reservePartageeCandidats, r->candidats);
    verser(reservePartageeChoix, r->choix);
    delete r;
}

void libererOrdre(Ordre& o) {
    free(o.noeuds);
    o = Ordre{};
}

ListeCandidat TrierCandidatsCharges(ListeCandidat l, Ordre* ordre) {
    auto* comptes = static_cast<uint32_t*>(calloc(SEAUX, sizeof(uint32_t)));
    if (comptes == nullptr) return trierParLesLiens(l, false, ordre);
    size_t nombre = 0, troncons = 0;
    const bool desordre = mesurer(l, nombre, troncons, comptes);
    Places p;
    Cle* cles = nullptr;
    // A register spread over many runs (each node its own heap chunk), or
    // too big for 32-bit places, is sorted by its links: still right, slower.
    if (desordre && nombre >= MIN_CLES && troncons <= nombre / 64 && nombre <= UINT32_MAX) {
        p.troncons = static_cast<Troncon*>(malloc(troncons * sizeof(Troncon)));
        cles = static_cast<Cle*>(malloc(nombre * sizeof(Cle)));
    }
    if (cles == nullptr || p.troncons == nullptr) {
        free(comptes);
        free(p.troncons);
        free(cles);
        return trierParLesLiens(l, !desordre, ordre);
    }
    poserCles(l, cles, comptes, p);
    trierSeaux(cles, nombre, comptes, p);
    free(comptes);
    if (ordre == nullptr) {
        // No slices to walk: the walks go by the links.
        if (ListeCandidat tete = rangerEnMemoire(cles, nombre, p)) {
            free(cles);
            free(p.troncons);
            return tete;
        }
    }
    Ordre o;
    o.noeuds = noeudsDesCles(cles, nombre, p);
    o.nombre = nombre;
    free(p.troncons);
    lierDansLOrdre(o);
    ListeCandidat tete = o.noeuds[0];
    if (ordre != nullptr) *ordre = o;
    else libererOrdre(o);
    return tete;
}

namespace {

// Inserts `m` after every node whose key is not greater than its own.
template <class Maillon>
Maillon* insererEnOrdre(Maillon* l, Maillon* m) {
    Maillon** lien = &l;
    while (*lien != nullptr && !avant(m, *lien)) lien = &(*lien)->suiv;
    m->suiv = *lien;
    *lien = m;
    return l;
}

constexpr size_t PLACE_CANDIDAT = 2 * PLACE_ENTIER + 2 * PLACE_TEXTE + 4 * PLACE_MOYENNE + 8;
constexpr size_t PLACE_CHOIX = 2 * PLACE_TEXTE + 2 * PLACE_ENTIER + 8;

void ecrireCandidatListing(Tampon& t, const Candidat& c) {
    char* p = place(t, PLACE_CANDIDAT);
    p = poserOctet(poserEntier(p, c.numero), '\n');
    p = poserOctet(poserTexte(p, c.nom), '\n');
    p = poserOctet(poserTexte(p, c.prenom), '\n');
    p = poserOctet(poserMoyenne(p, c.moyMaths), '\t');
    p = poserOctet(poserMoyenne(p, c.moyFrancais), '\t');
    p = poserOctet(poserMoyenne(p, c.moyAnglais), '\t');
    p = poserOctet(poserMoyenne(p, c.moySpecialite), '\n');
    p = poserOctet(poserEntier(p, c.nbChoix), '\n');
    conclure(t, p);
}

// Each value of a choice is followed by a space in the listing.
char* poserFinChamp(char* p) { return poserOctet(poserOctet(p, ' '), '\n'); }

void ecrireChoixListing(Tampon& t, const Choix& c) {
    char* p = place(t, PLACE_CHOIX);
    p = poserFinChamp(poserTexte(p, c.ville));
    p = poserFinChamp(poserTexte(p, c.departement));
    p = poserFinChamp(poserEntier(p, c.valeur1));
    p = poserFinChamp(poserEntier(p, c.valeur2));
    conclure(t, p);
}

void ecrireListeChoixListing(Tampon& t, ListeChoix l) {
    for (; l != nullptr; l = l->suiv) ecrireChoixListing(t, l->ch);
}

// A writer on standard output, flushed into stdout's own buffer so that the
// listing keeps its place among the other printed lines.
struct SortieConsole {
    Tampon t;
    SortieConsole() { t.flux = stdout; }
    ~SortieConsole() { viderTampon(t); }
};

// A thread with pools of its own reads a part of a file that can be read
// again in one go: it is told, so that the part is dropped, not the run.
[[noreturn]] void manqueDeMemoire() {
    if (reservesDuFil != nullptr) throw std::bad_alloc();
    plusDeMemoire();
}

}  // namespace

MaillonCandidat* CreerMaillonCandidat(const Candidat& c) {
    MaillonCandidat* m = allouer(reserveCandidats());
    if (m == nullptr) manqueDeMemoire();
    m->cand = c;
    m->suiv = nullptr;
    return m;
}

MaillonChoix* CreerMaillonChoix(const Choix& c) {
    MaillonChoix* m = allouer(reserveChoix());
    if (m == nullptr) manqueDeMemoire();
    m->ch = c;
    m->suiv = nullptr;
    return m;
}

ListeCandidat InsertT(ListeCandidat l, Candidat c) {
    MaillonCandidat* m = CreerMaillonCandidat(c);
    m->suiv = l;
    return m;
}

ListeCandidat Insert(ListeCandidat l, Candidat c) {
    return insererEnOrdre(l, CreerMaillonCandidat(c));
}

ListeChoix InsertTC(ListeChoix l, Choix c) {
    MaillonChoix* m = CreerMaillonChoix(c);
    m->suiv = l;
    return m;
}

ListeChoix InsertC(ListeChoix l, Choix c) {
    return insererEnOrdre(l, CreerMaillonChoix(c));
}

MaillonCandidat* recherchenom(ListeCandidat l, const char* nom) {
    while (l != nullptr && strcmp(l->cand.nom, nom) != 0) l = l->suiv;
    return l;
}

MaillonCandidat* recherchenum(ListeCandidat l, int numero) {
    while (l != nullptr && l->cand.numero != numero) l = l->suiv;
    return l;
}

ListeCandidat TrierListeCandidat(ListeCandidat l) { return trier(l); }

ListeChoix TrierListeChoix(ListeChoix l) { return trier(l); }

ListeCandidat FusionListeCandidat(ListeCandidat a, ListeCandidat b) { return fusionner(a, b); }

void LibererListeChoix(ListeChoix l) {
    while (l != nullptr) {
        MaillonChoix* suivant = l->suiv;
        liberer(reserveChoix(), l);
        l = suivant;
    }
}

void LibererListeCandidat(ListeCandidat l) {
    Eclaireur e;
    partir(e, l);
    while (l != nullptr) {
        avancer(e);
        MaillonCandidat* suivant = l->suiv;
        LibererListeChoix(l->cand.choix);
        liberer(reserveCandidats(), l);
        l = suivant;
    }
}

ListeChoix SupprimerChoix(ListeChoix l, MaillonChoix* m) {
    MaillonChoix** lien = &l;
    while (*lien != nullptr && *lien != m) lien = &(*lien)->suiv;
    if (*lien == nullptr) return l;
    *lien = m->suiv;
    liberer(reserveChoix(), m);
    return l;
}

void AffC(Candidat c) {
    SortieConsole s;
    ecrireCandidatListing(s.t, c);
}

void AffCh(Choix c) {
    SortieConsole s;
    ecrireChoixListing(s.t, c);
}

void AffListChoix(ListeChoix l) {
    SortieConsole s;
    ecrireListeChoixListing(s.t, l);
}

void ecrireNoeudListing(Tampon& t, const MaillonCandidat* m) {
    ecrireCandidatListing(t, m->cand);
    if (m->cand.choix == nullptr) ecrireOctets(t, "whybitch", 8);
    ecrireListeChoixListing(t, m->cand.choix);
}

void AffListeCandidat(ListeCandidat l) {
    SortieConsole s;
    Eclaireur e;
    partir(e, l);
    for (; l != nullptr; l = l->suiv) {
        avancer(e);
        ecrireNoeudListing(s.t, l);
    }
}
