// champ.h - a text field of the register as the lowest layer knows it: its
// size, and the test that marks bytes below a bound eight at a time.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int TAILLE_TEXTE = 20;  // a text field: at most 19 bytes and a zero byte

// (x - k * 0x01..) & ~x & 0x80.. marks the bytes of x below k (k <= 128),
// the lowest mark being exact (a borrow only spoils the bytes above a true
// mark). With k = 1 it marks the zero bytes.
constexpr uint64_t UNS = 0x0101010101010101ULL, HAUTS = 0x8080808080808080ULL;

inline uint64_t sousLe(uint64_t x, unsigned k) { return (x - UNS * k) & ~x & HAUTS; }
