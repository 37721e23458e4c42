// menu_aleatoire.h - the machinery of the tests that feed the menu and the
// forms machine-made standard input: the bench a run is checked on, the
// fixed generator and the answers it draws.
//
// The menu and the forms fed machine-made standard input: random bytes,
// random dialogues built from plausible answers mixed with garbage, and
// every prefix of a few complete dialogues. Whatever the input, candidatures
// must end, with status 0 and nothing on standard error (where the
// sanitizers report), and part2.don must be either untouched or a register
// that a session of dialogues can make of it (choices added, replaced or
// removed, candidates created or removed), laid out as the writer lays it
// out, and read back by the check pass. A single dialogue must make exactly
// its one change.
//
// The seeds are fixed, so a failure comes back on every run. The number of
// runs is scaled by PART2_ESSAIS_MENU, a percentage (100 when unset).
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "outils.h"
#include "menu_aleatoire_relu.h"

// Bytes as a C string literal would show them, cut short, for a failure.
std::string visible(const std::string& s);

// What the runs of one test fed and found, for its closing line.
struct Bilan {
    long essais = 0;
    long octets = 0;
    long enregistrements = 0;
    long crees = 0;    // candidates found in a save and not in the register
    long retires = 0;  // and the other way round
};

// The bench of one test: a scratch directory, and the register the runs
// start from as the check pass rewrites it.
struct Banc {
    DossierTemporaire dossier;
    std::vector<CandidatLu> depart;
    Bilan bilan;
    const char* nom;

    explicit Banc(const char* nom_);
    ~Banc();
};

// Runs candidatures on the register with `entree` as standard input and
// checks the run and the file. With `unDialogue`, the input holds one
// dialogue at most, and the description of its change is returned ("" for
// none).
std::string essayer(Banc& banc, const std::string& entree, bool unDialogue = false);

// How many runs a test makes: `base` scaled by PART2_ESSAIS_MENU, a
// percentage. An integer, so that no locale is involved.
long nombreEssais(long base);

// A fixed generator: mt19937_64's sequence is the same everywhere, and the
// draws below use only it, not the library's distributions.
struct Alea {
    std::mt19937_64 g;
    explicit Alea(uint64_t graine) : g(graine) {}
    size_t sous(size_t n) { return static_cast<size_t>(g() % n); }
    bool pourcent(unsigned p) { return sous(100) < p; }
    template <typename T>
    const T& parmi(const std::vector<T>& t) { return t[sous(t.size())]; }
    char octet() { return static_cast<char>(g() & 0xff); }
};

std::string octetsAleatoires(Alea& a, size_t n, bool alphabet);
std::string longueurAleatoire(Alea& a, size_t n);
size_t taille(Alea& a);

// One answer: usually `bonne`, sometimes garbage, a long line, or nothing;
// then a line end of some kind. A careful user types `bonne` and a line
// feed, and reaches the end of the dialogue more often.
std::string repondre(Alea& a, const std::string& bonne, bool soigneux = false);

// A few bytes inserted, replaced or removed, or the input cut short.
std::string muter(Alea& a, std::string s);
