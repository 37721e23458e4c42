// ordre.h - the order of a French directory on the clerk's screens, and
// the searches that find people as such a directory does: both from
// ICU's collator for French, never from tables of letters kept here.
// Letters compare first without case, accents or ligatures (œ is o e),
// spaces, hyphens and apostrophes aside; accents then break the tie, then
// case. The file, the check pass and the application menu keep the bytes'
// order, as the file's format fixes it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "part2/part2.h"

// The collation keys of candidates, in one block: the key of a candidate
// orders by surname, then first name, then number.
struct ClesFrancaises {
    std::vector<std::vector<uint8_t>> blocs;  // the keys, a block for each share of the candidates
    std::vector<const uint8_t*> cles;         // the key of candidate i
    std::vector<uint32_t> longueurs;          // and its length
    std::vector<uint64_t> tetes;              // and its first eight bytes, as one number
};

// The keys of `candidats`, computed on several threads for a big register.
ClesFrancaises clesFrancaises(const std::vector<const Candidat*>& candidats);
// Whether candidate i comes before candidate j.
bool avantEnFrancais(const ClesFrancaises& c, uint32_t i, uint32_t j);
// `candidats` in the order of a French directory.
void rangerEnFrancais(std::vector<const Candidat*>& candidats);

// The register's candidates, in list order, for the walks above.
std::vector<const Candidat*> candidatsDe(ListeCandidat l);

// What a clerk typed to find a candidate, read as a directory reads it:
// the start of a surname ("ndia" finds N'Diaye; "tour", "la tour" find de
// La Tour: the particles de, du, des, d', le, la, les, van, von may be
// left out), or the start of a surname and then of the first name
// ("martin léa", "dupont j").
struct Recherche {
    std::vector<std::string> mots;  // the words typed, each as a key of its letters
};
Recherche lireRecherche(const std::string& tape);
// The candidates `r` finds, in the order of a French directory; searched
// on several threads for a big register.
std::vector<const Candidat*> chercher(const std::vector<const Candidat*>& candidats, const Recherche& r);
