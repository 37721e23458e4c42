#include "registres.h"

#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

std::string registreEnDesordre(int candidats, int choix) {
    static const char* const DEPARTEMENTS[] = {"Physique", "Maths appliquées", "Informatique", "Chimie"};
    std::string s = std::to_string(candidats) + "\n";
    for (int i = candidats; i > 0; --i) {
        const std::string k = std::to_string(i);
        s += k + "\nNom" + std::string(k.size() < 7 ? 7 - k.size() : 0, '0') + k + "\nPrénom " + k +
             "\n12.5\t 14\t 9.7\t 15\n" + std::to_string(choix) + "\n";
        for (int j = 0; j < choix; ++j)
            s += std::string("Grenoble\n") + DEPARTEMENTS[j % 4] + "\n" + k + "\n" + std::to_string(j) + "\n";
    }
    return s;
}

testing::AssertionResult memesOctets(const std::string& obtenus, const std::string& attendus) {
    if (obtenus == attendus) return testing::AssertionSuccess();
    size_t i = 0;
    while (i < obtenus.size() && i < attendus.size() && obtenus[i] == attendus[i]) ++i;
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
    return lstat(chemin.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}
