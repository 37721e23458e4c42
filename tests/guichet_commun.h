// guichet_commun.h - what the tests of the clerk's screens share: a small
// register laid out as the writer lays it out, and a session driven step
// by step, typed into or interrupted, while another program may be at work.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

// As the writer lays them out: surname order, each list in department order.
// In a namespace of their own: the other tests' registers (registres.h)
// name their records alike.
namespace petitRegistre {
inline const std::string DUPOND = "1010\nDupond\nAnne\n9.50\t 10.00\t 11.00\t 12.00\n1\nParis\nDroit\n0\n0\n";
inline const std::string DUPONT_FICHE = "1007\nDupont\nJean Marc\n15.25\t 11.50\t 13.00\t 16.75\n";
inline const std::string LILLE = "Lille\nChimie\n0\n0\n";
inline const std::string LYON = "Lyon\nInformatique\n3\n4\n";
inline const std::string DUPONT = DUPONT_FICHE + "2\n" + LILLE + LYON;
inline const std::string LEFEVRE = "1020\nLefèvre\nPaul\n14.00\t 14.00\t 14.00\t 14.00\n0\n";
inline const std::string ZOLA = "1042\nZola\nÉmile\n12.50\t 14.00\t 9.75\t 15.00\n0\n";
inline const std::string REGISTRE = "4\n" + DUPOND + DUPONT + LEFEVRE + ZOLA;
// Dupont given a choice in Nice, Droit, as another program may save it meanwhile.
inline const std::string DUPONT_AVEC_NICE = "4\n" + DUPOND + DUPONT_FICHE + "3\nNice\nDroit\n0\n0\n" + LILLE + LYON + LEFEVRE + ZOLA;
// A line of Dupont's card.
inline const char* const FICHE_DUPONT = "spécialité 16,75\n";
}  // namespace petitRegistre

// Where each of `attendus` is missing from `sortie`, looked for in order.
std::string manquant(const std::string& sortie, const std::vector<std::string>& attendus);

// A session driven step by step: each step waits for the output to show
// `attendu`, then types `tape`, or sends SIGINT and waits for `tape` to show
// that it was taken.
struct Etape {
    const char* attendu;
    bool interrompre;
    const char* tape;
    std::function<void()> avant = {};  // run once `attendu` shows, before typing: another program at work
};

struct Interactif {
    std::string sortie;
    int statut = -1;
};

// candidatures in `dossier` (with `option`, when given) driven through
// `etapes`, then read to the end of its output.
Interactif piloter(const std::string& dossier, const std::vector<Etape>& etapes, const char* option = nullptr);

// part2.don replaced whole by another program, as a save replaces it.
std::function<void()> remplacer(const std::string& dossier, const std::string& octets);
