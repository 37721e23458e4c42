// tri_cles.cpp - the load-time sort: keys of the surnames in buckets,
// sorted side by side, then the nodes relinked in that order, or their
// records moved into it (rangement.h).
#include "socle/tri_cles.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "socle/eclaireur.h"
#include "socle/parallele.h"
#include "socle/precharger.h"
#include "socle/rangement.h"
#include "socle/troncons.h"

namespace {

// A register sorted by its links lies in memory in file order, so every
// merge of a list sort jumps across the whole heap and waits on memory. A
// freshly loaded register is instead sorted as an array of keys, cut by the
// first two bytes of the surname into buckets that threads sort side by
// side, then relinked in that order. The nodes that the loader allocated lie
// in a few runs of consecutive nodes (the pools' promise, noeuds.h); a
// node's place is its rank in file order, found through those runs.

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

// The most runs that the keys take for `nombre` nodes: one every 64 nodes,
// and a few for the blocks' first sizes and the loader's threads. Past
// that the nodes were freed and made again in another order, and finding
// a node from its place would cost more than the sort saves.
size_t tronconsAuPlus(size_t nombre) { return nombre / 64 + 64; }

// Room for more runs in `p`; false without memory, or once they are more
// than tronconsAuPlus of the `nombre` nodes walked so far.
bool agrandirTroncons(Places& p, size_t& capacite, size_t nombre) {
    if (p.nombreTroncons > tronconsAuPlus(nombre)) return false;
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
// where the keys do not serve: no node, nodes too many for their places
// or in too many runs (tronconsAuPlus), or no memory.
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
    sert = sert && nombre > 0 && nombre <= PLACES_MAX && p.nombreTroncons <= tronconsAuPlus(nombre);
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

// Sorts each bucket; buckets are gathered into about TACHES_PAR_PROCESSEUR
// tasks a thread, so that a thread that drew small buckets takes more.
constexpr size_t TACHES_PAR_PROCESSEUR = 8;

// Each key then holds its node in place of its first bytes, for noeudsDesCles.
void mettreLesNoeuds(Cle* cles, size_t nombre, const Places& p) {
    for (size_t i = 0; i < nombre; ++i) cles[i].tete = reinterpret_cast<uintptr_t>(noeudA(p, placeDe(cles[i])));
}

// Sorts each bucket; with `versNoeuds`, each sorted key then holds its
// node (mettreLesNoeuds).
void trierSeaux(Cle* cles, size_t nombre, const uint32_t* fins, const Places& p, bool versNoeuds) {
    // Task k sorts the whole buckets in [bornes[k], bornes[k + 1]).
    uint32_t bornes[TACHES_PAR_PROCESSEUR * PROCESSEURS_MAX + 1];
    // No more tasks than PLACES_MIN_TACHE keys each: a short register is
    // sorted on the calling thread, as starting threads would cost more.
    const size_t voulues = std::min(TACHES_PAR_PROCESSEUR * static_cast<size_t>(processeursDisponibles()),
                                    (nombre + PLACES_MIN_TACHE - 1) / PLACES_MIN_TACHE);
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
        if (versNoeuds) mettreLesNoeuds(cles + bornes[k], b - bornes[k], p);
    };
    enParallele(taches, trierTache);
}

// Where the keys do not serve: sorts `l` by its links unless it is in order
// already, then fills `ordre`, when asked for, by walking it.
ListeCandidat trierParLesLiens(ListeCandidat l, bool enOrdre, Ordre* ordre) {
    if (!enOrdre) l = TrierListeCandidat(l);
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

// Links the nodes in the order of the array, in slices side by side.
void lierDansLOrdre(const Ordre& o) {
    auto lierTache = [&o](size_t k) {
        const size_t debut = k * PLACES_PAR_TACHE;
        const size_t fin = std::min(debut + PLACES_PAR_TACHE, o.nombre);
        for (size_t i = debut; i < fin; ++i) {
            if (i + Eclaireur::AVANCE < o.nombre)
                prechargerLigne(reinterpret_cast<uintptr_t>(&o.noeuds[i + Eclaireur::AVANCE]->suiv));
            o.noeuds[i]->suiv = i + 1 < o.nombre ? o.noeuds[i + 1] : nullptr;
        }
    };
    enParallele((o.nombre + PLACES_PAR_TACHE - 1) / PLACES_PAR_TACHE, lierTache);
}

// The sorted keys turned into the sources of rangerEnMemoire, in the keys'
// own bytes: the k-th takes bytes that only keys before the k-th held.
uint32_t* sourcesDesCles(Cle* cles, size_t nombre) {
    char* const octets = reinterpret_cast<char*>(cles);
    for (size_t k = 0; k < nombre; ++k) {
        Cle c;
        memcpy(&c, octets + k * sizeof(Cle), sizeof c);
        const uint32_t place = placeDe(c);
        memcpy(octets + k * sizeof(uint32_t), &place, sizeof(uint32_t));
    }
    return reinterpret_cast<uint32_t*>(octets);
}

}  // namespace

ListeCandidat TrierCandidatsCharges(ListeCandidat l, Ordre* ordre) {
    Places p;
    size_t nombre = 0;
    // A register spread over many runs (nodes freed and made again), or too
    // big for the places of the keys, is sorted by its links: still right,
    // slower.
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
        if (Candidat* copies = copiesPourRanger(nombre)) {
            ListeCandidat tete = rangerEnMemoire(p, sourcesDesCles(cles, nombre), nombre, copies);
            free(cles);
            free(p.troncons);
            return tete;
        }
        mettreLesNoeuds(cles, nombre, p);
    }
    free(p.troncons);
    Ordre o;
    o.noeuds = noeudsDesCles(cles, nombre);
    o.nombre = nombre;
    lierDansLOrdre(o);
    ListeCandidat tete = o.noeuds[0];
    if (ordre != nullptr) *ordre = o;
    else libererOrdre(o);
    return tete;
}
