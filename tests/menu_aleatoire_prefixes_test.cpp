// menu_aleatoire_prefixes_test.cpp - every prefix of a few complete dialogues
// of the menu: the input ending early, at every byte.
#include <gtest/gtest.h>

#include <string>

#include "menu_aleatoire.h"

namespace {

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

}  // namespace
