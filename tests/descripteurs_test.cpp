// descripteurs_test.cpp - the programs started with a standard descriptor
// closed, or with a standard output that cannot be written.
//
// A closed descriptor would be taken by the first file the program opens:
// part2.don itself, or its temporary file, which would then receive the
// listing. A listing that cannot be written must not end with 0.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <functional>
#include <stdexcept>
#include <string>

#include "outils.h"
#include "registres.h"
#include "textes_menu.h"

namespace {

enum class Sortie {
    tube,        // a pipe read to its end
    fermee,      // descriptor 1 closed
    pleine,      // /dev/full
    tubeFerme,   // a pipe whose reader has gone, SIGPIPE ignored
};

struct Cas {
    const char* pourquoi;
    const char* programme;
    Sortie sortie;
    bool entreeFermee;
    bool erreursFermees;
    const char* entree;  // the answers typed
};

struct Issue {
    std::string sortie;
    std::string erreurs;
    int statut = -1;
};

// Reads `fd` to its end.
std::string toutLire(int fd) {
    std::string s;
    char tampon[65536];
    for (ssize_t k; (k = read(fd, tampon, sizeof tampon)) != 0;) {
        if (k < 0) {
            if (errno == EINTR) continue;
            break;
        }
        s.append(tampon, static_cast<size_t>(k));
    }
    return s;
}

// With `suivre`, the child is traced (PTRACE_TRACEME before its exec) and
// `suivre` runs once it is started, before its outputs are read; it returns
// the child's status when it waited for its end itself, -1 otherwise.
Issue lancerAvec(const Cas& c, const std::string& dossier, const std::function<int(pid_t)>& suivre = {}) {
    // The answers go through a file, opened in the child before any descriptor is closed.
    DossierTemporaire ailleurs;
    const std::string reponses = ailleurs / "entree";
    ecrireFichier(reponses, c.entree);
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe");
    if (c.sortie == Sortie::tubeFerme) close(out[0]);
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork");
    if (pid == 0) {
        const int in = open(reponses.c_str(), O_RDONLY);
        const int plein = open("/dev/full", O_WRONLY);
        if (in < 0 || plein < 0) _exit(119);
        dup2(in, 0);
        if (c.sortie == Sortie::pleine) dup2(plein, 1);
        else dup2(out[1], 1);
        dup2(err[1], 2);
        for (int fd : {in, plein, out[0], out[1], err[0], err[1]})
            if (fd > 2) close(fd);
        if (c.entreeFermee) close(0);
        if (c.sortie == Sortie::fermee) close(1);
        if (c.erreursFermees) close(2);
        if (c.sortie == Sortie::tubeFerme) signal(SIGPIPE, SIG_IGN);  // exec keeps an ignored signal ignored
        if (chdir(dossier.c_str()) != 0) _exit(120);
        alarm(60);
        if (suivre && ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(118);
        executer(c.programme);
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    const int fin = suivre ? suivre(pid) : -1;
    Issue r;
    if (c.sortie != Sortie::tubeFerme) r.sortie = toutLire(out[0]);
    r.erreurs = toutLire(err[0]);
    if (c.sortie != Sortie::tubeFerme) close(out[0]);
    close(err[0]);
    if (fin >= 0) {
        r.statut = fin;
        return r;
    }
    int statut = 0;
    while (waitpid(pid, &statut, 0) < 0 && errno == EINTR) {
    }
    r.statut = WIFEXITED(statut) ? WEXITSTATUS(statut) : 128 + WTERMSIG(statut);
    return r;
}

// Big enough that the listing overflows any pipe and any stdio buffer.
const std::string& registre() {
    static const std::string r = registreEnDesordre(3000, 2);
    return r;
}

const char AJOUT[] = "1\n1\nNom0000001\nParis\nDroit\n";
const char AJOUT_ET_SUIVANT[] = "1\n1\nNom0000001\nParis\nDroit\n" "1\n1\nNom0000002\nNice\nDroit\n";

// What a program gives with every descriptor as usual.
using Reference = Seul;

Reference reference(const char* programme, const std::string& entree) {
    return seulSurRegistre(programme, registre(), entree, 60);
}

const char LISTE_IMPOSSIBLE[] = "tpart2 : écriture de la liste impossible : ";
const char DIALOGUE_IMPOSSIBLE[] = "candidatures : écriture du dialogue impossible : ";

TEST(Descripteurs, FermesOuSortieEnEchec) {
    const Reference passe = reference(TPART2, "");
    const Reference session = reference(CANDIDATURES, AJOUT);
    const struct {
        Cas cas;
        std::string erreurs;  // standard error, when it is open
        int statut;
    } table[] = {
        // Closed descriptors get /dev/null: the run is as usual, the listing goes nowhere.
        {{"tpart2, standard input closed", TPART2, Sortie::tube, true, false, ""}, "", 0},
        {{"tpart2, standard output closed: the listing must not land in part2.don", TPART2, Sortie::fermee,
          false, false, ""}, "", 0},
        {{"tpart2, standard error closed", TPART2, Sortie::tube, false, true, ""}, "", 0},
        {{"tpart2, all three closed", TPART2, Sortie::fermee, true, true, ""}, "", 0},
        {{"candidatures, standard output closed", CANDIDATURES, Sortie::fermee, false, false, AJOUT}, "", 0},
        {{"candidatures, standard error closed", CANDIDATURES, Sortie::tube, false, true, AJOUT}, "", 0},
        // A listing that cannot be written is a failure; the register is saved all the same.
        {{"tpart2 on a full disk", TPART2, Sortie::pleine, false, false, ""},
         std::string(LISTE_IMPOSSIBLE) + "plus de place sur le périphérique\n", 255},
        {{"tpart2 into a pipe closed early, SIGPIPE ignored", TPART2, Sortie::tubeFerme, false, false, ""},
         std::string(LISTE_IMPOSSIBLE) + "tube fermé par son lecteur\n", 255},
        {{"candidatures on a full disk: the change is saved", CANDIDATURES, Sortie::pleine, false, false, AJOUT},
         std::string(DIALOGUE_IMPOSSIBLE) + "plus de place sur le périphérique\n", 255},
        {{"candidatures into a pipe closed early", CANDIDATURES, Sortie::tubeFerme, false, false, AJOUT},
         std::string(DIALOGUE_IMPOSSIBLE) + "tube fermé par son lecteur\n", 255},
        {{"tpart2 on a full disk, standard error closed: the status alone tells", TPART2, Sortie::pleine, false,
          true, ""}, "", 255},
        // The session ends after the dialogue it could not show: its change is saved, not the next one.
        {{"candidatures on a full disk, two dialogues", CANDIDATURES, Sortie::pleine, false, false,
          AJOUT_ET_SUIVANT}, std::string(DIALOGUE_IMPOSSIBLE) + "plus de place sur le périphérique\n", 255},
    };
    for (const auto& ligne : table) {
        const Cas& c = ligne.cas;
        SCOPED_TRACE(c.pourquoi);
        DossierTemporaire d;
        ecrireFichier(d / "part2.don", registre());
        const Issue r = lancerAvec(c, d.chemin);
        const Reference& attendu = c.programme == std::string(TPART2) ? passe : session;
        EXPECT_EQ(r.statut, ligne.statut);
        EXPECT_EQ(r.erreurs, ligne.erreurs);
        if (c.sortie == Sortie::tube) {
            EXPECT_TRUE(memesOctets(r.sortie, attendu.sortie));
        }
        EXPECT_TRUE(memesOctets(lireFichier(d / "part2.don"), attendu.fichier));
        EXPECT_EQ(horsJournal(d.entrees()), std::vector<std::string>{"part2.don"});
    }
}

// What descriptor `n` of process `pid` is open on, "" when it is closed.
std::string cibleDe(pid_t pid, int n) {
    char lien[PATH_MAX];
    const std::string chemin = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(n);
    const ssize_t k = readlink(chemin.c_str(), lien, sizeof lien);
    return k < 0 ? std::string() : std::string(lien, static_cast<size_t>(k));
}

// Whether process `pid` has the file `fichier` (a resolved path) open.
bool aOuvert(pid_t pid, const std::string& fichier) {
    const std::string dossier = "/proc/" + std::to_string(pid) + "/fd";
    for (const std::string& n : entreesDe(dossier))
        if (cibleDe(pid, std::stoi(n)) == fichier) return true;
    return false;
}

// Whether this process may trace a child of its own.
bool tracagePossible() {
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) _exit(ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) == 0 ? 0 : 1);
    int statut = 0;
    while (waitpid(pid, &statut, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(statut) && WEXITSTATUS(statut) == 0;
}

int statutDe(int statut) { return WIFEXITED(statut) ? WEXITSTATUS(statut) : 128 + WTERMSIG(statut); }

// Follows the traced child `pid` from its exec, one system call at a time,
// until it has `fichier` open; notes then in `cible` what its descriptor
// `n` is open on, and lets it go on untraced. Returns its status when it
// ended first (`cible` left as it was), -1 otherwise.
int suivreJusquAOuverture(pid_t pid, const std::string& fichier, int n, std::string& cible) {
    int statut = 0;
    auto attendre = [&] {
        while (waitpid(pid, &statut, 0) < 0)
            if (errno != EINTR) throw std::runtime_error("waitpid");
    };
    attendre();  // stopped at its exec
    if (!WIFSTOPPED(statut)) return statutDe(statut);
    ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
    long signal = 0;
    for (;;) {
        if (ptrace(PTRACE_SYSCALL, pid, nullptr, signal) != 0) throw std::runtime_error("ptrace");
        attendre();
        if (!WIFSTOPPED(statut)) return statutDe(statut);
        signal = 0;
        if (WSTOPSIG(statut) != (SIGTRAP | 0x80)) {
            signal = WSTOPSIG(statut);  // a signal for it: it gets it when it goes on
            continue;
        }
        if (aOuvert(pid, fichier)) {
            cible = cibleDe(pid, n);
            ptrace(PTRACE_DETACH, pid, nullptr, 0);
            return -1;
        }
    }
}

// Each standard descriptor closed alone: the program opens /dev/null on it
// before anything else, so that neither the directory it locks nor
// part2.don nor its temporary file can take it, and runs as usual. The run
// is caught at its first system call with part2.don open, the lock taken:
// the descriptor must be on /dev/null then.
TEST(Descripteurs, ChacunFermeSeulEstSurDevNull) {
    const Reference passe = reference(TPART2, "");
    const Reference session = reference(CANDIDATURES, AJOUT);
    const Reference sessionSansEntree = reference(CANDIDATURES, "");
    const struct {
        const char* pourquoi;
        const char* programme;
        int ferme;
        const Reference& attendu;
    } table[] = {
        {"tpart2, standard input: no one reads it, yet the lock must not take it", TPART2, 0, passe},
        {"tpart2, standard output: the listing would go to the file that took it", TPART2, 1, passe},
        {"tpart2, standard error: a message would go to the file that took it", TPART2, 2, passe},
        {"candidatures, standard input: the answers would be read from the file that took it, so the "
         "session reads an empty input",
         CANDIDATURES, 0, sessionSansEntree},
        {"candidatures, standard output: the menu and listings would go to the file that took it",
         CANDIDATURES, 1, session},
        {"candidatures, standard error", CANDIDATURES, 2, session},
    };
    if (!tracagePossible()) GTEST_SKIP() << "this process may not trace its children (ptrace refused)";
    for (const auto& ligne : table) {
        SCOPED_TRACE(ligne.pourquoi);
        DossierTemporaire d;
        ecrireFichier(d / "part2.don", registre());
        const Cas c{ligne.pourquoi,
                    ligne.programme,
                    ligne.ferme == 1 ? Sortie::fermee : Sortie::tube,
                    ligne.ferme == 0,
                    ligne.ferme == 2,
                    AJOUT};
        char resolu[PATH_MAX];
        ASSERT_NE(realpath((d / "part2.don").c_str(), resolu), nullptr);
        std::string cible = "(not seen: the run never had part2.don open)";
        const Issue r = lancerAvec(c, d.chemin, [&](pid_t pid) {
            return suivreJusquAOuverture(pid, resolu, ligne.ferme, cible);
        });
        EXPECT_EQ(cible, "/dev/null") << "descriptor " << ligne.ferme << " during the run";
        EXPECT_EQ(r.statut, 0);
        EXPECT_EQ(r.erreurs, "");
        if (c.sortie == Sortie::tube) {
            EXPECT_TRUE(memesOctets(r.sortie, ligne.attendu.sortie));
        }
        EXPECT_TRUE(memesOctets(lireFichier(d / "part2.don"), ligne.attendu.fichier));
        EXPECT_EQ(horsJournal(d.entrees()), std::vector<std::string>{"part2.don"});
    }
}

}  // namespace
