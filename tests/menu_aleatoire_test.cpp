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
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

#include "outils.h"
#include "part2/part2.h"

using namespace std::string_literals;

namespace {

// A run that takes longer is taken for a hang. Far above what a run needs,
// even under the sanitizers; nothing is asserted about speed.
constexpr unsigned DELAI_SECONDES = 10;

// ---------------------------------------------------------------- the register

// Five candidates, not in the writer's layout (averages as typed, blocks
// out of order), so that any save changes the bytes and a needless one
// shows. Every choice carries values that are not 0, so that a choice the
// menu puts in another's place always differs from it. Dupont is there
// twice (the menu takes the first in surname order, the file's first);
// Dupont 1007 has two choices in Informatique (the menu takes the first).
const std::string ORIGINAL =
    "5\n"
    "1042\nZola\nÉmile\n12.5 14   9.75 15\n2\n"
    "Paris\nLettres modernes\n3\n7\n"
    "Aix\nHistoire\n1\n2\n"
    "1007\nDupont\nJean Marc\n15.25\t 11.5\t 13\t 16.75\n3\n"
    "Lyon\nInformatique\n5\n6\n"
    "Grenoble\nMaths appliquées\n4\n4\n"
    "Marseille\nInformatique\n8\n9\n"
    "1021\nMartin\nAnne Sophie\n10\t12.75\t14.5\t11\n0\n"
    "-1003\nDupont\nClaire\n13.5 15 12.25 14\n1\n"
    "Nantes\nDroit\n2\n1\n"
    "2147483647\nbernard\nLéa\n9.5 10.25 11.75 12\n1\n"
    "Rennes\nÉconomie\n1\n1\n";

struct Connu {
    std::string numero;
    std::string nom;
    std::vector<std::string> departements;
};

// What the dialogues may name, to reach past the lookups.
const Connu CONNUS[] = {
    {"1042", "Zola", {"Lettres modernes", "Histoire"}},
    {"1007", "Dupont", {"Informatique", "Maths appliquées"}},
    {"1021", "Martin", {}},
    {"-1003", "Dupont", {"Droit"}},
    {"2147483647", "bernard", {"Économie"}},
};

// ---------------------------------------------------------------- a register as read back

struct ChoixLu {
    std::string ville, departement, valeur1, valeur2;
    bool operator==(const ChoixLu&) const = default;
};

struct CandidatLu {
    std::string numero, nom, prenom, moyennes;
    std::vector<ChoixLu> choix;
    bool operator==(const CandidatLu&) const = default;
};

bool estEntier(const std::string& s) {
    int v = 0;
    auto [fin, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return !s.empty() && ec == std::errc() && fin == s.data() + s.size();
}

// Reads a file laid out as the writer lays it out, one field a line, with
// no slack. False, with the reason, for anything else.
bool lireRegistre(const std::string& octets, std::vector<CandidatLu>& registre, std::string& pourquoi) {
    registre.clear();
    if (octets.empty() || octets.back() != '\n') {
        pourquoi = "no final line end";
        return false;
    }
    std::vector<std::string> lignes;
    for (size_t debut = 0; debut < octets.size();) {
        size_t fin = octets.find('\n', debut);
        lignes.push_back(octets.substr(debut, fin - debut));
        debut = fin + 1;
    }
    size_t i = 0;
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
        if (!ligne(c.numero) || !ligne(c.nom) || !ligne(c.prenom) || !ligne(c.moyennes) ||
            !ligne(nombre) || !estEntier(c.numero) || !estEntier(nombre)) {
            pourquoi = "candidate block " + std::to_string(k + 1);
            return false;
        }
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
    if (i != lignes.size()) {
        pourquoi = "lines after the blocks the header counts";
        return false;
    }
    return true;
}

// The file the writer makes of `registre`: the header and each count are
// those of the lists.
std::string ecrireRegistre(const std::vector<CandidatLu>& registre) {
    std::string s = std::to_string(registre.size()) + "\n";
    for (const CandidatLu& c : registre) {
        s += c.numero + "\n" + c.nom + "\n" + c.prenom + "\n" + c.moyennes + "\n" +
             std::to_string(c.choix.size()) + "\n";
        for (const ChoixLu& ch : c.choix) s += ch.ville + "\n" + ch.departement + "\n" + ch.valeur1 + "\n" + ch.valeur2 + "\n";
    }
    return s;
}

// The loader puts each list of choices in department order, keeping the
// order of equal departments; std::string compares bytes as unsigned, as
// the register does.
std::vector<CandidatLu> trierChoix(std::vector<CandidatLu> registre) {
    for (CandidatLu& c : registre)
        std::stable_sort(c.choix.begin(), c.choix.end(),
                         [](const ChoixLu& a, const ChoixLu& b) { return a.departement < b.departement; });
    return registre;
}

bool contientBlanc(const std::string& s) {
    return s.find_first_of(" \t\n\v\f\r") != std::string::npos;
}

// A choice typed at the form and accepted into the register: a city of one
// word, at most 19 bytes each, no zero byte, both values 0.
bool choixSaisi(const ChoixLu& ch, std::string& faute) {
    if (ch.ville.empty() || contientBlanc(ch.ville)) faute = "a city that does not read back as one word";
    else if (ch.ville.size() > 19 || ch.departement.size() > 19) faute = "a text longer than its field";
    else if ((ch.ville + ch.departement).find('\0') != std::string::npos) faute = "a zero byte in a text";
    else if (ch.valeur1 != "0" || ch.valeur2 != "0") faute = "a typed choice whose values are not 0";
    return faute.empty();
}

// The index of the first choice in `departement`, which is the one the menu
// changes or removes.
size_t premierDe(const std::vector<ChoixLu>& choix, const std::string& departement) {
    size_t k = 0;
    while (k < choix.size() && choix[k].departement != departement) ++k;
    return k;
}

// What one dialogue did to the register: one choice of one candidate added
// first, put in the place of the first choice of its department, or that
// choice removed. Returns a description of it, or "" with the reason in
// `faute` when the change is none of these (no change at all included: the
// file should then not have been written).
bool nomSaisi(const std::string& nom) {
    return !nom.empty() && nom.size() <= 19 && !contientBlanc(nom) && nom.find('\0') == std::string::npos;
}

std::string changement(const std::vector<CandidatLu>& avant, const std::vector<CandidatLu>& apres, std::string& faute) {
    if (avant.size() + 1 == apres.size() || avant.size() == apres.size() + 1) {
        // A candidate created, or removed: the one where the two lists part.
        const bool cree = apres.size() > avant.size();
        const std::vector<CandidatLu>& court = cree ? avant : apres;
        const std::vector<CandidatLu>& long_ = cree ? apres : avant;
        size_t k = 0;
        while (k < court.size() && court[k].numero == long_[k].numero) ++k;
        for (size_t i = k; i < court.size(); ++i)
            if (court[i].numero != long_[i + 1].numero || court[i].choix != long_[i + 1].choix) {
                faute = "more than the one candidate created or removed changed";
                return "";
            }
        for (size_t i = 0; i < k; ++i)
            if (court[i].choix != long_[i].choix) {
                faute = "more than the one candidate created or removed changed";
                return "";
            }
        const CandidatLu& c = long_[k];
        if (!cree) {
            if (c.choix.size() != 1) faute = "a candidate removed with other than its last choice";
            return faute.empty() ? "remove " + c.numero : "";
        }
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
    std::string description;
    for (size_t i = 0; i < avant.size(); ++i) {
        const CandidatLu& a = avant[i];
        const CandidatLu& b = apres[i];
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
        if (y.size() == x.size() + 1 && std::equal(x.begin(), x.end(), y.begin() + 1)) {
            if (!choixSaisi(y[0], faute)) return "";
            description = "add " + a.numero + " " + y[0].ville + "/" + y[0].departement;
        } else if (y.size() + 1 == x.size()) {
            size_t k = 0;
            while (k < y.size() && x[k] == y[k]) ++k;
            if (!std::equal(y.begin() + static_cast<long>(k), y.end(), x.begin() + static_cast<long>(k) + 1) ||
                premierDe(x, x[k].departement) != k) {
                faute = "candidate " + a.numero + " lost other than the first choice of one department";
                return "";
            }
            description = "delete " + a.numero + " " + x[k].departement;
        } else if (y.size() == x.size()) {
            size_t k = 0;
            while (x[k] == y[k]) ++k;
            if (!std::equal(x.begin() + static_cast<long>(k) + 1, x.end(), y.begin() + static_cast<long>(k) + 1) ||
                premierDe(x, x[k].departement) != k) {
                faute = "candidate " + a.numero + " has other than the first choice of one department replaced";
                return "";
            }
            if (!choixSaisi(y[k], faute)) return "";
            description = "modify " + a.numero + " " + x[k].departement + ": " + y[k].ville + "/" + y[k].departement;
        } else {
            faute = "candidate " + a.numero + "'s choices changed by more than one";
            return "";
        }
    }
    if (description.empty()) faute = "the file was written with the register unchanged";
    return description;
}

// Whether `apres` is what a session of dialogues may make of `avant`: the
// surviving candidates unchanged but for their choices, in the same order;
// new ones with storable names and numbers of their own; the whole in
// surname order; of each candidate's first choices (whose values are never
// 0) those left in their order, and every other choice one typed at the form.
bool sessionPlausible(const std::vector<CandidatLu>& avant, const std::vector<CandidatLu>& apres, std::string& faute) {
    std::map<std::string, size_t> anciens;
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
        if (a->second < rang) faute = qui + "moved";
        else if (b.nom != c.nom || b.prenom != c.prenom || b.moyennes != c.moyennes) faute = qui + "changed";
        if (!faute.empty()) return false;
        rang = a->second + 1;
        size_t k = 0;
        for (const ChoixLu& ch : b.choix)
            if (k < premiers.size() && premiers[k] == ch) ++k;
        if (k != premiers.size()) return faute = qui + "choices of its own changed or moved", false;
    }
    return true;
}

// ---------------------------------------------------------------- runs

// Bytes as a C string literal would show them, cut short, for a failure.
std::string visible(const std::string& s) {
    std::string v;
    for (size_t i = 0; i < s.size() && v.size() < 600; ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        char t[8];
        if (c == '\n') v += "\\n";
        else if (c == '\\') v += "\\\\";
        else if (c == '"') v += "\\\"";
        else if (c >= 0x20 && c < 0x7f) v += static_cast<char>(c);
        else {
            snprintf(t, sizeof t, "\\x%02x", c);
            v += t;
            // The next byte must not be read as part of the escape.
            if (i + 1 < s.size() && std::string_view("0123456789abcdefABCDEF").find(s[i + 1]) != std::string_view::npos)
                v += "\"\"";
        }
    }
    if (v.size() >= 600) v += "... (" + std::to_string(s.size()) + " bytes)";
    return "\"" + v + "\"";
}

// `programme` in `dossier`, reading `entree`; candidatures on the
// application menu, which these dialogues are made for.
Resultat lancerBorne(const char* programme, const std::string& dossier, const std::string& entree) {
    Lancement l = sessionSur(Menu::simple, dossier, entree);
    l.programme = programme;
    l.delaiSecondes = DELAI_SECONDES;
    // A program that loops printing must not fill the test's memory before its time is up.
    l.sortieMax = 1 << 22;
    return lancer(l);
}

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

    explicit Banc(const char* nom_) : nom(nom_) {
        ecrireFichier(dossier / "part2.don", ORIGINAL);
        Resultat r = lancerBorne(TPART2, dossier.chemin, "");
        EXPECT_EQ(r.statut, 0) << r.sortie;
        const std::string reecrit = lireFichier(dossier / "part2.don");
        EXPECT_NE(reecrit, ORIGINAL) << "a save would not show";
        std::string pourquoi;
        EXPECT_TRUE(lireRegistre(reecrit, depart, pourquoi)) << pourquoi;
        EXPECT_EQ(depart.size(), 5u);
    }
    ~Banc() {
        printf("[ %s ] %ld runs, %ld bytes of input, %ld saves, %ld candidates created, %ld removed\n", nom,
               bilan.essais, bilan.octets, bilan.enregistrements, bilan.crees, bilan.retires);
    }
};

// Runs candidatures on the register with `entree` as standard input and
// checks the run and the file. With `unDialogue`, the input holds one
// dialogue at most, and the description of its change is returned ("" for
// none).
std::string essayer(Banc& banc, const std::string& entree, bool unDialogue = false) {
    SCOPED_TRACE("input " + visible(entree));
    const std::string fichier = banc.dossier / "part2.don";
    ecrireFichier(fichier, ORIGINAL);
    const ino_t avant = inode(fichier);
    ++banc.bilan.essais;
    banc.bilan.octets += static_cast<long>(entree.size());

    Resultat r = lancerBorne(CANDIDATURES, banc.dossier.chemin, entree);
    EXPECT_NE(r.statut, 128 + SIGALRM) << "still running after " << DELAI_SECONDES << " s: a hang";
    // A zero byte, which no answer holds, ends the session with its line and
    // 255; what was saved before it stays saved.
    const std::string nul = "Saisie refusée : un octet nul a été lu, fin de la session\n";
    const bool arreteSurNul = r.sortie.size() >= nul.size() && r.sortie.compare(r.sortie.size() - nul.size(), nul.size(), nul) == 0;
    EXPECT_TRUE(!arreteSurNul || entree.find('\0') != std::string::npos);
    EXPECT_EQ(r.statut, arreteSurNul ? 255 : 0);
    EXPECT_EQ(r.erreurs, "");
    EXPECT_EQ(horsJournal(banc.dossier.entrees()), std::vector<std::string>{"part2.don"});
    const std::string apres = lireFichier(fichier);
    if (apres == ORIGINAL) {
        EXPECT_EQ(inode(fichier), avant) << "the file was rewritten with nothing changed";
        return "";
    }
    ++banc.bilan.enregistrements;

    std::vector<CandidatLu> registre;
    std::string pourquoi;
    if (!lireRegistre(apres, registre, pourquoi)) {
        ADD_FAILURE() << "the save is not in the writer's layout: " << pourquoi << "\n" << visible(apres);
        return "";
    }
    EXPECT_EQ(ecrireRegistre(registre), apres) << "the save is not in the writer's layout";
    std::set<std::string> avantNumeros, apresNumeros;
    for (const CandidatLu& c : banc.depart) avantNumeros.insert(c.numero);
    for (const CandidatLu& c : registre) apresNumeros.insert(c.numero);
    for (const std::string& n : apresNumeros) banc.bilan.crees += avantNumeros.count(n) == 0;
    for (const std::string& n : avantNumeros) banc.bilan.retires += apresNumeros.count(n) == 0;
    std::string fait;
    if (unDialogue) {
        fait = changement(banc.depart, registre, pourquoi);
        EXPECT_NE(fait, "") << pourquoi << "\n" << visible(apres);
    } else {
        EXPECT_TRUE(sessionPlausible(banc.depart, registre, pourquoi)) << pourquoi << "\n" << visible(apres);
        EXPECT_TRUE(registre != banc.depart) << "the file was written with the register unchanged";
    }

    // The check pass reads the save and writes it back with each list of
    // choices in department order, nothing else moved.
    Resultat controle = lancerBorne(TPART2, banc.dossier.chemin, "");
    EXPECT_EQ(controle.statut, 0);
    EXPECT_EQ(controle.erreurs, "");
    EXPECT_EQ(controle.sortie.find("non réécrit"), std::string::npos) << controle.sortie;
    EXPECT_EQ(lireFichier(fichier), ecrireRegistre(trierChoix(registre)));
    return fait;
}

// How many runs a test makes: `base` scaled by PART2_ESSAIS_MENU, a
// percentage. An integer, so that no locale is involved.
long nombreEssais(long base) {
    const char* p = getenv("PART2_ESSAIS_MENU");
    long pourcent = p != nullptr && *p != '\0' ? std::strtol(p, nullptr, 10) : 100;
    return std::max(1L, base * std::max(0L, pourcent) / 100);
}

// ---------------------------------------------------------------- generators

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

// Bytes that matter to the readers: digits and signs for the numbers,
// every kind of white space, the zero byte that texts refuse, the decimal
// comma and point, and bytes that are not UTF-8.
const std::string ALPHABET = "0123456789012312312+-,. \t\n\n\n\r\v\f\0\xff\xc3\xa9xeE"s;

std::string octetsAleatoires(Alea& a, size_t n, bool alphabet) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += alphabet ? ALPHABET[a.sous(ALPHABET.size())] : a.octet();
    return s;
}

std::string longueurAleatoire(Alea& a, size_t n) {
    return octetsAleatoires(a, n, a.pourcent(50));
}

size_t taille(Alea& a) {
    switch (a.sous(10)) {
    case 0: return a.sous(16384);
    case 1: case 2: case 3: case 4: return a.sous(1024);
    default: return a.sous(64);
    }
}

const std::vector<std::string> FINS = {"\n", "\n", "\n", "\n", "\n", "\n", "\r\n", "\n\n", " \n", "\t", " ", ""};
const std::vector<std::string> MENU_BON = {"1", "1", "1", "1", "+1", "01", " 1", "0001"};
const std::vector<std::string> MENU_FAUX = {
    "0", "4", "5", "7", "9", "-1", "-3", "00", "99999999999", "2147483648", "-2147483649", "abc", "x1",
    "1.5x", "un", "", "+", "-", "--1", "+-1", "1e3", "٣", "\xff", "\0"s, "12,5", "deux mots"};
const std::vector<std::string> NOMS_ABSENTS = {
    "Durand", "dupont", "DUPONT", "Dupon", "Dupontt", "Zol", "Zola\xff", "Bernard", "\xc3", "Martin\0"s,
    "MartinMartinMartinMartinMartin", "Zola Émile", "Émile"};
const std::vector<std::string> NUMEROS_ABSENTS = {
    "0", "1", "1006", "1008", "1003", "-1042", "2147483646", "2147483648", "-2147483648", "99999999999999999999",
    "+1007x", "1007.0", "mille", "", "-", "0x3f2", "1,042"};
const std::vector<std::string> VILLES = {
    "Lyon", "Paris", "Saint-Étienne", "Aix", "Bordeaux", "X", "Le Mans", "", " Lyon", "Lyon ", "Lyon\r",
    "Ly\ton", "Ly\0on"s, "\xff\xfeVille", "Nîmes\xe9", "Saint-Étienne-du-Rouvray", "Llanfairpwllgwyngyll-gogerych",
    "\v", "12,5", "Lyon\f"};
const std::vector<std::string> VILLES_BONNES = {"Lyon", "Paris", "Saint-Étienne", "Aix", "\xff\xfeVille",
                                                "Saint-Étienne-du-Rouvray"};
const std::vector<std::string> DEPARTEMENTS = {
    "Informatique", "Droit", "Médecine", "Génie civil", "Lettres modernes", "Histoire", "Économie",
    "Maths appliquées", "informatique", "Informatique ", " Informatique", "Informatique\r", "", " ",
    "Sciences politiques et sociales", "\xff\xfe", "Dro\0it"s, "Informatiqu", "1234567890123456789",
    "12345678901234567890", "\t\t", "Arts\rplastiques"};

const std::vector<std::string> OUI_NON = {"o", "O", "oui", "OUI", " oui ", "n", "non", "", "ouii", "o o", "\xff"};

std::string nomDe(Alea& a) {
    switch (a.sous(10)) {
    case 0: case 1: case 2: case 3: case 4: case 5: return CONNUS[a.sous(std::size(CONNUS))].nom;
    case 6: return "  " + CONNUS[a.sous(std::size(CONNUS))].nom;
    case 7: return CONNUS[a.sous(std::size(CONNUS))].nom + " " + a.parmi(VILLES);
    case 8: return a.parmi(NOMS_ABSENTS);
    default: return longueurAleatoire(a, 1 + a.sous(40));
    }
}

const Connu& candidatDe(Alea& a, std::string& numero) {
    const Connu& c = CONNUS[a.sous(std::size(CONNUS))];
    switch (a.sous(10)) {
    case 0: numero = a.parmi(NUMEROS_ABSENTS); break;
    case 1: numero = "  +" + c.numero; break;
    case 2: numero = "000" + c.numero; break;
    case 3: numero = c.numero + longueurAleatoire(a, 1 + a.sous(4)); break;
    default: numero = c.numero;
    }
    return c;
}

std::string departementDe(Alea& a, const Connu& c) {
    if (!c.departements.empty() && a.pourcent(65)) return a.parmi(c.departements);
    if (a.pourcent(80)) return a.parmi(DEPARTEMENTS);
    return longueurAleatoire(a, a.sous(30));
}

std::string villeDe(Alea& a) {
    if (a.pourcent(40)) return a.parmi(VILLES_BONNES);
    if (a.pourcent(85)) return a.parmi(VILLES);
    return longueurAleatoire(a, a.sous(30));
}

std::string ligneLongue(Alea& a) {
    std::string s(20 + a.sous(a.pourcent(10) ? 6000 : 200), 'a');
    for (char& c : s)
        if (a.pourcent(10)) c = a.octet();
    return s;
}

// One answer: usually `bonne`, sometimes garbage, a long line, or nothing;
// then a line end of some kind. A careful user types `bonne` and a line
// feed, and reaches the end of the dialogue more often.
std::string repondre(Alea& a, const std::string& bonne, bool soigneux = false) {
    if (soigneux) return bonne + "\n";
    std::string s;
    switch (a.sous(40)) {
    case 0: s = longueurAleatoire(a, 1 + a.sous(12)); break;
    case 1: s = ligneLongue(a); break;
    case 2: s = ""; break;
    case 3: s = bonne + longueurAleatoire(a, 1 + a.sous(6)); break;
    default: s = bonne;
    }
    return s + a.parmi(FINS);
}

// A dialogue as a user might type it, right or wrong at every step, with
// more typed after its end now and then.
std::string dialogue(Alea& a) {
    const bool soigneux = a.pourcent(50);
    std::string s;
    for (size_t k = a.pourcent(30) ? 1 + a.sous(4) : 0; k > 0; --k) s += repondre(a, a.parmi(MENU_FAUX), soigneux);
    switch (a.sous(10)) {
    case 0: s += repondre(a, "2", soigneux); break;
    case 1: s += repondre(a, "3", soigneux); break;
    case 2: s += repondre(a, a.parmi(MENU_FAUX), soigneux); break;
    default: s += repondre(a, a.parmi(MENU_BON), soigneux);
    }
    const size_t sous = a.sous(20);
    s += repondre(a, sous < 7 ? "1" : sous < 13 ? "2" : sous < 19 ? "3" : a.parmi(MENU_FAUX), soigneux);
    std::string numero;
    if (sous < 7) {
        // A namesake's number, or the creation of a candidate and its form.
        const size_t suite = a.sous(10);
        s += repondre(a, suite < 4 ? a.parmi(NOMS_ABSENTS) : nomDe(a), soigneux);
        if (suite < 4) {
            s += repondre(a, a.parmi(OUI_NON), soigneux);
            if (a.pourcent(30)) s += repondre(a, a.parmi(NOMS_ABSENTS), soigneux);
            s += repondre(a, a.pourcent(50) ? a.parmi(NUMEROS_ABSENTS) : (candidatDe(a, numero), numero), soigneux);
            for (const char* r : {"Jean", "12", "12,5", "9.75", "15", "1"}) s += repondre(a, r, soigneux);
        } else if (suite < 7) {
            candidatDe(a, numero);
            s += repondre(a, numero, soigneux);
        }
        s += repondre(a, villeDe(a), soigneux);
        s += repondre(a, a.parmi(DEPARTEMENTS), soigneux);
    } else {
        const Connu& c = candidatDe(a, numero);
        s += repondre(a, numero, soigneux);
        s += repondre(a, departementDe(a, c), soigneux);
        if (sous >= 13 && a.pourcent(50)) s += repondre(a, a.parmi(OUI_NON), soigneux);  // the removal
        s += repondre(a, villeDe(a), soigneux);
        s += repondre(a, a.parmi(DEPARTEMENTS), soigneux);
    }
    if (a.pourcent(20)) s += dialogue(a);
    return s;
}

// A few bytes inserted, replaced or removed, or the input cut short.
std::string muter(Alea& a, std::string s) {
    for (size_t k = 1 + a.sous(3); k > 0 && !s.empty(); --k) {
        const size_t i = a.sous(s.size());
        switch (a.sous(4)) {
        case 0: s.insert(i, 1, a.octet()); break;
        case 1: s[i] = a.octet(); break;
        case 2: s.erase(i, 1); break;
        default: s.resize(i);
        }
    }
    return s;
}

// ---------------------------------------------------------------- tests

TEST(MenuAleatoire, octetsAleatoires) {
    Banc banc("random bytes");
    Alea a(0x5eed0001);
    for (long k = nombreEssais(500); k > 0 && !HasFailure(); --k) {
        // Uniform bytes rarely get past the first prompt; the alphabet does.
        const bool alphabet = a.pourcent(50);
        essayer(banc, octetsAleatoires(a, taille(a), alphabet));
    }
}

// One seed per test, so that ctest runs them side by side.
class DialoguesAleatoires : public ::testing::TestWithParam<uint64_t> {};

TEST_P(DialoguesAleatoires, graine) {
    Banc banc("random dialogues");
    Alea a(GetParam());
    for (long k = nombreEssais(400); k > 0 && !HasFailure(); --k) {
        std::string s = dialogue(a);
        if (a.pourcent(25)) s = muter(a, s);
        if (a.pourcent(10)) s.insert(a.sous(s.size() + 1), longueurAleatoire(a, taille(a)));
        essayer(banc, s);
    }
}

INSTANTIATE_TEST_SUITE_P(MenuAleatoire, DialoguesAleatoires,
                         ::testing::Values(UINT64_C(0x5eed0002), UINT64_C(0x5eed0012), UINT64_C(0x5eed0022)));

struct Session {
    const char* pourquoi;
    std::string entree;  // ends with the line end of the last answer
    std::string fait;    // the change the whole session makes, "" for none
    // The change already made when the input ends after the last answer
    // but one (the deletion before the question on removal), "" for none.
    std::string faitAvantDerniere = "";
};

const Session SESSIONS[] = {
    {"add to the first of two Duponts", "1\n1\nDupont\n1007\nParis\nDroit\n", "add 1007 Paris/Droit"},
    {"add to the second", "1\n1\nDupont\n-1003\nParis\nDroit\n", "add -1003 Paris/Droit"},
    {"create a candidate", "1\n1\nDurand\no\n12\nPaul\n10\n11,5\n12\n13\n0\nParis\nDroit\n",
     "create 12 Durand Paris/Droit"},
    {"modify the first of two choices in one department", "1\n2\n1007\nInformatique\nRennes\nGénie civil\n",
     "modify 1007 Informatique: Rennes/Génie civil"},
    {"delete a department with a space", "1\n3\n1042\nLettres modernes\n", "delete 1042 Lettres modernes"},
    {"delete a negative number's only choice; the removal not answered", "1\n3\n-1003\nDroit\n",
     "delete -1003 Droit"},
    {"delete it and remove the candidate", "1\n3\n-1003\nDroit\no\n", "remove -1003", "delete -1003 Droit"},
    {"wrong answers, then an add with blanks before the answers",
     "7\r\nabc\n0\n1\n 1\n bernard\nSaint-Étienne\nMédecine\n", "add 2147483647 Saint-Étienne/Médecine"},
    {"display after wrong answers", "x\n9\n2\n", ""},
};

// Every prefix of each session: the input ending early, at every byte. A
// prefix that stops before the last answer begins changes nothing; one that
// holds the last answer whole, even without its line end, makes the whole
// session's change. In between, for an add or a modify, the last answer is
// a department cut short, which is still a line.
TEST(MenuAleatoire, chaquePrefixeDeSessions) {
    Banc banc("session prefixes");
    for (const Session& session : SESSIONS) {
        SCOPED_TRACE(session.pourquoi);
        const std::string& e = session.entree;
        const size_t debutDerniere = e.rfind('\n', e.size() - 2) + 1;
        for (size_t n = 0; n <= e.size() && !HasFailure(); ++n) {
            const std::string fait = essayer(banc, e.substr(0, n), true);
            if (!session.faitAvantDerniere.empty() && n + 1 >= debutDerniere && n <= debutDerniere) {
                EXPECT_EQ(fait, session.faitAvantDerniere) << n << " bytes";
            } else if (n <= debutDerniere || session.fait.empty()) {
                EXPECT_EQ(fait, "") << n << " bytes";
            } else if (n >= e.size() - 1) {
                EXPECT_EQ(fait, session.fait) << n << " bytes";
            }
        }
    }
}

// ---------------------------------------------------------------- the forms, in process

// The candidate form is not reached from the menu: it is fed here, in
// process, under the same sanitizers. It must return with its texts within
// their fields, and only stop short at the end of input or at a zero byte
// in a text, which it leaves unread.
TEST(MenuAleatoire, formulairesEnProcessus) {
    Alea a(0x5eed0003);
    const std::vector<std::string> REPONSES = {"12", "12,5", "1e3", "-0", "nan", "inf", "2147483648", "x",
                                               "Jean Marc", "", "1.5.5", ",5", "+", "3\r"};
    for (long k = nombreEssais(300); k > 0 && !HasFailure(); --k) {
        std::string entree;
        if (a.pourcent(50)) {
            entree = octetsAleatoires(a, a.sous(300), a.pourcent(70));
        } else {
            for (size_t n = a.sous(14); n > 0; --n) entree += repondre(a, a.parmi(REPONSES));
            if (a.pourcent(30)) entree = muter(a, entree);
        }
        SCOPED_TRACE("input " + visible(entree));
        bool complet = true;
        Candidat c{};
        std::string reste = avecEntree(entree, [&] { c = lireCandidat(&complet); }).reste;
        EXPECT_LT(strnlen(c.nom, TAILLE_TEXTE), static_cast<size_t>(TAILLE_TEXTE));
        EXPECT_LT(strnlen(c.prenom, TAILLE_TEXTE), static_cast<size_t>(TAILLE_TEXTE));
        EXPECT_EQ(c.choix, nullptr);
        EXPECT_TRUE(complet || reste.empty() || reste[0] == '\0') << visible(reste);

        Choix ch{};
        complet = true;
        reste = avecEntree(entree, [&] { ch = lirechx(&complet); }).reste;
        EXPECT_LT(strnlen(ch.ville, TAILLE_TEXTE), static_cast<size_t>(TAILLE_TEXTE));
        EXPECT_LT(strnlen(ch.departement, TAILLE_TEXTE), static_cast<size_t>(TAILLE_TEXTE));
        EXPECT_EQ(ch.valeur1, 0);
        EXPECT_EQ(ch.valeur2, 0);
        EXPECT_TRUE(complet || reste.empty() || reste[0] == '\0') << visible(reste);
    }
}

}  // namespace
