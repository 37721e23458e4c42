// tri.cpp - the sorts: the stable merge sort of a list by its links, and the
// load-time sort: keys of the surnames in buckets, sorted side by side, then
// the nodes relinked or their records moved into that order.
#include "tri.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "parallele.h"
#include "precharger.h"

namespace {

// Merges two sorted lists; on equal keys the node of `a` goes first, which
// keeps the sort stable when `a` holds the older nodes.
template <class Maillon>
Maillon* fusionner(Maillon* a, Maillon* b) {
    Maillon* tete = nullptr;
    Maillon** queue = &tete;
    while (a != nullptr && b != nullptr) {
        if (cleAvant(b, a)) {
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
        while (dernier->suiv != nullptr && !cleAvant(dernier->suiv, dernier)) dernier = dernier->suiv;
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

// A register sorted by its links lies in memory in file order, so every
// merge of a list sort jumps across the whole heap and waits on memory. A
// freshly loaded register is instead sorted as an array of keys, cut by the
// first two bytes of the surname into buckets that threads sort side by
// side, then relinked in that order. The nodes that the loader allocated lie
// in a few runs of consecutive nodes (the pools' promise, noeuds.h); a
// node's place is its rank in file order, found through those runs.

struct Troncon {
    MaillonCandidat* debut;  // first node of the run
    size_t premiere;         // place of that node; the run goes on to the next run's
};

struct Places {
    Troncon* troncons = nullptr;
    size_t nombreTroncons = 0;
};

// The run that holds place `j`.
const Troncon* tronconDe(const Places& p, size_t j) {
    // Binary search without branches: the runs are few and the places
    // asked for random, so a mispredicted branch would cost more than a step.
    const Troncon* t = p.troncons;
    for (size_t n = p.nombreTroncons; n > 1;) {
        const size_t moitie = n / 2;
        t = t[moitie].premiere <= j ? t + moitie : t;
        n -= moitie;
    }
    return t;
}

// The node at place `j`.
MaillonCandidat* noeudA(const Places& p, size_t j) {
    const Troncon* t = tronconDe(p, j);
    return t->debut + (j - t->premiere);
}

// A sort key: the first twelve bytes of the surname as big-endian numbers,
// which compare as the bytes do, unsigned; bytes from the zero byte on
// count as 0. Then whether the surname goes on past them, and its place,
// which keeps equal surnames in file order.
struct Cle {
    uint64_t tete;   // bytes 0 to 7
    uint32_t rang;   // LONG, when the surname has more than twelve bytes, | its place
    uint32_t suite;  // bytes 8 to 11
};

// Places go below this bit, which marks the long surnames: twelve bytes
// then settle every tie but theirs.
constexpr uint32_t LONG = uint32_t{1} << 31;
constexpr size_t PLACES_MAX = LONG;

uint32_t placeDe(const Cle& c) { return c.rang & ~LONG; }

Cle cleDeTri(const char* nom, uint32_t place) {
    uint64_t tete, suite = 0;
    memcpy(&tete, nom, sizeof tete);
    uint64_t zeros = sousLe(tete, 1);
    if (zeros != 0) {
        tete &= (uint64_t{1} << (__builtin_ctzll(zeros) & ~7)) - 1;
    } else {
        uint32_t quatre;
        memcpy(&quatre, nom + 8, sizeof quatre);
        suite = quatre | 0xffffffff00000000ULL;  // no mark from the bytes past the four
        zeros = sousLe(suite, 1);
        if (zeros != 0) suite &= (uint64_t{1} << (__builtin_ctzll(zeros) & ~7)) - 1;
        else if (nom[12] != '\0') place |= LONG;
        suite = __builtin_bswap32(static_cast<uint32_t>(suite));
    }
    return {__builtin_bswap64(tete), place, static_cast<uint32_t>(suite)};
}

// Twelve bytes of surname, whether it is longer, then the place: two
// integer comparisons. A 12-byte surname comes before the longer ones it
// begins; ties between those are settled afterwards.
bool avantCle(const Cle& a, const Cle& b) {
    if (a.tete != b.tete) return a.tete < b.tete;
    return (uint64_t{a.suite} << 32 | a.rang) < (uint64_t{b.suite} << 32 | b.rang);
}

// Surnames longer than twelve bytes that share their first twelve lie
// together after the sort, in file order: order each such group by the
// rest of the surname, stably, so that equal ones keep file order. Other
// equal keys are equal surnames.
void departagerLongs(Cle* cles, size_t nombre, const Places& p) {
    for (size_t i = 0; i < nombre;) {
        size_t j = i + 1;
        if (cles[i].rang & LONG) {
            while (j < nombre && cles[j].tete == cles[i].tete && cles[j].suite == cles[i].suite) ++j;
            if (j - i > 1)
                std::stable_sort(cles + i, cles + j, [&p](const Cle& a, const Cle& b) {
                    return strcmp(noeudA(p, placeDe(a))->cand.nom + 12, noeudA(p, placeDe(b))->cand.nom + 12) < 0;
                });
        }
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

// Room for more runs in `p`; false without memory, or once they are more
// than one every 64 of the `nombre` nodes walked so far, and a few.
bool agrandirTroncons(Places& p, size_t& capacite, size_t nombre) {
    if (p.nombreTroncons > nombre / 64 + 64) return false;
    const size_t plus = capacite == 0 ? 64 : 2 * capacite;
    auto* troncons = static_cast<Troncon*>(realloc(p.troncons, plus * sizeof(Troncon)));
    if (troncons == nullptr) return false;
    p.troncons = troncons;
    capacite = plus;
    return true;
}

// The runs of consecutive nodes of `l` into `p` (malloc'd), and its
// length, by one walk that reads only the links: the nodes lie mostly one
// after the other, so it streams through memory. False, with `p` empty,
// where the keys do not serve: too few nodes or too many for their
// places, runs too many to pay (each node its own heap chunk; more than
// one every 64 nodes), or no memory.
bool releverTroncons(ListeCandidat l, Places& p, size_t& nombre) {
    p = Places{};
    nombre = 0;
    size_t capacite = 0;
    bool sert = true;
    const MaillonCandidat* precedent = nullptr;
    for (MaillonCandidat* m = l; m != nullptr; precedent = m, m = m->suiv, ++nombre) {
        if (precedent != nullptr && m == precedent + 1) continue;
        if (p.nombreTroncons == capacite && !agrandirTroncons(p, capacite, nombre)) {
            sert = false;
            break;
        }
        p.troncons[p.nombreTroncons++] = {m, nombre};
    }
    sert = sert && nombre >= MIN_CLES && nombre <= PLACES_MAX && p.nombreTroncons <= nombre / 64;
    if (!sert) {
        free(p.troncons);
        p = Places{};
    }
    return sert;
}

// The keys are made side by side: task t takes the places
// [t * parTache, (t + 1) * parTache), counts its keys of each bucket, then,
// once every task has counted, puts them in, after those of the tasks
// before it. A task takes at least PLACES_MIN_TACHE places.
constexpr size_t PLACES_MIN_TACHE = 1024;

struct Repartition {
    size_t taches = 0;
    size_t parTache = 0;
    uint32_t* comptes = nullptr;  // SEAUX a task: its keys in each bucket, then where its next one goes
    uint32_t* fins = nullptr;     // where each bucket ends; in the same block as `comptes`
};

// False without memory.
bool repartir(size_t nombre, Repartition& r) {
    const size_t processeurs = static_cast<size_t>(processeursDisponibles());
    r.taches = std::min(processeurs, (nombre + PLACES_MIN_TACHE - 1) / PLACES_MIN_TACHE);
    r.parTache = (nombre + r.taches - 1) / r.taches;
    r.comptes = static_cast<uint32_t*>(calloc((r.taches + 1) * SEAUX, sizeof(uint32_t)));
    if (r.comptes == nullptr) return false;
    r.fins = r.comptes + r.taches * SEAUX;
    return true;
}

// Runs f(m, j) on the node m at each place j of task t, in place order.
template <class F>
void pourLesPlacesDe(const Places& p, const Repartition& r, size_t nombre, size_t t, F f) {
    const size_t debut = t * r.parTache;
    const size_t fin = std::min(debut + r.parTache, nombre);
    MaillonCandidat* m = debut < fin ? noeudA(p, debut) : nullptr;
    for (size_t j = debut; j < fin; ++j, m = m->suiv) f(m, j);
}

// Counts the surnames of each bucket, task by task, then turns the counts
// into where each task's keys go; on the way, whether the register is out
// of order.
bool compterSeaux(const Places& p, const Repartition& r, size_t nombre) {
    std::atomic<bool> desordre{false};
    auto compterTache = [&](size_t t) {
        uint32_t* const comptes = r.comptes + t * SEAUX;
        bool enOrdre = true;
        pourLesPlacesDe(p, r, nombre, t, [&](const MaillonCandidat* m, size_t) {
            ++comptes[seauDe(m->cand.nom)];
            if (enOrdre && m->suiv != nullptr && cleAvant(m->suiv, m)) enOrdre = false;
        });
        if (!enOrdre) desordre.store(true, std::memory_order_relaxed);
    };
    enParallele(r.taches, compterTache);
    uint32_t debut = 0;
    for (size_t s = 0; s < SEAUX; ++s) {
        for (size_t t = 0; t < r.taches; ++t) {
            uint32_t& compte = r.comptes[t * SEAUX + s];
            if (compte == 0) continue;  // not written: the pages of a block mostly empty stay unmapped
            const uint32_t taille = compte;
            compte = debut;
            debut += taille;
        }
        r.fins[s] = debut;
    }
    return desordre.load(std::memory_order_relaxed);
}

// The keys, each put in its bucket, task by task.
void poserCles(const Places& p, const Repartition& r, size_t nombre, Cle* cles) {
    auto poserTache = [&](size_t t) {
        uint32_t* const comptes = r.comptes + t * SEAUX;
        pourLesPlacesDe(p, r, nombre, t, [&](const MaillonCandidat* m, size_t j) {
            cles[comptes[seauDe(m->cand.nom)]++] = cleDeTri(m->cand.nom, static_cast<uint32_t>(j));
        });
    };
    enParallele(r.taches, poserTache);
}

// The nodes of a register in order already into `o`, task by task; `o`
// stays empty without memory.
void ordonnerParPlaces(const Places& p, const Repartition& r, size_t nombre, Ordre& o) {
    o = Ordre{};
    o.noeuds = static_cast<MaillonCandidat**>(malloc(nombre * sizeof(MaillonCandidat*)));
    if (o.noeuds == nullptr) return;
    o.nombre = nombre;
    auto remplirTache = [&](size_t t) {
        pourLesPlacesDe(p, r, nombre, t, [&](MaillonCandidat* m, size_t j) { o.noeuds[j] = m; });
    };
    enParallele(r.taches, remplirTache);
}

// On one processor a bucket is sorted by its bytes instead: a stable pass
// a byte, from the last to the first, that leaves no branch to mispredict
// (the sort of the random million on one thread 0.126 -> 0.087 s). A pass
// moves the keys into a copy and back, so it needs room for the largest
// bucket a thread sorts, 1 MB on a million: on two processors the two
// copies took the peak memory past 1.25 times the records' bytes, and on
// more the buckets sort side by side fast enough.
constexpr int PROCESSEURS_TRI_PAR_OCTETS = 1;

// The bytes that order the keys of one bucket, the first the most
// significant: bytes 2 to 7 of the surname in `tete`, 8 to 11 in `suite`,
// then LONG. The places need no pass: within a bucket the keys lie in
// place order (poserCles), which stable passes keep.
constexpr int OCTETS_DE_CLE = 11;

unsigned octetDeCle(const Cle& c, int r) {
    if (r < 6) return static_cast<unsigned>(c.tete >> (40 - 8 * r)) & 0xFF;
    if (r < 10) return (c.suite >> (24 - 8 * (r - 6))) & 0xFF;
    return c.rang >> 31;
}

// One stable pass: the keys of `de` into `vers` by their byte of rank `r`,
// whose counts are `compte`.
void passeParOctet(const Cle* de, Cle* vers, size_t nombre, int r, const uint32_t* compte) {
    uint32_t place[256];
    for (uint32_t o = 0, debut = 0; o < 256; ++o) {
        place[o] = debut;
        debut += compte[o];
    }
    // The byte's rank fixed in each loop, so that its extraction costs a shift.
    if (r < 6) {
        const int decalage = 40 - 8 * r;
        for (size_t i = 0; i < nombre; ++i) vers[place[(de[i].tete >> decalage) & 0xFF]++] = de[i];
    } else if (r < 10) {
        const int decalage = 24 - 8 * (r - 6);
        for (size_t i = 0; i < nombre; ++i) vers[place[(de[i].suite >> decalage) & 0xFF]++] = de[i];
    } else {
        for (size_t i = 0; i < nombre; ++i) vers[place[de[i].rang >> 31]++] = de[i];
    }
}

// Sorts the keys of one bucket, in place order, by their bytes, through
// `copie` (room for `nombre` keys). A byte that all the keys share costs
// no pass: short surnames leave the last ones at zero.
void trierSeauParOctets(Cle* cles, size_t nombre, Cle* copie) {
    static_assert(OCTETS_DE_CLE * 256 * sizeof(uint32_t) <= 16384, "counts on the stack");
    uint32_t comptes[OCTETS_DE_CLE][256] = {};
    for (size_t i = 0; i < nombre; ++i)
        for (int r = 0; r < OCTETS_DE_CLE; ++r) ++comptes[r][octetDeCle(cles[i], r)];
    Cle* de = cles;
    Cle* vers = copie;
    for (int r = OCTETS_DE_CLE - 1; r >= 0; --r) {
        if (comptes[r][octetDeCle(cles[0], r)] == nombre) continue;
        passeParOctet(de, vers, nombre, r, comptes[r]);
        std::swap(de, vers);
    }
    if (de != cles) memcpy(cles, de, nombre * sizeof(Cle));
}

// Sorts each bucket; buckets are gathered into about TACHES_PAR_PROCESSEUR
// tasks a thread, so that a thread that drew small buckets takes more.
constexpr size_t TACHES_PAR_PROCESSEUR = 8;

// Each key then holds its node in place of its first bytes, for noeudsDesCles.
void mettreLesNoeuds(Cle* cles, size_t nombre, const Places& p) {
    for (size_t i = 0; i < nombre; ++i) cles[i].tete = reinterpret_cast<uintptr_t>(noeudA(p, placeDe(cles[i])));
}

// The most keys of one bucket among the whole buckets in [a, b).
size_t plusGrandSeau(const uint32_t* fins, uint32_t a, uint32_t b) {
    size_t plus = 0;
    while (a < b) {
        const uint32_t fin = *std::upper_bound(fins, fins + SEAUX, a);
        plus = std::max<size_t>(plus, fin - a);
        a = fin;
    }
    return plus;
}

// With `versNoeuds`, each sorted key then holds its node (mettreLesNoeuds).
void trierSeaux(Cle* cles, size_t nombre, const uint32_t* fins, const Places& p, bool versNoeuds) {
    // Task k sorts the whole buckets in [bornes[k], bornes[k + 1]).
    uint32_t bornes[TACHES_PAR_PROCESSEUR * PROCESSEURS_MAX + 1];
    const size_t voulues = TACHES_PAR_PROCESSEUR * static_cast<size_t>(processeursDisponibles());
    const size_t part = nombre / voulues + 1;
    size_t taches = 0;
    bornes[0] = 0;
    for (size_t s = 0; s < SEAUX && taches + 1 < voulues; ++s)
        if (fins[s] - bornes[taches] >= part) bornes[++taches] = fins[s];
    if (bornes[taches] < nombre) bornes[++taches] = static_cast<uint32_t>(nombre);
    const bool parOctets = processeursDisponibles() <= PROCESSEURS_TRI_PAR_OCTETS;
    auto trierTache = [&](size_t k) {
        // The buckets of a task, one by one: a bucket is in its place already.
        uint32_t a = bornes[k];
        const uint32_t b = bornes[k + 1];
        Cle* copie = parOctets ? static_cast<Cle*>(malloc(plusGrandSeau(fins, a, b) * sizeof(Cle))) : nullptr;
        while (a < b) {
            const uint32_t fin = *std::upper_bound(fins, fins + SEAUX, a);
            if (copie != nullptr) trierSeauParOctets(cles + a, fin - a, copie);
            else std::sort(cles + a, cles + fin, avantCle);
            departagerLongs(cles + a, fin - a, p);
            a = fin;
        }
        free(copie);
        if (versNoeuds) mettreLesNoeuds(cles + bornes[k], b - bornes[k], p);
    };
    enParallele(taches, trierTache);
}

// Where the keys do not serve: sorts `l` by its links unless it is in order
// already, then fills `ordre`, when asked for, by walking it.
ListeCandidat trierParLesLiens(ListeCandidat l, bool enOrdre, Ordre* ordre) {
    if (!enOrdre) l = trierParFusion(l);
    if (ordre != nullptr) ordreParLesLiens(l, *ordre);  // empty without memory
    return l;
}

// Turns the sorted keys, which hold their nodes (mettreLesNoeuds), into an
// array of nodes, in the same memory: the i-th pointer takes bytes that
// only keys before the i-th held.
MaillonCandidat** noeudsDesCles(Cle* cles, size_t nombre) {
    char* const octets = reinterpret_cast<char*>(cles);
    for (size_t i = 0; i < nombre; ++i)
        memmove(octets + i * sizeof(MaillonCandidat*), octets + i * sizeof(Cle), sizeof(MaillonCandidat*));
    void* plusPetit = realloc(octets, nombre * sizeof(MaillonCandidat*));
    return static_cast<MaillonCandidat**>(plusPetit != nullptr ? plusPetit : octets);
}

// For a register that will be walked by its links (the menu's listings and
// saves), the records are moved between the nodes instead, so that the
// i-th node in memory holds the i-th candidate and the walks read memory
// straight through. Place k takes the record of place source[k]: each cycle
// of that permutation turns by one step. So that threads share even one long
// cycle, as a random register's mostly is, cycles are cut at the marks, the
// places that are multiples of MARQUE: an arc runs from a mark to the next
// one, and its last place takes the record that the next mark held, copied
// aside before any arc moves. Each place is then written by the one arc that
// holds it, after the arc has read it.
// Cycles without a mark (exchanges of two places, in a register read in
// reverse order) are turned afterwards.
constexpr uint32_t MARQUE = 64;
constexpr size_t ARCS_PAR_TACHE = 64;
constexpr size_t PLACES_PAR_TACHE = 16384;

// An arc being turned: the place it writes next, and that place's source,
// whose node was asked for one round before it is read.
struct Arc {
    uint32_t c;
    MaillonCandidat* m;   // the node of c
    uint32_t s;           // source[c]
    MaillonCandidat* ms;  // the node of s, unless s is a mark
};

constexpr size_t ARCS_DE_FRONT = 16;

// Reads the source of the arc's place and asks for what the next step reads.
void avancerSource(const Places& p, const uint32_t* source, Arc& arc) {
    arc.s = source[arc.c];
    if (arc.s % MARQUE == 0) return;
    arc.ms = noeudA(p, arc.s);
    precharger(reinterpret_cast<uintptr_t>(&arc.ms->cand), sizeof(Candidat));
    prechargerLigne(reinterpret_cast<uintptr_t>(&source[arc.s]));
}

// Turns the cycles that go through the marks [a, b): from each mark, the
// arc up to the next mark. A place turned becomes its own source. Several
// arcs are turned a step each in turn, so that the memory one step waits
// for comes while the others go.
void tournerArcs(const Places& p, uint32_t* source, const Candidat* copies, size_t a, size_t b) {
    Arc arcs[ARCS_DE_FRONT];
    size_t j = a;
    // The next mark's arc into `arc`; false when no mark is left.
    auto commencer = [&](Arc& arc) {
        for (; j < b; ++j) {
            const uint32_t c = static_cast<uint32_t>(j * MARQUE);
            if (source[c] == c) continue;
            ++j;
            arc.c = c;
            arc.m = noeudA(p, c);
            avancerSource(p, source, arc);
            return true;
        }
        return false;
    };
    size_t actifs = 0;
    while (actifs < ARCS_DE_FRONT && commencer(arcs[actifs])) ++actifs;
    while (actifs > 0) {
        for (size_t i = 0; i < actifs;) {
            Arc& arc = arcs[i];
            source[arc.c] = arc.c;
            if (arc.s % MARQUE == 0) {
                arc.m->cand = copies[arc.s / MARQUE];
                if (!commencer(arc)) {
                    arc = arcs[--actifs];
                    continue;
                }
            } else {
                arc.m->cand = arc.ms->cand;
                arc.c = arc.s;
                arc.m = arc.ms;
                avancerSource(p, source, arc);
            }
            ++i;
        }
    }
}

// What a cycle without a mark is to its place k, seen from `source`.
enum class Cycle {
    court,     // closes within MARQUE steps, and k is its smallest place
    pasAvant,  // holds a place below k within MARQUE steps
    long_,     // neither: turned on one thread at the end
};

Cycle examiner(const uint32_t* source, uint32_t k) {
    uint32_t c = source[k];
    for (uint32_t pas = 0; pas < MARQUE; ++pas, c = source[c]) {
        if (c == k) return Cycle::court;
        if (c < k) return Cycle::pasAvant;
    }
    return Cycle::long_;
}

// Turns the cycle of place k, with the first record copied aside; with
// `marquer`, each place turned becomes its own source.
void tournerCycle(const Places& p, uint32_t* source, uint32_t k, bool marquer) {
    MaillonCandidat* mc = noeudA(p, k);
    const Candidat premier = mc->cand;
    for (uint32_t c = k;;) {
        const uint32_t s = source[c];
        if (marquer) source[c] = c;
        if (s == k) {
            mc->cand = premier;
            return;
        }
        MaillonCandidat* ms = noeudA(p, s);
        mc->cand = ms->cand;
        c = s;
        mc = ms;
    }
}

// The cycles left go through no mark. A short one is turned by the task
// that holds its smallest place, which only reads the sources, as do the
// others meanwhile; then, if there is any, on one thread, the long ones,
// from their smallest place too.
void tournerLeReste(const Places& p, uint32_t* source, size_t nombre) {
    std::atomic<bool> longs{false};
    auto courtsTache = [&](size_t t) {
        const size_t fin = std::min((t + 1) * PLACES_PAR_TACHE, nombre);
        for (uint32_t k = static_cast<uint32_t>(t * PLACES_PAR_TACHE); k < fin; ++k) {
            if (source[k] == k) continue;
            const Cycle cycle = examiner(source, k);
            if (cycle == Cycle::court) tournerCycle(p, source, k, false);
            else if (cycle == Cycle::long_) longs.store(true, std::memory_order_relaxed);
        }
    };
    enParallele((nombre + PLACES_PAR_TACHE - 1) / PLACES_PAR_TACHE, courtsTache);
    if (!longs.load(std::memory_order_relaxed)) return;
    for (uint32_t k = 0; k < nombre; ++k)
        if (source[k] != k && examiner(source, k) == Cycle::long_) tournerCycle(p, source, k, true);
}

// Links the nodes in memory order, run after run, in slices side by side.
void lierEnMemoire(const Places& p, size_t nombre) {
    auto lierTache = [&p, nombre](size_t k) {
        const size_t debut = k * PLACES_PAR_TACHE;
        const size_t fin = std::min(debut + PLACES_PAR_TACHE, nombre);
        const Troncon* t = tronconDe(p, debut);
        const Troncon* const dernier = p.troncons + p.nombreTroncons - 1;
        MaillonCandidat* m = t->debut + (debut - t->premiere);
        for (size_t i = debut; i < fin; ++i) {
            MaillonCandidat* suivant = nullptr;
            if (i + 1 < nombre) {
                if (t != dernier && t[1].premiere == i + 1) suivant = (++t)->debut;
                else suivant = m + 1;
            }
            m->suiv = suivant;
            m = suivant;
        }
    };
    enParallele((nombre + PLACES_PAR_TACHE - 1) / PLACES_PAR_TACHE, lierTache);
}

// Returns the head, linked in memory order; nullptr, having done nothing,
// without memory. `cles` is spent: its bytes hold the sources meanwhile.
ListeCandidat rangerEnMemoire(Cle* cles, size_t nombre, const Places& p) {
    const size_t marques = (nombre + MARQUE - 1) / MARQUE;
    auto* copies = static_cast<Candidat*>(malloc(marques * sizeof(Candidat)));
    if (copies == nullptr) return nullptr;
    // The sources in the keys' own bytes: the k-th takes bytes that only
    // keys before the k-th held.
    char* const octets = reinterpret_cast<char*>(cles);
    for (size_t k = 0; k < nombre; ++k) {
        Cle c;
        memcpy(&c, octets + k * sizeof(Cle), sizeof c);
        const uint32_t place = placeDe(c);
        memcpy(octets + k * sizeof(uint32_t), &place, sizeof(uint32_t));
    }
    auto* source = reinterpret_cast<uint32_t*>(octets);
    auto copierTache = [&](size_t t) {
        const size_t fin = std::min((t + 1) * ARCS_PAR_TACHE, marques);
        for (size_t j = t * ARCS_PAR_TACHE; j < fin; ++j)
            if (source[j * MARQUE] != j * MARQUE) copies[j] = noeudA(p, j * MARQUE)->cand;
    };
    const size_t taches = (marques + ARCS_PAR_TACHE - 1) / ARCS_PAR_TACHE;
    enParallele(taches, copierTache);
    auto arcsTache = [&](size_t t) {
        tournerArcs(p, source, copies, t * ARCS_PAR_TACHE, std::min((t + 1) * ARCS_PAR_TACHE, marques));
    };
    enParallele(taches, arcsTache);
    free(copies);
    tournerLeReste(p, source, nombre);
    lierEnMemoire(p, nombre);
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

void libererOrdre(Ordre& o) {
    free(o.noeuds);
    o = Ordre{};
}

bool ordreParLesLiens(ListeCandidat l, Ordre& o) {
    o = Ordre{};
    // One walk, the array growing as it goes: where memory order is not
    // list order each step waits on memory, so the list is not walked a
    // second time to be counted first.
    size_t capacite = 0;
    for (; l != nullptr; l = l->suiv) {
        if (o.nombre == capacite) {
            capacite = capacite == 0 ? 4096 : 2 * capacite;
            auto* plus = static_cast<MaillonCandidat**>(realloc(o.noeuds, capacite * sizeof *o.noeuds));
            if (plus == nullptr) {
                libererOrdre(o);
                return false;
            }
            o.noeuds = plus;
        }
        o.noeuds[o.nombre++] = l;
    }
    return true;
}

ListeCandidat TrierCandidatsCharges(ListeCandidat l, Ordre* ordre) {
    Places p;
    size_t nombre = 0;
    // A register spread over many runs (each node its own heap chunk), or
    // too big for the places of the keys, is sorted by its links: still
    // right, slower.
    if (!releverTroncons(l, p, nombre)) return trierParLesLiens(l, false, ordre);
    Repartition r;
    Cle* cles = nullptr;
    bool desordre = true;
    if (repartir(nombre, r)) {
        desordre = compterSeaux(p, r, nombre);
        if (desordre) cles = static_cast<Cle*>(malloc(nombre * sizeof(Cle)));
    }
    if (!desordre && ordre != nullptr) {
        // In order already: list order is place order.
        ordonnerParPlaces(p, r, nombre, *ordre);
        free(r.comptes);
        free(p.troncons);
        return l;
    }
    if (cles == nullptr) {
        free(r.comptes);
        free(p.troncons);
        return trierParLesLiens(l, !desordre, ordre);
    }
    poserCles(p, r, nombre, cles);
    const bool versNoeuds = ordre != nullptr;
    trierSeaux(cles, nombre, r.fins, p, versNoeuds);
    free(r.comptes);
    if (!versNoeuds) {
        // No slices to walk: the walks go by the links.
        if (ListeCandidat tete = rangerEnMemoire(cles, nombre, p)) {
            free(cles);
            free(p.troncons);
            return tete;
        }
        mettreLesNoeuds(cles, nombre, p);
    }
    Ordre o;
    o.noeuds = noeudsDesCles(cles, nombre);
    o.nombre = nombre;
    free(p.troncons);
    lierDansLOrdre(o);
    ListeCandidat tete = o.noeuds[0];
    if (ordre != nullptr) *ordre = o;
    else libererOrdre(o);
    return tete;
}

ListeCandidat trierParFusion(ListeCandidat l) { return trier(l); }

ListeChoix trierParFusion(ListeChoix l) { return trier(l); }

ListeCandidat fusionnerRegistres(ListeCandidat a, ListeCandidat b) { return fusionner(a, b); }
