// outils.h - helpers shared by the tests: files, scratch directories,
// running a program, capturing standard output.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

std::string lireFichier(const std::string& chemin);
void ecrireFichier(const std::string& chemin, const std::string& octets);
bool existe(const std::string& chemin);

// A fresh directory under TMPDIR, removed with everything in it at the end.
struct DossierTemporaire {
    std::string chemin;
    DossierTemporaire();
    ~DossierTemporaire();
    DossierTemporaire(const DossierTemporaire&) = delete;
    DossierTemporaire& operator=(const DossierTemporaire&) = delete;
    std::string operator/(const std::string& nom) const { return chemin + "/" + nom; }
    // Names of the entries, sorted.
    std::vector<std::string> entrees() const;
};

// How a child process is started.
struct Lancement {
    std::string programme;
    std::vector<std::string> arguments;  // after the program's name
    std::string dossier;                 // working directory
    std::string entree;                  // standard input; closed after it
    long limiteTailleFichier = -1;       // RLIMIT_FSIZE in bytes, SIGXFSZ ignored, when >= 0
    int utilisateur = -1;                // uid and gid to drop to, when >= 0
    std::vector<std::string> environnement;  // extra NAME=value entries
    unsigned delaiSecondes = 0;          // when > 0, SIGALRM ends the child after so many seconds
    size_t sortieMax = static_cast<size_t>(-1);  // bytes kept of each output; the rest is read and dropped
};

struct Resultat {
    std::string sortie;  // standard output
    std::string erreurs; // standard error
    int statut = -1;     // exit status, or 128 + signal (128 + SIGALRM: out of time)
};

Resultat lancer(const Lancement& l);

// Runs tpart2 in `dossier`.
Resultat lancerTpart2(const std::string& dossier);

// What `f` prints on standard output.
std::string capturerSortie(const std::function<void()>& f);

// A read stream over `octets`, for the loader.
FILE* fluxSur(const std::string& octets);
