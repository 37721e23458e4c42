// phases - the check pass on ./part2.don, step by step, each step timed:
// the load (reading, scanning, nodes, sort), then the listing and the save
// in one walk as the check pass does them. The listing goes to standard
// output (send it to /dev/null), the times to standard error. Fresh memory,
// as in a real run, which the micro benchmarks' repeated runs do not give.
#include <chrono>
#include <cstdio>

#include "part2/fichier.h"
#include "part2/parcours.h"
#include "part2/part2.h"

namespace {

double maintenant() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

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
    AfficherEtSauver(l, n, "apres affichage", &ordre);
    fflush(stdout);
    const double t2 = maintenant();
    fprintf(stderr, "load %.3f s, listing and save %.3f s\n", t1 - t0, t2 - t1);
    return 0;
}
