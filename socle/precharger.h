// precharger.h - hints that bring memory into the cache ahead of a walk.
// They change nothing and cannot fault.
#pragma once

#include <cstdint>

// A hint to bring the line at address `a` into the cache. g++ 12 at -O2
// drops __builtin_prefetch whose address is loaded from memory inside a
// loop like the module's walks (its dead code pass takes the hint for
// nothing), so on x86 the instruction is written out.
inline void prechargerLigne(uintptr_t a) {
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("prefetcht0 (%0)" : : "r"(a));
#else
    __builtin_prefetch(reinterpret_cast<const void*>(a));
#endif
}

// A hint to bring the bytes [debut, debut + n) into the cache. Addresses are
// plain numbers here: the range may start at no node at all.
inline void precharger(uintptr_t debut, uintptr_t n) {
    const uintptr_t fin = debut + n - 1;
    for (uintptr_t a = debut; a < fin; a += 64) prechargerLigne(a);
    prechargerLigne(fin);  // the loop may stop one line short of the end
}
