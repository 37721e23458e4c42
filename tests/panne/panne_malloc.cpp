// panne_malloc.cpp - preloaded into tpart2 by the allocation-failure test
// (LD_PRELOAD): makes one heap allocation fail, the Nth counted from the
// moment part2.don is opened for reading, N taken from PART2_PANNE_MALLOC.
//
// Allocations before that moment belong to the C library and the C++
// runtime starting up and to stdio's first buffer; failing them says
// nothing about the program. From it on every allocation of the process
// counts, whoever makes it. When the failure is injected, one line on
// standard error names it and says whether the caller is the program's own
// code ("programme", which must then report "pb malloc") or a library
// ("ailleurs", such as stdio's read buffer, which may absorb the failure).
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <new>
#include <unistd.h>

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
}

namespace {

bool arme = false;
long panne = 0;   // the allocation to fail, from 1; 0 for none
long compte = 0;  // allocations since the arming
uintptr_t debutProgramme = 0, finProgramme = 0;

// The address range of the main program's segments, to tell its own calls.
int noterProgramme(dl_phdr_info* info, size_t, void*) {
    uintptr_t debut = UINTPTR_MAX, fin = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& p = info->dlpi_phdr[i];
        if (p.p_type != PT_LOAD) continue;
        uintptr_t a = info->dlpi_addr + p.p_vaddr;
        if (a < debut) debut = a;
        if (a + p.p_memsz > fin) fin = a + p.p_memsz;
    }
    debutProgramme = debut;
    finProgramme = fin;
    return 1;  // the first object is the main program
}

void armer() {
    if (arme) return;
    const char* n = getenv("PART2_PANNE_MALLOC");
    panne = n != nullptr ? atol(n) : 0;
    dl_iterate_phdr(noterProgramme, nullptr);
    arme = true;
}

void dire(const char* texte) { (void)!write(2, texte, strlen(texte)); }

bool echouer(void* appelant) {
    if (!arme || ++compte != panne) return false;
    const uintptr_t a = reinterpret_cast<uintptr_t>(appelant);
    char ligne[96];
    snprintf(ligne, sizeof ligne, "panne_malloc: allocation %ld refusée (%s)\n", compte,
             a >= debutProgramme && a < finProgramme ? "programme" : "ailleurs");
    dire(ligne);
    errno = ENOMEM;
    return true;
}

using Fopen = FILE* (*)(const char*, const char*);

FILE* ouvrir(const char* symbole, const char* chemin, const char* mode) {
    Fopen vrai = reinterpret_cast<Fopen>(dlsym(RTLD_NEXT, symbole));
    FILE* f = vrai(chemin, mode);
    if (f != nullptr && mode[0] == 'r' && strcmp(chemin, "part2.don") == 0) armer();
    return f;
}

}  // namespace

extern "C" {

FILE* fopen(const char* chemin, const char* mode) { return ouvrir("fopen", chemin, mode); }
FILE* fopen64(const char* chemin, const char* mode) { return ouvrir("fopen64", chemin, mode); }

void* malloc(size_t n) {
    return echouer(__builtin_return_address(0)) ? nullptr : __libc_malloc(n);
}

void* calloc(size_t n, size_t taille) {
    return echouer(__builtin_return_address(0)) ? nullptr : __libc_calloc(n, taille);
}

void* realloc(void* p, size_t n) {
    return echouer(__builtin_return_address(0)) ? nullptr : __libc_realloc(p, n);
}

void* memalign(size_t alignement, size_t n) {
    return echouer(__builtin_return_address(0)) ? nullptr : __libc_memalign(alignement, n);
}

void* aligned_alloc(size_t alignement, size_t n) {
    return echouer(__builtin_return_address(0)) ? nullptr : __libc_memalign(alignement, n);
}

int posix_memalign(void** p, size_t alignement, size_t n) {
    if (echouer(__builtin_return_address(0))) return ENOMEM;
    *p = __libc_memalign(alignement, n);
    return *p != nullptr ? 0 : ENOMEM;
}

}  // extern "C"

// operator new is replaced too, so that its caller is the one judged.
void* operator new(size_t n) {
    if (echouer(__builtin_return_address(0))) throw std::bad_alloc();
    void* p = __libc_malloc(n != 0 ? n : 1);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

void* operator new[](size_t n) {
    if (echouer(__builtin_return_address(0))) throw std::bad_alloc();
    void* p = __libc_malloc(n != 0 ? n : 1);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

void* operator new(size_t n, const std::nothrow_t&) noexcept {
    return echouer(__builtin_return_address(0)) ? nullptr : __libc_malloc(n != 0 ? n : 1);
}

void* operator new[](size_t n, const std::nothrow_t&) noexcept {
    return echouer(__builtin_return_address(0)) ? nullptr : __libc_malloc(n != 0 ? n : 1);
}
