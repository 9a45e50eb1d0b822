// Any bytes through the picture decoders: an empty picture or a whole one, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ImageDecode.h"
#include "platform/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (platform::SetWarnSink([](const std::string&) {}), true);
  (void)quiet;
  const platform::Pixmap p = platform::DecodeImage(std::string_view(reinterpret_cast<const char*>(data), size));
  if (p.Empty() ? !p.pixels.empty() : p.pixels.size() != size_t(p.width) * p.height) __builtin_trap();
  return 0;
}
