// menu_aleatoire_relu.h - a register as the random tests of the menu read
// it back: laid out as the writer lays it out, and the changes a dialogue
// or a session of them may have made to it.
#pragma once

#include <string>
#include <vector>

struct ChoixLu {
    std::string ville, departement, valeur1, valeur2;
    bool operator==(const ChoixLu&) const = default;
};

struct CandidatLu {
    std::string numero, nom, prenom, moyennes;
    std::vector<ChoixLu> choix;
    bool operator==(const CandidatLu&) const = default;
};

// Reads a file laid out as the writer lays it out, one field a line, with
// no slack. False, with the reason, for anything else.
bool lireRegistre(const std::string& octets, std::vector<CandidatLu>& registre, std::string& pourquoi);

// The file the writer makes of `registre`: the header and each count are
// those of the lists.
std::string ecrireRegistre(const std::vector<CandidatLu>& registre);

// The loader puts each list of choices in department order, keeping the
// order of equal departments; std::string compares bytes as unsigned, as
// the register does.
std::vector<CandidatLu> trierChoix(std::vector<CandidatLu> registre);

// What one dialogue did to the register: one choice of one candidate added
// first, put in the place of the first choice of its department, or that
// choice removed. Returns a description of it, or "" with the reason in
// `faute` when the change is none of these (no change at all included: the
// file should then not have been written).
std::string changement(const std::vector<CandidatLu>& avant, const std::vector<CandidatLu>& apres, std::string& faute);

// Whether `apres` is what a session of dialogues may make of `avant`: the
// surviving candidates unchanged but for their choices, in the same order;
// new ones with storable names and numbers of their own; the whole in
// surname order; of each candidate's first choices (whose values are never
// 0) those left in their order, and every other choice one typed at the form.
bool sessionPlausible(const std::vector<CandidatLu>& avant, const std::vector<CandidatLu>& apres, std::string& faute);
