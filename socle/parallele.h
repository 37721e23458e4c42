// parallele.h - independent tasks spread over the processors. Internal to
// the module.
#pragma once

#include <cstddef>
#include <pthread.h>

// Threads the module runs at most, the calling one included: more than
// that, the reading in parts gains nothing and a thread that loses its
// processor to other work holds back the in-order writer of the walk. One
// processor of a machine that has more is left to the thread that flushes
// the save and to the rest of the system.
constexpr int PROCESSEURS_MAX = 14;

// Processors this process may run on, from 1 to PROCESSEURS_MAX. The
// environment variable PART2_PROCESSEURS, a number from 1 up, lowers it
// (tests compare runs on one thread and on many; it cannot raise it).
int processeursDisponibles();

// Runs tache(contexte, i) once for each i in [0, taches), on up to
// processeursDisponibles() threads, the calling one among them, and returns
// when every task is done. Tasks are taken in increasing order of i. When
// no thread can be started the calling one does them all: a task must not
// depend on another running at the same time, only on those of lower i.
void enParallele(size_t taches, void (*tache)(void*, size_t), void* contexte);

template <class Tache>
void enParallele(size_t taches, Tache& tache) {
    enParallele(
        taches, [](void* contexte, size_t i) { (*static_cast<Tache*>(contexte))(i); }, &tache);
}

// One thread beside the calling one, for work of its own (not tasks of
// enParallele), on a stack of the module's like the helpers of enParallele.
struct Aide {
    pthread_t fil{};
    void* pile = nullptr;  // not null while the thread runs
};

// Starts corps(travail) on a thread; false, with nothing started, when no
// thread or no stack can be had.
bool lancerAide(Aide& a, void* (*corps)(void*), void* travail);
// Waits for the thread of lancerAide to end, then frees its stack.
void attendreAide(Aide& a);
