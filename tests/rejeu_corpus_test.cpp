// rejeu_corpus_test.cpp - replays the fuzzer's seed corpus through the
// round-trip property (fuzz/aller_retour.h), in every build, so that CI
// holds the property without clang. A file's name says what the loader must
// make of it: valide-* is accepted, defaut-* refused, trouve-* is an input
// the fuzzer found that broke the property once, accepted or not.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fuzz/aller_retour.h"
#include "outils.h"
#include "registres.h"

namespace {

std::vector<std::string> fichiersCorpus() { return entreesDe(CORPUS); }

bool commencePar(const std::string& s, const char* debut) { return s.rfind(debut, 0) == 0; }

}  // namespace

TEST(RejeuCorpus, ChaqueFichierTientLAllerRetour) {
    const std::vector<std::string> noms = fichiersCorpus();
    ASSERT_FALSE(noms.empty()) << "no corpus in " << CORPUS;
    for (const std::string& nom : noms) {
        SCOPED_TRACE(nom);
        const std::string octets = lireFichier(std::string(CORPUS) + "/" + nom);
        EXPECT_EQ(verifierAllerRetour(reinterpret_cast<const uint8_t*>(octets.data()), octets.size()), "");
        if (commencePar(nom, "valide-")) EXPECT_TRUE(chargementAccepte(octets));
        else if (commencePar(nom, "defaut-")) EXPECT_FALSE(chargementAccepte(octets));
        else EXPECT_TRUE(commencePar(nom, "trouve-")) << "a corpus file is named valide-, defaut- or trouve-";
    }
}

TEST(RejeuCorpus, UnRegistrePlusGrandQueLeBlocDeLecture) {
    // The fuzzer's inputs are small; this one makes the reader refill its
    // 1 MiB block several times, with fields across the block boundaries.
    const std::string octets = registreEnDesordre(30000, 2);
    ASSERT_GT(octets.size(), size_t{3} << 20);
    EXPECT_TRUE(chargementAccepte(octets));
    EXPECT_EQ(verifierAllerRetour(reinterpret_cast<const uint8_t*>(octets.data()), octets.size()), "");
}
