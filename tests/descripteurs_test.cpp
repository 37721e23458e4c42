// descripteurs_test.cpp - the programs started with a standard descriptor
// closed, or with a standard output that cannot be written.
//
// A closed descriptor would be taken by the first file the program opens:
// part2.don itself, or its temporary file, which would then receive the
// listing. A listing that cannot be written must not end with 0.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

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

Issue lancerAvec(const Cas& c, const std::string& dossier) {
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
        execl(c.programme, c.programme, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    Issue r;
    if (c.sortie != Sortie::tubeFerme) r.sortie = toutLire(out[0]);
    r.erreurs = toutLire(err[0]);
    if (c.sortie != Sortie::tubeFerme) close(out[0]);
    close(err[0]);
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
         std::string(LISTE_IMPOSSIBLE) + "No space left on device\n", 255},
        {{"tpart2 into a pipe closed early, SIGPIPE ignored", TPART2, Sortie::tubeFerme, false, false, ""},
         std::string(LISTE_IMPOSSIBLE) + "Broken pipe\n", 255},
        {{"candidatures on a full disk: the change is saved", CANDIDATURES, Sortie::pleine, false, false, AJOUT},
         std::string(DIALOGUE_IMPOSSIBLE) + "No space left on device\n", 255},
        {{"candidatures into a pipe closed early", CANDIDATURES, Sortie::tubeFerme, false, false, AJOUT},
         std::string(DIALOGUE_IMPOSSIBLE) + "Broken pipe\n", 255},
        {{"tpart2 on a full disk, standard error closed: the status alone tells", TPART2, Sortie::pleine, false,
          true, ""}, "", 255},
        // The session ends after the dialogue it could not show: its change is saved, not the next one.
        {{"candidatures on a full disk, two dialogues", CANDIDATURES, Sortie::pleine, false, false,
          AJOUT_ET_SUIVANT}, std::string(DIALOGUE_IMPOSSIBLE) + "No space left on device\n", 255},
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
        EXPECT_EQ(d.entrees(), std::vector<std::string>{"part2.don"});
    }
}

}  // namespace
