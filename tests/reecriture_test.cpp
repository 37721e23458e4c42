// reecriture_test.cpp - the check pass's new file, written unnamed while it
// lists and named under the lock only: another program's save made during
// the listing is kept, and a prepared save given up or put in place leaves
// nothing behind, neither a file nor a descriptor.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "outils.h"
#include "registres.h"
#include "socle/sauvegarde.h"
#include "socle/tampon.h"
#include "socle/verrou.h"
#include "textes_menu.h"

namespace {

// About 3.5 MB: a listing no pipe holds.
const std::string& registreLong() {
    static const std::string r = registreEnDesordre(40000, 1);
    return r;
}

// A tpart2 whose standard output is a pipe that nobody reads until the
// test lets it go: tpart2 | less left open.
struct PasseSansLecteur {
    pid_t pid = -1;
    int sortie = -1;
    int erreurs = -1;
};

PasseSansLecteur lancerSansLecteur(const std::string& dossier) {
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe");
    PasseSansLecteur p;
    p.pid = fork();
    if (p.pid < 0) throw std::runtime_error("fork");
    if (p.pid == 0) {
        const int nul = open("/dev/null", O_RDONLY);
        if (nul < 0 || chdir(dossier.c_str()) != 0) _exit(120);
        dup2(nul, 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        for (int fd : {nul, out[0], out[1], err[0], err[1]}) close(fd);
        alarm(120);
        execl(TPART2, TPART2, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    p.sortie = out[0];
    p.erreurs = err[0];
    return p;
}

// Until the listing fills the pipe: the run is held in its walk.
bool attendreTubePlein(const PasseSansLecteur& p) {
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < limite) {
        int enAttente = 0;
        if (ioctl(p.sortie, FIONREAD, &enAttente) == 0 && enAttente >= fcntl(p.sortie, F_GETPIPE_SZ)) return true;
        if (waitpid(p.pid, nullptr, WNOHANG) != 0) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// Lets it go: both outputs read to their end, then its status.
Resultat laisserFinir(PasseSansLecteur& p) {
    Resultat r;
    int* fds[2] = {&p.sortie, &p.erreurs};
    std::string* vers[2] = {&r.sortie, &r.erreurs};
    while (p.sortie >= 0 || p.erreurs >= 0) {
        pollfd attente[2];
        int n = 0, quel[2];
        for (int k = 0; k < 2; ++k)
            if (*fds[k] >= 0) {
                quel[n] = k;
                attente[n++] = {*fds[k], POLLIN, 0};
            }
        if (poll(attente, n, -1) < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("poll");
        }
        for (int i = 0; i < n; ++i) {
            if (attente[i].revents == 0) continue;
            char tampon[65536];
            const ssize_t k = read(attente[i].fd, tampon, sizeof tampon);
            if (k > 0) {
                vers[quel[i]]->append(tampon, static_cast<size_t>(k));
            } else if (k == 0 || errno != EINTR) {
                close(attente[i].fd);
                *fds[quel[i]] = -1;
            }
        }
    }
    r.statut = attendre(p.pid);
    return r;
}

const std::string AUTRE = "1\n7\nIntrus\nMarc\n10 10 10 10\n0\n";

// What another program does to part2.don while the pass lists it.
struct SauvegardeDUnAutre {
    const char* nom;
    void (*faire)(const DossierTemporaire& d);
    bool resteUnFichier;  // part2.don is there afterwards
};

const SauvegardeDUnAutre AUTRES[] = {
    {"another tpart2 runs to its end",
     [](const DossierTemporaire& d) { ASSERT_EQ(lancerTpart2(d.chemin).statut, 0); }, true},
    {"a clerk's save: a new file renamed over part2.don",
     [](const DossierTemporaire& d) {
         ecrireFichier(d / "nouveau", AUTRE);
         ASSERT_EQ(rename((d / "nouveau").c_str(), (d / "part2.don").c_str()), 0);
     },
     true},
    {"an editor that ignores the lock writes part2.don in place",
     [](const DossierTemporaire& d) { ecrireFichier(d / "part2.don", AUTRE); }, true},
    {"part2.don removed", [](const DossierTemporaire& d) { ASSERT_EQ(unlink((d / "part2.don").c_str()), 0); },
     false},
};

}  // namespace

// The pass, let go, finds part2.don saved since its load and leaves what
// the other program left: said on its line, status 0, no temporary file
// named, no lock file left.
TEST(Reecriture, UnAutreEnregistrePendantLeListing) {
    const Seul seule = seulSurRegistre(TPART2, registreLong(), "", 120);
    for (const SauvegardeDUnAutre& autre : AUTRES) {
        SCOPED_TRACE(autre.nom);
        DossierTemporaire d;
        ecrireFichier(d / "part2.don", registreLong());
        PasseSansLecteur passe = lancerSansLecteur(d.chemin);
        ASSERT_TRUE(attendreTubePlein(passe)) << "the pass ended before its listing filled the pipe";
        EXPECT_EQ(d.entrees(), std::vector<std::string>{"part2.don"}) << "a file named while listing";
        autre.faire(d);
        const std::optional<std::string> laisse =
            autre.resteUnFichier ? std::optional<std::string>(lireFichier(d / "part2.don")) : std::nullopt;
        const Resultat r = laisserFinir(passe);
        EXPECT_EQ(r.statut, 0);
        EXPECT_EQ(r.erreurs, "");
        EXPECT_TRUE(memesOctets(r.sortie, seule.sortie + attendus::MODIFIE_PENDANT));
        if (laisse) {
            EXPECT_TRUE(memesOctets(lireFichier(d / "part2.don"), *laisse)) << "the other program's file not kept";
            EXPECT_EQ(d.entrees(), std::vector<std::string>{"part2.don"});
        } else {
            EXPECT_TRUE(d.entrees().empty()) << "a file made in place of the one removed";
        }
    }
}

namespace {

size_t descripteursOuverts() { return entreesDe("/proc/self/fd").size(); }

// What becomes of a prepared save.
enum class Fin { abandonnee, placee, modifieAvant };

}  // namespace

// In the process itself: a prepared save given up, put in place, or
// refused for a file changed since the load, leaves the descriptors as
// they were and nothing beside part2.don but what is to be there.
TEST(Reecriture, RienNeResteDUneSauvegardePreparee) {
    const struct {
        const char* pourquoi;
        Fin fin;
    } cas[] = {
        {"given up: part2.don changed before the lock", Fin::abandonnee},
        {"put in place under the lock", Fin::placee},
        {"part2.don changed between the lock and the rename: modifie", Fin::modifieAvant},
    };
    const std::string ancien = "1\n4\nA\nB\n1 2 3 4\n0\n";
    const std::string nouveau = "1\n4\nA\nB\n1.00\t 2.00\t 3.00\t 4.00\n0\n";
    for (const auto& c : cas) {
        SCOPED_TRACE(c.pourquoi);
        DossierTemporaire d;
        ecrireFichier(d / "part2.don", ancien);
        ASSERT_EQ(chmod((d / "part2.don").c_str(), 0640), 0);
        DansDossier ici(d.chemin);
        const size_t avant = descripteursOuverts();
        {
            Registre r;
            FILE* f = nullptr;
            mode_t type = 0;
            ASSERT_EQ(ouvrirRegistre(r, f, type), Lecture::ouvert);
            fclose(f);
            Sauvegarde s;
            ASSERT_EQ(preparerSauvegarde(s, r), Situation::aucune);
            EXPECT_EQ(d.entrees(), std::vector<std::string>{"part2.don"}) << "the prepared file has a name";
            Tampon t;
            t.fd = s.fd;
            ecrireOctets(t, nouveau.data(), nouveau.size());
            ASSERT_TRUE(finirSauvegardePreparee(s, t));
            if (c.fin == Fin::abandonnee) {
                abandonnerSauvegardePreparee(s);
            } else {
                ASSERT_TRUE(prendreRegistre(r));
                if (c.fin == Fin::modifieAvant) ecrireFichier(d / "part2.don", AUTRE);
                bool aRefaire = true;
                EXPECT_EQ(placerSauvegardePreparee(s, aRefaire),
                          c.fin == Fin::placee ? Situation::aucune : Situation::modifie);
                EXPECT_FALSE(aRefaire);
                rendreRegistre(r);
            }
        }
        EXPECT_EQ(descripteursOuverts(), avant) << "a descriptor left open";
        EXPECT_EQ(d.entrees(), std::vector<std::string>{"part2.don"});
        const std::string attendu = c.fin == Fin::placee ? nouveau : c.fin == Fin::abandonnee ? ancien : AUTRE;
        EXPECT_EQ(lireFichier(d / "part2.don"), attendu);
        struct stat st;
        ASSERT_EQ(stat((d / "part2.don").c_str(), &st), 0);
        if (c.fin == Fin::placee) {
            EXPECT_EQ(st.st_mode & 07777, 0640u);
        }
    }
}
