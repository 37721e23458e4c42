// menu_aleatoire_relu.cpp - a register read back by the random tests of the
// menu (menu_aleatoire_relu.h).
#include "menu_aleatoire_relu.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <set>

namespace {

// Takes an optional minus and digits, nothing else: from_chars skips no white space and refuses a
// plus, and fin must reach the end. So "-12" passes, while "", "+7", "7 " and "2147483648", one
// past the largest int, fail.
bool estEntier(const std::string& s) {
    int v = 0;
    auto [fin, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return !s.empty() && ec == std::errc() && fin == s.data() + s.size();
}

}  // namespace

// Splits the bytes into lines, then consumes them in file order through one cursor. On a false
// return `registre` may already hold the candidates read before the fault, and `pourquoi` says
// where reading stopped.
bool lireRegistre(const std::string& octets, std::vector<CandidatLu>& registre, std::string& pourquoi) {
    registre.clear();
    // The split below relies on this check: with a final line end, each find succeeds. Without it,
    // find would give npos, fin + 1 would wrap to 0 and the loop would start again from the first
    // byte.
    if (octets.empty() || octets.back() != '\n') {
        pourquoi = "no final line end";
        return false;
    }
    std::vector<std::string> lignes;
    // Empty lines are kept, since an empty field still takes a line: "a\n\nb\n" gives "a", "" and
    // "b".
    for (size_t debut = 0; debut < octets.size();) {
        size_t fin = octets.find('\n', debut);
        lignes.push_back(octets.substr(debut, fin - debut));
        debut = fin + 1;
    }
    size_t i = 0;
    // Hands out the next line and advances. At the end of the lines it returns false and leaves
    // `champ` as it was.
    auto ligne = [&](std::string& champ) {
        if (i == lignes.size()) return false;
        champ = lignes[i++];
        return true;
    };
    std::string entete, nombre;
    if (!ligne(entete) || !estEntier(entete)) {
        pourquoi = "header";
        return false;
    }
    for (int k = 0; k < std::atoi(entete.c_str()); ++k) {
        CandidatLu c;
        // The || chain reads the five lines in file order before it checks the two integers, and
        // stops at the first line that is not there. The averages stay one raw line, so later
        // comparisons are of text and not of floats.
        if (!ligne(c.numero) || !ligne(c.nom) || !ligne(c.prenom) || !ligne(c.moyennes) ||
            !ligne(nombre) || !estEntier(c.numero) || !estEntier(nombre)) {
            pourquoi = "candidate block " + std::to_string(k + 1);
            return false;
        }
        // A count of zero reads no choice, and the next line is then the number of the next
        // candidate.
        for (int j = 0; j < std::atoi(nombre.c_str()); ++j) {
            ChoixLu ch;
            if (!ligne(ch.ville) || !ligne(ch.departement) || !ligne(ch.valeur1) || !ligne(ch.valeur2) ||
                !estEntier(ch.valeur1) || !estEntier(ch.valeur2)) {
                pourquoi = "choice block " + std::to_string(j + 1) + " of candidate " + std::to_string(k + 1);
                return false;
            }
            c.choix.push_back(ch);
        }
        registre.push_back(c);
    }
    // The counts must use up the lines exactly: a header of 1 followed by two candidate blocks
    // ends here, with the second block unread.
    if (i != lignes.size()) {
        pourquoi = "lines after the blocks the header counts";
        return false;
    }
    return true;
}

// Fields go out as the text they were read as, so a file that lireRegistre accepted comes back
// byte for byte when its counts are written plainly and match its lists.
std::string ecrireRegistre(const std::vector<CandidatLu>& registre) {
    std::string s = std::to_string(registre.size()) + "\n";
    for (const CandidatLu& c : registre) {
        s += c.numero + "\n" + c.nom + "\n" + c.prenom + "\n" + c.moyennes + "\n" +
             std::to_string(c.choix.size()) + "\n";
        for (const ChoixLu& ch : c.choix) s += ch.ville + "\n" + ch.departement + "\n" + ch.valeur1 + "\n" + ch.valeur2 + "\n";
    }
    return s;
}

std::vector<CandidatLu> trierChoix(std::vector<CandidatLu> registre) {
    // The parameter is a copy, so the caller's register keeps its order. The sort must be stable
    // because changement looks for the first choice of a department, and equal departments may not
    // trade places.
    for (CandidatLu& c : registre)
        std::stable_sort(c.choix.begin(), c.choix.end(),
                         [](const ChoixLu& a, const ChoixLu& b) { return a.departement < b.departement; });
    return registre;
}

namespace {

// The six characters that isspace accepts in the "C" locale. A zero byte is not among them, so the
// callers look for it separately.
bool contientBlanc(const std::string& s) {
    return s.find_first_of(" \t\n\v\f\r") != std::string::npos;
}

// A choice typed at the form and accepted into the register: a city of one
// word, at most 19 bytes each, no zero byte, both values 0.
bool choixSaisi(const ChoixLu& ch, std::string& faute) {
    // The first rule broken gives the reason. The department may be empty or hold blanks; just the
    // city has to be one word. Sizes are in bytes, so an accented letter in UTF-8 counts for two.
    if (ch.ville.empty() || contientBlanc(ch.ville)) faute = "a city that does not read back as one word";
    else if (ch.ville.size() > 19 || ch.departement.size() > 19) faute = "a text longer than its field";
    else if ((ch.ville + ch.departement).find('\0') != std::string::npos) faute = "a zero byte in a text";
    else if (ch.valeur1 != "0" || ch.valeur2 != "0") faute = "a typed choice whose values are not 0";
    // The result is read from `faute` itself, so the caller must pass it empty: a reason left from
    // an earlier call would refuse a good choice.
    return faute.empty();
}

// The index of the first choice in `departement`, which is the one the menu
// changes or removes.
size_t premierDe(const std::vector<ChoixLu>& choix, const std::string& departement) {
    size_t k = 0;
    while (k < choix.size() && choix[k].departement != departement) ++k;
    // Equals choix.size() when no choice is in that department.
    return k;
}

// A surname is read as one word, hence 1 to 19 bytes with no blank and no zero byte.
bool nomSaisi(const std::string& nom) {
    return !nom.empty() && nom.size() <= 19 && !contientBlanc(nom) && nom.find('\0') == std::string::npos;
}

}  // namespace

// The sizes of the two lists pick the case: one apart is a creation or a removal, equal is a
// change inside one candidate. `faute` must come in empty, as choixSaisi and the removal case test
// it.
std::string changement(const std::vector<CandidatLu>& avant, const std::vector<CandidatLu>& apres, std::string& faute) {
    if (avant.size() + 1 == apres.size() || avant.size() == apres.size() + 1) {
        // A candidate created, or removed: the one where the two lists part.
        const bool cree = apres.size() > avant.size();
        // Naming the lists by length lets one alignment serve both cases: the extra candidate is
        // in `long_`, whether it was created or removed.
        const std::vector<CandidatLu>& court = cree ? avant : apres;
        const std::vector<CandidatLu>& long_ = cree ? apres : avant;
        // Numbers 10, 20, 30 against 10, 20, 25, 30 part at k = 2, and court[2] is then compared
        // with long_[3]. If the extra candidate is the last, k stops at court.size(), still a
        // valid index in `long_`.
        size_t k = 0;
        while (k < court.size() && court[k].numero == long_[k].numero) ++k;
        for (size_t i = k; i < court.size(); ++i)
            if (court[i].numero != long_[i + 1].numero || court[i].choix != long_[i + 1].choix) {
                faute = "more than the one candidate created or removed changed";
                return "";
            }
        // The numbers before k matched in the search above, so the choices are what is left to
        // compare there.
        for (size_t i = 0; i < k; ++i)
            if (court[i].choix != long_[i].choix) {
                faute = "more than the one candidate created or removed changed";
                return "";
            }
        const CandidatLu& c = long_[k];
        if (!cree) {
            // One dialogue deletes one choice, so a candidate it removes had exactly one in
            // `avant`.
            if (c.choix.size() != 1) faute = "a candidate removed with other than its last choice";
            return faute.empty() ? "remove " + c.numero : "";
        }
        // The first name may be empty or hold blanks, so its length alone is checked. If
        // choixSaisi refuses the choice it has set the reason, and control falls to the empty
        // return.
        if (!nomSaisi(c.nom) || c.prenom.size() > 19) faute = "a created candidate's names do not fit the file";
        else if (c.choix.size() != 1) faute = "a candidate created with other than one choice";
        else if (choixSaisi(c.choix[0], faute))
            return "create " + c.numero + " " + c.nom + " " + c.choix[0].ville + "/" + c.choix[0].departement;
        return "";
    }
    if (avant.size() != apres.size()) {
        faute = "the number of candidates changed by more than one";
        return "";
    }
    // Doubles as the mark that a changed candidate was already met: a second one finds it filled
    // and is refused.
    std::string description;
    for (size_t i = 0; i < avant.size(); ++i) {
        const CandidatLu& a = avant[i];
        const CandidatLu& b = apres[i];
        // Candidates are compared place by place, so two that traded places show up here as
        // differing numbers.
        if (a.numero != b.numero || a.nom != b.nom || a.prenom != b.prenom || a.moyennes != b.moyennes) {
            faute = "candidate " + a.numero + " changed or moved";
            return "";
        }
        if (a.choix == b.choix) continue;
        if (!description.empty()) {
            faute = "more than one candidate changed";
            return "";
        }
        const std::vector<ChoixLu>& x = a.choix;
        const std::vector<ChoixLu>& y = b.choix;
        // A new choice goes in front: [A, B] must become [N, A, B], so the old list is matched
        // from the second place of the new one.
        if (y.size() == x.size() + 1 && std::equal(x.begin(), x.end(), y.begin() + 1)) {
            if (!choixSaisi(y[0], faute)) return "";
            description = "add " + a.numero + " " + y[0].ville + "/" + y[0].departement;
        } else if (y.size() + 1 == x.size()) {
            // [A, B, C] against [A, C] stops at k = 1, and the rest of y from 1 must equal x from
            // 2. When the last choice was removed, k is y.size(), which x still holds.
            size_t k = 0;
            while (k < y.size() && x[k] == y[k]) ++k;
            if (!std::equal(y.begin() + static_cast<long>(k), y.end(), x.begin() + static_cast<long>(k) + 1) ||
                premierDe(x, x[k].departement) != k) {
                faute = "candidate " + a.numero + " lost other than the first choice of one department";
                return "";
            }
            description = "delete " + a.numero + " " + x[k].departement;
        } else if (y.size() == x.size()) {
            // No bound is needed: the lists have equal sizes and are known to differ, so the loop
            // meets a difference before the end.
            size_t k = 0;
            while (x[k] == y[k]) ++k;
            if (!std::equal(x.begin() + static_cast<long>(k) + 1, x.end(), y.begin() + static_cast<long>(k) + 1) ||
                premierDe(x, x[k].departement) != k) {
                faute = "candidate " + a.numero + " has other than the first choice of one department replaced";
                return "";
            }
            if (!choixSaisi(y[k], faute)) return "";
            // Names the old department first, then the new city and department, as in "modify 1007
            // Informatique: Rennes/Génie civil". The new department may differ from the old one.
            description = "modify " + a.numero + " " + x[k].departement + ": " + y[k].ville + "/" + y[k].departement;
        } else {
            faute = "candidate " + a.numero + "'s choices changed by more than one";
            return "";
        }
    }
    if (description.empty()) faute = "the file was written with the register unchanged";
    return description;
}

// One pass over `apres`, stopping at the first fault. Like changement, it needs `faute` empty on
// entry, since it tests it after each group of rules.
bool sessionPlausible(const std::vector<CandidatLu>& avant, const std::vector<CandidatLu>& apres, std::string& faute) {
    std::map<std::string, size_t> anciens;
    // Numbers identify candidates across the two lists, so those of `avant` are expected to be
    // distinct.
    for (size_t i = 0; i < avant.size(); ++i) anciens[avant[i].numero] = i;
    std::set<std::string> numeros;
    size_t rang = 0;  // place in `avant` of the last survivor seen, plus one
    for (size_t i = 0; i < apres.size(); ++i) {
        const CandidatLu& c = apres[i];
        const std::string qui = "candidate " + c.numero + ": ";
        if (i > 0 && apres[i - 1].nom > c.nom) faute = qui + "out of surname order";
        else if (!numeros.insert(c.numero).second) faute = qui + "a number two candidates have";
        if (!faute.empty()) return false;
        std::vector<ChoixLu> premiers;
        for (const ChoixLu& ch : c.choix) {
            // A typed choice has both values 0, so one with another value must come from `avant`
            // and is set aside for the order check below.
            if (ch.valeur1 != "0" || ch.valeur2 != "0") premiers.push_back(ch);
            else if (!choixSaisi(ch, faute)) return faute.insert(0, qui), false;
        }
        auto a = anciens.find(c.numero);
        if (a == anciens.end()) {
            if (!nomSaisi(c.nom) || c.prenom.size() > 19) faute = qui + "created with names the file cannot hold";
            else if (!premiers.empty()) faute = qui + "created with a choice not typed";
            if (!faute.empty()) return false;
            continue;
        }
        const CandidatLu& b = avant[a->second];
        // Removed candidates may leave gaps, but places must rise: after survivors from places 0
        // and 2, rang is 3, and one from place 1 is reported as moved.
        if (a->second < rang) faute = qui + "moved";
        else if (b.nom != c.nom || b.prenom != c.prenom || b.moyennes != c.moyennes) faute = qui + "changed";
        if (!faute.empty()) return false;
        rang = a->second + 1;
        // Checks that `premiers` is a subsequence of the old choices. With old [A, B, C], the list
        // [A, C] brings k to 2 and passes, B being skipped as deleted; [C, A] leaves k at 1 and
        // fails.
        size_t k = 0;
        for (const ChoixLu& ch : b.choix)
            if (k < premiers.size() && premiers[k] == ch) ++k;
        if (k != premiers.size()) return faute = qui + "choices of its own changed or moved", false;
    }
    return true;
}
