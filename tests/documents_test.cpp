// documents_test.cpp - the examples of the manual as the program is: the
// export of the shipped sample register, as candidatures(1) shows it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "outils.h"

namespace {

// The lines of the manual's block that follows the line holding `titre`,
// between its ".nf" and ".fi", with roff's escapes undone and a line ending
// in "\e" joined to the next.
std::vector<std::string> blocApres(const std::string& page, const std::string& titre) {
    std::vector<std::string> lignes;
    const size_t debut = page.find(titre);
    if (debut == std::string::npos) return lignes;
    std::istringstream flux(page.substr(page.find(".nf\n", debut) + 4));
    std::string ligne, suite;
    while (std::getline(flux, ligne) && ligne != ".fi") {
        for (size_t i; (i = ligne.find("\\-")) != std::string::npos;) ligne.erase(i, 1);
        if (ligne.size() >= 2 && ligne.compare(ligne.size() - 2, 2, "\\e") == 0) {
            suite += ligne.substr(0, ligne.size() - 2);
            continue;
        }
        lignes.push_back(suite + ligne);
        suite.clear();
    }
    return lignes;
}

TEST(Documents, LExportDuManuelEstCeluiDeLExemple) {
    const std::string page = lireFichier(std::string(EXEMPLES) + "/../man/candidatures.1");
    DossierTemporaire d;
    ecrireFichier(d / "part2.don", lireFichier(std::string(EXEMPLES) + "/part2.don"));
    Lancement l;
    l.programme = CANDIDATURES;
    l.arguments = {"--export", "inscrits.csv"};
    l.dossier = d.chemin;
    const Resultat r = lancer(l);
    ASSERT_EQ(r.statut, 0) << r.sortie;

    const std::vector<std::string> annonce = blocApres(page, "Exporter le registre pour un tableur");
    ASSERT_EQ(annonce.size(), 2u);
    EXPECT_EQ(annonce[1] + "\n", r.sortie) << "the line that ends the export";

    // The manual leaves out the byte order mark, which does not show, and
    // the carriage returns of the file's line ends.
    std::string csv = lireFichier(d / "inscrits.csv");
    ASSERT_EQ(csv.compare(0, 3, "\xEF\xBB\xBF"), 0);
    csv.erase(0, 3);
    for (size_t i; (i = csv.find('\r')) != std::string::npos;) csv.erase(i, 1);
    std::string premieres;
    for (const std::string& ligne : blocApres(page, "Les premières lignes d'un export")) premieres += ligne + "\n";
    ASSERT_FALSE(premieres.empty());
    EXPECT_EQ(csv.substr(0, premieres.size()), premieres);
}

}  // namespace
