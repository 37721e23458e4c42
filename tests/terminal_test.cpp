// One real session of candidatures in a terminal, as a person meets it:
// the program runs in a tmux pane, keys are typed one answer at a time, each
// once its question is on the screen, and the screen is read back.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "outils.h"

namespace {

struct Terminal {
    std::string socket;  // a private server, so no other tmux session is touched
    std::string config;

    // Runs one tmux command; its standard output.
    std::string commande(const std::string& arguments) const {
        std::string ligne = "tmux -u -f '" + config + "' -S '" + socket + "' " + arguments + " 2>&1";
        std::string sortie;
        if (FILE* p = popen(ligne.c_str(), "r")) {
            char tampon[4096];
            size_t k;
            while ((k = fread(tampon, 1, sizeof tampon, p)) > 0) sortie.append(tampon, k);
            pclose(p);
        }
        return sortie;
    }

    // The whole screen, with what scrolled off the top of it.
    std::string ecran() const { return commande("capture-pane -p -S - -t menu"); }

    // Waits for `texte` on the screen. The limit only keeps a stuck program
    // from hanging the suite; it is far above what a session takes.
    bool attendre(const std::string& texte) const {
        for (int i = 0; i < 1200; ++i) {
            if (ecran().find(texte) != std::string::npos) return true;
            usleep(50 * 1000);
        }
        return false;
    }

    void taper(const std::string& reponse) const {
        commande("send-keys -t menu -l '" + reponse + "'");
        commande("send-keys -t menu Enter");
    }
};

TEST(Terminal, uneSessionAjouteUnChoix) {
    if (system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    DossierTemporaire d;
    ecrireFichier(d / "part2.don",
                  "2\n1007\nDupont\nJean Marc\n15.25\t 11.50\t 13.00\t 16.75\n1\nLille\nChimie\n0\n0\n"
                  "1042\nZola\nÉmile\n12.50\t 14.00\t 9.75\t 15.00\n0\n");
    ecrireFichier(d / "tmux.conf", "set -g remain-on-exit on\nset -g status off\n");
    Terminal t{d / "sock", d / "tmux.conf"};
    // A shell in the pane reports the status: tmux itself may be slow to
    // collect a process that has ended.
    t.commande("new-session -d -s menu -x 80 -y 40 -c '" + d.chemin + "' '" CANDIDATURES
               "; s=$?; echo; echo statut $s'");

    const struct {
        const char* question;  // shown once the previous answer is taken
        const char* reponse;
    } etapes[] = {
        {"(2) Affichage Candidature", "1"},
        {"(3) Supprimer une Candidature", "1"},
        {"nom d'étudiant", "Dupont"},
        {"choix de la ville", "Paris"},
        {"departement d'étude", "Droit"},
    };
    bool ok = true;
    for (const auto& e : etapes) {
        ok = t.attendre(e.question);
        if (!ok) {
            ADD_FAILURE() << "never asked \"" << e.question << "\"; the screen:\n" << t.ecran();
            break;
        }
        t.taper(e.reponse);
    }
    if (ok) {
        EXPECT_TRUE(t.attendre("statut ")) << t.ecran();
        // Up to the status line: tmux may add its own line below it.
        std::string ecran = t.ecran();
        ecran = ecran.substr(0, ecran.find('\n', ecran.find("statut ")));
        // The terminal echoes what is typed; tabs show as spaces to the next stop.
        EXPECT_EQ(ecran,
                  "Menu :\n"
                  "(1) Gestion Candidature\n"
                  "(2) Affichage Candidature\n"
                  "1\n"
                  "1Menu :\n"
                  "(1) Ajouter une Candidature\n"
                  " (2) Modifier une Candidature\n"
                  " (3) Supprimer une Candidature1\n"
                  "Veuillez renseigner votre nom d'étudiant\n"
                  "Dupont\n"
                  "Saisir le choix de la ville\n"
                  "Paris\n"
                  "Saisir le choix du departement d'étude\n"
                  "Droit\n"
                  "1007\n"
                  "Dupont\n"
                  "Jean Marc\n"
                  "15.25   11.50   13.00   16.75\n"
                  "2\n"
                  "Paris\n"
                  "Droit\n"
                  "0\n"
                  "0\n"
                  "Lille\n"
                  "Chimie\n"
                  "0\n"
                  "0\n"
                  "1042\n"
                  "Zola\n"
                  "Émile\n"
                  "12.50   14.00   9.75    15.00\n"
                  "0\n"
                  "whybitch\n"
                  "statut 0");
    }
    t.commande("kill-server");
    EXPECT_EQ(lireFichier(d / "part2.don"),
              "2\n1007\nDupont\nJean Marc\n15.25\t 11.50\t 13.00\t 16.75\n2\nParis\nDroit\n0\n0\nLille\nChimie\n0\n0\n"
              "1042\nZola\nÉmile\n12.50\t 14.00\t 9.75\t 15.00\n0\n");
}

}  // namespace
