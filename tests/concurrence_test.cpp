// concurrence_test.cpp - programs that meet on one register: two tpart2,
// tpart2 and a candidatures session, two sessions, a holder killed, and a
// program that ignores the lock writing behind a holder's back.
//
// Every case runs real processes. While they run, part2.don is read again
// and again: each time it must load whole (a torn file, such as a half
// written temporary renamed over it, would not). Each status must say what
// happened to the file, and no change may vanish without a message.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "outils.h"
#include "part2/part2.h"
#include "registres.h"
#include "textes_menu.h"

namespace {

using Horloge = std::chrono::steady_clock;

const char OCCUPE[] = "part2.don est utilisé par un autre programme, réessayez plus tard\n";
const unsigned DELAI_ENFANT = 120;  // seconds; SIGALRM ends a child that hangs

// A program started in the background, its standard input and output on
// pipes that the test drives.
struct Enfant {
    pid_t pid = -1;
    int entree = -1;
    int sortie = -1;
    int erreurs = -1;
    bool lireSortie = true;  // false: its output is left in the pipe, which fills and holds it
    std::string lu;
    std::string luErreurs;
    int statut = -1;  // once ended: exit status, or 128 + signal
    bool fini() const { return statut >= 0; }
};

Enfant lancerEnFond(const char* programme, const std::string& dossier) {
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe");
    Enfant e;
    e.pid = fork();
    if (e.pid < 0) throw std::runtime_error("fork");
    if (e.pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
        if (chdir(dossier.c_str()) != 0) _exit(120);
        alarm(DELAI_ENFANT);
        execl(programme, programme, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    e.entree = in[1];
    e.sortie = out[0];
    e.erreurs = err[0];
    fcntl(e.sortie, F_SETFL, O_NONBLOCK);
    fcntl(e.erreurs, F_SETFL, O_NONBLOCK);
    return e;
}

void fermerEntree(Enfant& e) {
    if (e.entree >= 0) close(e.entree);
    e.entree = -1;
}

void ecrire(Enfant& e, const std::string& octets) {
    signal(SIGPIPE, SIG_IGN);
    size_t fait = 0;
    while (fait < octets.size()) {
        const ssize_t k = write(e.entree, octets.data() + fait, octets.size() - fait);
        if (k <= 0) break;  // it ended: its status will tell
        fait += static_cast<size_t>(k);
    }
}

void vider(int& fd, std::string& dest) {
    char tampon[65536];
    for (;;) {
        const ssize_t k = read(fd, tampon, sizeof tampon);
        if (k > 0) {
            dest.append(tampon, static_cast<size_t>(k));
            continue;
        }
        if (k == 0) {
            close(fd);
            fd = -1;
        }
        return;
    }
}

// Reads what the child printed, and notes its end.
void suivre(Enfant& e) {
    if (e.lireSortie && e.sortie >= 0) vider(e.sortie, e.lu);
    if (e.erreurs >= 0) vider(e.erreurs, e.luErreurs);
    if (e.fini()) return;
    int statut = 0;
    if (waitpid(e.pid, &statut, WNOHANG) == e.pid) {
        e.statut = WIFEXITED(statut) ? WEXITSTATUS(statut) : 128 + WTERMSIG(statut);
        fermerEntree(e);
        e.lireSortie = true;
        while (e.sortie >= 0) vider(e.sortie, e.lu);  // the rest, up to the end of the pipe
        while (e.erreurs >= 0) vider(e.erreurs, e.luErreurs);
    }
}

// Reads part2.don over and over while the programs run: every reading must
// load whole.
struct Sondage {
    std::string fichier;
    std::vector<std::string> admis;  // what a program that ignores the lock may leave
    long lectures = 0;
    long absences = 0;
    std::vector<std::string> fautes;

    void sonder() {
        std::string octets;
        try {
            octets = lireFichier(fichier);
        } catch (const std::runtime_error&) {  // the name is always there: a rename replaces it at once
            ++absences;
            return;
        }
        ++lectures;
        for (const std::string& a : admis)
            if (octets == a) return;
        int n = 0;
        ErreurChargement erreur;
        ListeCandidat l = Chargementlistecandidat(fluxSur(octets), nullptr, n, &erreur);
        LibererListeCandidat(l);
        if (erreur.presente && fautes.size() < 5)
            fautes.push_back("reading " + std::to_string(lectures) + ": line " + std::to_string(erreur.ligne) +
                             ": " + erreur.motif + " (" + std::to_string(octets.size()) + " bytes)");
    }
};

// Follows the children and sounds the file until `fait` holds; false when
// that takes longer than the children may live.
bool suivreJusquA(std::vector<Enfant*> enfants, Sondage& s, const std::function<bool()>& fait) {
    const auto limite = Horloge::now() + std::chrono::seconds(DELAI_ENFANT + 10);
    for (;;) {
        for (Enfant* e : enfants) suivre(*e);
        if (fait()) return true;
        if (Horloge::now() > limite) return false;
        s.sonder();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool tousFinis(const std::vector<Enfant*>& enfants) {
    for (const Enfant* e : enfants)
        if (!e->fini()) return false;
    return true;
}

// About 3.5 MB: a run lasts long enough for others to meet it.
const std::string& grosRegistre() {
    static const std::string r = registreEnDesordre(40000, 1);
    return r;
}

// What a program makes of the big register when it runs alone.
Seul seul(const char* programme, const std::string& entree) {
    return seulSurRegistre(programme, grosRegistre(), entree, DELAI_ENFANT);
}

// An added choice, on candidates with one choice in Grenoble.
std::string ajout(const std::string& nom, const std::string& ville) {
    return "1\n1\n" + nom + "\n" + ville + "\nDroit\n";
}

// Appends to part2.don as a program that knows nothing of the lock.
void ajouterSansVerrou(const DossierTemporaire& d, const std::string& octets) {
    Lancement l;
    l.programme = "/bin/sh";
    l.dossier = d.chemin;
    l.delaiSecondes = DELAI_ENFANT;
    // sh reads its commands from standard input: the first line is the command.
    l.entree = "cat >> part2.don <<'FIN'\n" + octets + "FIN\n";
    ASSERT_EQ(lancer(l).statut, 0);
}

// What a program that ignores the lock appends: one more block than the header says.
const std::string BLOC_AJOUTE = "7\nIntrus\nMarc\n10 10 10 10\n0\n";

class Concurrence : public ::testing::Test {
protected:
    DossierTemporaire d;
    Sondage sondage;
    void SetUp() override {
        ecrireFichier(d / "part2.don", grosRegistre());
        sondage.fichier = d / "part2.don";
    }
    void TearDown() override {
        EXPECT_TRUE(sondage.fautes.empty()) << sondage.fautes.front();
        EXPECT_EQ(sondage.absences, 0) << "part2.don was missing while the programs ran";
        EXPECT_GT(sondage.lectures, 0);
        EXPECT_EQ(d.entrees(), std::vector<std::string>{"part2.don"}) << "a temporary file was left";
    }
    // Until the session has printed its menu and waits for an answer: it
    // has loaded and holds the register.
    void attendreMenu(Enfant& e) {
        auto menuAffiche = [&] {
            return e.lu.size() >= textes::MENU.size() &&
                   e.lu.compare(e.lu.size() - textes::MENU.size(), std::string::npos, textes::MENU) == 0;
        };
        ASSERT_TRUE(suivreJusquA({&e}, sondage, [&] { return e.fini() || menuAffiche(); }));
        ASSERT_FALSE(e.fini()) << e.lu;
    }
    // Until tpart2 is in its walk, its output pipe full, its temporary file open.
    void attendreBloque(Enfant& e) {
        e.lireSortie = false;
        ASSERT_TRUE(suivreJusquA({&e}, sondage, [&] { return e.fini() || existe(d / "part2.don.tmp"); }));
        ASSERT_FALSE(e.fini()) << e.lu;
    }
    void finir(std::vector<Enfant*> enfants) {
        for (Enfant* e : enfants) e->lireSortie = true;
        ASSERT_TRUE(suivreJusquA(enfants, sondage, [&] { return tousFinis(enfants); }));
    }
    // Types `dialogue` into the session, closes its input and waits for its end.
    void repondreEtFinir(Enfant& session, const std::string& dialogue) {
        ecrire(session, dialogue);
        fermerEntree(session);
        finir({&session});
    }
    // A tpart2 started in `dossier` meets the holder: its first line, the
    // message, 255.
    void tpart2Refuse(const std::string& dossier) {
        Enfant passe = lancerEnFond(TPART2, dossier);
        finir({&passe});
        EXPECT_EQ(passe.statut, 255);
        EXPECT_EQ(passe.lu, std::string("avantouverture\n") + OCCUPE);
    }
};

// tpart2 started while another tpart2 holds the register: it says so after
// its first line, ends with 255 and touches nothing; the holder then ends
// as it would alone.
TEST_F(Concurrence, DeuxTpart2LeSecondRefuse) {
    const Seul attendu = seul(TPART2, "");
    Enfant premier = lancerEnFond(TPART2, d.chemin);
    attendreBloque(premier);
    tpart2Refuse(d.chemin);
    EXPECT_EQ(lireFichier(d / "part2.don"), grosRegistre());
    finir({&premier});
    EXPECT_EQ(premier.statut, 0);
    EXPECT_TRUE(memesOctets(premier.lu, attendu.sortie));
    EXPECT_TRUE(memesOctets(lireFichier(d / "part2.don"), attendu.fichier));
}

// Started together and left alone: whichever gets the lock first saves;
// the other either meets it (255 and its line) or comes after it (0, on
// the file the first one wrote, which it writes again the same).
TEST_F(Concurrence, DeuxTpart2LancesEnsemble) {
    const Seul attendu = seul(TPART2, "");
    for (int essai = 0; essai < 3; ++essai) {
        SCOPED_TRACE("run " + std::to_string(essai));
        ecrireFichier(d / "part2.don", grosRegistre());
        Enfant a = lancerEnFond(TPART2, d.chemin);
        Enfant b = lancerEnFond(TPART2, d.chemin);
        finir({&a, &b});
        int reussis = 0;
        for (const Enfant* e : {&a, &b}) {
            if (e->statut == 0) {
                ++reussis;
                EXPECT_TRUE(memesOctets(e->lu, attendu.sortie));
            } else {
                EXPECT_EQ(e->statut, 255);
                EXPECT_EQ(e->lu, std::string("avantouverture\n") + OCCUPE);
            }
            EXPECT_EQ(e->luErreurs, "");
        }
        EXPECT_GE(reussis, 1);
        EXPECT_TRUE(memesOctets(lireFichier(d / "part2.don"), attendu.fichier));
    }
}

// A session holds the register from its load to its save: tpart2 meets it
// and touches nothing; the session's change is saved afterwards.
TEST_F(Concurrence, Tpart2PendantUneSession) {
    const std::string dialogue = ajout("Nom0000001", "Paris");
    const Seul attendu = seul(CANDIDATURES, dialogue);
    Enfant session = lancerEnFond(CANDIDATURES, d.chemin);
    attendreMenu(session);
    tpart2Refuse(d.chemin);
    EXPECT_EQ(lireFichier(d / "part2.don"), grosRegistre());
    repondreEtFinir(session, dialogue);
    EXPECT_EQ(session.statut, 0);
    EXPECT_TRUE(memesOctets(lireFichier(d / "part2.don"), attendu.fichier));
}

// The lock goes with the file a link names: a session through a link in
// another directory holds the register against a run beside the file itself.
TEST_F(Concurrence, LeVerrouSuitLeLien) {
    DossierTemporaire ailleurs;
    ASSERT_EQ(symlink((d / "part2.don").c_str(), (ailleurs / "part2.don").c_str()), 0);
    Enfant session = lancerEnFond(CANDIDATURES, ailleurs.chemin);
    attendreMenu(session);
    tpart2Refuse(d.chemin);
    repondreEtFinir(session, ajout("Nom0000001", "Paris"));
    EXPECT_EQ(session.statut, 0);
    EXPECT_TRUE(estLien(ailleurs / "part2.don"));
    EXPECT_NE(lireFichier(d / "part2.don").find("Nom0000001\nPrénom 1\n12.50\t 14.00\t 9.70\t 15.00\n2\nParis\n"),
              std::string::npos);
}

// Two sessions: the second is refused before any menu, so the first one's
// change cannot be lost; run again afterwards, the second adds its own to it.
TEST_F(Concurrence, DeuxSessionsAucunAjoutPerdu) {
    Enfant premiere = lancerEnFond(CANDIDATURES, d.chemin);
    attendreMenu(premiere);
    Enfant seconde = lancerEnFond(CANDIDATURES, d.chemin);
    repondreEtFinir(seconde, ajout("Nom0000002", "Nice"));
    EXPECT_EQ(seconde.statut, 255);
    EXPECT_EQ(seconde.lu, OCCUPE);
    repondreEtFinir(premiere, ajout("Nom0000001", "Paris"));
    EXPECT_EQ(premiere.statut, 0);

    Enfant encore = lancerEnFond(CANDIDATURES, d.chemin);
    repondreEtFinir(encore, ajout("Nom0000002", "Nice"));
    EXPECT_EQ(encore.statut, 0);
    const std::string fichier = lireFichier(d / "part2.don");
    EXPECT_NE(fichier.find("Nom0000001\nPrénom 1\n12.50\t 14.00\t 9.70\t 15.00\n2\nParis\nDroit\n"),
              std::string::npos);
    EXPECT_NE(fichier.find("Nom0000002\nPrénom 2\n12.50\t 14.00\t 9.70\t 15.00\n2\nNice\nDroit\n"),
              std::string::npos);
}

// The kernel drops the lock of a holder that is killed: the next run goes on.
TEST_F(Concurrence, UnDetenteurTueNeBloquePasLaSuite) {
    const Seul attendu = seul(TPART2, "");
    {
        Enfant session = lancerEnFond(CANDIDATURES, d.chemin);
        attendreMenu(session);
        kill(session.pid, SIGKILL);
        finir({&session});
        EXPECT_EQ(session.statut, 128 + SIGKILL);
    }
    {
        Enfant passe = lancerEnFond(TPART2, d.chemin);
        attendreBloque(passe);  // killed in its save: its temporary file stays
        kill(passe.pid, SIGKILL);
        finir({&passe});
        EXPECT_EQ(passe.statut, 128 + SIGKILL);
        EXPECT_EQ(lireFichier(d / "part2.don"), grosRegistre());
        EXPECT_TRUE(existe(d / "part2.don.tmp"));
    }
    Enfant suite = lancerEnFond(TPART2, d.chemin);
    finir({&suite});
    EXPECT_EQ(suite.statut, 0);
    EXPECT_TRUE(memesOctets(lireFichier(d / "part2.don"), attendu.fichier));
}

// What a program that ignores the lock may do to part2.don while a holder
// has it loaded; `apres` is what it leaves.
struct Intrusion {
    const char* nom;
    void (*faire)(const DossierTemporaire& d);
    std::string apres;
};

const std::string AUTRE = "1\n7\nIntrus\nMarc\n10 10 10 10\n0\n";

// What stat says of part2.don now.
struct stat etatDe(const DossierTemporaire& d) {
    struct stat st;
    if (stat((d / "part2.don").c_str(), &st) != 0) throw std::runtime_error("stat part2.don");
    return st;
}

// Gives part2.don these access and modification times, as touch -r or a
// copy that keeps times would.
void dater(const DossierTemporaire& d, const timespec& acces, const timespec& modification) {
    const timespec dates[2] = {acces, modification};
    if (utimensat(AT_FDCWD, (d / "part2.don").c_str(), dates, 0) != 0) throw std::runtime_error("utimensat");
}

// The change must really be of the kind its row names, or the row proves nothing.
void exiger(bool vrai, const char* quoi) {
    if (!vrai) throw std::runtime_error(std::string("the change behind the lock is not what it should be: ") + quoi);
}

// A blank line appended, then the times it had put back: the same inode
// and times, one byte more.
void ajoutDateRemise(const DossierTemporaire& d) {
    const struct stat avant = etatDe(d);
    ajouterSansVerrou(d, "\n");
    dater(d, avant.st_atim, avant.st_mtim);
    const struct stat apres = etatDe(d);
    exiger(apres.st_ino == avant.st_ino && apres.st_size == avant.st_size + 1, "same inode, one byte more");
    exiger(apres.st_mtim.tv_sec == avant.st_mtim.tv_sec && apres.st_mtim.tv_nsec == avant.st_mtim.tv_nsec,
           "the modification time put back");
}

// The big register with its last value, the second integer of the last
// choice, changed from 0 to 1: the same length.
std::string grosRegistreRetouche() {
    std::string s = grosRegistre();
    if (s.size() < 2 || s.compare(s.size() - 2, 2, "0\n") != 0) throw std::runtime_error("unexpected register end");
    s[s.size() - 2] = '1';
    return s;
}

// That byte rewritten in place (no truncation, no new inode), then the
// modification time given the same second and other nanoseconds, as a
// write within the same second as the holder's read would leave it.
void retoucheMemeSeconde(const DossierTemporaire& d) {
    const struct stat avant = etatDe(d);
    const int fd = open((d / "part2.don").c_str(), O_WRONLY);
    if (fd < 0) throw std::runtime_error("open part2.don");
    const bool ecrit = pwrite(fd, "1", 1, avant.st_size - 2) == 1;
    close(fd);
    if (!ecrit) throw std::runtime_error("pwrite part2.don");
    timespec modification = avant.st_mtim;
    modification.tv_nsec = modification.tv_nsec == 999999999 ? modification.tv_nsec - 1 : modification.tv_nsec + 1;
    dater(d, avant.st_atim, modification);
    const struct stat apres = etatDe(d);
    exiger(apres.st_ino == avant.st_ino && apres.st_size == avant.st_size, "same inode, same size");
    exiger(apres.st_mtim.tv_sec == avant.st_mtim.tv_sec && apres.st_mtim.tv_nsec != avant.st_mtim.tv_nsec,
           "same second, other nanoseconds");
}

const Intrusion INTRUSIONS[] = {
    {"a block appended by cat >>", [](const DossierTemporaire& d) { ajouterSansVerrou(d, BLOC_AJOUTE); },
     grosRegistre() + BLOC_AJOUTE},
    {"a blank line appended by cat >>", [](const DossierTemporaire& d) { ajouterSansVerrou(d, "\n"); },
     grosRegistre() + "\n"},
    {"replaced as an editor does, a new file renamed over it",
     [](const DossierTemporaire& d) {
         ecrireFichier(d / "edite", AUTRE);
         if (rename((d / "edite").c_str(), (d / "part2.don").c_str()) != 0) throw std::runtime_error("rename");
     },
     AUTRE},
    // Only the size tells this change from none: a save that compared the times alone would overwrite it.
    {"a blank line appended, then its modification and access times put back", ajoutDateRemise,
     grosRegistre() + "\n"},
    // Only the nanoseconds of the modification time tell this one: a save that compared whole seconds
    // would overwrite it.
    {"a byte rewritten in place at the same length, within the same second", retoucheMemeSeconde,
     grosRegistreRetouche()},
};

// The holder's save finds part2.don changed and keeps it: the other
// program's change stays, the holder's is not saved, and it says so.
TEST_F(Concurrence, UnProgrammeQuiIgnoreLeVerrou) {
    const Seul attendu = seul(TPART2, "");
    for (const Intrusion& intrusion : INTRUSIONS) {
        SCOPED_TRACE(intrusion.nom);
        sondage.admis = {intrusion.apres};
        {
            SCOPED_TRACE("during a candidatures session");
            ecrireFichier(d / "part2.don", grosRegistre());
            Enfant session = lancerEnFond(CANDIDATURES, d.chemin);
            attendreMenu(session);
            intrusion.faire(d);
            repondreEtFinir(session, ajout("Nom0000001", "Paris"));
            EXPECT_EQ(session.statut, 255);
            const std::string fin =
                "part2.don a été modifié par un autre programme : la modification saisie n'est pas enregistrée\n";
            ASSERT_GE(session.lu.size(), fin.size());
            EXPECT_EQ(session.lu.substr(session.lu.size() - fin.size()), fin);
            EXPECT_TRUE(memesOctets(lireFichier(d / "part2.don"), intrusion.apres));
            EXPECT_EQ(d.entrees(), std::vector<std::string>{"part2.don"});
        }
        {
            SCOPED_TRACE("during a tpart2 run, after its open and before its rename");
            ecrireFichier(d / "part2.don", grosRegistre());
            Enfant passe = lancerEnFond(TPART2, d.chemin);
            attendreBloque(passe);
            intrusion.faire(d);
            finir({&passe});
            EXPECT_EQ(passe.statut, 255);
            EXPECT_TRUE(memesOctets(
                passe.lu, attendu.sortie + "part2.don a été modifié par un autre programme, fichier non réécrit\n"));
            EXPECT_TRUE(memesOctets(lireFichier(d / "part2.don"), intrusion.apres));
        }
    }
}

}  // namespace
