// concurrence.cpp - the helpers of the cases of programs that meet on one
// register (concurrence.h), and the two menus their parameterised cases run on.
#include "concurrence.h"

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <stdexcept>
#include <thread>

#include "part2/part2.h"

Enfant lancerEnFond(const char* programme, const std::string& dossier, Menu menu) {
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

namespace {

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

}  // namespace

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

// Reads part2.don once, unless the last reading was too recent.
void Sondage::sonder() {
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

Seul seul(const char* programme, const std::string& entree, const std::string& registre, Menu menu) {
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

Seul seulSur(Menu menu, const std::string& entree, const std::string& registre) {
    return seul(CANDIDATURES, entree, registre, menu);
}

std::string nomDe(int k) {
    const std::string chiffres = std::to_string(k);
    return "Nom" + std::string(7 - chiffres.size(), '0') + chiffres;
}

std::string ajout(const std::string& nom, const std::string& ville) {
    return "1\n1\n" + nom + "\n" + ville + "\nDroit\n";
}

EnDeuxTemps ajoutEnDeuxTemps(const std::string& nom, const std::string& ville) {
    return {"1\n1\n" + nom + "\n", attendus::Q_VILLE, ville + "\nDroit\n"};
}

std::string avantLeDernierMenu(const std::string& sortie, const std::string& ligne) {
    if (!finitPar(sortie, attendus::MENU)) throw std::runtime_error("a session's output that does not end at its menu");
    return sortie.substr(0, sortie.size() - attendus::MENU.size()) + ligne + attendus::MENU;
}

namespace {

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

}  // namespace

const FaconDeMenu& facon(Menu menu) {
    static const FaconDeMenu SIMPLE{"menu_simple", attendus::MENU, ajoutEnDeuxTemps, attendus::Q_DEPARTEMENT,
                                    avantLeDernierMenu, attendus::RELU};
    static const FaconDeMenu ECRANS{"ecrans", "0 Quitter\nVotre choix : ", ajoutAuGuichet, "Seconde valeur [0] : ",
                                    avantLeDernierEnregistre,
                                    "part2.don a été modifié par un autre programme : registre relu, modification\n"
                                    "enregistrée\n"};
    return menu == Menu::simple ? SIMPLE : ECRANS;
}

// The menus the cases of SurChaqueMenu run on, wherever they are written.
INSTANTIATE_TEST_SUITE_P(DeuxMenus, SurChaqueMenu, ::testing::Values(Menu::simple, Menu::ecrans),
                         [](const ::testing::TestParamInfo<Menu>& i) { return std::string(facon(i.param).nom); });
