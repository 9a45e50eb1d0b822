// libFuzzer target: atlas descriptions as XML and as text, from any bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/presentation/media/Atlas.h"
#include "platform/Files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  AtlasReadResult xml = ReadAtlasXml(bytes);
  if (!xml.parsed && !xml.entries.empty()) __builtin_trap();
  AtlasReadResult txt = ReadAtlasTxt(platform::DecodeText(bytes));
  for (const AtlasEntry& e : txt.entries) (void)e.name.size();
  return 0;
}
