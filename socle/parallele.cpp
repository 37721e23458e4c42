// parallele.cpp - independent tasks spread over the processors.
#include "socle/parallele.h"

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>

namespace {

int compterProcesseurs() {
    int n = 1;
    cpu_set_t permis;
    if (sched_getaffinity(0, sizeof permis, &permis) == 0) n = CPU_COUNT(&permis);
    if (const char* impose = getenv("PART2_PROCESSEURS")) {
        char* fin = nullptr;
        const long v = strtol(impose, &fin, 10);
        if (fin != impose && *fin == '\0' && v >= 1 && v < n) n = static_cast<int>(v);
    }
    n = n < 1 ? 1 : n > PROCESSEURS_MAX ? PROCESSEURS_MAX : n;
    // The helpers take their memory in large blocks, so they need no heap
    // arena of their own; the C library would reserve 64 MB of address space
    // for each, which an address-space limit counts as if it were used.
    if (n > 1) (void)mallopt(M_ARENA_MAX, 1);
    return n;
}

}  // namespace

int processeursDisponibles() {
    static const int n = compterProcesseurs();
    return n;
}

namespace {

// The helpers' tasks need little stack: small frames, no recursion but the
// sort's, which is logarithmic. The stacks are the module's own, mapped for
// a call and unmapped after it: the C library would keep the stacks it
// makes for later threads, and a run under an address-space limit that
// falls back to one thread needs that room back.
constexpr size_t PILE_AIDE = size_t{1} << 20;
constexpr size_t GARDE = size_t{64} << 10;  // below the stack, unmapped: an overflow faults

// A helper's stack, with its guard; nullptr when it cannot be had.
void* mapperPile() {
    void* p = mmap(nullptr, GARDE + PILE_AIDE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    if (mprotect(p, GARDE, PROT_NONE) != 0) {
        munmap(p, GARDE + PILE_AIDE);
        return nullptr;
    }
    return p;
}

// Starts a helper on `pile`; false when no thread can be had.
bool lancerSurPile(pthread_t& aide, void* pile, void* (*corps)(void*), void* travail) {
    pthread_attr_t attributs;
    if (pthread_attr_init(&attributs) != 0) return false;
    bool ok = pthread_attr_setstack(&attributs, static_cast<char*>(pile) + GARDE, PILE_AIDE) == 0 &&
              pthread_create(&aide, &attributs, corps, travail) == 0;
    pthread_attr_destroy(&attributs);
    return ok;
}

}  // namespace

bool lancerAide(Aide& a, void* (*corps)(void*), void* travail) {
    a.pile = mapperPile();
    if (a.pile == nullptr) return false;
    if (!lancerSurPile(a.fil, a.pile, corps, travail)) {
        munmap(a.pile, GARDE + PILE_AIDE);
        a.pile = nullptr;
        return false;
    }
    return true;
}

void attendreAide(Aide& a) {
    if (a.pile == nullptr) return;
    pthread_join(a.fil, nullptr);
    munmap(a.pile, GARDE + PILE_AIDE);
    a.pile = nullptr;
}

namespace {

struct TravailDesFils {
    std::atomic<size_t> prochaine{0};
    size_t taches;
    void (*tache)(void*, size_t);
    void* contexte;
};

void travailler(TravailDesFils& t) {
    for (size_t i; (i = t.prochaine.fetch_add(1, std::memory_order_relaxed)) < t.taches;) t.tache(t.contexte, i);
}

void* aiderLesFils(void* travail) {
    travailler(*static_cast<TravailDesFils*>(travail));
    return nullptr;
}

}  // namespace

void enParallele(size_t taches, void (*tache)(void*, size_t), void* contexte) {
    TravailDesFils t;
    t.taches = taches;
    t.tache = tache;
    t.contexte = contexte;
    Aide aides[PROCESSEURS_MAX];
    size_t lancees = 0;
    const size_t voulues = static_cast<size_t>(processeursDisponibles()) - 1;
    // No thread, or no memory for its stack: fewer hands, same work.
    while (lancees < voulues && lancees + 1 < taches && lancerAide(aides[lancees], aiderLesFils, &t)) ++lancees;
    travailler(t);
    for (size_t i = 0; i < lancees; ++i) attendreAide(aides[i]);
}
