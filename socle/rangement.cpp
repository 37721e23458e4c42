// rangement.cpp - the records of a register just sorted moved between its
// nodes into list order, on several threads.
#include "socle/rangement.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "socle/parallele.h"
#include "socle/precharger.h"

namespace {

// Place k takes the record of place source[k]: each cycle of that
// permutation turns by one step. So that threads share even one long cycle,
// as a random register's mostly is, cycles are cut at the marks, the places
// that are multiples of MARQUE: an arc runs from a mark to the next one,
// and its last place takes the record that the next mark held, copied
// aside before any arc moves. Each place is then written by the one arc
// that holds it, after the arc has read it. Cycles without a mark
// (exchanges of two places, in a register read in reverse order) are
// turned afterwards.
constexpr size_t ARCS_PAR_TACHE = 64;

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

// Links the nodes of slice k in memory order, run after run; only the
// links are written, which nothing else here reads or writes.
void lierEnMemoire(const Places& p, size_t nombre, size_t k) {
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
}


}  // namespace

Candidat* copiesPourRanger(size_t nombre) {
    return static_cast<Candidat*>(malloc((nombre + MARQUE - 1) / MARQUE * sizeof(Candidat)));
}

ListeCandidat rangerEnMemoire(const Places& p, uint32_t* source, size_t nombre, Candidat* copies) {
    const size_t marques = (nombre + MARQUE - 1) / MARQUE;
    auto copierTache = [&](size_t t) {
        const size_t fin = std::min((t + 1) * ARCS_PAR_TACHE, marques);
        for (size_t j = t * ARCS_PAR_TACHE; j < fin; ++j)
            if (source[j * MARQUE] != j * MARQUE) copies[j] = noeudA(p, j * MARQUE)->cand;
    };
    const size_t taches = (marques + ARCS_PAR_TACHE - 1) / ARCS_PAR_TACHE;
    // The links go in the same pass as the copies: they depend on the runs
    // alone, and each start of the threads costs.
    auto copierOuLierTache = [&](size_t t) {
        if (t < taches) copierTache(t);
        else lierEnMemoire(p, nombre, t - taches);
    };
    enParallele(taches + (nombre + PLACES_PAR_TACHE - 1) / PLACES_PAR_TACHE, copierOuLierTache);
    auto arcsTache = [&](size_t t) {
        tournerArcs(p, source, copies, t * ARCS_PAR_TACHE, std::min((t + 1) * ARCS_PAR_TACHE, marques));
    };
    enParallele(taches, arcsTache);
    free(copies);
    tournerLeReste(p, source, nombre);
    return p.troncons[0].debut;
}
