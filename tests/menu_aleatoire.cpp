// menu_aleatoire.cpp - the bench, the runs and the shared draws of the
// random tests of the menu (menu_aleatoire.h).
#include "menu_aleatoire.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string_view>

using namespace std::string_literals;

namespace {

// A run that takes longer is taken for a hang. Far above what a run needs,
// even under the sanitizers; nothing is asserted about speed.
constexpr unsigned DELAI_SECONDES = 10;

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

}  // namespace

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

Banc::Banc(const char* nom_) : nom(nom_) {
    ecrireFichier(dossier / "part2.don", ORIGINAL);
    Resultat r = lancerBorne(TPART2, dossier.chemin, "");
    EXPECT_EQ(r.statut, 0) << r.sortie;
    const std::string reecrit = lireFichier(dossier / "part2.don");
    EXPECT_NE(reecrit, ORIGINAL) << "a save would not show";
    std::string pourquoi;
    EXPECT_TRUE(lireRegistre(reecrit, depart, pourquoi)) << pourquoi;
    EXPECT_EQ(depart.size(), 5u);
}

Banc::~Banc() {
    printf("[ %s ] %ld runs, %ld bytes of input, %ld saves, %ld candidates created, %ld removed\n", nom,
           bilan.essais, bilan.octets, bilan.enregistrements, bilan.crees, bilan.retires);
}

std::string essayer(Banc& banc, const std::string& entree, bool unDialogue) {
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

long nombreEssais(long base) {
    const char* p = getenv("PART2_ESSAIS_MENU");
    long pourcent = p != nullptr && *p != '\0' ? std::strtol(p, nullptr, 10) : 100;
    return std::max(1L, base * std::max(0L, pourcent) / 100);
}

namespace {

// Bytes that matter to the readers: digits and signs for the numbers,
// every kind of white space, the zero byte that texts refuse, the decimal
// comma and point, and bytes that are not UTF-8.
const std::string ALPHABET = "0123456789012312312+-,. \t\n\n\n\r\v\f\0\xff\xc3\xa9xeE"s;

const std::vector<std::string> FINS = {"\n", "\n", "\n", "\n", "\n", "\n", "\r\n", "\n\n", " \n", "\t", " ", ""};

std::string ligneLongue(Alea& a) {
    std::string s(20 + a.sous(a.pourcent(10) ? 6000 : 200), 'a');
    for (char& c : s)
        if (a.pourcent(10)) c = a.octet();
    return s;
}

}  // namespace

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

std::string repondre(Alea& a, const std::string& bonne, bool soigneux) {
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
