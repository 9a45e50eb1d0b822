/*
 * Hands each warning to one replaceable sink, or to standard error while that is empty.
 */
#include "platform/Log.h"

#include <cstdio>

namespace platform {
namespace {
std::function<void(const std::string&)>& Sink() {
  // Built on first use, so static initialisers elsewhere can already warn.
  static std::function<void(const std::string&)> sink;
  return sink;
}
}  // namespace

void Warn(const std::string& text) {
  if (auto& s = Sink()) {
    s(text);
    return;
  }
  std::fprintf(stderr, "WARNING: %s\n", text.c_str());
}

void SetWarnSink(std::function<void(const std::string&)> sink) { Sink() = std::move(sink); }

}  // namespace platform
