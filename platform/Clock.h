#pragma once
// The millisecond clock every timer reads. Tests replace its source.
#include <cstdint>
#include <functional>

namespace platform {

// Milliseconds from a monotonic clock (its zero is the first call).
int64_t Millisecs();
// Replaces the clock's source; an empty function restores the real clock.
void SetMillisecsSource(std::function<int64_t()> source);
void Delay(int64_t ms);

}  // namespace platform
