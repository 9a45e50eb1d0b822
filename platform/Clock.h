#pragma once
// The millisecond clock every timer reads. Tests replace its source.
#include <cstdint>
#include <functional>

namespace platform {

// Milliseconds from a monotonic clock (its zero is the first call).
int64_t Millisecs();
// Replaces the clock's source; an empty function restores the real clock.
void SetMillisecsSource(std::function<int64_t()> source);
// Milliseconds of the wall clock since 1970: unlike Millisecs it differs from one run to the next.
int64_t WallMillisecs();
void Delay(int64_t ms);

}  // namespace platform
