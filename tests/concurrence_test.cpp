// concurrence_test.cpp - programs that meet on one register: two tpart2,
// tpart2 and candidatures sessions, several sessions, a holder killed, and
// a program that ignores the lock writing behind a holder's back.
//
// Every case runs real processes. While they run, part2.don is read again
// and again: each time it must load whole (a torn file, such as a half
// written temporary renamed over it, would not). Each status must say what
// happened to the file, and no change may vanish without a message.
//
// The lock is held for a write alone: by tpart2 after its listing, by a
// session to save; nobody takes it to read. tpart2 waits for it 30 s at
// most, a session as long as it takes. A tpart2 is caught in its listing by
// leaving its output unread: the full pipe holds it there, holding nothing.
// A session is caught in its save by the same means on the application
// menu, whose listing is printed in the save's walk. A clerk is caught typing by
// sending a dialogue in two parts and waiting for the prompt between them.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "outils.h"
#include "part2/part2.h"
#include "registres.h"
#include "journal_accord.h"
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

// candidatures on `menu`; the menu does not matter to tpart2.
Enfant lancerEnFond(const char* programme, const std::string& dossier, Menu menu = Menu::simple) {
    // Closed on exec: a child started later must not hold this one's input
    // open, or closing it would never reach this one as the end of input.
    int in[2], out[2], err[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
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
        executer(programme, menu);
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
    // The next reading waits ten times as long as the last one took: a
    // reading of a big register in the test's process (slow under the
    // sanitizers) would otherwise leave the children's pipes undrained and
    // hold them back.
    Horloge::time_point prochaine{};
    long lectures = 0;
    long absences = 0;
    std::vector<std::string> fautes;

    void sonder() {
        const auto debut = Horloge::now();
        if (debut < prochaine) return;
        struct Suivante {
            Horloge::time_point debut;
            Horloge::time_point& prochaine;
            ~Suivante() { prochaine = Horloge::now() + 10 * (Horloge::now() - debut); }
        } suivante{debut, prochaine};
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

bool finitPar(const std::string& s, const std::string& fin) {
    return s.size() >= fin.size() && s.compare(s.size() - fin.size(), std::string::npos, fin) == 0;
}

size_t occurrences(const std::string& s, const std::string& motif) {
    size_t n = 0;
    for (size_t i = s.find(motif); i != std::string::npos; i = s.find(motif, i + motif.size())) ++n;
    return n;
}

// About 3.5 MB: a run lasts long enough for others to meet it.
const std::string& grosRegistre() {
    static const std::string r = registreEnDesordre(40000, 1);
    return r;
}

// What a program makes of a register when it runs alone, the big one by
// default, candidatures on `menu`; each asked once.
Seul seul(const char* programme, const std::string& entree, const std::string& registre = grosRegistre(),
          Menu menu = Menu::simple) {
    static std::map<std::string, Seul> deja;
    const std::string cle = std::string(programme) + '\0' + entree + '\0' + registre + (menu == Menu::ecrans ? "e" : "s");
    auto trouve = deja.find(cle);
    if (trouve != deja.end()) return trouve->second;
    Seul s;
    if (menu == Menu::simple) {
        s = seulSurRegistre(programme, registre, entree, DELAI_ENFANT);
    } else {
        DossierTemporaire d;
        ecrireFichier(d / "part2.don", registre);
        Lancement l = sessionSur(menu, d.chemin, entree);
        l.delaiSecondes = DELAI_ENFANT;
        const Resultat r = lancer(l);
        EXPECT_EQ(r.statut, 0) << r.sortie.substr(0, 200);
        s = {lireFichier(d / "part2.don"), r.sortie};
    }
    deja.emplace(cle, s);
    return s;
}

// What a session on a menu alone made of `entree`.
Seul seulSur(Menu menu, const std::string& entree, const std::string& registre = grosRegistre()) {
    return seul(CANDIDATURES, entree, registre, menu);
}

// The surname of candidate `k` of the big register.
std::string nomDe(int k) {
    const std::string chiffres = std::to_string(k);
    return "Nom" + std::string(7 - chiffres.size(), '0') + chiffres;
}

// An added choice, on candidates with one choice in Grenoble.
std::string ajout(const std::string& nom, const std::string& ville) {
    return "1\n1\n" + nom + "\n" + ville + "\nDroit\n";
}

// The same, in two parts: up to the lookup of the surname, after which the
// clerk is at the city prompt; then the choice typed.
struct EnDeuxTemps {
    std::string jusquALaPause;
    std::string pause;  // the prompt the session waits at
    std::string suite;
    std::string entier() const { return jusquALaPause + suite; }
};

EnDeuxTemps ajoutEnDeuxTemps(const std::string& nom, const std::string& ville) {
    return {"1\n1\n" + nom + "\n", attendus::Q_VILLE, ville + "\nDroit\n"};
}

// What a session alone printed, with `ligne` before its last menu: the
// line of a save that found part2.don changed.
std::string avantLeDernierMenu(const std::string& sortie, const std::string& ligne) {
    if (!finitPar(sortie, attendus::MENU)) throw std::runtime_error("a session's output that does not end at its menu");
    return sortie.substr(0, sortie.size() - attendus::MENU.size()) + ligne + attendus::MENU;
}

// What a session alone printed, with `ligne` after the first `repere`.
std::string apresLePremier(const std::string& sortie, const std::string& repere, const std::string& ligne) {
    const size_t i = sortie.find(repere);
    if (i == std::string::npos) throw std::runtime_error("a session's output without " + repere);
    return sortie.substr(0, i + repere.size()) + ligne + sortie.substr(i + repere.size());
}

// What a session alone printed after its first menu: its dialogues.
std::string apresLeDebut(const std::string& sortie) {
    const std::string debut = attendus::QUITTER + attendus::MENU;
    if (sortie.compare(0, debut.size(), debut) != 0) throw std::runtime_error("a session's output that does not start as one");
    return sortie.substr(debut.size());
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

// How a test drives a session on each menu: the same change, an added
// choice, typed on either.
struct FaconDeMenu {
    const char* nom;
    std::string pret;  // what the session prints last when it waits for the next change
    // The choice typed, in two parts: up to the lookup, after which the
    // clerk is at the city prompt; then the rest, back to `pret`.
    EnDeuxTemps (*ajout)(const std::string& nom, const std::string& ville);
    std::string derniereQuestion;  // the prompt after which the save begins
    // What a session alone printed, with `ligne` where a save that found
    // part2.don changed says so.
    std::string (*dire)(const std::string& sortie, const std::string& ligne);
    // The line that says a save found part2.don changed, as this menu
    // prints it: the screens break it between words within 80 columns.
    std::string relu;
};

// On the clerk's screens: the candidate found by its surname, its card, a;
// the values left at 0; back from the card to the main menu.
EnDeuxTemps ajoutAuGuichet(const std::string& nom, const std::string& ville) {
    return {"1\n" + nom + "\na\n", "Ville : ", ville + "\nDroit\n\n\nq\n"};
}

// The screens say the register was read again just before the last
// "Enregistré".
std::string avantLeDernierEnregistre(const std::string& sortie, const std::string& ligne) {
    const size_t i = sortie.rfind("Enregistré : ");
    if (i == std::string::npos) throw std::runtime_error("a session's output without a change saved");
    return sortie.substr(0, i) + ligne + sortie.substr(i);
}

const FaconDeMenu& facon(Menu menu) {
    static const FaconDeMenu SIMPLE{"menu_simple", attendus::MENU, ajoutEnDeuxTemps, attendus::Q_DEPARTEMENT,
                                    avantLeDernierMenu, attendus::RELU};
    static const FaconDeMenu ECRANS{"ecrans", "0 Quitter\nVotre choix : ", ajoutAuGuichet, "Seconde valeur [0] : ",
                                    avantLeDernierEnregistre,
                                    "part2.don a été modifié par un autre programme : registre relu, modification\n"
                                    "enregistrée\n"};
    return menu == Menu::simple ? SIMPLE : ECRANS;
}

class Concurrence : public ::testing::Test {
protected:
    DossierTemporaire d;
    Sondage sondage;
    void SetUp() override {
        ecrireFichier(d / "part2.don", grosRegistre());
        sondage.fichier = d / "part2.don";
    }
    // Whatever happened, the last run leaves part2.don alone: neither its
    // temporary file nor its lock file (a holder killed leaves both, and the
    // tests that kill one run another after it).
    void TearDown() override {
        EXPECT_TRUE(sondage.fautes.empty()) << sondage.fautes.front();
        EXPECT_EQ(sondage.absences, 0) << "part2.don was missing while the programs ran";
        EXPECT_GT(sondage.lectures, 0);
        EXPECT_EQ(horsJournal(d.entrees()), std::vector<std::string>{"part2.don"}) << "a temporary or lock file was left";
        EXPECT_EQ(desaccordJournal(d.chemin), "");
    }
    // Follows the session until what it printed after its first `depuis`
    // bytes ends with `fin` (or holds it, with `dedans`); it must not end.
    void attendreTexte(Enfant& e, size_t depuis, const std::string& fin, bool dedans = false) {
        ASSERT_TRUE(suivreJusquA({&e}, sondage, [&] {
            if (e.fini()) return true;
            if (dedans) return e.lu.find(fin, depuis) != std::string::npos;
            return e.lu.size() > depuis && finitPar(e.lu, fin);
        }));
        ASSERT_FALSE(e.fini()) << e.lu.substr(depuis, 400);
    }
    // Types `octets` into the session and follows it until it prints `fin`
    // last: the prompt it waits at.
    void taper(Enfant& e, const std::string& octets, const std::string& fin) {
        const size_t depuis = e.lu.size();
        ecrire(e, octets);
        attendreTexte(e, depuis, fin);
    }
    // Until the session has printed its first menu and waits for an answer.
    void attendreMenu(Enfant& e, Menu menu) {
        const std::string& pret = facon(menu).pret;
        ASSERT_TRUE(suivreJusquA({&e}, sondage, [&] { return e.fini() || finitPar(e.lu, pret); }));
        ASSERT_FALSE(e.fini()) << e.lu;
    }
    Enfant ouvrirSession(const std::string& dossier, Menu menu) {
        Enfant e = lancerEnFond(CANDIDATURES, dossier, menu);
        attendreMenu(e, menu);
        return e;
    }
    // Until the program is in its save's walk, its output pipe full, its
    // temporary file open and the lock held.
    void attendreBloque(Enfant& e, const std::string& temporaire) {
        e.lireSortie = false;
        ASSERT_TRUE(suivreJusquA({&e}, sondage, [&] { return e.fini() || existe(temporaire); }));
        ASSERT_FALSE(e.fini()) << e.lu;
    }
    void attendreBloque(Enfant& e) { attendreBloque(e, d / "part2.don.tmp"); }
    // Until the session's save has its temporary file open, its output read
    // meanwhile; false when it ended first, its save done between two polls.
    bool attendreSauvegarde(Enfant& e) {
        const std::string temporaire = d / "part2.don.tmp";
        EXPECT_TRUE(suivreJusquA({&e}, sondage, [&] { return e.fini() || existe(temporaire); }));
        return !e.fini();
    }
    // Until the program's output fills its pipe, which nobody reads.
    void attendreSortiePleine(Enfant& e) {
        e.lireSortie = false;
        ASSERT_TRUE(suivreJusquA({&e}, sondage, [&] {
            int enAttente = 0;
            return e.fini() ||
                   (ioctl(e.sortie, FIONREAD, &enAttente) == 0 && enAttente >= fcntl(e.sortie, F_GETPIPE_SZ));
        }));
        ASSERT_FALSE(e.fini()) << e.lu;
    }
    void finir(std::vector<Enfant*> enfants) {
        for (Enfant* e : enfants) e->lireSortie = true;
        ASSERT_TRUE(suivreJusquA(enfants, sondage, [&] { return tousFinis(enfants); }));
    }
    // Closes the session's input (the end of the clerk's typing) and waits for its end.
    void terminerSession(Enfant& session) {
        fermerEntree(session);
        finir({&session});
    }
    // A tpart2 run to its end in `dossier`, none other running meanwhile:
    // the same as alone.
    void tpart2CommeSeul(const std::string& dossier) {
        const Seul attendu = seul(TPART2, "");
        Enfant passe = lancerEnFond(TPART2, dossier);
        finir({&passe});
        EXPECT_EQ(passe.statut, 0);
        EXPECT_TRUE(memesOctets(passe.lu, attendu.sortie));
        EXPECT_EQ(passe.luErreurs, "");
    }
};

// The cases that a clerk meets on either menu, run on both.
class SurChaqueMenu : public Concurrence, public ::testing::WithParamInterface<Menu> {
protected:
    const FaconDeMenu& f = facon(GetParam());
    Enfant ouvrirSession(const std::string& dossier) { return Concurrence::ouvrirSession(dossier, GetParam()); }
    EnDeuxTemps ajout(const std::string& nom, const std::string& ville) const { return f.ajout(nom, ville); }
    Seul seulIci(const std::string& entree, const std::string& registre = grosRegistre()) const {
        return seulSur(GetParam(), entree, registre);
    }
};

INSTANTIATE_TEST_SUITE_P(DeuxMenus, SurChaqueMenu, ::testing::Values(Menu::simple, Menu::ecrans),
                         [](const ::testing::TestParamInfo<Menu>& i) { return std::string(facon(i.param).nom); });

// ---------------------------------------------------------------- tpart2 and tpart2

// A tpart2 whose listing nobody reads (tpart2 | less left open) holds no
// lock: another tpart2 runs to its end as alone meanwhile. The first, let
// go, finds part2.don saved since its load, and leaves it: said on a line
// of its own, status 0.
TEST_F(Concurrence, Tpart2RetenuNeRetientPersonne) {
    ASSERT_EQ(chmod((d / "part2.don").c_str(), 0640), 0);
    const Seul attendu = seul(TPART2, "");
    Enfant premier = lancerEnFond(TPART2, d.chemin);
    attendreSortiePleine(premier);
    EXPECT_EQ(d.entrees(), std::vector<std::string>{"part2.don"}) << "a lock file or a temporary file while listing";
    tpart2CommeSeul(d.chemin);
    const std::string ecrit = lireFichier(d / "part2.don");
    finir({&premier});
    EXPECT_EQ(premier.statut, 0);
    EXPECT_EQ(premier.luErreurs, "");
    EXPECT_TRUE(memesOctets(premier.lu, attendu.sortie + attendus::MODIFIE_PENDANT));
    EXPECT_TRUE(memesOctets(lireFichier(d / "part2.don"), ecrit));
    EXPECT_TRUE(memesOctets(ecrit, attendu.fichier));
    struct stat apres {};
    ASSERT_EQ(stat((d / "part2.don").c_str(), &apres), 0);
    EXPECT_EQ(apres.st_mode & 07777, 0640u);
}

// Started together: each lists as alone; the one that takes the lock
// second finds the file saved since its load when both loaded the same
// file, and leaves it, saying so. Both end with 0, the file as alone.
TEST_F(Concurrence, DeuxTpart2LancesEnsemble) {
    const Seul attendu = seul(TPART2, "");
    for (int essai = 0; essai < 3; ++essai) {
        SCOPED_TRACE("run " + std::to_string(essai));
        ecrireFichier(d / "part2.don", grosRegistre());
        Enfant a = lancerEnFond(TPART2, d.chemin);
        Enfant b = lancerEnFond(TPART2, d.chemin);
        finir({&a, &b});
        for (const Enfant* e : {&a, &b}) {
            EXPECT_EQ(e->statut, 0);
            // The one whose load came before the other's rename leaves the file to it.
            const bool laisse = finitPar(e->lu, attendus::MODIFIE_PENDANT);
            EXPECT_TRUE(memesOctets(e->lu, attendu.sortie + (laisse ? attendus::MODIFIE_PENDANT : "")));
            EXPECT_EQ(e->luErreurs, "");
        }
        EXPECT_TRUE(memesOctets(lireFichier(d / "part2.don"), attendu.fichier));
    }
}

// ---------------------------------------------------------------- tpart2 and a session

// A session holds nothing while its clerk reads or types: tpart2 runs to
// its end as alone, leaving no lock file. The session then sees the file
// rewritten: before its lookup, it reads it again without a word; after
// it, its save reads it again, makes the change on it and says so.
TEST_P(SurChaqueMenu, Tpart2PendantUneSession) {
    struct Moment {
        const char* nom;
        bool pendantLaSaisie;  // tpart2 runs at the city prompt, after the lookup; otherwise at the menu
    };
    const Moment MOMENTS[] = {
        {"the session at its menu: its lookup reads the rewritten file, silently", false},
        {"the clerk at the city prompt: the save reads the rewritten file and says so", true},
    };
    const EnDeuxTemps dialogue = ajout(nomDe(1), "Paris");
    const Seul attendu = seulIci(dialogue.entier());
    for (const Moment& m : MOMENTS) {
        SCOPED_TRACE(m.nom);
        ecrireFichier(d / "part2.don", grosRegistre());
        Enfant session = ouvrirSession(d.chemin);
        if (m.pendantLaSaisie) taper(session, dialogue.jusquALaPause, dialogue.pause);
        tpart2CommeSeul(d.chemin);
        EXPECT_EQ(horsJournal(d.entrees()), std::vector<std::string>{"part2.don"});
        taper(session, m.pendantLaSaisie ? dialogue.suite : dialogue.entier(), f.pret);
        terminerSession(session);
        EXPECT_EQ(session.statut, 0);
        EXPECT_TRUE(memesOctets(session.lu, m.pendantLaSaisie ? f.dire(attendu.sortie, f.relu) : attendu.sortie));
        EXPECT_TRUE(memesOctets(lireFichier(d / "part2.don"), attendu.fichier));
    }
}

// The register's lock taken as another program's save takes it, on the
// lock file `fichier`, and given back as it does: the file removed first.
struct PriseALaMain {
    std::string fichier;
    int fd = -1;
    explicit PriseALaMain(std::string f) : fichier(std::move(f)) {
        fd = open(fichier.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        struct flock verrou {};
        verrou.l_type = F_WRLCK;
        verrou.l_whence = SEEK_SET;
        if (fd < 0 || fcntl(fd, F_OFD_SETLK, &verrou) != 0) throw std::runtime_error("lock " + fichier);
    }
    void rendre() {
        if (fd < 0) return;
        unlink(fichier.c_str());
        close(fd);
        fd = -1;
    }
    ~PriseALaMain() { rendre(); }
};

// The lock goes with the file a link names: a session through a link in
// another directory, its change typed, waits for the program that saves
// beside the file itself, says that it waits, then reads what that
// program wrote, makes its change on it and saves through the link.
TEST_P(SurChaqueMenu, LeVerrouSuitLeLien) {
    DossierTemporaire ailleurs;
    ASSERT_EQ(symlink((d / "part2.don").c_str(), (ailleurs / "part2.don").c_str()), 0);
    const EnDeuxTemps dialogue = ajout(nomDe(1), "Paris");
    const Seul passeSeule = seul(TPART2, "");
    const Seul attendu = seulIci(dialogue.entier(), passeSeule.fichier);
    sondage.admis = {passeSeule.fichier};

    Enfant session = ouvrirSession(ailleurs.chemin);
    taper(session, dialogue.jusquALaPause, dialogue.pause);
    PriseALaMain autre(d / "part2.don.verrou");
    const size_t depuis = session.lu.size();
    ecrire(session, dialogue.suite);
    attendreTexte(session, depuis, attendus::ATTENTE, true);
    EXPECT_EQ(lireFichier(d / "part2.don"), grosRegistre()) << "the session saved while another held the lock";
    EXPECT_EQ(ailleurs.entrees(), std::vector<std::string>{"part2.don"}) << "a lock file beside the link";
    ecrireFichier(d / "nouveau", passeSeule.fichier);
    ASSERT_EQ(rename((d / "nouveau").c_str(), (d / "part2.don").c_str()), 0);
    autre.rendre();

    attendreTexte(session, depuis, f.pret);
    terminerSession(session);
    EXPECT_EQ(session.statut, 0);
    EXPECT_TRUE(memesOctets(session.lu, apresLePremier(f.dire(attendu.sortie, f.relu), f.derniereQuestion,
                                                       attendus::ATTENTE)));
    EXPECT_TRUE(estLien(ailleurs / "part2.don"));
    EXPECT_TRUE(memesOctets(lireFichier(d / "part2.don"), attendu.fichier));
    EXPECT_EQ(ailleurs.entrees(), std::vector<std::string>{"part2.don"});
}

// A tpart2 whose listing nobody reads holds nothing a clerk needs: a
// session starts, looks its candidate up, displays the register and saves
// its change meanwhile, without a wait and as alone. The pass, let go,
// finds the file saved since its load and leaves it, with 0.
TEST_P(SurChaqueMenu, UneSessionPendantUnTpart2Retenu) {
    const EnDeuxTemps dialogue = ajout(nomDe(1), "Paris");
    const Seul attendu = seulIci(dialogue.entier() + (GetParam() == Menu::simple ? "2\n" : "3\n"));
    const Seul passeSeule = seul(TPART2, "");
    sondage.admis = {attendu.fichier};
    Enfant passe = lancerEnFond(TPART2, d.chemin);
    attendreSortiePleine(passe);
    Enfant session = ouvrirSession(d.chemin);
    taper(session, dialogue.entier(), f.pret);
    taper(session, GetParam() == Menu::simple ? "2\n" : "3\n", f.pret);
    terminerSession(session);
    EXPECT_EQ(session.statut, 0);
    EXPECT_TRUE(memesOctets(session.lu, attendu.sortie));
    EXPECT_EQ(occurrences(session.lu, attendus::ATTENTE), 0u);
    EXPECT_TRUE(memesOctets(lireFichier(d / "part2.don"), attendu.fichier));
    EXPECT_FALSE(passe.fini()) << "the pass was not held while the clerk worked";
    finir({&passe});
    EXPECT_EQ(passe.statut, 0);
    EXPECT_TRUE(memesOctets(passe.lu, passeSeule.sortie + attendus::MODIFIE_PENDANT));
    EXPECT_TRUE(memesOctets(lireFichier(d / "part2.don"), attendu.fichier));
}

// The environment of the children started while this lives: PART2_ATTENTE_MS
// shortens the waits of the programs without a second build.
struct AttenteCourte {
    explicit AttenteCourte(const char* ms) { setenv("PART2_ATTENTE_MS", ms, 1); }
    ~AttenteCourte() { unsetenv("PART2_ATTENTE_MS"); }
};

// A lock held past tpart2's bound (30 s, shortened here to 1.5 s): tpart2
// gives up after it, saying so, the file untouched; a clerk's save waits
// on, says so at the start and every ten seconds (here every half
// second), then saves once the lock is given back.
TEST_P(SurChaqueMenu, UnVerrouTenuAuDelaDeLaBorne) {
    const AttenteCourte courte("1500");
    const EnDeuxTemps dialogue = ajout(nomDe(1), "Paris");
    const Seul attendu = seulIci(dialogue.entier());
    Enfant session = ouvrirSession(d.chemin);
    taper(session, dialogue.jusquALaPause, dialogue.pause);
    PriseALaMain autre(d / "part2.don.verrou");
    const auto debut = Horloge::now();
    Enfant passe = lancerEnFond(TPART2, d.chemin);
    finir({&passe});
    EXPECT_GE(Horloge::now() - debut, std::chrono::milliseconds(1500)) << "it gave up before its bound";
    EXPECT_EQ(passe.statut, 255);
    EXPECT_TRUE(finitPar(passe.lu, "apres affichage\n" + std::string(OCCUPE)));
    EXPECT_EQ(lireFichier(d / "part2.don"), grosRegistre());
    const size_t depuis = session.lu.size();
    ecrire(session, dialogue.suite);
    // Past the bound, the save still waits.
    ASSERT_TRUE(suivreJusquA({&session}, sondage, [&] {
        return session.fini() || occurrences(session.lu.substr(depuis), attendus::ATTENTE) >= 4;
    }));
    EXPECT_FALSE(session.fini());
    EXPECT_EQ(lireFichier(d / "part2.don"), grosRegistre());
    autre.rendre();
    attendreTexte(session, depuis, f.pret);
    terminerSession(session);
    EXPECT_EQ(session.statut, 0);
    EXPECT_EQ(session.lu.find(OCCUPE), std::string::npos);
    EXPECT_TRUE(memesOctets(lireFichier(d / "part2.don"), attendu.fichier));
}

// ---------------------------------------------------------------- sessions together

// Which part of its dialogue a session is given at a step.
enum class Morceau { jusquALaPause, suite, entier };

struct Etape {
    int session;
    Morceau morceau;
};

// Two clerks, each adding a choice to a candidate of their own: both
// changes are kept, whichever saves first. The one that saves second
// finds the file changed and says so when it looked its candidate up
// before the other's save; otherwise its lookup read the file again.
TEST_P(SurChaqueMenu, DeuxSessionsAucunAjoutPerdu) {
    struct Ordre {
        const char* nom;
        std::vector<Etape> etapes;
        int premiere;  // the session that saves first
        bool relue;    // the other one's save reads part2.don again
    };
    const Ordre ORDRES[] = {
        {"the first to look up saves first",
         {{0, Morceau::jusquALaPause}, {1, Morceau::jusquALaPause}, {0, Morceau::suite}, {1, Morceau::suite}}, 0, true},
        {"the last to look up saves first",
         {{0, Morceau::jusquALaPause}, {1, Morceau::jusquALaPause}, {1, Morceau::suite}, {0, Morceau::suite}}, 1, true},
        {"one saves before the other looks up", {{0, Morceau::entier}, {1, Morceau::entier}}, 0, false},
    };
    const EnDeuxTemps dialogues[2] = {ajout(nomDe(1), "Paris"), ajout(nomDe(2), "Nice")};
    for (const Ordre& o : ORDRES) {
        SCOPED_TRACE(o.nom);
        const int seconde = 1 - o.premiere;
        const Seul d1 = seulIci(dialogues[o.premiere].entier());
        const Seul d2 = seulIci(dialogues[seconde].entier(), d1.fichier);
        ecrireFichier(d / "part2.don", grosRegistre());
        Enfant sessions[2] = {ouvrirSession(d.chemin), ouvrirSession(d.chemin)};
        for (const Etape& e : o.etapes) {
            const EnDeuxTemps& dlg = dialogues[e.session];
            if (e.morceau == Morceau::jusquALaPause) taper(sessions[e.session], dlg.jusquALaPause, dlg.pause);
            if (e.morceau == Morceau::suite) taper(sessions[e.session], dlg.suite, f.pret);
            if (e.morceau == Morceau::entier) taper(sessions[e.session], dlg.entier(), f.pret);
        }
        for (Enfant& s : sessions) terminerSession(s);
        EXPECT_EQ(sessions[0].statut, 0);
        EXPECT_EQ(sessions[1].statut, 0);
        EXPECT_TRUE(memesOctets(sessions[o.premiere].lu, d1.sortie));
        EXPECT_TRUE(memesOctets(sessions[seconde].lu, o.relue ? f.dire(d2.sortie, f.relu) : d2.sortie));
        EXPECT_TRUE(memesOctets(lireFichier(d / "part2.don"), d2.fichier));
    }
}

// A clerk's change that the other clerk's saved change has made
// impossible: its save reads part2.don again, says why the change no
// longer applies and saves nothing; the session goes on with the file as
// read, where the clerk's next change is made and saved without a word.
TEST_F(Concurrence, UneModificationQuiNeTientPlus) {
    struct Refus {
        const char* nom;
        EnDeuxTemps retenue;  // the change that no longer applies, its clerk paused in it
        std::string autre;    // the other clerk's dialogue, saved meanwhile
        std::string avant;    // what the session printed last before its line
        std::string raison;
    };
    const Refus REFUS[] = {
        {"an added choice, its candidate taken out meanwhile (its last choice deleted, then o)",
         ajoutEnDeuxTemps(nomDe(1), "Paris"), "1\n3\n1\nPhysique\no\n", attendus::Q_DEPARTEMENT,
         "le candidat 1 n'est plus au registre"},
        {"an added choice, the same course given to the candidate meanwhile: a course once, checked again",
         ajoutEnDeuxTemps(nomDe(1), "Paris"), ajout(nomDe(1), "Paris"), attendus::Q_DEPARTEMENT,
         "le candidat 1 a déjà un choix Paris, Droit"},
        {"a replaced choice, deleted meanwhile", {"1\n2\n2\nPhysique\n", attendus::Q_VILLE, "Lille\nChimie\n"},
         "1\n3\n2\nPhysique\nn\n", attendus::Q_DEPARTEMENT,
         "le choix Grenoble, Physique du candidat 2 n'est plus au registre"},
        {"a new candidate, its number given to another one created meanwhile",
         {"1\n1\nNouveau\no\n99999\n", attendus::Q_PRENOM, "Anne\n10\n10\n10\n10\n1\nParis\nDroit\n"},
         "1\n1\nAutre\no\n99999\nMarc\n11\n11\n11\n11\n1\nLyon\nArt\n", attendus::Q_DEPARTEMENT,
         "le numéro 99999 est maintenant celui de Autre Marc"},
        {"a candidate taken out after its last choice, given a choice meanwhile",
         {"1\n3\n3\nPhysique\n", attendus::Q_RETIRER, "o\n"}, ajout(nomDe(3), "Paris"), attendus::Q_RETIRER,
         "le candidat 3 a de nouveau des choix"},
    };
    const std::string ENSUITE = ajout(nomDe(9), "Nice");
    for (const Refus& r : REFUS) {
        SCOPED_TRACE(r.nom);
        const Seul autre = seulSur(Menu::simple, r.autre);
        const Seul ensuite = seulSur(Menu::simple, ENSUITE, autre.fichier);
        ecrireFichier(d / "part2.don", grosRegistre());
        Enfant retenue = ouvrirSession(d.chemin, Menu::simple);
        taper(retenue, r.retenue.jusquALaPause, r.retenue.pause);
        Enfant session = ouvrirSession(d.chemin, Menu::simple);
        taper(session, r.autre, attendus::MENU);
        terminerSession(session);
        EXPECT_EQ(session.statut, 0);
        EXPECT_TRUE(memesOctets(session.lu, autre.sortie));
        taper(retenue, r.retenue.suite, attendus::MENU);
        EXPECT_TRUE(memesOctets(lireFichier(d / "part2.don"), autre.fichier));
        taper(retenue, ENSUITE, attendus::MENU);
        terminerSession(retenue);
        EXPECT_EQ(retenue.statut, 0);
        EXPECT_TRUE(finitPar(retenue.lu, r.avant + attendus::nonEnregistre(r.raison) + attendus::MENU +
                                             apresLeDebut(ensuite.sortie)))
            << retenue.lu.substr(retenue.lu.size() - std::min<size_t>(retenue.lu.size(), 300));
        EXPECT_EQ(occurrences(retenue.lu, attendus::RELU), 0u);
        EXPECT_TRUE(memesOctets(lireFichier(d / "part2.don"), ensuite.fichier));
    }
}

// Three clerks, five changes each, their dialogues interleaved: each
// round, all three look their candidates up, then each types the rest and
// saves. None is lost; the second and third saves of a round find the
// file changed since their lookup and say so, the first's lookup had read
// the last round's saves.
TEST_P(SurChaqueMenu, TroisSessionsQuinzeChangements) {
    const char* const VILLES[] = {"Paris", "Nice", "Lyon", "Lille", "Rome"};
    std::vector<std::vector<EnDeuxTemps>> dialogues(3);
    std::string tout;  // the fifteen in the order they are saved
    for (int tour = 0; tour < 5; ++tour)
        for (int s = 0; s < 3; ++s) {
            dialogues[s].push_back(ajout(nomDe(1 + s * 5 + tour), VILLES[tour]));
            tout += dialogues[s].back().entier();
        }
    const Seul attendu = seulIci(tout);
    Enfant sessions[3] = {ouvrirSession(d.chemin), ouvrirSession(d.chemin), ouvrirSession(d.chemin)};
    for (int tour = 0; tour < 5; ++tour) {
        for (int s = 0; s < 3; ++s) taper(sessions[s], dialogues[s][tour].jusquALaPause, dialogues[s][tour].pause);
        for (int s = 0; s < 3; ++s) taper(sessions[s], dialogues[s][tour].suite, f.pret);
    }
    for (Enfant& s : sessions) terminerSession(s);
    const size_t relues[3] = {0, 5, 5};
    for (int s = 0; s < 3; ++s) {
        SCOPED_TRACE("session " + std::to_string(s));
        EXPECT_EQ(sessions[s].statut, 0);
        EXPECT_EQ(occurrences(sessions[s].lu, f.relu), relues[s]);
        EXPECT_EQ(sessions[s].luErreurs, "");
    }
    EXPECT_TRUE(memesOctets(lireFichier(d / "part2.don"), attendu.fichier));
}

// Check passes run again and again on 150,000 candidates while a session
// saves four changes: each waits for the other's save instead of refusing,
// every pass ends with 0, and all four changes are in the file.
TEST_P(SurChaqueMenu, SixPassesPendantQuatreEnregistrements) {
    static const std::string grand = registreEnDesordre(150000, 1);
    ecrireFichier(d / "part2.don", grand);
    std::string changements;
    for (int k = 1; k <= 4; ++k) changements += ajout(nomDe(k), "Paris").entier();
    const Seul attendu = seulIci(changements, grand);

    std::vector<Enfant> passes;
    passes.reserve(6);
    Enfant session = ouvrirSession(d.chemin);
    // Two passes at a time, until six have run.
    auto piloter = [&](const std::function<bool()>& fait) {
        ASSERT_TRUE(suivreJusquA({&session}, sondage, [&] {
            size_t enCours = 0;
            for (Enfant& p : passes) {
                suivre(p);
                if (!p.fini()) ++enCours;
            }
            if (passes.size() < 6 && enCours < 2) passes.push_back(lancerEnFond(TPART2, d.chemin));
            return fait();
        }));
    };
    for (int k = 1; k <= 4; ++k) {
        const size_t depuis = session.lu.size();
        ecrire(session, ajout(nomDe(k), "Paris").entier());
        piloter([&] { return session.fini() || (session.lu.size() > depuis && finitPar(session.lu, f.pret)); });
    }
    fermerEntree(session);
    piloter([&] {
        if (!session.fini() || passes.size() < 6) return false;
        for (const Enfant& p : passes)
            if (!p.fini()) return false;
        return true;
    });
    EXPECT_EQ(session.statut, 0);
    EXPECT_EQ(session.luErreurs, "");
    for (const Enfant& p : passes) {
        EXPECT_EQ(p.statut, 0) << p.lu.substr(p.lu.size() - std::min<size_t>(p.lu.size(), 200));
        EXPECT_EQ(p.lu.rfind("avantouverture\napres ouverture\napres chargement\n", 0), 0u);
        EXPECT_TRUE(finitPar(p.lu, "apres affichage\n") || finitPar(p.lu, "apres affichage\n" + attendus::MODIFIE_PENDANT));
        EXPECT_EQ(p.luErreurs, "");
    }
    EXPECT_TRUE(memesOctets(lireFichier(d / "part2.don"), attendu.fichier));
}

// Five clerks, four changes each, typed at once round after round, while
// check passes run two at a time, again and again: no reading of
// part2.don ever finds it torn, every pass ends with 0, every change is
// confirmed and in the file, and nothing else changed.
TEST_P(SurChaqueMenu, CinqSessionsEtDesPassesEnBoucle) {
    constexpr int SESSIONS = 5, TOURS = 4;
    const char* const VILLES[] = {"Paris", "Nice", "Lyon", "Lille"};
    std::vector<std::vector<std::string>> dialogues(SESSIONS);
    std::string tout;
    for (int tour = 0; tour < TOURS; ++tour)
        for (int k = 0; k < SESSIONS; ++k) {
            dialogues[k].push_back(ajout(nomDe(1 + k * TOURS + tour), VILLES[tour]).entier());
            tout += dialogues[k].back();
        }
    const Seul attendu = seulIci(tout);
    std::vector<Enfant> sessions;
    for (int k = 0; k < SESSIONS; ++k) sessions.push_back(ouvrirSession(d.chemin));
    std::vector<Enfant> passes;
    passes.reserve(64);
    auto piloter = [&](const std::function<bool()>& fait) {
        std::vector<Enfant*> suivis;
        for (Enfant& e : sessions) suivis.push_back(&e);
        ASSERT_TRUE(suivreJusquA(suivis, sondage, [&] {
            size_t enCours = 0;
            for (Enfant& p : passes) {
                suivre(p);
                if (!p.fini()) ++enCours;
            }
            if (enCours < 2 && passes.size() < passes.capacity()) passes.push_back(lancerEnFond(TPART2, d.chemin));
            return fait();
        }));
    };
    for (int tour = 0; tour < TOURS; ++tour) {
        std::vector<size_t> depuis;
        for (int k = 0; k < SESSIONS; ++k) {
            depuis.push_back(sessions[k].lu.size());
            ecrire(sessions[k], dialogues[k][tour]);
        }
        piloter([&] {
            for (int k = 0; k < SESSIONS; ++k)
                if (!sessions[k].fini() && !(sessions[k].lu.size() > depuis[k] && finitPar(sessions[k].lu, f.pret)))
                    return false;
            return true;
        });
    }
    for (Enfant& e : sessions) fermerEntree(e);
    piloter([&] {
        for (const Enfant& e : sessions)
            if (!e.fini()) return false;
        for (const Enfant& p : passes)
            if (!p.fini()) return false;
        return true;
    });
    for (const Enfant& e : sessions) {
        EXPECT_EQ(e.statut, 0);
        EXPECT_EQ(e.luErreurs, "");
        if (GetParam() == Menu::ecrans) {
            EXPECT_EQ(occurrences(e.lu, "Enregistré : choix "), static_cast<size_t>(TOURS));
        }
    }
    for (const Enfant& p : passes) {
        EXPECT_EQ(p.statut, 0) << p.lu.substr(p.lu.size() - std::min<size_t>(p.lu.size(), 200));
        EXPECT_TRUE(finitPar(p.lu, "apres affichage\n") || finitPar(p.lu, "apres affichage\n" + attendus::MODIFIE_PENDANT));
    }
    EXPECT_GT(passes.size(), 2u);
    EXPECT_TRUE(memesOctets(lireFichier(d / "part2.don"), attendu.fichier));
}

// ---------------------------------------------------------------- a holder killed

// A holder killed in its save leaves the old file whole, its temporary
// file and its lock file; killed as its save goes on, the old file or the
// complete new one. The kernel drops the lock: the next run proceeds at
// once and removes what was left.
// Run on the application menu: a save is caught in its walk by its output
// left unread, which the screens' save, printing nothing, cannot be.
TEST_F(Concurrence, UnDetenteurTueNeBloquePasLaSuite) {
    struct Mort {
        const char* nom;
        const char* programme;
        int apresMs;  // how long its walk runs again before the kill; < 0: killed while held in it
    };
    const Mort MORTS[] = {
        {"tpart2 held in its listing, which holds nothing", TPART2, -1},
        {"a session as its save's temporary file appears", CANDIDATURES, 0},
        {"a session 2 ms after its save's walk goes on", CANDIDATURES, 2},
        {"a session 20 ms after its save's walk goes on", CANDIDATURES, 20},
        {"a session 80 ms after its save's walk goes on", CANDIDATURES, 80},
    };
    const std::string dialogue = ajout(nomDe(1), "Paris");
    const Seul passeSeule = seul(TPART2, "");
    const Seul sessionSeule = seulSur(Menu::simple, dialogue);
    const std::vector<std::string> restes = {"part2.don", "part2.don.tmp", "part2.don.verrou"};
    for (const Mort& m : MORTS) {
        SCOPED_TRACE(m.nom);
        const bool session = m.programme == std::string(CANDIDATURES);
        Enfant e;
        // A session saves, then lists: its save holds on nothing, and a poll
        // may fall between two of its steps. Tried again until one catches
        // it with its temporary file open.
        for (int essai = 0;; ++essai) {
            ecrireFichier(d / "part2.don", grosRegistre());
            e = session ? ouvrirSession(d.chemin, Menu::simple) : lancerEnFond(TPART2, d.chemin);
            if (!session) {
                attendreSortiePleine(e);
                break;
            }
            ecrire(e, dialogue);
            if (attendreSauvegarde(e)) break;
            finir({&e});
            if (essai == 9) GTEST_SKIP() << "no poll fell within the session's save in ten tries";
        }
        const std::vector<std::string> laisses = session ? restes : std::vector<std::string>{"part2.don"};
        if (m.apresMs < 0) {
            EXPECT_EQ(horsJournal(d.entrees()), laisses);
        } else {
            e.lireSortie = true;
            const auto fin = Horloge::now() + std::chrono::milliseconds(m.apresMs);
            ASSERT_TRUE(suivreJusquA({&e}, sondage, [&] { return e.fini() || Horloge::now() >= fin; }));
        }
        kill(e.pid, SIGKILL);
        finir({&e});
        EXPECT_EQ(e.statut, 128 + SIGKILL);
        const std::string laisse = lireFichier(d / "part2.don");
        if (m.apresMs < 0) {
            EXPECT_EQ(laisse, grosRegistre());
            EXPECT_EQ(horsJournal(d.entrees()), laisses);
        } else {
            EXPECT_TRUE(laisse == grosRegistre() || laisse == sessionSeule.fichier)
                << "neither the old file nor the new one";
        }
        Enfant suite = lancerEnFond(TPART2, d.chemin);
        finir({&suite});
        EXPECT_EQ(suite.statut, 0);
        EXPECT_EQ(suite.lu.find(OCCUPE), std::string::npos);
        EXPECT_TRUE(memesOctets(lireFichier(d / "part2.don"),
                                laisse == grosRegistre() ? passeSeule.fichier : sessionSeule.fichier));
        EXPECT_EQ(horsJournal(d.entrees()), std::vector<std::string>{"part2.don"});
    }
}

// ---------------------------------------------------------------- a program that ignores the lock

// What becomes of a change typed meanwhile.
enum class Issue {
    relue,        // the file reads: the change is made on it, saved, and the save says so
    illisible,    // the file no longer reads: the loader's line, nothing saved
    neTientPlus,  // the file reads, the change no longer applies to it: said, nothing saved
};

// What a program that ignores the lock may do to part2.don while a clerk
// types; `apres` is what it leaves.
struct Intrusion {
    const char* nom;
    void (*faire)(const DossierTemporaire& d);
    std::string apres;
    Issue issue;       // for the session
    std::string ligne;  // what the session then says, when it does not save
};

const std::string AUTRE = "1\n7\nIntrus\nMarc\n10 10 10 10\n0\n";

// What stat says of part2.don now.
struct stat etatDe(const DossierTemporaire& d) {
    struct stat st;
    if (stat((d / "part2.don").c_str(), &st) != 0) throw std::runtime_error("stat part2.don");
    return st;
}

bool memeInstant(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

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
    exiger(memeInstant(apres.st_mtim, avant.st_mtim), "the modification time put back");
}

// The big register with its last value, the second integer of the last
// choice, changed from 0 to 1: the same length.
std::string grosRegistreRetouche() {
    std::string s = grosRegistre();
    if (s.size() < 2 || s.compare(s.size() - 2, 2, "0\n") != 0) throw std::runtime_error("unexpected register end");
    s[s.size() - 2] = '1';
    return s;
}

// Rewrites that byte in place: no truncation, no new inode.
void retoucherSurPlace(const DossierTemporaire& d, off_t taille) {
    const int fd = open((d / "part2.don").c_str(), O_WRONLY);
    if (fd < 0) throw std::runtime_error("open part2.don");
    const bool ecrit = pwrite(fd, "1", 1, taille - 2) == 1;
    close(fd);
    if (!ecrit) throw std::runtime_error("pwrite part2.don");
}

// That byte rewritten in place, then the modification time given the same
// second and other nanoseconds, as a write within the same second as the
// holder's read would leave it.
void retoucheMemeSeconde(const DossierTemporaire& d) {
    const struct stat avant = etatDe(d);
    retoucherSurPlace(d, avant.st_size);
    timespec modification = avant.st_mtim;
    modification.tv_nsec = modification.tv_nsec == 999999999 ? modification.tv_nsec - 1 : modification.tv_nsec + 1;
    dater(d, avant.st_atim, modification);
    const struct stat apres = etatDe(d);
    exiger(apres.st_ino == avant.st_ino && apres.st_size == avant.st_size, "same inode, same size");
    exiger(apres.st_mtim.tv_sec == avant.st_mtim.tv_sec && apres.st_mtim.tv_nsec != avant.st_mtim.tv_nsec,
           "same second, other nanoseconds");
}

// That byte rewritten in place, then both times put back: only the status
// change time, which no program can set, tells.
void retoucheDatesRemises(const DossierTemporaire& d) {
    const struct stat avant = etatDe(d);
    retoucherSurPlace(d, avant.st_size);
    dater(d, avant.st_atim, avant.st_mtim);
    const struct stat apres = etatDe(d);
    exiger(apres.st_ino == avant.st_ino && apres.st_size == avant.st_size, "same inode, same size");
    exiger(memeInstant(apres.st_mtim, avant.st_mtim), "the modification time put back");
    exiger(!memeInstant(apres.st_ctim, avant.st_ctim), "the status change time moved");
}

// `octets` put in place of part2.don as editors do: a new file renamed over it.
void remplacer(const DossierTemporaire& d, const std::string& octets) {
    ecrireFichier(d / "edite", octets);
    if (rename((d / "edite").c_str(), (d / "part2.don").c_str()) != 0) throw std::runtime_error("rename");
}

// The loader's line on the big register with a block appended.
std::string ligneDuBlocAjoute() {
    const auto lignes = std::count(grosRegistre().begin(), grosRegistre().end(), '\n');
    return "part2.don, ligne " + std::to_string(lignes + 1) + " : texte après le dernier candidat, fichier non réécrit\n";
}

const Intrusion INTRUSIONS[] = {
    {"a block appended by cat >>", [](const DossierTemporaire& d) { ajouterSansVerrou(d, BLOC_AJOUTE); },
     grosRegistre() + BLOC_AJOUTE, Issue::illisible, ligneDuBlocAjoute()},
    {"a blank line appended by cat >>", [](const DossierTemporaire& d) { ajouterSansVerrou(d, "\n"); },
     grosRegistre() + "\n", Issue::relue, ""},
    {"replaced as an editor does by a register without the candidate",
     [](const DossierTemporaire& d) { remplacer(d, AUTRE); }, AUTRE, Issue::neTientPlus,
     attendus::nonEnregistre("le candidat 1 n'est plus au registre")},
    {"replaced as an editor does by the register with a value changed",
     [](const DossierTemporaire& d) { remplacer(d, grosRegistreRetouche()); }, grosRegistreRetouche(), Issue::relue,
     ""},
    // Only the size and the status change time tell this change from none.
    {"a blank line appended, then its modification and access times put back", ajoutDateRemise,
     grosRegistre() + "\n", Issue::relue, ""},
    // Only the nanoseconds of the modification time, and the status change time, tell this one.
    {"a byte rewritten in place at the same length, within the same second", retoucheMemeSeconde,
     grosRegistreRetouche(), Issue::relue, ""},
    // Only the status change time tells this one.
    {"a byte rewritten in place at the same length, both times put back", retoucheDatesRemises,
     grosRegistreRetouche(), Issue::relue, ""},
};

// While the clerk types (after the lookup, at the city prompt), the other
// program changes part2.don. The session's save reads it again: the change
// is made on it and saved as a session alone would make it on that file,
// or, when the file no longer reads or the change no longer applies, the
// session says so, saves nothing and goes on. tpart2 takes the lock after
// its listing: it finds the file changed since its load and leaves it,
// says so and ends with 0.
TEST_F(Concurrence, UnProgrammeQuiIgnoreLeVerrou) {
    const Seul passeSeule = seul(TPART2, "");
    const EnDeuxTemps dialogue = ajoutEnDeuxTemps(nomDe(1), "Paris");
    for (const Intrusion& intrusion : INTRUSIONS) {
        SCOPED_TRACE(intrusion.nom);
        sondage.admis = {intrusion.apres};
        {
            SCOPED_TRACE("while a clerk types");
            ecrireFichier(d / "part2.don", grosRegistre());
            Enfant session = ouvrirSession(d.chemin, Menu::simple);
            taper(session, dialogue.jusquALaPause, dialogue.pause);
            intrusion.faire(d);
            taper(session, dialogue.suite, attendus::MENU);
            terminerSession(session);
            // A change that waited in vain for a file that reads is no success.
            const std::string nonEnregistree =
                "Fin de la session : 1 modification(s) non enregistrée(s), part2.don ne se lit pas fidèlement\n";
            const bool enAttente = intrusion.issue == Issue::illisible;
            EXPECT_EQ(session.statut, enAttente ? 255 : 0);
            EXPECT_EQ(session.luErreurs, "");
            if (enAttente) {
                ASSERT_TRUE(finitPar(session.lu, attendus::MENU + nonEnregistree));
                session.lu.resize(session.lu.size() - nonEnregistree.size());
            }
            if (intrusion.issue == Issue::relue) {
                const Seul attendu = seulSur(Menu::simple, dialogue.entier(), intrusion.apres);
                EXPECT_TRUE(memesOctets(session.lu, avantLeDernierMenu(attendu.sortie, attendus::RELU)));
                EXPECT_TRUE(memesOctets(lireFichier(d / "part2.don"), attendu.fichier));
            } else {
                EXPECT_TRUE(finitPar(session.lu, attendus::Q_DEPARTEMENT + intrusion.ligne + attendus::MENU))
                    << session.lu.substr(session.lu.size() - std::min<size_t>(session.lu.size(), 300));
                EXPECT_TRUE(memesOctets(lireFichier(d / "part2.don"), intrusion.apres));
                if (intrusion.issue == Issue::neTientPlus) {  // what a session alone leaves on that file
                    EXPECT_TRUE(
                        memesOctets(intrusion.apres, seulSur(Menu::simple, dialogue.entier(), intrusion.apres).fichier));
                }
            }
            EXPECT_EQ(horsJournal(d.entrees()), std::vector<std::string>{"part2.don"});
        }
        {
            SCOPED_TRACE("during a tpart2 run, after its load and before its save");
            ecrireFichier(d / "part2.don", grosRegistre());
            Enfant passe = lancerEnFond(TPART2, d.chemin);
            attendreSortiePleine(passe);
            intrusion.faire(d);
            finir({&passe});
            EXPECT_EQ(passe.statut, 0);
            EXPECT_TRUE(memesOctets(passe.lu, passeSeule.sortie + attendus::MODIFIE_PENDANT));
            EXPECT_TRUE(memesOctets(lireFichier(d / "part2.don"), intrusion.apres));
        }
    }
}

}  // namespace

namespace {

// The line that tells a clerk the file was read again starts on a line of
// its own, also after a listing that stops inside one (its last candidate
// has no choices: "whybitch").
TEST_F(Concurrence, LigneDuRegistreRelueALaLigne) {
    using namespace dupontZola;
    ecrireFichier(d / "part2.don", fichier::REGISTRE);
    sondage.admis = {fichier::REGISTRE};
    const EnDeuxTemps dialogue = ajoutEnDeuxTemps("Dupont", "Paris");
    Enfant session = ouvrirSession(d.chemin, Menu::simple);
    taper(session, dialogue.jusquALaPause, dialogue.pause);
    // Rewritten in place, the same bytes: only its times tell.
    ecrireFichier(d / "part2.don", fichier::REGISTRE);
    taper(session, dialogue.suite, attendus::MENU);
    terminerSession(session);
    EXPECT_EQ(session.statut, 0);
    const std::string attendu = listing::DUPONT + "3\n" + listing::PARIS + listing::LILLE + listing::LYON +
                                listing::ZOLA + "0\nwhybitch\n" + attendus::RELU + attendus::MENU;
    EXPECT_TRUE(finitPar(session.lu, attendu)) << session.lu.substr(session.lu.size() - std::min<size_t>(session.lu.size(), 300));
}

}  // namespace

namespace {

// A change typed while part2.don did not read waits: once the file reads
// again, the next save makes it with the next change.
TEST_F(Concurrence, UneModificationEnAttenteFaiteALaSuivante) {
    const EnDeuxTemps premier = ajoutEnDeuxTemps(nomDe(1), "Paris");
    const std::string second = ajout(nomDe(2), "Nice");
    sondage.admis = {grosRegistre() + BLOC_AJOUTE};
    Enfant session = ouvrirSession(d.chemin, Menu::simple);
    taper(session, premier.jusquALaPause, premier.pause);
    ajouterSansVerrou(d, BLOC_AJOUTE);  // one block more than the header says: no longer reads
    taper(session, premier.suite, attendus::MENU);
    // Said once for the one change, however often the file is looked at.
    EXPECT_EQ(occurrences(session.lu, ligneDuBlocAjoute()), 1u);
    ecrireFichier(d / "part2.don", grosRegistre());  // mended, by the same program
    taper(session, second, attendus::MENU);
    terminerSession(session);
    EXPECT_EQ(session.statut, 0);
    const Seul lesDeux = seulSur(Menu::simple, premier.entier() + second, grosRegistre());
    EXPECT_TRUE(memesOctets(lireFichier(d / "part2.don"), lesDeux.fichier));
    EXPECT_TRUE(finitPar(session.lu, attendus::RELU + attendus::MENU));
}

}  // namespace

// ---------------------------------------------------------------- a register that cannot be saved

// A register that a save would harm or cannot replace: the session says
// why before anything is typed, refuses entry 1 with that reason, still
// displays the register, and writes nothing anywhere.
TEST(RegistreNonEnregistrable, DitPourquoiEtNeFaitQueConsulter) {
    struct Obstacle {
        const char* nom;
        void (*poser)(const DossierTemporaire& d, const DossierTemporaire& ailleurs);
        std::string ligne;
        std::string affichage;  // what entry 2 prints, up to the next menu
    };
    using namespace dupontZola;
    const Obstacle OBSTACLES[] = {
        {"a hard link in another directory: a save would part the two names",
         [](const DossierTemporaire& d, const DossierTemporaire& ailleurs) {
             ecrireFichier(d / "part2.don", fichier::REGISTRE);
             if (link((d / "part2.don").c_str(), (ailleurs / "copie.don").c_str()) != 0)
                 throw std::runtime_error("link");
         },
         attendus::LIENS_PHYSIQUES, listing::REGISTRE + "\n"},
        {"part2.don.tmp a directory, where the new version must go",
         [](const DossierTemporaire& d, const DossierTemporaire&) {
             ecrireFichier(d / "part2.don", fichier::REGISTRE);
             if (mkdir((d / "part2.don.tmp").c_str(), 0755) != 0) throw std::runtime_error("mkdir");
         },
         attendus::nonEnregistrable("part2.don.tmp est un répertoire"), listing::REGISTRE + "\n"},
        {"a dangling symbolic link: no file to save into",
         [](const DossierTemporaire& d, const DossierTemporaire&) {
             if (symlink("absent.don", (d / "part2.don").c_str()) != 0) throw std::runtime_error("symlink");
         },
         attendus::nonEnregistrable("le lien symbolique part2.don ne mène à aucun fichier"), attendus::REGISTRE_VIDE},
    };
    for (const Obstacle& o : OBSTACLES) {
        SCOPED_TRACE(o.nom);
        DossierTemporaire d, ailleurs;
        o.poser(d, ailleurs);
        const std::vector<std::string> ici = d.entrees(), la = ailleurs.entrees();
        const std::string avant = existe(d / "part2.don") && !estLien(d / "part2.don") ? lireFichier(d / "part2.don") : "";
        const ino_t inodeAvant = inode(d / "part2.don");
        Lancement l;
        l.programme = CANDIDATURES;
        l.dossier = d.chemin;
        l.entree = "1\n2\n";
        l.delaiSecondes = DELAI_ENFANT;
        const Resultat r = lancer(l);
        EXPECT_EQ(r.statut, 0);
        EXPECT_EQ(r.erreurs, "");
        EXPECT_EQ(r.sortie, o.ligne + "\n" + attendus::QUITTER + attendus::MENU + "1" + attendus::consultationSeule(o.ligne) +
                                attendus::MENU + "2" + o.affichage + attendus::MENU);
        EXPECT_EQ(d.entrees(), ici);
        EXPECT_EQ(ailleurs.entrees(), la);
        if (!avant.empty()) {
            EXPECT_EQ(lireFichier(d / "part2.don"), avant);
        }
        EXPECT_EQ(inode(d / "part2.don"), inodeAvant);
    }
}

// ---------------------------------------------------------------- the help

// The help of tpart2 quotes whole the line that a lock held too long ends
// a run with (the one the runs above are checked against), so that who
// meets it finds it there word for word; a session waits instead.
TEST(AideDuRegistreOccupe, CiteLaLigneEntiere) {
    const std::string ligne = std::string("« ") + std::string(OCCUPE, sizeof OCCUPE - 2) + " »";
    for (const char* programme : {TPART2}) {
        SCOPED_TRACE(programme);
        DossierTemporaire d;
        Lancement l;
        l.programme = programme;
        l.dossier = d.chemin;
        l.arguments = {"--help"};
        l.delaiSecondes = DELAI_ENFANT;
        const Resultat r = lancer(l);
        EXPECT_EQ(r.statut, 0);
        EXPECT_NE(r.sortie.find(ligne), std::string::npos) << r.sortie;
    }
}
