// registres.h - large registers made up by the tests, and how to compare them.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "part2/part2.h"
#include <utility>
#include <vector>

#include "outils.h"

// The file of a register of `candidats` blocks in descending surname order,
// each with `choix` choices in descending department order and averages of
// one decimal: a save reorders and rewrites every block, so the new version
// differs from the old from its second line on.
std::string registreEnDesordre(int candidats, int choix);

// registreEnDesordre(40000, 1), made once: about 3.5 MB, a run on it lasts
// long enough for others to meet it, and its listing, which no pipe holds,
// is written on several threads where there are several processors.
const std::string& grosRegistre();

// Equal bytes. On a difference, says where instead of printing both files:
// GoogleTest's own report of two large strings takes minutes.
testing::AssertionResult memesOctets(const std::string& obtenus, const std::string& attendus);

// Puts the bytes of a register in `d`: as part2.don, or with `lien` as
// donnees/registre.don with part2.don a relative symbolic link to it.
// Returns the path of the file that holds the bytes.
std::string poserRegistre(const DossierTemporaire& d, const std::string& octets, bool lien);

// What a program makes of a register when it runs alone: its output and
// part2.don afterwards.
struct Seul {
    std::string fichier;
    std::string sortie;
};

// Runs `programme` alone in a scratch directory on `registre`, reading
// `entree`, bounded by `delaiSecondes`; its status must be 0.
Seul seulSurRegistre(const char* programme, const std::string& registre, const std::string& entree,
                     unsigned delaiSecondes);

// Whether `chemin` is itself a symbolic link.
bool estLien(const std::string& chemin);

// Surnames around the lengths where the sort keys change hands (8 and 12
// bytes) and at the limit of a field, sharing long prefixes, with bytes
// above 0x7f.
std::vector<std::string> nomsDifficiles();

// Surnames with the number of their candidate, in file order.
using Attendus = std::vector<std::pair<std::string, int>>;

// `nombre` candidates drawn from nomsDifficiles, numbered in file order;
// many candidates a surname, so that stability shows.
Attendus candidatsDifficiles(size_t nombre);

// A candidate record with no choice, and a choice record, built field by
// field (the texts must fit their fields).
Candidat candidat(int numero, const char* nom, const char* prenom, float m, float f, float a, float s);
Choix choix(const char* ville, const char* departement, int v1, int v2);

// The small register of the menu's tests: Dupont (1007) with two choices,
// Lille/Chimie and Lyon/Informatique, and Zola (1042) with none; and
// Paris/Droit, the choice the tests add. Inline, so that the tests' own
// constants made of these pieces are made after them.
namespace dupontZola {

// Built by the insertions, not read from a file.
ListeCandidat enMemoire();

// As the writer lays them out in the file.
namespace fichier {
inline const std::string DUPONT = "1007\nDupont\nJean Marc\n15.25\t 11.50\t 13.00\t 16.75\n";
inline const std::string LILLE = "Lille\nChimie\n0\n0\n";
inline const std::string LYON = "Lyon\nInformatique\n3\n4\n";
inline const std::string PARIS = "Paris\nDroit\n0\n0\n";
inline const std::string ZOLA = "1042\nZola\nÉmile\n12.50\t 14.00\t 9.75\t 15.00\n";
inline const std::string REGISTRE = "2\n" + DUPONT + "2\n" + LILLE + LYON + ZOLA + "0\n";
}  // namespace fichier

// As AffListeCandidat prints them.
namespace listing {
inline const std::string DUPONT = "1007\nDupont\nJean Marc\n15.25\t11.50\t13.00\t16.75\n";
inline const std::string LILLE = "Lille \nChimie \n0 \n0 \n";
inline const std::string LYON = "Lyon \nInformatique \n3 \n4 \n";
inline const std::string PARIS = "Paris \nDroit \n0 \n0 \n";
inline const std::string ZOLA = "1042\nZola\nÉmile\n12.50\t14.00\t9.75\t15.00\n";
inline const std::string REGISTRE = DUPONT + "2\n" + LILLE + LYON + ZOLA + "0\nwhybitch";
}  // namespace listing

}  // namespace dupontZola
