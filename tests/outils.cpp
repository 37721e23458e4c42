/*
 * Provides the tests with files, temporary directories, child processes and redirected standard
 * streams. Most runs of a program go through lancer: a Lancement describes the run, the child
 * applies it between fork and exec, echanger carries the bytes through pipes, and attendre turns
 * the child's end into one number. Small helpers fill a Lancement for the common cases, while
 * demarrer starts a program and leaves the waiting to its caller. Several helpers change state of
 * the whole process, such as the working directory, descriptors 0 and 1 or the handling of
 * SIGPIPE, so they must not run beside threads that rely on it.
 */
#include "outils.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <random>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <map>
#include <poll.h>
#include <pwd.h>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

std::string lireFichier(const std::string& chemin) {
    std::ifstream in(chemin, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + chemin);
    std::ostringstream s;
    // For an empty file this insertion sets the stream's fail bit, but str() still gives the empty
    // string, so only a failed open throws.
    s << in.rdbuf();
    return s.str();
}

void ecrireFichier(const std::string& chemin, const std::string& octets) {
    std::ofstream out(chemin, std::ios::binary | std::ios::trunc);
    out << octets;
    if (!out) throw std::runtime_error("cannot write " + chemin);
}

bool existe(const std::string& chemin) {
    struct stat st;
    // lstat doesn't follow links, so a symbolic link whose target is gone still counts as
    // existing.
    return lstat(chemin.c_str(), &st) == 0;
}

// Leaves a socket's entry at the path: bind creates it, and closing the descriptor doesn't remove
// it. An entry already there makes bind fail, and the result is false.
bool poserSocketA(const std::string& chemin) {
    sockaddr_un adresse{};
    adresse.sun_family = AF_UNIX;
    // The path and its zero byte must both fit in sun_path.
    if (chemin.size() >= sizeof adresse.sun_path) return false;
    memcpy(adresse.sun_path, chemin.c_str(), chemin.size() + 1);
    const int s = socket(AF_UNIX, SOCK_STREAM, 0);
    const bool ok = s >= 0 && bind(s, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) == 0;
    if (s >= 0) close(s);
    return ok;
}

ino_t inode(const std::string& chemin) {
    // Zeroed so that a path stat cannot reach gives inode 0.
    struct stat st {};
    stat(chemin.c_str(), &st);
    return st.st_ino;
}

// Sorted because readdir promises no order, so tests can compare whole lists. A directory that
// cannot be opened gives the same empty list as one without entries.
std::vector<std::string> entreesDe(const std::string& dossier) {
    std::vector<std::string> noms;
    if (DIR* r = opendir(dossier.c_str())) {
        while (dirent* e = readdir(r))
            if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) noms.push_back(e->d_name);
        closedir(r);
    }
    std::sort(noms.begin(), noms.end());
    return noms;
}

// Moves the whole process into the directory until the object is destroyed. If the constructor
// throws, the directory hasn't changed, and the destructor, which then doesn't run, has nothing to
// undo.
DansDossier::DansDossier(const std::string& dossier) {
    char ici[4096];
    if (getcwd(ici, sizeof ici) == nullptr) throw std::runtime_error("getcwd");
    ancien = ici;
    if (chdir(dossier.c_str()) != 0) throw std::runtime_error("chdir " + dossier);
}

DansDossier::~DansDossier() {
    if (chdir(ancien.c_str()) != 0) {
        perror("chdir");
        abort();  // the tests after this one would run in the wrong place
    }
}

namespace {

// A new directory under TMPDIR (or /tmp), its name `prefixe` and six
// random characters, given `mode`.
std::string nouveauDossier(const char* prefixe, mode_t mode) {
    const char* base = getenv("TMPDIR");
    std::string modele = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/" + prefixe + "XXXXXX";
    // mkdtemp writes the chosen name over the X characters, so it needs a writable buffer ended by
    // a zero byte.
    std::vector<char> tampon(modele.begin(), modele.end());
    tampon.push_back('\0');
    if (mkdtemp(tampon.data()) == nullptr) throw std::runtime_error("mkdtemp");
    // mkdtemp gives rights to the owner alone; chmod sets the mode asked for whatever the umask.
    chmod(tampon.data(), mode);
    return tampon.data();
}

}  // namespace

DossierTemporaire::DossierTemporaire() {
    chemin = nouveauDossier("part2-", 0777);  // reachable by a test that drops its rights
}

DossierTemporaire::~DossierTemporaire() {
    std::string commande = "rm -rf '" + chemin + "'";
    if (system(commande.c_str()) != 0) perror("rm");
}

std::vector<std::string> DossierTemporaire::entrees() const { return entreesDe(chemin); }

namespace {

// Reads both pipes to their end while feeding standard input.
void echanger(int entree, const std::string& octets, int sortie, int erreurs, size_t sortieMax, Resultat& r) {
    size_t envoye = 0;
    if (octets.empty()) {
        // With nothing to send, closing at once lets the child read end of file instead of
        // waiting.
        close(entree);
        entree = -1;
    }
    // The end of both outputs stops the loop, not the end of the input: a child may finish without
    // reading all it was sent. A descriptor of -1 is one already closed.
    while (sortie >= 0 || erreurs >= 0) {
        pollfd fds[3];
        int n = 0;
        if (sortie >= 0) fds[n++] = {sortie, POLLIN, 0};
        if (erreurs >= 0) fds[n++] = {erreurs, POLLIN, 0};
        if (entree >= 0) fds[n++] = {entree, POLLOUT, 0};
        if (poll(fds, n, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < n; ++i) {
            if (fds[i].revents == 0) continue;
            if (fds[i].fd == entree) {
                ssize_t k = write(entree, octets.data() + envoye, octets.size() - envoye);
                if (k > 0) envoye += static_cast<size_t>(k);
                // A failed write, for instance because the child has stopped reading, ends the
                // feeding only; its outputs are still collected.
                if (k < 0 || envoye == octets.size()) {
                    close(entree);
                    entree = -1;
                }
                continue;
            }
            char tampon[65536];
            ssize_t k = read(fds[i].fd, tampon, sizeof tampon);
            std::string& dest = fds[i].fd == sortie ? r.sortie : r.erreurs;
            if (k > 0) {
                // Bytes beyond sortieMax are read but dropped, so the child doesn't block on a
                // full pipe. With a limit of 10 and 8 bytes held, a read of 5 adds 2, and later
                // reads add 0.
                dest.append(tampon, std::min(static_cast<size_t>(k), sortieMax - std::min(sortieMax, dest.size())));
            } else {
                close(fds[i].fd);
                (fds[i].fd == sortie ? sortie : erreurs) = -1;
            }
        }
    }
    if (entree >= 0) close(entree);
}

}  // namespace

namespace {

// Copies of the programs that an unprivileged user can run, made once per
// test process and removed at its end.
struct CopiesAccessibles {
    std::string dossier;
    std::map<std::string, std::string> copies;
    ~CopiesAccessibles() {
        if (!dossier.empty() && system(("rm -rf '" + dossier + "'").c_str()) != 0) perror("rm");
    }
    // The reference stays valid as more programs are copied, since a std::map doesn't move its
    // elements. The directory is made on the first request only.
    const std::string& copie(const std::string& programme) {
        auto trouve = copies.find(programme);
        if (trouve != copies.end()) return trouve->second;
        if (dossier.empty()) dossier = nouveauDossier("part2-bin-", 0755);
        const std::string cible = dossier + "/" + programme.substr(programme.rfind('/') + 1);
        ecrireFichier(cible, lireFichier(programme));
        chmod(cible.c_str(), 0755);
        return copies[programme] = cible;
    }
};

}  // namespace

// Gives -1 when there is no such account or it is root; lancer takes a negative user as "keep the
// current one".
int utilisateurOrdinaire() {
    const passwd* p = getpwnam("nobody");
    return p != nullptr && p->pw_uid != 0 ? static_cast<int>(p->pw_uid) : -1;
}

// Puts --menu-simple in front only for the program named candidatures, with the simple menu asked
// for and no option among the arguments. A lone "-" isn't an option, so {"-"} becomes
// {"--menu-simple", "-"}, while {"-x"} is left as it is.
std::vector<std::string> argumentsDeDepart(const std::string& programme, const std::vector<std::string>& arguments,
                                           Menu menu) {
    const size_t barre = programme.rfind('/');
    const std::string nom = barre == std::string::npos ? programme : programme.substr(barre + 1);
    bool option = false;
    for (const std::string& a : arguments) option = option || (a.size() > 1 && a[0] == '-');
    std::vector<std::string> tous;
    if (nom == "candidatures" && !option && menu == Menu::simple) tous.push_back("--menu-simple");
    tous.insert(tous.end(), arguments.begin(), arguments.end());
    return tous;
}

// Returns only if execv fails, so a caller in a child must then exit. The argv pointers lead into
// the local strings, which live until the call.
void executer(const char* programme, Menu menu) {
    const std::vector<std::string> arguments = argumentsDeDepart(programme, {}, menu);
    std::vector<char*> argv{const_cast<char*>(programme)};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(programme, argv.data());
}

Resultat lancer(const Lancement& l) {
    // Shared by all calls and destroyed when the test process exits. The child leaves by _exit,
    // which runs no destructors, so a failed start doesn't delete the copies the parent still
    // uses.
    static CopiesAccessibles copies;
    const std::string programme = l.utilisateur >= 0 ? copies.copie(l.programme) : l.programme;
    // The user's number serves as group too when the account has no passwd entry.
    gid_t groupe = static_cast<gid_t>(l.utilisateur);
    if (l.utilisateur >= 0)
        if (const passwd* p = getpwuid(static_cast<uid_t>(l.utilisateur))) groupe = p->pw_gid;
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe");
    if (l.sortieSansLecteur) {
        // Its reader gone before the child starts: its first write fails.
        close(out[0]);
        out[0] = -1;
    }
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork");
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        // The child must not keep in[1]: holding a write end of its own input, it would never read
        // end of file there.
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
        // Opened before the change of directory and of user, so a relative path starts from the
        // test's directory and the test's own rights apply. Exit codes 118 to 122 tell which step
        // of the preparation failed, and 127 a failed exec.
        if (!l.entreeDepuis.empty()) {
            const int fd = open(l.entreeDepuis.c_str(), O_RDONLY);
            if (fd < 0 || dup2(fd, 0) != 0) _exit(118);
        }
        if (!l.sortieVers.empty()) {
            const int fd = open(l.sortieVers.c_str(), O_WRONLY);
            if (fd < 0 || dup2(fd, 1) != 1) _exit(119);
            close(fd);
        }
        if (l.sortieSansLecteur) signal(SIGPIPE, SIG_IGN);  // exec keeps an ignored signal ignored
        if (!l.dossier.empty() && chdir(l.dossier.c_str()) != 0) _exit(120);
        if (l.limiteTailleFichier >= 0) {
            // Decides what a write past the limit does: with the signal ignored it fails with
            // EFBIG, with the default action the child is killed.
            signal(SIGXFSZ, l.sigxfszIgnore ? SIG_IGN : SIG_DFL);
            rlimit lim{static_cast<rlim_t>(l.limiteTailleFichier), static_cast<rlim_t>(l.limiteTailleFichier)};
            if (setrlimit(RLIMIT_FSIZE, &lim) != 0) _exit(121);
        }
        if (l.limiteEspace >= 0) {
            rlimit lim{static_cast<rlim_t>(l.limiteEspace), static_cast<rlim_t>(l.limiteEspace)};
            if (setrlimit(RLIMIT_AS, &lim) != 0) _exit(121);
        }
        if (l.utilisateur >= 0) {
            // The user comes last: once root is given up, the groups could no longer be changed.
            if (setgroups(l.groupes.size(), l.groupes.data()) != 0 || setgid(groupe) != 0 ||
                setuid(static_cast<uid_t>(l.utilisateur)) != 0)
                _exit(122);
        }
        // putenv keeps the pointer and makes no copy; the strings of l outlive the exec.
        for (const std::string& e : l.environnement) putenv(const_cast<char*>(e.c_str()));
        // The alarm outlives exec, so a child that hangs is ended without the parent keeping time.
        if (l.delaiSecondes > 0) alarm(l.delaiSecondes);
        const std::vector<std::string> arguments = argumentsDeDepart(l.programme, l.arguments, l.ecrans ? Menu::ecrans : Menu::simple);
        std::vector<char*> argv{const_cast<char*>(programme.c_str())};
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(programme.c_str(), argv.data());
        _exit(127);
    }
    // While the parent held these write ends, its reads would never meet end of file and echanger
    // would not return.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    // Writing to a child that has already gone then fails with EPIPE, which echanger handles,
    // instead of killing the test process. The setting remains after the call.
    signal(SIGPIPE, SIG_IGN);
    Resultat r;
    echanger(in[1], l.entree, out[0], err[0], l.sortieMax, r);
    // Waited for only after its outputs are read to the end, since a child blocked on a full pipe
    // would never finish.
    r.statut = attendre(pid);
    return r;
}

// Only describes the run, so a caller can still adjust it before lancer.
Lancement sessionSur(Menu menu, const std::string& dossier, const std::string& entree) {
    Lancement l;
    l.programme = CANDIDATURES;
    l.dossier = dossier;
    l.entree = entree;
    l.ecrans = menu == Menu::ecrans;
    return l;
}

Resultat surLesEcrans(const std::string& dossier, const std::string& entree, int utilisateur) {
    Lancement l = sessionSur(Menu::ecrans, dossier, entree);
    l.utilisateur = utilisateur;
    // A run that hangs is ended by SIGALRM, signal 14, and reported as 128 + 14 = 142, unless the
    // program handles that signal.
    l.delaiSecondes = 30;
    return lancer(l);
}

Resultat leJournal(const std::string& dossier, const std::vector<std::string>& arguments, int utilisateur) {
    Lancement l;
    l.programme = CANDIDATURES;
    l.dossier = dossier;
    l.arguments = arguments;
    l.utilisateur = utilisateur;
    l.delaiSecondes = 30;
    return lancer(l);
}

// Returns at once, and the caller must pass the pid to attendre to collect the child. Its standard
// streams are /dev/null, so it never waits for a terminal.
pid_t demarrer(const std::string& programme, const std::string& dossier) {
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork");
    if (pid == 0) {
        int nul = open("/dev/null", O_RDWR);
        dup2(nul, 0);
        dup2(nul, 1);
        dup2(nul, 2);
        if (chdir(dossier.c_str()) != 0) _exit(120);
        executer(programme.c_str());
        _exit(127);
    }
    return pid;
}

// Gives the exit code, or 128 plus the signal's number: a child ended by SIGKILL gives 137. A wait
// interrupted by a signal is started again.
int attendre(pid_t pid) {
    int statut = 0;
    while (waitpid(pid, &statut, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(statut) ? WEXITSTATUS(statut) : 128 + WTERMSIG(statut);
}

// Takes the seed from the environment only if the whole value is a number that fits an unsigned:
// "12x" stops at the x and a random seed is drawn.
unsigned graineDuTest() {
    unsigned graine = 0;
    const char* donnee = getenv("PART2_GRAINE");
    char* fin = nullptr;
    const unsigned long v = donnee != nullptr ? strtoul(donnee, &fin, 10) : 0;
    if (donnee != nullptr && *donnee != '\0' && *fin == '\0' && v <= UINT_MAX)
        graine = static_cast<unsigned>(v);
    else
        graine = std::random_device{}();
    printf("seed %u (PART2_GRAINE=%u replays this run)\n", graine, graine);
    // Flushed now so that the seed is shown even if the test then crashes.
    fflush(stdout);
    return graine;
}

Resultat lancerTpart2(const std::string& dossier) {
    Lancement l;
    l.programme = TPART2;
    l.dossier = dossier;
    return lancer(l);
}

// Redirects descriptor 1 itself, so text written past stdio or by child processes is captured too.
std::string capturerSortie(const std::function<void()>& f) {
    // Text already waiting in stdout's buffer would otherwise land in the capture; the flush after
    // f() likewise keeps its last text from reaching the real output.
    fflush(stdout);
    FILE* tmp = tmpfile();
    int sauvegarde = dup(1);
    dup2(fileno(tmp), 1);
    f();
    fflush(stdout);
    dup2(sauvegarde, 1);
    close(sauvegarde);
    std::string s;
    rewind(tmp);
    char tampon[65536];
    size_t k;
    while ((k = fread(tampon, 1, sizeof tampon, tmp)) > 0) s.append(tampon, k);
    fclose(tmp);
    return s;
}

Dialogue avecEntree(const std::string& entree, const std::function<void()>& f) {
    const char* base = getenv("TMPDIR");
    std::string modele = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/part2-entree-XXXXXX";
    const int fd = mkstemp(modele.data());
    if (fd < 0) throw std::runtime_error("mkstemp");
    close(fd);
    ecrireFichier(modele, entree);
    FILE* lu = freopen(modele.c_str(), "r", stdin);
    unlink(modele.c_str());  // standard input keeps it open
    if (lu == nullptr) throw std::runtime_error("freopen " + modele);
    Dialogue r;
    r.sortie = capturerSortie(f);
    // Collects what f left unread. Reading through stdio includes bytes already in stdin's buffer
    // but not yet consumed.
    for (int c = getchar(); c != EOF; c = getchar()) r.reste.push_back(static_cast<char>(c));
    // Whatever reads standard input next meets end of file at once.
    if (freopen("/dev/null", "r", stdin) == nullptr) throw std::runtime_error("freopen /dev/null");
    return r;
}

// The caller closes the stream, and the unnamed file behind it disappears with it.
FILE* fluxSur(const std::string& octets) {
    FILE* f = tmpfile();
    fwrite(octets.data(), 1, octets.size(), f);
    rewind(f);
    return f;
}

// Checks lead bytes, lengths and continuation bytes: C3 A9 passes as a sequence of two, C3 alone
// is refused. The range of the second byte isn't looked at, so the surrogate ED A0 80 passes here,
// unlike in visible().
bool utf8Valide(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

// The names come in the sorted order of entreesDe, so the two lists compare directly.
std::vector<std::string> entreesDuRegistre(bool changeEnregistre) {
    if (changeEnregistre) return {"part2.don", "part2.don.journal"};
    return {"part2.don"};
}

// Works on its own copy, so the caller's list is unchanged; without a journal the list comes back
// as it was.
std::vector<std::string> horsJournal(std::vector<std::string> entrees) {
    std::erase(entrees, std::string("part2.don.journal"));
    return entrees;
}
