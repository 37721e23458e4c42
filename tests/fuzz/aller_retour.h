// aller_retour.h - the round-trip property of the application file, shared by
// the fuzz target and by the test that replays its corpus.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Loads `octets` as the content of part2.don. When the loader refuses them,
// the property holds trivially (the check pass then leaves the file alone).
// When it accepts them, with header N and register R1:
//   - R1 holds max(N, 0) candidates in surname order, each with max(nbChoix, 0)
//     choices in department order;
//   - the bytes W1 that the writer makes of R1 (Save's header line, then
//     saveC) load back without fault, with header N, into a register R2 equal
//     to R1 field for field, except that each average of R2 is the float
//     nearest to the two-decimal text that printf's "%.2f" gives of the
//     average of R1 (the file keeps two decimals, so more are lost once);
//   - the bytes W2 that the writer makes of R2 are W1: the second write is a
//     fixed point.
// Returns "" when the property holds, else what broke it.
std::string verifierAllerRetour(const uint8_t* octets, size_t taille);

// Whether the loader accepts `octets` without fault.
bool chargementAccepte(const std::string& octets);
