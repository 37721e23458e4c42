// phases - the check pass on ./part2.don, step by step, each step timed:
// the load (reading and scanning, then the sort), then the listing and the
// save in one walk as the check pass does them, split into the walk itself
// (formatting, writing into the page cache), the fsync calls (the file's
// and its directory's) and the rename. The listing goes to standard output
// (send it to /dev/null), the times to standard error, on one line:
//
//   load L s (read R s, sort S s), walk W s, fsync F s, rename N s
//
// The sort, fsync and rename are timed where the module calls them: the
// link edit (bench/CMakeLists.txt, --wrap) sends those calls through the
// __wrap_ functions below, which call the real ones. Fresh memory, as in a
// real run, which the micro benchmarks' repeated runs do not give.
#include <chrono>
#include <cstdio>

#include "part2/fichier.h"
#include "socle/parcours.h"
#include "part2/part2.h"
#include "socle/verrou.h"

namespace {

double maintenant() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double dansTri = 0;
double dansFsync = 0;
double dansRename = 0;

}  // namespace

#define TRI_REEL __real__Z21TrierCandidatsChargesP15MaillonCandidatP5Ordre
#define TRI_CHRONOMETRE __wrap__Z21TrierCandidatsChargesP15MaillonCandidatP5Ordre

extern "C" {
ListeCandidat TRI_REEL(ListeCandidat l, Ordre* ordre);
int __real_fsync(int fd);
int __real_rename(const char* ancien, const char* nouveau);

ListeCandidat TRI_CHRONOMETRE(ListeCandidat l, Ordre* ordre) {
    const double t = maintenant();
    ListeCandidat tete = TRI_REEL(l, ordre);
    dansTri += maintenant() - t;
    return tete;
}

int __wrap_fsync(int fd) {
    const double t = maintenant();
    const int r = __real_fsync(fd);
    dansFsync += maintenant() - t;
    return r;
}

int __wrap_rename(const char* ancien, const char* nouveau) {
    const double t = maintenant();
    const int r = __real_rename(ancien, nouveau);
    dansRename += maintenant() - t;
    return r;
}
}

int main() {
    const double t0 = maintenant();
    FILE* f = fopen("part2.don", "r");
    if (f == nullptr) {
        perror("part2.don");
        return 1;
    }
    int n = 0;
    ErreurChargement erreur;
    Ordre ordre;
    ListeCandidat l = chargerRegistre(f, n, &erreur, &ordre);
    const double t1 = maintenant();
    if (erreur.presente) {
        fprintf(stderr, "ligne %ld : %s\n", erreur.ligne, erreur.motif);
        return 1;
    }
    Registre r;
    prendreRegistre(r);
    listerRegistre(l, &ordre);
    puts("apres affichage");
    sauverRegistre(r, l, n, &ordre);
    rendreRegistre(r);
    fflush(stdout);
    const double t2 = maintenant();
    fprintf(stderr, "load %.3f s (read %.3f s, sort %.3f s), walk %.3f s, fsync %.3f s, rename %.3f s\n", t1 - t0,
            t1 - t0 - dansTri, dansTri, t2 - t1 - dansFsync - dansRename, dansFsync, dansRename);
    return 0;
}
