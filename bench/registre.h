// registre.h - deterministic registers for the benchmarks: the same count,
// order and seed always give the same bytes.
#pragma once

#include <cstdint>
#include <string>

enum class OrdreFichier { aleatoire, trie, inverse };

// Parses "random", "sorted" or "reverse"; false for anything else.
bool lireOrdre(const char* texte, OrdreFichier& ordre);

// The text of a register of `nombre` candidates in the writer's layout:
// 0 to 6 choices each, surnames drawn from a shared pool, first names and
// departments with spaces, averages with two decimals. `trie` gives the file
// the check pass writes; `inverse` the same blocks from last to first.
// `choix`, when given, receives the number of choice blocks.
std::string genererRegistre(long nombre, OrdreFichier ordre, uint64_t graine, long* choix = nullptr);
