// micro - Google Benchmark timings of the loader, the sort, the listing and
// the writer on generated registers, to see where the time of a check pass
// goes. Run it in a scratch directory: the Save benchmarks write part2.don
// there, and the loader's from a file registre.don.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <fcntl.h>
#include <unistd.h>

#include "socle/enregistrements.h"
#include "part2/fichier.h"
#include "socle/parcours.h"
#include "part2/part2.h"
#include "socle/verrou.h"
#include "socle/tampon.h"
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

ListeCandidat chargerDe(FILE* f, Ordre* ordre) {
    int n = 0;
    ErreurChargement erreur;
    ListeCandidat l = chargerRegistre(f, n, &erreur, ordre);
    if (erreur.presente) fprintf(stderr, "ligne %ld : %s\n", erreur.ligne, erreur.motif);
    return l;
}

// From memory: the stream is no file, so it is read in one go.
FILE* fluxEnMemoire(const std::string& octets) {
    return fmemopen(const_cast<char*>(octets.data()), octets.size(), "r");
}

ListeCandidat charger(const std::string& octets, Ordre* ordre = nullptr) {
    return chargerDe(fluxEnMemoire(octets), ordre);
}

// The register as a file of the scratch directory, which the loader reads
// in parts on several threads.
const char* fichierDe(long nombre) {
    static long ecrit = 0;
    if (ecrit != nombre) {
        FILE* f = fopen("registre.don", "w");
        fwrite(registre(nombre).data(), 1, registre(nombre).size(), f);
        fclose(f);
        ecrit = nombre;
    }
    return "registre.don";
}

void finir(benchmark::State& etat, long nombre) {
    etat.SetItemsProcessed(etat.iterations() * std::labs(nombre));
    etat.SetBytesProcessed(etat.iterations() * static_cast<int64_t>(registre(nombre).size()));
}

// Times loads of the register of `nombre` candidates from the streams that
// `ouvrir` gives; the register is freed out of the timing.
template <class Ouvrir>
void chronometrerChargements(benchmark::State& etat, long nombre, Ouvrir ouvrir) {
    for (auto _ : etat) {
        ListeCandidat l = chargerDe(ouvrir(), nullptr);
        etat.PauseTiming();
        LibererListeCandidat(l);
        etat.ResumeTiming();
    }
    finir(etat, nombre);
}

// The whole loader from a file: reading in parts, node allocation, the sorts.
void BM_ChargementFichier(benchmark::State& etat) {
    const char* chemin = fichierDe(etat.range(0));
    chronometrerChargements(etat, etat.range(0), [chemin] { return fopen(chemin, "r"); });
}

// The whole loader from memory, in one go: scans, node allocation, the sorts.
void BM_Chargement(benchmark::State& etat) {
    const std::string& octets = registre(etat.range(0));
    chronometrerChargements(etat, etat.range(0), [&octets] { return fluxEnMemoire(octets); });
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

// What the check pass does after loading, in its order: part2.don opened
// through the register (which notes the file the new one replaces), the
// listing to /dev/null and the new file written unnamed in one walk, in
// slices on several threads, then the lock, part2.don found unchanged, the
// new file linked and renamed over it.
void BM_AfficherEtSauver(benchmark::State& etat) {
    const long nombre = etat.range(0);
    Ordre ordre;
    ListeCandidat l = charger(registre(nombre), &ordre);
    {
        FILE* depart = fopen("part2.don", "w");
        fwrite(registre(nombre).data(), 1, registre(nombre).size(), depart);
        fclose(depart);
        SortieVersNul nul;
        for (auto _ : etat) {
            Registre r;
            FILE* f = nullptr;
            mode_t type = 0;
            if (ouvrirRegistre(r, f, type) != Lecture::ouvert) {
                etat.SkipWithError("part2.don does not open");
                break;
            }
            fclose(f);
            Reecriture reecriture;
            listerEnReecrivant(reecriture, r, l, static_cast<int>(nombre), &ordre);
            puts("apres affichage");
            if (attendreRegistre(r, {.limiteMs = attenteVerrouMs()}) != Prise::tenu || !registreInchange(r)) {
                abandonnerReecriture(reecriture);
                rendreRegistre(r);
                etat.SkipWithError("part2.don held or changed by another program");
                break;
            }
            placerReecriture(reecriture, r, l, static_cast<int>(nombre), &ordre);
            rendreRegistre(r);
        }
    }
    libererOrdre(ordre);
    LibererListeCandidat(l);
    finir(etat, nombre);
}

// The listing and the file formatted together, node by node, both to
// /dev/null: ecrireNoeudDeuxFois alone, without the threads or the disk.
void BM_DeuxFois(benchmark::State& etat) {
    const long nombre = etat.range(0);
    ListeCandidat l = charger(registre(nombre));
    const int nul = open("/dev/null", O_WRONLY);
    Tampon console, fichier;
    console.fd = fichier.fd = nul;
    for (auto _ : etat) {
        for (const MaillonCandidat* m = l; m != nullptr; m = m->suiv) ecrireNoeudDeuxFois(console, fichier, m);
        viderTampon(console);
        viderTampon(fichier);
    }
    close(nul);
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

BENCHMARK(BM_ChargementFichier)->Arg(10000)->Arg(1000000)->Arg(-1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Chargement)->Arg(10000)->Arg(1000000)->Arg(-1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tri)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Listing)->Arg(10000)->Arg(1000000)->Arg(-1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ecriture)->Arg(10000)->Arg(1000000)->Arg(-1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Arg(10000)->Arg(1000000)->Arg(-1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AfficherEtSauver)->Arg(10000)->Arg(1000000)->Arg(-1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeuxFois)->Arg(10000)->Arg(1000000)->Arg(-1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormaterMoyenne);

BENCHMARK_MAIN();
