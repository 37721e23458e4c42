// memoire.cpp - the end of the process when the heap is exhausted.
#include "socle/memoire.h"

#include <mutex>

#include "socle/messages.h"

void plusDeMemoire() {
    static std::mutex une;
    une.lock();  // never given back: the process ends with the first
    terminer(Situation::plusDeMemoire);
}
