// generer - writes a register for the benchmarks.
//
//   generer COUNT random|sorted|reverse SEED [FILE]
//
// The same arguments always give the same bytes. Without FILE the register
// goes to standard output. On standard error, one line for the benchmark
// script: candidates, choices, and the bytes of the records that a loaded
// register holds (sizeof(Candidat) per candidate, sizeof(Choix) per choice).
#include <cstdio>
#include <cstdlib>

#include "part2/part2.h"
#include "registre.h"

int main(int argc, char** argv) {
    OrdreFichier ordre;
    char* fin = nullptr;
    long nombre = argc >= 4 ? strtol(argv[1], &fin, 10) : -1;
    if (argc < 4 || argc > 5 || *fin != '\0' || nombre < 0 || nombre > 100000000 ||
        !lireOrdre(argv[2], ordre)) {
        fputs("usage: generer COUNT random|sorted|reverse SEED [FILE]\n", stderr);
        return 2;
    }
    const uint64_t graine = strtoull(argv[3], nullptr, 10);
    long choix = 0;
    const std::string registre = genererRegistre(nombre, ordre, graine, &choix);
    FILE* sortie = argc == 5 ? fopen(argv[4], "wb") : stdout;
    if (sortie == nullptr) {
        perror(argv[4]);
        return 1;
    }
    bool ok = fwrite(registre.data(), 1, registre.size(), sortie) == registre.size();
    ok = fclose(sortie) == 0 && ok;
    if (!ok) {
        perror("generer");
        return 1;
    }
    fprintf(stderr, "%ld %ld %ld\n", nombre, choix,
            static_cast<long>(sizeof(Candidat)) * nombre + static_cast<long>(sizeof(Choix)) * choix);
    return 0;
}
