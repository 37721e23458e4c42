// memoire.cpp - the end of the process when the heap is exhausted.
#include "memoire.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

void plusDeMemoire() {
    static std::mutex une;
    une.lock();  // never given back: the process ends with the first
    fputs("pb malloc", stdout);
    exit(-1);
}
