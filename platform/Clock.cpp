/*
 * Millisecs asks the replacement source if one is set, otherwise a steady clock; WallMillisecs and
 * Delay ignore the replacement.
 */
#include "platform/Clock.h"

#include <chrono>
#include <thread>

namespace platform {
namespace {

std::function<int64_t()>& Source() {
  static std::function<int64_t()> source;
  return source;
}

int64_t RealMillisecs() {
  using namespace std::chrono;
  // Set once, on the first real reading, so a replaced source does not start it.
  static const auto start = steady_clock::now();
  return duration_cast<milliseconds>(steady_clock::now() - start).count();
}

}  // namespace

int64_t Millisecs() {
  auto& s = Source();
  return s ? s() : RealMillisecs();
}

void SetMillisecsSource(std::function<int64_t()> source) { Source() = std::move(source); }

int64_t WallMillisecs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void Delay(int64_t ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace platform
