// phases - the check pass on ./part2.don, step by step as tpart2 runs it,
// each step timed: the load (reading and scanning, then the sort), the one
// walk that prints the listing and writes the new file, unnamed, before
// any lock (formatting, writing into the page cache), the fsync calls (the
// new file's before the lock, its directory's after the rename), the lock
// taken and part2.don found unchanged, and the link of the new file to its
// temporary name and the rename over part2.don. The listing goes to
// standard output (send it to /dev/null), the times to standard error, on
// one line:
//
//   load L s (read R s, sort S s), walk W s, fsync F s, lock K s, link+rename N s
//
// The steps are the functions testchgt calls, in its order; link+rename is
// the whole placing under the lock (placerReecriture, then the lock given
// back) but its fsync. The sort and fsync are timed where the module calls
// them: the link edit (bench/CMakeLists.txt, --wrap) sends those calls
// through the __wrap_ functions below, which call the real ones. Fresh
// memory, as in a real run, which the micro benchmarks' repeated runs do
// not give.
#include <sys/types.h>

#include <chrono>
#include <cstdio>

#include "part2/fichier.h"
#include "part2/part2.h"
#include "socle/tri.h"
#include "socle/verrou.h"

namespace {

double maintenant() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double dansTri = 0;
double dansFsync = 0;

}  // namespace

#define TRI_REEL __real__Z21TrierCandidatsChargesP15MaillonCandidatP5Ordre
#define TRI_CHRONOMETRE __wrap__Z21TrierCandidatsChargesP15MaillonCandidatP5Ordre

extern "C" {
ListeCandidat TRI_REEL(ListeCandidat l, Ordre* ordre);
int __real_fsync(int fd);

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
}

int main() {
    const double t0 = maintenant();
    // Read without the lock, through the register that notes which file
    // was read: the new file is made beside it, and replaces it only if
    // part2.don is still that file once the lock is held.
    Registre registre;
    FILE* f = nullptr;
    mode_t type = 0;
    if (ouvrirRegistre(registre, f, type) != Lecture::ouvert) {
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
    Reecriture reecriture;
    listerEnReecrivant(reecriture, registre, l, n, &ordre);
    puts("apres affichage");
    fflush(stdout);
    const double t2 = maintenant();
    const double fsyncDuParcours = dansFsync;
    // Where the file system makes no unnamed file, tpart2 saves whole under
    // the lock, and so does this: said at the end of the line.
    const bool sansNom = reecriture.etat == EtatReecriture::aFaire;
    const Patience patience{.limiteMs = attenteVerrouMs()};
    if (attendreRegistre(registre, patience) != Prise::tenu || !registreInchange(registre)) {
        fprintf(stderr, "part2.don held or changed by another program\n");
        return 1;
    }
    const double t3 = maintenant();
    const double fsyncAvantPlacement = dansFsync;
    const Situation fin = placerReecriture(reecriture, registre, l, n, &ordre);
    rendreRegistre(registre);
    const double t4 = maintenant();
    libererOrdre(ordre);
    if (fin != Situation::aucune) {
        fprintf(stderr, "the new file was not put in place\n");
        return 1;
    }
    // The walk without the new file's fsync, the placing without its
    // directory's: both fsync calls are counted together.
    fprintf(stderr, "load %.3f s (read %.3f s, sort %.3f s), walk %.3f s, fsync %.3f s, lock %.3f s, link+rename %.3f s%s\n",
            t1 - t0, t1 - t0 - dansTri, dansTri, t2 - t1 - fsyncDuParcours, dansFsync, t3 - t2,
            t4 - t3 - (dansFsync - fsyncAvantPlacement), sansNom ? " (no unnamed file: saved whole under the lock)" : "");
    return 0;
}
