/*
 * Makes the registers the tests run on, in three shapes: text in the file layout, that text placed
 * as part2.don in a scratch directory, directly or behind a link, and linked lists built with
 * Insert and InsertC. seulSurRegistre takes such a text through one run of a program and returns
 * the file and the output it left, which memesOctets can compare. The generated contents depend on
 * the arguments alone, so a failing run can be repeated.
 */
#include "registres.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

std::string registreEnDesordre(int candidats, int choix) {
    static const char* const DEPARTEMENTS[] = {"Physique", "Maths appliquées", "Informatique", "Chimie"};
    std::string s = std::to_string(candidats) + "\n";
    for (int i = candidats; i > 0; --i) {
        const std::string k = std::to_string(i);
        // The number is padded to seven digits, 42 giving Nom0000042, so that byte order on
        // surnames agrees with numeric order. The size is tested first because 7 - k.size() is
        // unsigned and would wrap to a huge length.
        s += k + "\nNom" + std::string(k.size() < 7 ? 7 - k.size() : 0, '0') + k + "\nPrénom " + k +
             "\n12.5\t 14\t 9.7\t 15\n" + std::to_string(choix) + "\n";
        // A fifth choice starts again at Physique, so the descending order of departments holds up
        // to choix = 4.
        for (int j = 0; j < choix; ++j)
            s += std::string("Grenoble\n") + DEPARTEMENTS[j % 4] + "\n" + k + "\n" + std::to_string(j) + "\n";
    }
    return s;
}

const std::string& grosRegistre() {
    static const std::string r = registreEnDesordre(40000, 1);
    return r;
}

testing::AssertionResult memesOctets(const std::string& obtenus, const std::string& attendus) {
    if (obtenus == attendus) return testing::AssertionSuccess();
    size_t i = 0;
    while (i < obtenus.size() && i < attendus.size() && obtenus[i] == attendus[i]) ++i;
    // Up to 40 bytes of context precede the difference: i = 100 shows bytes 60 to 139. When one
    // text is a prefix of the other, i is the shorter length, still a valid start for substr.
    const size_t debut = i < 40 ? 0 : i - 40;
    return testing::AssertionFailure() << obtenus.size() << " bytes instead of " << attendus.size()
                                       << ", first difference at byte " << i << ":\n  got      \""
                                       << obtenus.substr(debut, 80) << "\"\n  expected \""
                                       << attendus.substr(debut, 80) << "\"";
}

std::string poserRegistre(const DossierTemporaire& d, const std::string& octets, bool lien) {
    if (!lien) {
        ecrireFichier(d / "part2.don", octets);
        return d / "part2.don";
    }
    mkdir((d / "donnees").c_str(), 0777);
    ecrireFichier(d / "donnees/registre.don", octets);
    if (symlink("donnees/registre.don", (d / "part2.don").c_str()) != 0) throw std::runtime_error("symlink");
    return d / "donnees/registre.don";
}

bool estLien(const std::string& chemin) {
    struct stat st;
    // lstat looks at the link itself, so a dangling link counts; a path that cannot be examined
    // gives false.
    return lstat(chemin.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::vector<std::string> nomsDifficiles() {
    return {"Dupont", "Dupontel", "Dupontelle", "Dupontelleri", "Dupontellerie", "Dupontelleries1234",
            "Dupontelleries12345", "Dupontelleries12344", "Dupontel\xc3\xa9", "DupontelA",
            "Dupontellx", "Dupontelly", "A", "Z", "a", "\xc3\x89mile", "\xc3\x89", "Du",
            "Dupontelle\xff", "Dupontelle\x01"};
}

Attendus candidatsDifficiles(size_t nombre) {
    const std::vector<std::string> noms = nomsDifficiles();
    Attendus c;
    uint64_t etat = 7;
    for (size_t i = 0; i < nombre; ++i) {
        etat = etat * 6364136223846793005ULL + 1442695040888963407ULL;
        // The fixed seed repeats the same draw on each run; the shift drops the low bits, which
        // have short periods in a generator modulo 2^64.
        c.emplace_back(noms[(etat >> 33) % noms.size()], static_cast<int>(i));
    }
    return c;
}

Seul seulSurRegistre(const char* programme, const std::string& registre, const std::string& entree,
                     unsigned delaiSecondes) {
    DossierTemporaire d;
    ecrireFichier(d / "part2.don", registre);
    Lancement l;
    l.programme = programme;
    l.dossier = d.chemin;
    l.entree = entree;
    l.delaiSecondes = delaiSecondes;
    const Resultat r = lancer(l);
    EXPECT_EQ(r.statut, 0) << r.sortie.substr(0, 200);
    return {lireFichier(d / "part2.don"), r.sortie};
}

Candidat candidat(int numero, const char* nom, const char* prenom, float m, float f, float a, float s) {
    Candidat c{};
    c.numero = numero;
    strcpy(c.nom, nom);
    strcpy(c.prenom, prenom);
    c.moyMaths = m;
    c.moyFrancais = f;
    c.moyAnglais = a;
    c.moySpecialite = s;
    return c;
}

Choix choix(const char* ville, const char* departement, int v1, int v2) {
    Choix c{};
    strcpy(c.ville, ville);
    strcpy(c.departement, departement);
    c.valeur1 = v1;
    c.valeur2 = v2;
    return c;
}

ListeCandidat dupontZola::enMemoire() {
    Candidat dupont = candidat(1007, "Dupont", "Jean Marc", 15.25f, 11.5f, 13, 16.75f);
    // InsertC gets the list alone, so nbChoix is set by hand and must equal the number of
    // insertions.
    dupont.choix = InsertC(InsertC(nullptr, choix("Lyon", "Informatique", 3, 4)), choix("Lille", "Chimie", 0, 0));
    dupont.nbChoix = 2;
    ListeCandidat l = Insert(nullptr, dupont);
    return Insert(l, candidat(1042, "Zola", "Émile", 12.5f, 14, 9.75f, 15));
}
