// The shape file reader over any bytes: every shape it keeps is 1 to 10 wide with a filled cell.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "minigames/blocks/Blocks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<TTBPrefab> shapes = ReadTetrisPrefabs(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const TTBPrefab& p : shapes) {
    if (p.size < 1 || p.size > kTetrisMaxSize || !p.arr || p.arr->size() != static_cast<size_t>(p.size)) std::abort();
    bool any = false;
    for (const auto& row : *p.arr)
      for (int v : row) any = any || v != 0;
    if (!any) std::abort();
  }
  return 0;
}
