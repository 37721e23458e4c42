// micro - Google Benchmark timings of the loader, the sort, the listing and
// the writer on generated registers, to see where the time of a check pass
// goes. Run it in a scratch directory: the Save benchmark writes part2.don
// there.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <fcntl.h>
#include <unistd.h>

#include "part2/parcours.h"
#include "part2/part2.h"
#include "part2/texte.h"
#include "registre.h"

namespace {

// Registers in random order; a negative count asks for the sorted file of
// the same size, where memory order is already surname order.
const std::string& registre(long nombre) {
    static std::map<long, std::string> faits;
    auto it = faits.find(nombre);
    if (it == faits.end())
        it = faits.emplace(nombre, genererRegistre(std::labs(nombre), nombre < 0 ? OrdreFichier::trie : OrdreFichier::aleatoire, 1)).first;
    return it->second;
}

ListeCandidat charger(const std::string& octets) {
    FILE* f = fmemopen(const_cast<char*>(octets.data()), octets.size(), "r");
    int n = 0;
    ErreurChargement erreur;
    ListeCandidat l = Chargementlistecandidat(f, nullptr, n, &erreur);
    if (erreur.presente) fprintf(stderr, "ligne %ld : %s\n", erreur.ligne, erreur.motif);
    return l;
}

void finir(benchmark::State& etat, long nombre) {
    etat.SetItemsProcessed(etat.iterations() * std::labs(nombre));
    etat.SetBytesProcessed(etat.iterations() * static_cast<int64_t>(registre(nombre).size()));
}

// The whole loader: scans, node allocation, the sorts.
void BM_Chargement(benchmark::State& etat) {
    const long nombre = etat.range(0);
    const std::string& octets = registre(nombre);
    for (auto _ : etat) {
        ListeCandidat l = charger(octets);
        etat.PauseTiming();
        LibererListeCandidat(l);
        etat.ResumeTiming();
    }
    finir(etat, nombre);
}

// The sort alone, on a register in file order (the loader's sorted result
// is unsorted again by sorting on the candidate number).
void BM_Tri(benchmark::State& etat) {
    const long nombre = etat.range(0);
    ListeCandidat l = charger(registre(nombre));
    for (auto _ : etat) {
        etat.PauseTiming();
        // Re-shuffle: a deterministic interleave that breaks the surname order.
        ListeCandidat pairs = nullptr, impairs = nullptr;
        MaillonCandidat **qp = &pairs, **qi = &impairs;
        int k = 0;
        for (MaillonCandidat* m = l; m != nullptr; m = m->suiv, ++k) {
            MaillonCandidat**& q = (k * 7919 % 13) < 6 ? qp : qi;
            *q = m;
            q = &m->suiv;
        }
        *qp = impairs;
        *qi = nullptr;
        etat.ResumeTiming();
        l = TrierListeCandidat(pairs);
    }
    LibererListeCandidat(l);
    finir(etat, nombre);
}

// Standard output goes to /dev/null while it lives, so that the timings
// are of the formatting, not of a terminal.
struct SortieVersNul {
    int sauvegarde;
    SortieVersNul() {
        fflush(stdout);
        sauvegarde = dup(1);
        const int nul = open("/dev/null", O_WRONLY);
        dup2(nul, 1);
        close(nul);
    }
    ~SortieVersNul() {
        fflush(stdout);
        dup2(sauvegarde, 1);
        close(sauvegarde);
    }
};

// The console listing, standard output sent to /dev/null.
void BM_Listing(benchmark::State& etat) {
    const long nombre = etat.range(0);
    ListeCandidat l = charger(registre(nombre));
    {
        SortieVersNul nul;
        for (auto _ : etat) AffListeCandidat(l);
    }
    LibererListeCandidat(l);
    finir(etat, nombre);
}

// The blocks of the file, written to /dev/null: formatting alone.
void BM_Ecriture(benchmark::State& etat) {
    const long nombre = etat.range(0);
    ListeCandidat l = charger(registre(nombre));
    FILE* nul = fopen("/dev/null", "w");
    for (auto _ : etat) saveC(l, nul);
    fclose(nul);
    LibererListeCandidat(l);
    finir(etat, nombre);
}

// Save as the check pass calls it: temporary file, fsync, rename.
void BM_Save(benchmark::State& etat) {
    const long nombre = etat.range(0);
    ListeCandidat l = charger(registre(nombre));
    for (auto _ : etat) Save(l, static_cast<int>(nombre));
    LibererListeCandidat(l);
    finir(etat, nombre);
}

// What the check pass does after loading: listing to /dev/null and Save,
// in one walk.
void BM_AfficherEtSauver(benchmark::State& etat) {
    const long nombre = etat.range(0);
    ListeCandidat l = charger(registre(nombre));
    {
        SortieVersNul nul;
        for (auto _ : etat) AfficherEtSauver(l, static_cast<int>(nombre), "apres affichage");
    }
    LibererListeCandidat(l);
    finir(etat, nombre);
}

// One "%.2f" of an average.
void BM_FormaterMoyenne(benchmark::State& etat) {
    char sortie[64];
    float v = 0.0f;
    for (auto _ : etat) {
        benchmark::DoNotOptimize(formaterMoyenne(sortie, v));
        v = v >= 20.0f ? 0.0f : v + 0.01f;
    }
}

}  // namespace

BENCHMARK(BM_Chargement)->Arg(10000)->Arg(1000000)->Arg(-1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tri)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Listing)->Arg(10000)->Arg(1000000)->Arg(-1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ecriture)->Arg(10000)->Arg(1000000)->Arg(-1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Arg(10000)->Arg(1000000)->Arg(-1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AfficherEtSauver)->Arg(10000)->Arg(1000000)->Arg(-1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormaterMoyenne);

BENCHMARK_MAIN();
