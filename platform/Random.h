#pragma once
// The one pseudo-random generator the whole program shares: Park-Miller minimal standard,
// state = state * 48271 mod (2^31 - 1), one step per number drawn, in 64-bit arithmetic.
// A fixed seed gives the same sequence on every machine.
#include <cstdint>

namespace platform {

// Starts the sequence again from a seed. Only the low 31 bits count; a seed that leaves 0 (or
// the modulus itself, which would stick at 0) is replaced by 0x1234, which is also the state
// before any SeedRnd.
void SeedRnd(int32_t seed);
// The current state; SeedRnd(RndSeed()) goes on with the same sequence.
int32_t RndSeed();

// A float between min and max: min + (max - min) * state / (2^31 - 1), after the step.
float Rnd(float min, float max);
// An integer from min to max, both ends included (the two are swapped when max < min):
// min + (state - 1) * (max - min + 1) / (2^31 - 2), after the step: never outside the range, and
// every value of a range of up to 2^31 - 1 values is reached.
int32_t Rand(int32_t min, int32_t max);
// Rand(1, max): 1 to max for max >= 1. A single bound counts from 1, the usual convention of such
// engines; Rand(0) is therefore 0 or 1.
int32_t Rand(int32_t max);

}  // namespace platform
