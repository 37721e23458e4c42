/*
 * Builds tmux command lines and runs each as a short-lived shell process, so the state between
 * calls lives in the tmux server behind `socket`. ouvrir has to come first, because the key and
 * capture commands address the session it creates, and fermer comes last. The waits poll: they
 * capture the whole screen again about every 50 ms until the text shows or a monotonic deadline
 * passes. If popen fails, commande gives an empty string, which the waits take as text not there
 * yet.
 */
#include "terminal.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

bool tmuxPresent() { return system("command -v tmux >/dev/null 2>&1") == 0; }

// Inside single quotes the shell takes everything literally except the quote itself, so each one
// closes the word, adds an escaped quote and reopens it: d'art becomes 'd'\''art'. An empty text
// gives '', still one word.
std::string citer(const std::string& texte) {
    std::string c = "'";
    for (char ch : texte) c += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return c + "'";
}

std::string Terminal::commande(const std::string& arguments) const {
    const std::string ligne = "tmux -u -f " + citer(config) + " -S " + citer(socket) + " " + arguments + " 2>&1";
    std::string sortie;
    if (FILE* p = popen(ligne.c_str(), "r")) {
        char tampon[4096];
        size_t k;
        while ((k = fread(tampon, 1, sizeof tampon, p)) > 0) sortie.append(tampon, k);
        pclose(p);
    }
    return sortie;
}

void Terminal::ouvrir(const std::string& dossier, const std::string& ligne, int largeur, int hauteur) const {
    commande("new-session -d -s " + session + " -x " + std::to_string(largeur) + " -y " + std::to_string(hauteur) +
             " -c " + citer(dossier) + " " + citer(ligne));
}

void Terminal::fermer() const { commande("kill-server"); }

std::string Terminal::ecran() const {
    return commande(std::string("capture-pane -p ") + (lignesEntieres ? "-J " : "") + "-S - -t " + session);
}

namespace {

double maintenant() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Restarting at p + 1 counts overlapping matches too: "aa" is found twice in "aaa".
size_t occurrences(const std::string& dans, const std::string& texte) {
    size_t n = 0;
    for (size_t p = dans.find(texte); p != std::string::npos; p = dans.find(texte, p + 1)) ++n;
    return n;
}

}  // namespace

// The limits only keep a stuck program from hanging the suite.
bool Terminal::attendre(const std::string& texte, size_t fois, double secondes) const {
    const double fin = maintenant() + secondes;
    for (;;) {
        if (occurrences(ecran(), texte) >= fois) return true;
        if (maintenant() > fin) return false;
        usleep(50 * 1000);
    }
}

bool Terminal::attendreApres(const std::string& texte, size_t& depuis, double secondes) const {
    const double fin = maintenant() + secondes;
    for (;;) {
        const std::string e = ecran();
        // When the capture is shorter than `depuis`, the text counts as not found and the wait
        // goes on.
        const size_t ou = depuis <= e.size() ? e.find(texte, depuis) : std::string::npos;
        if (ou != std::string::npos) {
            depuis = ou + texte.size();
            return true;
        }
        if (maintenant() > fin) return false;
        usleep(50 * 1000);
    }
}

void Terminal::taper(const std::string& reponse) const {
    // "--": an answer may begin with "-", as a negative value does.
    if (!reponse.empty()) commande("send-keys -t " + session + " -l -- " + citer(reponse));
    touche("Enter");
}

void Terminal::touche(const std::string& nom) const { commande("send-keys -t " + session + " " + nom); }
