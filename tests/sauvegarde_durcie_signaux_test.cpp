// sauvegarde_durcie_signaux_test.cpp - the signals that would end a save
// half done: at once while the new file is unnamed, held until the rename.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "outils.h"
#include "registres.h"
#include "sauvegarde_durcie.h"
#include "textes_menu.h"

namespace {

// --- Signals during the save ------------------------------------------------
//
// The check pass writes its new file unnamed while it lists: a signal then
// ends it at once, and nothing is left. From the name part2.don.tmp to the
// rename, the signals wait.

// A tpart2 started in `dossier` whose standard output is a pipe the test
// reads only when it chooses: the listing fills it, and the run waits in
// its save.
struct Retenu {
    pid_t pid = -1;
    int sortie = -1;
    int erreurs = -1;
};

Retenu demarrerRetenu(const std::string& dossier, const std::vector<std::string>& environnement) {
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe");
    Retenu e;
    e.pid = fork();
    if (e.pid < 0) throw std::runtime_error("fork");
    if (e.pid == 0) {
        const int nul = open("/dev/null", O_RDONLY);
        if (nul < 0) _exit(119);
        dup2(nul, 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        for (int fd : {nul, out[0], out[1], err[0], err[1]}) close(fd);
        // Whatever the test runner ignores or blocks, the child starts with
        // the signals at their default: exec keeps an ignored one ignored.
        for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) signal(s, SIG_DFL);
        sigset_t aucun;
        sigemptyset(&aucun);
        sigprocmask(SIG_SETMASK, &aucun, nullptr);
        if (chdir(dossier.c_str()) != 0) _exit(120);
        for (const std::string& v : environnement) putenv(const_cast<char*>(v.c_str()));
        alarm(120);
        execl(TPART2, TPART2, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    e.sortie = out[0];
    e.erreurs = err[0];
    return e;
}

// Reads whichever of the two pipes is still open to its end.
void toutLire(Retenu& e, std::string& sortie, std::string& erreurs) {
    while (e.sortie >= 0 || e.erreurs >= 0) {
        pollfd fds[2];
        int n = 0;
        if (e.sortie >= 0) fds[n++] = {e.sortie, POLLIN, 0};
        if (e.erreurs >= 0) fds[n++] = {e.erreurs, POLLIN, 0};
        if (poll(fds, n, -1) < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("poll");
        }
        for (int i = 0; i < n; ++i) {
            if (fds[i].revents == 0) continue;
            char tampon[65536];
            const ssize_t k = read(fds[i].fd, tampon, sizeof tampon);
            const bool estSortie = fds[i].fd == e.sortie;
            if (k > 0) {
                (estSortie ? sortie : erreurs).append(tampon, static_cast<size_t>(k));
            } else if (k == 0 || errno != EINTR) {
                close(fds[i].fd);
                (estSortie ? e.sortie : e.erreurs) = -1;
            }
        }
    }
}

// When the signal comes.
enum class Moment {
    // The listing fills the pipe: the new file is unnamed, nothing is held,
    // and the run ends at once, leaving nothing behind.
    pendantLeListing,
    // part2.don.tmp named, before its rename (slowed by the panne_es shim):
    // the signal waits until the rename is done.
    avantLeRenommage,
    // SIGPIPE: the reader of the listing closes its end as the listing fills the pipe.
    lecteurParti,
};

struct CasSignal {
    const char* pourquoi;
    int signal;               // sent to the run; SIGPIPE: the reader of its listing closes its end instead
    Moment moment;
    const char* processeurs;  // PART2_PROCESSEURS, or null for all of them
    // PART2_PANNE_SANS_NOM: no unnamed file can be had, and the save is made
    // under the lock into part2.don.tmp from its first byte; null for none.
    const char* sansNom = nullptr;
    int essais = 1;           // runs: which thread meets the closed pipe varies from run to run
};

// Whether the run `pid` holds open a file without a name in `dossier`:
// its new version, written while it lists.
bool fichierSansNomOuvert(pid_t pid, const std::string& dossier) {
    char* reel = realpath(dossier.c_str(), nullptr);
    if (reel == nullptr) return false;
    const std::string debut = std::string(reel) + "/#";
    free(reel);
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    for (const std::string& fd : entreesDe(fds)) {
        char vers[4096];
        const ssize_t n = readlink((fds + "/" + fd).c_str(), vers, sizeof vers - 1);
        if (n > 0 && std::string(vers, static_cast<size_t>(n)).rfind(debut, 0) == 0) return true;
    }
    return false;
}

// The lines of the panne_es shim taken out of `erreurs`.
std::string sansLeShim(const std::string& erreurs) {
    std::string reste;
    for (size_t i = 0; i < erreurs.size();) {
        const size_t fin = std::min(erreurs.find('\n', i), erreurs.size() - 1) + 1;
        if (erreurs.compare(i, 10, "panne_es: ") != 0) reste.append(erreurs, i, fin - i);
        i = fin;
    }
    return reste;
}

// One run of `cas`: the signal at its moment, then the run's end.
void signalPendantLaSauvegarde(const CasSignal& cas, const Seul& normal) {
    DossierTemporaire d;
    ecrireFichier(d / "part2.don", grosRegistre());
    std::vector<std::string> environnement;
    if (cas.processeurs != nullptr) environnement.push_back(std::string("PART2_PROCESSEURS=") + cas.processeurs);
#ifdef PANNE_ES
    if (cas.moment == Moment::avantLeRenommage) {
        environnement.push_back(std::string("LD_PRELOAD=") + PANNE_ES);
        environnement.push_back("PART2_PANNE_ES=rename-lent");
        if (cas.sansNom != nullptr) environnement.push_back(std::string("PART2_PANNE_SANS_NOM=") + cas.sansNom);
    }
#endif
    // Before its rename, the run is stopped as its temporary file takes its
    // name, and the signal sent while it is stopped; its listing, printed
    // before, is read meanwhile. During the listing, and for the reader that
    // leaves, the listing is left to fill the pipe.
    std::string sortie, erreurs;
    int statut = -1;
    bool sansNomVu = false;
    for (int essai = 0;; ++essai) {
        ecrireFichier(d / "part2.don", grosRegistre());
        const int surveillance = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(surveillance, 0);
        ASSERT_GE(inotify_add_watch(surveillance, d.chemin.c_str(), IN_CREATE), 0);
        Retenu e = demarrerRetenu(d.chemin, environnement);
        bool arrete = false;
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!arrete && std::chrono::steady_clock::now() < limite) {
            if (cas.moment != Moment::avantLeRenommage) {
                int enAttente = 0;
                if (ioctl(e.sortie, FIONREAD, &enAttente) == 0 && enAttente >= fcntl(e.sortie, F_GETPIPE_SZ)) {
                    if (cas.moment == Moment::lecteurParti) {
                        close(e.sortie);
                        e.sortie = -1;
                    } else {
                        sansNomVu = fichierSansNomOuvert(e.pid, d.chemin);
                        EXPECT_EQ(d.entrees(), std::vector<std::string>{"part2.don"}) << "a file named while listing";
                        ASSERT_EQ(kill(e.pid, cas.signal), 0);
                    }
                    arrete = true;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            // Woken by each entry made in the directory, or by the listing.
            pollfd fds[2] = {{e.sortie, POLLIN, 0}, {surveillance, POLLIN, 0}};
            if (poll(fds, 2, 10) < 0) continue;
            char evenements[4096];
            while (read(surveillance, evenements, sizeof evenements) > 0) {
            }
            if (existe(d / "part2.don.tmp")) {
                kill(e.pid, SIGSTOP);
                arrete = true;
                break;
            }
            char tampon[65536];
            const ssize_t k = fds[0].revents != 0 ? read(e.sortie, tampon, sizeof tampon) : 0;
            if (k > 0) sortie.append(tampon, static_cast<size_t>(k));
            if (k == 0 && fds[0].revents != 0) break;  // ended without a save the test saw
        }
        close(surveillance);
        ASSERT_TRUE(arrete) << "the run never came to the moment";
        if (cas.moment == Moment::avantLeRenommage) {
            // Stopped after its rename: the signal would prove nothing; again.
            if (!existe(d / "part2.don.tmp") && essai < 20) {
                kill(e.pid, SIGKILL);
                kill(e.pid, SIGCONT);
                std::string o, r;
                toutLire(e, o, r);
                attendre(e.pid);
                sortie.clear();
                continue;
            }
            ASSERT_EQ(kill(e.pid, cas.signal), 0);
            ASSERT_EQ(kill(e.pid, SIGCONT), 0);
        }
        toutLire(e, sortie, erreurs);
        statut = attendre(e.pid);
        break;
    }
    if (cas.moment == Moment::lecteurParti) {
        // A failed listing, reported once the save is done.
        EXPECT_EQ(statut, 255);
        EXPECT_EQ(erreurs, "tpart2 : écriture de la liste impossible : tube fermé par son lecteur\n");
    } else {
        // What was printed is the start of the listing, perhaps not its stdio tail.
        EXPECT_EQ(statut, 128 + cas.signal);
        EXPECT_EQ(sansLeShim(erreurs), "");
        EXPECT_LE(sortie.size(), normal.sortie.size());
        EXPECT_TRUE(memesOctets(sortie, normal.sortie.substr(0, sortie.size())));
    }
    if (cas.moment == Moment::pendantLeListing) {
        EXPECT_TRUE(sansNomVu) << "no unnamed file written while listing";
        EXPECT_TRUE(memesOctets(lireFichier(d / "part2.don"), grosRegistre())) << "not the old file";
        EXPECT_EQ(d.entrees(), std::vector<std::string>{"part2.don"}) << "a killed listing leaves nothing";
    } else {
        // The signal takes effect after the rename.
        EXPECT_TRUE(memesOctets(lireFichier(d / "part2.don"), normal.fichier)) << "not the complete new file";
    }
    if (cas.moment == Moment::avantLeRenommage) {
        EXPECT_NE(erreurs.find("panne_es: rename-lent\n"), std::string::npos) << "the rename was not slowed";
        if (cas.sansNom != nullptr) {
            EXPECT_NE(erreurs.find("panne_es: refus "), std::string::npos) << "the unnamed file was not refused";
        }
    }
    EXPECT_FALSE(existe(d / "part2.don.tmp"));
    // A run ended by a signal leaves no more than its lock file, which
    // the next run takes and removes.
    for (const std::string& n : d.entrees()) EXPECT_TRUE(n == "part2.don" || n == "part2.don.verrou") << n;
    const Resultat suite = lancerTpart2(d.chemin);
    EXPECT_EQ(suite.statut, 0);
    EXPECT_TRUE(memesOctets(lireFichier(d / "part2.don"), normal.fichier));
    EXPECT_EQ(d.entrees(), std::vector<std::string>{"part2.don"});
}

TEST(SauvegardeDurcie, SignauxTenusJusquAuRenommage) {
    const CasSignal table[] = {
        {"SIGINT, as Ctrl-C sends it, while listing", SIGINT, Moment::pendantLeListing, nullptr},
        {"SIGTERM while listing, on one thread", SIGTERM, Moment::pendantLeListing, "1"},
        {"SIGKILL while listing", SIGKILL, Moment::pendantLeListing, nullptr},
        {"SIGINT, as Ctrl-C sends it, before the rename", SIGINT, Moment::avantLeRenommage, nullptr},
        {"SIGTERM, as kill sends it, before the rename", SIGTERM, Moment::avantLeRenommage, nullptr},
        {"SIGHUP, as a closed terminal sends it, before the rename", SIGHUP, Moment::avantLeRenommage, nullptr},
        {"SIGQUIT, as Ctrl-\\ sends it, before the rename", SIGQUIT, Moment::avantLeRenommage, nullptr},
        {"SIGTERM before the rename, on one thread", SIGTERM, Moment::avantLeRenommage, "1"},
        {"SIGTERM, no unnamed file to be had: held from the temporary file's first byte", SIGTERM,
         Moment::avantLeRenommage, nullptr, "o_tmpfile"},
        {"SIGINT, the unnamed file cannot be linked: the save made again, held from its first byte", SIGINT,
         Moment::avantLeRenommage, nullptr, "lien"},
        {"SIGPIPE, the reader of the listing gone, on one thread", SIGPIPE, Moment::lecteurParti, "1"},
        // Where the listing is written by the walk's helper threads, the
        // signal is raised on the thread whose write failed.
        {"SIGPIPE, the reader of the listing gone, every processor", SIGPIPE, Moment::lecteurParti, nullptr, nullptr,
         5},
    };
    const Seul normal = reference(TPART2, grosRegistre());
    for (const CasSignal& cas : table)
        for (int essai = 0; essai < cas.essais; ++essai) {
            SCOPED_TRACE(std::string(cas.pourquoi) + ", run " + std::to_string(essai + 1));
#ifndef PANNE_ES
            // The rename is slowed by the shim, which the sanitizers' builds go without.
            if (cas.moment == Moment::avantLeRenommage) continue;
#endif
            signalPendantLaSauvegarde(cas, normal);
            if (testing::Test::HasFailure()) return;  // one broken run is enough to read
        }
}

}  // namespace
