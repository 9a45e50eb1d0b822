/*
 * Keeps one shared state from 1 to kModulus - 1, which each draw advances by one Step and then
 * scales to the range.
 */
#include "platform/Random.h"

#include <utility>

namespace platform {

namespace {
constexpr uint64_t kMultiplier = 48271;
constexpr uint64_t kModulus = 2147483647;  // 2^31 - 1
constexpr uint64_t kZeroSeed = 0x1234;

uint64_t state = kZeroSeed;

uint64_t Step() {
  // The product stays below 2^47, and the prime modulus keeps a nonzero state from reaching 0.
  state = state * kMultiplier % kModulus;
  return state;
}
}  // namespace

void SeedRnd(int32_t seed) {
  uint64_t s = static_cast<uint32_t>(seed) & 0x7FFFFFFFu;
  state = (s == 0 || s == kModulus) ? kZeroSeed : s;
}

int32_t RndSeed() { return static_cast<int32_t>(state); }

float Rnd(float min, float max) {
  double u = static_cast<double>(Step()) / static_cast<double>(kModulus);
  // Narrowing to float can round up to max itself.
  return static_cast<float>(min + (static_cast<double>(max) - min) * u);
}

int32_t Rand(int32_t min, int32_t max) {
  if (max < min) std::swap(min, max);
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min) + 1;  // up to 2^32
  // Below 2^63, so no overflow. With state 224942860 and span 6 the offset is 0.
  uint64_t offset = (Step() - 1) * span / (kModulus - 1);                      // below span
  return static_cast<int32_t>(min + static_cast<int64_t>(offset));
}

int32_t Rand(int32_t max) { return Rand(1, max); }

}  // namespace platform
