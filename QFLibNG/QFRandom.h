#pragma once
// The one random generator of the game: seedable, with the 15-bit range 0..32767 every caller
// assumes. The system's own generator has another range and is never called.

#include <cstdint>

constexpr int32_t QF_RAND_MAX = 32767;

void QFSeedRandom(uint32_t seed);
// Where the generator stands: seeding it with this value goes on from there.
uint32_t QFRandomState();
// The next number from 0 to QF_RAND_MAX.
int32_t QFRandom();
