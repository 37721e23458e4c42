// rangement.h - for a register that will be walked by its links (the
// menu's listings, lookups and saves), the load-time sort moves the records
// between the nodes rather than relinking them, so that the i-th node in
// memory holds the i-th candidate and the walks read memory straight
// through. Internal to the load-time sort.
#pragma once

#include <cstddef>
#include <cstdint>

#include "socle/registre.h"
#include "socle/troncons.h"

// Places whose record is copied aside before any moves: multiples of it.
constexpr uint32_t MARQUE = 64;

// Room for the records that rangerEnMemoire copies aside, for `nombre`
// places; nullptr without memory.
Candidat* copiesPourRanger(size_t nombre);

// Moves the records so that place k holds the record that place source[k]
// held, then links the nodes in memory order; returns the head. `source`
// (a permutation of the `nombre` places) is spent; `copies`, from
// copiesPourRanger, is freed.
ListeCandidat rangerEnMemoire(const Places& p, uint32_t* source, size_t nombre, Candidat* copies);
