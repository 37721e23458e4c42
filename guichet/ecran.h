// ecran.h - how the clerk's screens print a line: through visible.h's
// escapes, whatever stored text it names, and broken between words
// within the width of a terminal nobody widened.
#pragma once

#include <cstddef>
#include <string>

// The columns a screen line takes at most.
constexpr size_t COLONNES_ECRAN = 80;

// `texte` escaped (visible.h), each of its lines wider than the screen
// broken at the last blank that keeps it within COLONNES_ECRAN; a word
// wider than the screen is left whole.
std::string pourLEcran(const char* texte);

// printf's format and arguments, the line formed then printed on standard
// output as pourLEcran has it.
[[gnu::format(printf, 1, 2)]] void dire(const char* format, ...);
// The line formed, as pourLEcran has it, for a question or a line said later.
[[gnu::format(printf, 1, 2)]] std::string former(const char* format, ...);

// A count as the clerk reads it: its digits in groups of three, a
// no-break space between them ("1 000 000").
std::string enGroupes(long long n);

// The keys of a menu's table (the member `touche` of each entry), as the
// line that refuses an answer lists them: "a, m, s".
template <class Entree, size_t N>
std::string touchesDe(const Entree (&entrees)[N], char Entree::*touche) {
    std::string touches;
    for (const Entree& e : entrees) {
        if (!touches.empty()) touches += ", ";
        touches += e.*touche;
    }
    return touches;
}
