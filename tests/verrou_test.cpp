// verrou_test.cpp - the register held by a run, in the process itself: what
// a session does with it (several saves, one lock) and what it refuses.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "outils.h"
#include "part2/part2.h"
#include "part2/fichier.h"
#include "socle/verrou.h"

namespace {

const std::string UN = "1\n7\nMartin\nAnne\n1.00\t 2.00\t 3.00\t 4.00\n0\n";

// A scratch directory as the working directory for the length of a test.
class Registre_ : public ::testing::Test {
protected:
    DossierTemporaire d;
    DansDossier ici{d.chemin};

    // Takes the register and loads it, as candidatures does.
    ListeCandidat prendreEtCharger(Registre& r) {
        EXPECT_TRUE(prendreRegistre(r));
        EXPECT_GE(r.verrou, 0);
        FILE* f = nullptr;
        mode_t type = 0;
        EXPECT_EQ(ouvrirRegistre(r, f, type), Lecture::ouvert);
        int n = 0;
        ErreurChargement e;
        ListeCandidat l = f != nullptr ? Chargementlistecandidat(f, nullptr, n, &e) : nullptr;
        EXPECT_FALSE(e.presente);
        return l;
    }
};

// Takes the register's lock as another program would: -1 when it is held.
int verrouiller(const std::string& dossier) {
    const int fd = open((dossier + "/part2.don.verrou").c_str(), O_WRONLY | O_CREAT, 0600);
    struct flock f {};
    f.l_type = F_WRLCK;
    if (fd >= 0 && fcntl(fd, F_OFD_SETLK, &f) == 0) return fd;
    if (fd >= 0) close(fd);
    return -1;
}

// Whether another program could take the register's lock now; a lock
// given back leaves no lock file.
bool verrouLibre(const std::string& dossier) {
    if (!existe(dossier + "/part2.don.verrou")) return true;
    const int fd = verrouiller(dossier);
    if (fd < 0) return false;
    close(fd);
    return true;
}

// Each save of a session makes the new file the one the next save compares with.
TEST_F(Registre_, UneSessionSauveAutantQuElleVeut) {
    ecrireFichier("part2.don", UN);
    Registre r;
    ListeCandidat l = prendreEtCharger(r);
    EXPECT_FALSE(verrouLibre(d.chemin));
    for (int i = 0; i < 3; ++i) {
        l->cand.numero = 10 + i;
        ASSERT_EQ(sauverRegistre(r, l, 1), Situation::aucune) << "save " << i;
        EXPECT_EQ(lireFichier("part2.don"), "1\n" + std::to_string(10 + i) + UN.substr(3));
        EXPECT_TRUE(registreInchange(r));
    }
    rendreRegistre(r);
    EXPECT_TRUE(verrouLibre(d.chemin));
    EXPECT_EQ(d.entrees(), std::vector<std::string>{"part2.don"});
    LibererListeCandidat(l);
}

// Changed behind the lock, after a first save: the next save leaves it.
TEST_F(Registre_, UnChangementEntreDeuxSauvegardesEstGarde) {
    ecrireFichier("part2.don", UN);
    Registre r;
    ListeCandidat l = prendreEtCharger(r);
    ASSERT_EQ(sauverRegistre(r, l, 1), Situation::aucune);
    const struct {
        const char* pourquoi;
        void (*changer)();
        std::string apres;
    } cas[] = {
        {"appended", [] { ecrireFichier("part2.don", lireFichier("part2.don") + "\n"); }, UN + "\n"},
        {"replaced by a rename", [] {
             ecrireFichier("autre", "0\n");
             rename("autre", "part2.don");
         }, "0\n"},
        {"removed", [] { unlink("part2.don"); }, ""},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.pourquoi);
        ASSERT_EQ(sauverRegistre(r, l, 1), Situation::aucune);  // the reference is the file this save leaves
        c.changer();
        EXPECT_FALSE(registreInchange(r));
        EXPECT_EQ(sauverRegistre(r, l, 1), Situation::modifie);
        if (c.apres.empty()) EXPECT_FALSE(existe("part2.don"));
        else EXPECT_EQ(lireFichier("part2.don"), c.apres);
        EXPECT_FALSE(existe("part2.don.tmp"));
        ecrireFichier("part2.don", UN);
        FILE* f = nullptr;  // loaded again, as a session would start again
        mode_t type = 0;
        ASSERT_EQ(ouvrirRegistre(r, f, type), Lecture::ouvert);
        fclose(f);
    }
    rendreRegistre(r);
    LibererListeCandidat(l);
}

// No file when the session began: a file made since is another program's.
TEST_F(Registre_, UnFichierApparuEstGarde) {
    Registre r;
    ASSERT_TRUE(prendreRegistre(r));
    FILE* f = nullptr;
    mode_t type = 0;
    ASSERT_EQ(ouvrirRegistre(r, f, type), Lecture::absent);
    ecrireFichier("part2.don", UN);
    EXPECT_EQ(sauverRegistre(r, nullptr, 0), Situation::modifie);
    EXPECT_EQ(lireFichier("part2.don"), UN);
    rendreRegistre(r);
    EXPECT_EQ(d.entrees(), std::vector<std::string>{"part2.don"});
}

// Save alone takes the lock for its own length, and gives it back; held
// by another program, it waits for it.
TEST_F(Registre_, SaveSeulPrendEtRendLeVerrou) {
    Save(nullptr, 0);
    EXPECT_TRUE(verrouLibre(d.chemin));
    EXPECT_EQ(d.entrees(), std::vector<std::string>{"part2.don"});
    const int fd = verrouiller(d.chemin);
    ASSERT_GE(fd, 0);
    std::thread autre([fd] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        unlink("part2.don.verrou");  // as a holder gives it back
        close(fd);
    });
    Save(nullptr, 1);
    autre.join();
    EXPECT_EQ(lireFichier("part2.don"), "1\n");
    EXPECT_EQ(d.entrees(), std::vector<std::string>{"part2.don"});
}

// The lock file is removed while its lock is still held, never once it is
// given back: a program arriving in between would lock a file about to
// vanish while a third takes a new one, and both would think they hold the
// register. The kernel tells the order on the file itself: the removal
// changes its link count (IN_ATTRIB) before the close of the lock's
// descriptor (IN_CLOSE_WRITE). After a session's saves as after none.
TEST_F(Registre_, FichierVerrouRetireAvantQueLeVerrouSoitRendu) {
    ecrireFichier("part2.don", UN);
    for (const int sauvegardes : {0, 2}) {
        SCOPED_TRACE(std::to_string(sauvegardes) + " saves while held");
        Registre r;
        ListeCandidat l = prendreEtCharger(r);
        for (int i = 0; i < sauvegardes; ++i) ASSERT_EQ(sauverRegistre(r, l, 1), Situation::aucune);
        const int surveillance = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(surveillance, 0);
        ASSERT_GE(inotify_add_watch(surveillance, "part2.don.verrou", IN_ATTRIB | IN_CLOSE_WRITE), 0);
        rendreRegistre(r);
        std::vector<uint32_t> evenements;
        alignas(inotify_event) char octets[4096];
        const ssize_t n = read(surveillance, octets, sizeof octets);
        for (ssize_t i = 0; i < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(octets + i);
            if (e->mask & (IN_ATTRIB | IN_CLOSE_WRITE)) evenements.push_back(e->mask & (IN_ATTRIB | IN_CLOSE_WRITE));
            i += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
        close(surveillance);
        EXPECT_EQ(evenements, (std::vector<uint32_t>{IN_ATTRIB, IN_CLOSE_WRITE}))
            << "the lock file must be gone before its lock is";
        EXPECT_FALSE(existe("part2.don.verrou"));
        LibererListeCandidat(l);
    }
}

}  // namespace
