// terminal.h - a program run in a real terminal, as a person meets it: a
// pane of a private tmux server, keys typed into it, the screen read back.
#pragma once

#include <string>

// Whether tmux can be run here; a test that needs it skips without it.
bool tmuxPresent();

// A private tmux server (its own socket and configuration, so that no
// other tmux session is touched) whose session `session` holds the pane.
struct Terminal {
    std::string socket;
    std::string config;
    std::string session = "menu";
    // Whether the screen is read with each line as the program wrote it:
    // a line that wrapped at the pane's edge given whole, and the blanks
    // that end a line kept (a question's, before its answer is typed).
    // Otherwise the screen is read as it shows, row by row.
    bool lignesEntieres = false;

    // Runs one tmux command; its standard output and error.
    std::string commande(const std::string& arguments) const;

    // Opens the session: a pane of `largeur` by `hauteur` in `dossier`
    // running `ligne` through the shell.
    void ouvrir(const std::string& dossier, const std::string& ligne, int largeur, int hauteur) const;
    // Ends the server and whatever runs in it.
    void fermer() const;

    // The whole screen, with what scrolled off the top of it.
    std::string ecran() const;

    // Waits up to `secondes` until `texte` is on the screen `fois` times.
    bool attendre(const std::string& texte, size_t fois = 1, double secondes = 60) const;
    // Waits up to `secondes` until `texte` is on the screen at `depuis` or
    // after it, and moves `depuis` past it: a session waits for each
    // question after the answer before, however often it was asked.
    bool attendreApres(const std::string& texte, size_t& depuis, double secondes) const;

    // Types `reponse` as it is, then Enter.
    void taper(const std::string& reponse) const;
    // Presses a key by its tmux name: "C-c", "C-d".
    void touche(const std::string& nom) const;
};

// `texte` quoted for the shell, as one word.
std::string citer(const std::string& texte);
