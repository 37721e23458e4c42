// parallele.cpp - independent tasks spread over the processors.
#include "parallele.h"

#include <atomic>
#include <cstdlib>
#include <sched.h>
#include <thread>

namespace {

int compterProcesseurs() {
    int n = 1;
    cpu_set_t permis;
    if (sched_getaffinity(0, sizeof permis, &permis) == 0) n = CPU_COUNT(&permis);
    if (const char* impose = getenv("PART2_PROCESSEURS")) {
        char* fin = nullptr;
        const long v = strtol(impose, &fin, 10);
        // The variable can only lower the count: with 8 processors permitted, "4" gives 4, while
        // "12", "0" or "4x" leaves 8.
        if (fin != impose && *fin == '\0' && v >= 1 && v < n) n = static_cast<int>(v);
    }
    return n < 1 ? 1 : n > PROCESSEURS_MAX ? PROCESSEURS_MAX : n;
}

}  // namespace

int processeursDisponibles() {
    static const int n = compterProcesseurs();
    return n;
}

// Tasks run concurrently and in no fixed order, so `tache` must bear that and let no exception
// out, which would end the process.
void enParallele(size_t taches, void (*tache)(void*, size_t), void* contexte) {
    std::atomic<size_t> prochaine{0};
    auto travailler = [&] {
        // Each index is handed out once; relaxed order is enough because the joins publish the
        // results.
        for (size_t i; (i = prochaine.fetch_add(1, std::memory_order_relaxed)) < taches;) tache(contexte, i);
    };
    std::thread aides[PROCESSEURS_MAX];
    size_t lancees = 0;
    // One less, as the calling thread works too: 3 tasks on 8 processors start 2 helpers.
    const size_t voulues = static_cast<size_t>(processeursDisponibles()) - 1;
    for (; lancees < voulues && lancees + 1 < taches; ++lancees) {
        try {
            aides[lancees] = std::thread(travailler);
        } catch (...) {  // no thread or no memory for one: fewer hands, same work
            break;
        }
    }
    travailler();
    // The helpers use this frame's locals by reference, so none may outlive it.
    for (size_t i = 0; i < lancees; ++i) aides[i].join();
}
