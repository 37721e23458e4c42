// sauvegarde_durcie_test.cpp - a save that meets what the world may throw
// at it: a file size limit with SIGXFSZ at its default, the signals that
// would end it half done, an old file whose group, ACL and extended
// attributes must outlive it, a part2.don.tmp it cannot replace, and an
// option's text that cannot be written.
//
// Every case runs the real programs and checks their output, status,
// part2.don byte for byte and the entries of its directory.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "outils.h"
#include "registres.h"
#include "textes_menu.h"

namespace {

const char ECHEC_ECRITURE[] = "pb ecriture fichier part2.don : limite de taille de fichier atteinte\n";

// The sample register and a session that adds a choice to Zola, its only
// candidate of that name: the session saves once.
const std::string& echantillon() {
    static const std::string r = lireFichier(EXEMPLES "/part2.don");
    return r;
}
const char AJOUT_ZOLA[] = "1\n1\nZola\nNice\nDroit\n";

// What a run of `programme` alone on `registre` gives (status 0).
Seul reference(const char* programme, const std::string& registre, const std::string& entree = "") {
    return seulSurRegistre(programme, registre, entree, 120);
}

// A session's output up to its save, when the save fails: all it printed
// in a run that saved, up to the form's last question. The listing that
// ends a change comes once it is saved, and the menu after it.
std::string sessionJusquALaSauvegarde(const Seul& normal) {
    const std::string derniere = "Saisir le choix du departement d'étude\n";
    const size_t ou = normal.sortie.rfind(derniere);
    if (ou == std::string::npos) throw std::runtime_error("a session that saved a choice asks for its department");
    return normal.sortie.substr(0, ou + derniere.size());
}

// --- A file size limit, SIGXFSZ at its default ------------------------------

struct CasLimite {
    const char* pourquoi;
    const char* programme;
    std::string registre;
    const char* entree;
    long limite;    // RLIMIT_FSIZE in bytes; -1: the size of the new file, which must then fit
};

// ThreadSanitizer's runtime raises SIGXFSZ itself, before main, in a process
// started with a zero file size limit: that row cannot run under it.
#if defined(__SANITIZE_THREAD__)
constexpr bool RUNTIME_SANS_LIMITE_NULLE = true;
#else
constexpr bool RUNTIME_SANS_LIMITE_NULLE = false;
#endif

// The programs ignore SIGXFSZ themselves: the limit is a failed write,
// reported, and not an end by the signal that would leave part2.don.tmp.
TEST(SauvegardeDurcie, LimiteDeTailleSansSigxfszIgnore) {
    const CasLimite table[] = {
        {"tpart2, the sample over a 100-byte limit", TPART2, echantillon(), "", 100},
        {"tpart2, a zero limit: the first byte of the new file fails", TPART2, echantillon(), "", 0},
        {"tpart2, 3000 candidates over a limit just past the writer's first 64 KiB buffer", TPART2,
         registreEnDesordre(3000, 2), "", 65537},
        {"tpart2, the limit the new file's size: the save fits and succeeds", TPART2, echantillon(), "", -1},
        {"candidatures, a session whose save goes over a 100-byte limit", CANDIDATURES, echantillon(), AJOUT_ZOLA,
         100},
        {"candidatures, the limit the new file's size: the session saves", CANDIDATURES, echantillon(), AJOUT_ZOLA,
         -1},
    };
    for (const CasLimite& cas : table) {
        SCOPED_TRACE(cas.pourquoi);
        if (cas.limite == 0 && RUNTIME_SANS_LIMITE_NULLE) continue;
        const bool session = std::string(cas.programme) == CANDIDATURES;
        const Seul normal = reference(cas.programme, cas.registre, cas.entree);
        ASSERT_NE(normal.fichier, cas.registre) << "the case must make the save change the file";
        DossierTemporaire d;
        ecrireFichier(d / "part2.don", cas.registre);
        Lancement l;
        l.programme = cas.programme;
        l.dossier = d.chemin;
        l.entree = cas.entree;
        l.delaiSecondes = 120;
        l.limiteTailleFichier = cas.limite >= 0 ? cas.limite : static_cast<long>(normal.fichier.size());
        l.sigxfszIgnore = false;
        const Resultat r = lancer(l);
        EXPECT_EQ(r.erreurs, "");
        if (cas.limite < 0) {
            EXPECT_EQ(r.statut, 0);
            EXPECT_TRUE(memesOctets(r.sortie, normal.sortie));
            EXPECT_TRUE(memesOctets(lireFichier(d / "part2.don"), normal.fichier));
        } else {
            EXPECT_EQ(r.statut, 255) << (r.statut == 128 + SIGXFSZ ? "ended by SIGXFSZ" : "");
            const std::string avant = session ? sessionJusquALaSauvegarde(normal) : normal.sortie;
            // A session's journal line, put on disk before the new file is
            // written, is the first write the limit refuses.
            const std::string echec =
                session ? "part2.don.journal ne peut pas être écrit (limite de taille de fichier atteinte) : modification non "
                          "enregistrée, fin de la session\n"
                        : ECHEC_ECRITURE;
            EXPECT_TRUE(memesOctets(r.sortie, avant + echec));
            EXPECT_TRUE(memesOctets(lireFichier(d / "part2.don"), cas.registre));
        }
        EXPECT_EQ(horsJournal(d.entrees()), std::vector<std::string>{"part2.don"});
    }
}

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

// About 3.5 MB: a listing no pipe holds, written on several threads where
// there are several processors.
const std::string& grosRegistre() {
    static const std::string r = registreEnDesordre(40000, 1);
    return r;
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

// --- What the new file keeps of the old one ---------------------------------

// A user and a group of this machine other than the unprivileged user's own.
struct Personnes {
    int u1 = -1;        // owns part2.don
    int u2 = -1;        // saves it (utilisateurOrdinaire)
    gid_t g = 0;        // part2.don's group, not u2's own
    gid_t groupeU1 = 0;
    gid_t groupeU2 = 0;
    std::string pourquoiPas;  // why they cannot be found; empty when found
};

Personnes trouverPersonnes() {
    Personnes p;
    if (geteuid() != 0) {
        p.pourquoiPas = "not run as root: files of other users cannot be made";
        return p;
    }
    p.u2 = utilisateurOrdinaire();
    const passwd* u2 = p.u2 >= 0 ? getpwuid(static_cast<uid_t>(p.u2)) : nullptr;
    if (u2 == nullptr) {
        p.pourquoiPas = "no unprivileged user (nobody) exists";
        return p;
    }
    p.groupeU2 = u2->pw_gid;
    for (const char* nom : {"daemon", "bin", "sys"}) {
        const passwd* u = getpwnam(nom);
        if (u != nullptr && u->pw_uid != 0 && static_cast<int>(u->pw_uid) != p.u2) {
            p.u1 = static_cast<int>(u->pw_uid);
            p.groupeU1 = u->pw_gid;
            break;
        }
    }
    if (p.u1 < 0) {
        p.pourquoiPas = "no second unprivileged user (daemon, bin, sys) exists";
        return p;
    }
    for (const char* nom : {"users", "staff", "adm", "daemon", "bin"}) {
        const group* g = getgrnam(nom);
        if (g != nullptr && g->gr_gid != 0 && g->gr_gid != p.groupeU2) {
            p.g = g->gr_gid;
            return p;
        }
    }
    p.pourquoiPas = "no group (users, staff, adm, daemon, bin) other than nobody's own exists";
    return p;
}

struct CasGroupe {
    const char* pourquoi;
    mode_t dossier;      // mode of the register's directory, owned by root and the group
    mode_t fichier;      // mode of part2.don, owned by `proprietaire` and the group
    bool membre;         // the saver is in the group
    bool aLuiMeme;       // part2.don is the saver's own (u2), not u1's
    const char* refus;   // the line of the refusal; null: the save proceeds
};

const char GROUPE_PERDU[] =
    "part2.don perdrait son groupe, qui ne pourrait plus le lire ni l'écrire : enregistrement impossible\n";
// With the owner's name.
const char PROPRIETAIRE_PERDU[] =
    "part2.don perdrait son propriétaire %s, qui ne pourrait plus le lire ni l'écrire : enregistrement impossible\n";

// Who owns the new file, and with which group: the old owner where the
// saver may give it (root), the group where the saver may; an old owner
// or a group that would lose an access it had refuses the save.
TEST(SauvegardeDurcie, LeGroupeDeLAncienFichier) {
    const Personnes p = trouverPersonnes();
    if (!p.pourquoiPas.empty()) GTEST_SKIP() << p.pourquoiPas;
    const passwd* u1 = getpwuid(static_cast<uid_t>(p.u1));
    ASSERT_NE(u1, nullptr);
    char ligne[256];
    snprintf(ligne, sizeof ligne, PROPRIETAIRE_PERDU, u1->pw_name);
    const std::string proprietairePerdu = ligne;
    const CasGroupe table[] = {
        {"the saver in the group: it cannot give the owner, who would lose reading and writing", 0770, 0660, true,
         false, proprietairePerdu.c_str()},
        {"the saver in the group, others may read: the owner would lose writing", 0770, 0664, true, false,
         proprietairePerdu.c_str()},
        {"the saver in the group, others may read and write: the owner keeps them, the group is kept", 0770, 0666,
         true, false, nullptr},
        {"the saver not in the group, which could read and write: it would lock the group out", 0777, 0666, false,
         false, GROUPE_PERDU},
        {"the saver not in the group, which could only read", 0777, 0646, false, false, GROUPE_PERDU},
        {"the saver not in the group, which could only write", 0777, 0626, false, false, GROUPE_PERDU},
        {"the saver not in the group, which had no access, others as the owner: nothing is lost", 0777, 0606, false,
         false, nullptr},
        {"the saver's own file in another of its groups: the new file keeps that group, not the saver's own", 0770,
         0660, true, true, nullptr},
    };
    const Seul normal = reference(TPART2, echantillon());
    for (const CasGroupe& cas : table) {
        SCOPED_TRACE(cas.pourquoi);
        DossierTemporaire d;
        const std::string dossier = d / "registre";
        ASSERT_EQ(mkdir(dossier.c_str(), 0700), 0);
        ASSERT_EQ(chown(dossier.c_str(), 0, p.g), 0);
        ASSERT_EQ(chmod(dossier.c_str(), cas.dossier), 0);
        const std::string fichier = dossier + "/part2.don";
        ecrireFichier(fichier, echantillon());
        const uid_t proprietaire = static_cast<uid_t>(cas.aLuiMeme ? p.u2 : p.u1);
        ASSERT_EQ(chown(fichier.c_str(), proprietaire, p.g), 0);
        ASSERT_EQ(chmod(fichier.c_str(), cas.fichier), 0);
        Lancement l;
        l.programme = TPART2;
        l.dossier = dossier;
        l.utilisateur = p.u2;
        if (cas.membre) l.groupes = {p.g};
        l.delaiSecondes = 60;
        const Resultat r = lancer(l);
        EXPECT_EQ(r.erreurs, "");
        struct stat st {};
        ASSERT_EQ(stat(fichier.c_str(), &st), 0);
        if (cas.refus != nullptr) {
            EXPECT_EQ(r.statut, 255);
            EXPECT_TRUE(memesOctets(r.sortie, normal.sortie + cas.refus));
            EXPECT_TRUE(memesOctets(lireFichier(fichier), echantillon()));
            EXPECT_EQ(st.st_uid, proprietaire);
            EXPECT_EQ(st.st_gid, p.g);
        } else {
            EXPECT_EQ(r.statut, 0);
            EXPECT_TRUE(memesOctets(r.sortie, normal.sortie));
            EXPECT_TRUE(memesOctets(lireFichier(fichier), normal.fichier));
            EXPECT_EQ(st.st_uid, static_cast<uid_t>(p.u2)) << "the owner cannot be given";
            EXPECT_EQ(st.st_gid, cas.membre ? p.g : p.groupeU2);
        }
        EXPECT_EQ(st.st_mode & 07777, cas.fichier);
        EXPECT_EQ(entreesDe(dossier), std::vector<std::string>{"part2.don"});
    }
}

// A session sees before anything is typed that its saves would take the
// file from its owner, and only consults.
TEST(SauvegardeDurcie, SessionSurLeFichierDUnAutre) {
    const Personnes p = trouverPersonnes();
    if (!p.pourquoiPas.empty()) GTEST_SKIP() << p.pourquoiPas;
    const passwd* u1 = getpwuid(static_cast<uid_t>(p.u1));
    ASSERT_NE(u1, nullptr);
    const std::string nomU1 = u1->pw_name;  // getpwuid's entry is overwritten by the next lookup
    DossierTemporaire d;
    const std::string dossier = d / "registre";
    ASSERT_EQ(mkdir(dossier.c_str(), 0700), 0);
    ASSERT_EQ(chown(dossier.c_str(), 0, p.g), 0);
    ASSERT_EQ(chmod(dossier.c_str(), 0770), 0);
    const std::string fichier = dossier + "/part2.don";
    ecrireFichier(fichier, echantillon());
    ASSERT_EQ(chown(fichier.c_str(), static_cast<uid_t>(p.u1), p.g), 0);
    ASSERT_EQ(chmod(fichier.c_str(), 0660), 0);
    Lancement l;
    l.programme = CANDIDATURES;
    l.dossier = dossier;
    l.entree = AJOUT_ZOLA;
    l.utilisateur = p.u2;
    l.groupes = {p.g};
    l.delaiSecondes = 60;
    const Resultat r = lancer(l);
    const std::string debut = std::string("part2.don ne peut pas être enregistré : il perdrait son propriétaire ") +
                              nomU1 + ", qui ne pourrait plus le lire ni l'écrire\n";
    EXPECT_EQ(r.statut, 0);
    EXPECT_EQ(r.sortie.substr(0, debut.size()), debut);
    EXPECT_TRUE(memesOctets(lireFichier(fichier), echantillon()));
    EXPECT_EQ(entreesDe(dossier), std::vector<std::string>{"part2.don"});
}

// The extended attributes of `chemin` but those of the security namespace
// (a label the system gives each file): name and bytes.
std::map<std::string, std::string> attributsDe(const std::string& chemin) {
    std::map<std::string, std::string> a;
    const ssize_t taille = listxattr(chemin.c_str(), nullptr, 0);
    if (taille <= 0) return a;
    std::string noms(static_cast<size_t>(taille), '\0');
    const ssize_t lus = listxattr(chemin.c_str(), noms.data(), noms.size());
    for (size_t i = 0; lus > 0 && i < static_cast<size_t>(lus); i += strlen(noms.c_str() + i) + 1) {
        const std::string nom = noms.c_str() + i;
        if (nom.rfind("security.", 0) == 0) continue;
        const ssize_t n = getxattr(chemin.c_str(), nom.c_str(), nullptr, 0);
        std::string valeur(n > 0 ? static_cast<size_t>(n) : 0, '\0');
        if (n > 0 && getxattr(chemin.c_str(), nom.c_str(), valeur.data(), valeur.size()) != n)
            throw std::runtime_error("getxattr " + nom);
        a[nom] = valeur;
    }
    return a;
}

// An entry of a POSIX access ACL, as the kernel keeps it in the attribute
// system.posix_acl_access (what setfacl writes): tag, permission bits, id.
struct EntreeAcl {
    uint16_t etiquette;
    uint16_t droits;
    uint32_t id;
};
constexpr uint16_t ACL_PROPRIETAIRE = 0x01, ACL_UTILISATEUR = 0x02, ACL_GROUPE_PROPRIETAIRE = 0x04,
                   ACL_MASQUE = 0x10, ACL_AUTRES = 0x20;
constexpr uint32_t SANS_ID = 0xffffffff;

// The attribute's bytes: version 2, then the entries, little-endian.
std::string acl(const std::vector<EntreeAcl>& entrees) {
    std::string s;
    auto mettre = [&s](uint32_t v, int octets) {
        for (int k = 0; k < octets; ++k) s.push_back(static_cast<char>((v >> (8 * k)) & 0xff));
    };
    mettre(2, 4);
    for (const EntreeAcl& e : entrees) {
        mettre(e.etiquette, 2);
        mettre(e.droits, 2);
        mettre(e.id, 4);
    }
    return s;
}

// The user of uid 1 may read and write, but the mask lets the named
// users and the group read only: what `setfacl -n -m u:1:rw,m::r` makes
// of a file of mode 0640. The group bits of the mode are the mask, so a
// save that recomputed the mask would widen them to rw.
const std::string ACL_MASQUE_ETROIT = acl({{ACL_PROPRIETAIRE, 6, SANS_ID},
                                           {ACL_UTILISATEUR, 6, 1},
                                           {ACL_GROUPE_PROPRIETAIRE, 4, SANS_ID},
                                           {ACL_MASQUE, 4, SANS_ID},
                                           {ACL_AUTRES, 0, SANS_ID}});

struct CasAttributs {
    const char* pourquoi;
    mode_t mode;
    std::map<std::string, std::string> attributs;  // set on part2.don before the run
};

TEST(SauvegardeDurcie, AttributsEtendusEtAcl) {
    const CasAttributs table[] = {
        {"a user attribute, a zero byte in its value", 0644, {{"user.part2.origine", std::string("saisie\0web", 10)}}},
        {"a user attribute of 3000 bytes, more than a first guess of its size", 0600,
         {{"user.part2.note", std::string(3000, 'n')}}},
        {"several user attributes", 0640, {{"user.a", "1"}, {"user.b", "2"}, {"user.c", ""}}},
        {"an ACL whose mask is narrower than its named user: the group bits must stay r", 0640,
         {{"system.posix_acl_access", ACL_MASQUE_ETROIT}}},
        {"an ACL and a user attribute together", 0640,
         {{"system.posix_acl_access", ACL_MASQUE_ETROIT}, {"user.part2.origine", "registre"}}},
    };
    const Seul normal = reference(TPART2, echantillon());
    for (const CasAttributs& cas : table) {
        SCOPED_TRACE(cas.pourquoi);
        DossierTemporaire d;
        ecrireFichier(d / "part2.don", echantillon());
        ASSERT_EQ(chmod((d / "part2.don").c_str(), cas.mode), 0);
        for (const auto& [nom, valeur] : cas.attributs) {
            if (setxattr((d / "part2.don").c_str(), nom.c_str(), valeur.data(), valeur.size(), 0) != 0) {
                if (errno == ENOTSUP || errno == EOPNOTSUPP)
                    GTEST_SKIP() << "the file system of " << d.chemin << " refuses the attribute " << nom << ": "
                                 << strerror(errno);
                FAIL() << "setxattr " << nom << ": " << strerror(errno);
            }
        }
        struct stat avant {};
        ASSERT_EQ(stat((d / "part2.don").c_str(), &avant), 0);
        ASSERT_EQ(avant.st_mode & 07777, cas.mode) << "the ACL must agree with the mode the case states";
        const auto attributsAvant = attributsDe(d / "part2.don");
        ASSERT_EQ(attributsAvant.size(), cas.attributs.size());

        Lancement l;
        l.programme = TPART2;
        l.dossier = d.chemin;
        l.delaiSecondes = 60;
        const Resultat r = lancer(l);
        EXPECT_EQ(r.statut, 0);
        EXPECT_EQ(r.erreurs, "");
        EXPECT_TRUE(memesOctets(r.sortie, normal.sortie));
        EXPECT_TRUE(memesOctets(lireFichier(d / "part2.don"), normal.fichier));
        struct stat apres {};
        ASSERT_EQ(stat((d / "part2.don").c_str(), &apres), 0);
        EXPECT_NE(apres.st_ino, avant.st_ino) << "the save must write a new file";
        EXPECT_EQ(apres.st_mode & 07777, cas.mode);
        EXPECT_EQ(attributsDe(d / "part2.don"), attributsAvant);
        EXPECT_EQ(d.entrees(), std::vector<std::string>{"part2.don"});
    }
}

// --- A part2.don.tmp that cannot be replaced --------------------------------

// What stands at part2.don.tmp before the run, in a directory of `mode`.
enum class Reste {
    repertoireVide,
    repertoirePlein,
    fichierDAutrui,     // a file of another user
    fichierDuSauveur,   // a file of the saver itself
};

struct CasTemporaire {
    const char* pourquoi;
    const char* programme;
    Reste reste;
    mode_t dossier;      // mode of the directory of part2.don
    bool sansDroits;     // the saver is the unprivileged user, who owns part2.don
    const char* message; // null: the save succeeds and removes what stood there
};

const char TEMP_REPERTOIRE[] = "part2.don.tmp est un répertoire : enregistrement impossible\n";
const char TEMP_AUTRUI[] = "part2.don.tmp appartient à un autre utilisateur : enregistrement impossible\n";

// Runs each case of `table`: the message and nothing touched, or the save
// done and what stood there gone.
void verifierTemporaires(const std::vector<CasTemporaire>& table, const Personnes& p) {
    const Seul passe = reference(TPART2, echantillon());
    const Seul session = reference(CANDIDATURES, echantillon(), AJOUT_ZOLA);
    for (const CasTemporaire& cas : table) {
        SCOPED_TRACE(cas.pourquoi);
        const bool estSession = std::string(cas.programme) == CANDIDATURES;
        const Seul& normal = estSession ? session : passe;
        DossierTemporaire d;
        const std::string dossier = d / "registre";
        ASSERT_EQ(mkdir(dossier.c_str(), 0700), 0);
        ASSERT_EQ(chmod(dossier.c_str(), cas.dossier), 0);
        const std::string fichier = dossier + "/part2.don";
        const std::string temporaire = dossier + "/part2.don.tmp";
        ecrireFichier(fichier, echantillon());
        if (cas.sansDroits) {
            ASSERT_EQ(chown(fichier.c_str(), static_cast<uid_t>(p.u2), p.groupeU2), 0);
        }
        switch (cas.reste) {
        case Reste::repertoireVide: ASSERT_EQ(mkdir(temporaire.c_str(), 0777), 0); break;
        case Reste::repertoirePlein:
            ASSERT_EQ(mkdir(temporaire.c_str(), 0777), 0);
            ecrireFichier(temporaire + "/dedans", "x");
            break;
        case Reste::fichierDAutrui:
        case Reste::fichierDuSauveur: {
            ecrireFichier(temporaire, "reste d'un run tué\n");
            const bool autrui = cas.reste == Reste::fichierDAutrui;
            ASSERT_EQ(chown(temporaire.c_str(), static_cast<uid_t>(autrui ? p.u1 : p.u2),
                            autrui ? p.groupeU1 : p.groupeU2),
                      0);
            ASSERT_EQ(chmod(temporaire.c_str(), 0666), 0);
            break;
        }
        }
        Lancement l;
        l.programme = cas.programme;
        l.dossier = dossier;
        l.entree = estSession ? AJOUT_ZOLA : "";
        l.utilisateur = cas.sansDroits ? p.u2 : -1;
        l.delaiSecondes = 60;
        const Resultat r = lancer(l);
        EXPECT_EQ(r.erreurs, "");
        if (cas.message != nullptr && estSession) {
            // A session sees it before anything is typed, and only consults.
            const std::string raison(cas.message, strlen(cas.message) - strlen(" : enregistrement impossible\n"));
            const std::string debut = "part2.don ne peut pas être enregistré : " + raison + "\n";
            EXPECT_EQ(r.statut, 0);
            EXPECT_EQ(r.sortie.substr(0, debut.size()), debut);
            EXPECT_NE(r.sortie.find("\n" + debut.substr(0, debut.size() - 1) + " : le registre est seulement consultable\n"),
                      std::string::npos);
        } else if (cas.message != nullptr) {
            EXPECT_EQ(r.statut, 255);
            EXPECT_TRUE(memesOctets(r.sortie, normal.sortie + cas.message));
        }
        if (cas.message != nullptr) {
            EXPECT_TRUE(memesOctets(lireFichier(fichier), echantillon()));
            EXPECT_EQ(entreesDe(dossier), (std::vector<std::string>{"part2.don", "part2.don.tmp"}));
            if (cas.reste == Reste::fichierDAutrui) {
                EXPECT_EQ(lireFichier(temporaire), "reste d'un run tué\n") << "another user's file was written";
            }
            if (cas.reste == Reste::repertoirePlein) {
                EXPECT_EQ(entreesDe(temporaire), std::vector<std::string>{"dedans"});
            }
        } else {
            EXPECT_EQ(r.statut, 0);
            EXPECT_TRUE(memesOctets(r.sortie, normal.sortie));
            EXPECT_TRUE(memesOctets(lireFichier(fichier), normal.fichier));
            EXPECT_EQ(entreesDe(dossier), std::vector<std::string>{"part2.don"});
        }
    }
}

TEST(SauvegardeDurcie, TemporaireRepertoire) {
    verifierTemporaires(
        {
            {"tpart2, an empty directory", TPART2, Reste::repertoireVide, 0777, false, TEMP_REPERTOIRE},
            {"tpart2, a directory holding a file", TPART2, Reste::repertoirePlein, 0777, false, TEMP_REPERTOIRE},
            {"candidatures, a directory: the session's save", CANDIDATURES, Reste::repertoireVide, 0777, false,
             TEMP_REPERTOIRE},
        },
        Personnes{});
}

// Another user's leftover: in a sticky directory only its owner (or the
// directory's, or root) may remove it.
TEST(SauvegardeDurcie, TemporaireDUnAutreUtilisateur) {
    const Personnes p = trouverPersonnes();
    if (!p.pourquoiPas.empty()) GTEST_SKIP() << p.pourquoiPas;
    verifierTemporaires(
        {
            {"tpart2 unprivileged, another user's file in a sticky directory", TPART2, Reste::fichierDAutrui, 01777,
             true, TEMP_AUTRUI},
            {"candidatures unprivileged, another user's file in a sticky directory", CANDIDATURES,
             Reste::fichierDAutrui, 01777, true, TEMP_AUTRUI},
            {"tpart2 unprivileged, its own leftover in a sticky directory: removed, the save proceeds", TPART2,
             Reste::fichierDuSauveur, 01777, true, nullptr},
            {"tpart2 unprivileged, another user's file in a directory without the sticky bit: removed", TPART2,
             Reste::fichierDAutrui, 0777, true, nullptr},
        },
        p);
}

// --- An option's text that cannot be written --------------------------------

enum class SortieOption {
    pleine,       // /dev/full
    sansLecteur,  // a pipe whose reader is gone, SIGPIPE ignored
    tube,         // a pipe read to its end
};

struct CasOption {
    const char* pourquoi;
    const char* programme;
    const char* option;
    SortieOption sortie;
    const char* erreurs;  // what standard error must say; null: the text is written, status 0
};

TEST(SauvegardeDurcie, AideEtVersionSansSortie) {
    const CasOption table[] = {
        {"tpart2 --help on a full disk", TPART2, "--help", SortieOption::pleine,
         "tpart2 : écriture de l'aide impossible : plus de place sur le périphérique\n"},
        {"tpart2 -h on a full disk", TPART2, "-h", SortieOption::pleine,
         "tpart2 : écriture de l'aide impossible : plus de place sur le périphérique\n"},
        {"tpart2 --version on a full disk", TPART2, "--version", SortieOption::pleine,
         "tpart2 : écriture de la version impossible : plus de place sur le périphérique\n"},
        {"candidatures --help on a full disk", CANDIDATURES, "--help", SortieOption::pleine,
         "candidatures : écriture de l'aide impossible : plus de place sur le périphérique\n"},
        {"candidatures -h on a full disk", CANDIDATURES, "-h", SortieOption::pleine,
         "candidatures : écriture de l'aide impossible : plus de place sur le périphérique\n"},
        {"candidatures --version on a full disk", CANDIDATURES, "--version", SortieOption::pleine,
         "candidatures : écriture de la version impossible : plus de place sur le périphérique\n"},
        {"tpart2 --help into a pipe closed early, SIGPIPE ignored", TPART2, "--help", SortieOption::sansLecteur,
         "tpart2 : écriture de l'aide impossible : tube fermé par son lecteur\n"},
        {"candidatures --version into a pipe closed early, SIGPIPE ignored", CANDIDATURES, "--version", SortieOption::sansLecteur,
         "candidatures : écriture de la version impossible : tube fermé par son lecteur\n"},
        {"tpart2 --help into a pipe: written, 0", TPART2, "--help", SortieOption::tube, nullptr},
        {"candidatures --version into a pipe: written, 0", CANDIDATURES, "--version", SortieOption::tube, nullptr},
    };
    for (const CasOption& cas : table) {
        SCOPED_TRACE(cas.pourquoi);
        // A register beside it, which an option must leave alone.
        DossierTemporaire d;
        ecrireFichier(d / "part2.don", echantillon());
        Lancement l;
        l.programme = cas.programme;
        l.arguments = {cas.option};
        l.dossier = d.chemin;
        l.delaiSecondes = 30;
        l.sortieSansLecteur = cas.sortie == SortieOption::sansLecteur;
        if (cas.sortie == SortieOption::pleine) l.sortieVers = "/dev/full";
        const Resultat r = lancer(l);
        if (cas.erreurs != nullptr) {
            EXPECT_EQ(r.statut, 255);
            EXPECT_EQ(r.erreurs, cas.erreurs);
        } else {
            EXPECT_EQ(r.statut, 0);
            EXPECT_EQ(r.erreurs, "");
            EXPECT_FALSE(r.sortie.empty());
            EXPECT_EQ(r.sortie.back(), '\n');
        }
        EXPECT_EQ(r.sortie.find("avantouverture"), std::string::npos) << "the option ran the program";
        EXPECT_EQ(lireFichier(d / "part2.don"), echantillon());
        EXPECT_EQ(d.entrees(), std::vector<std::string>{"part2.don"});
    }
}

}  // namespace
