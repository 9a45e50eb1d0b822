// Random bytes through the block-file reader and writer: nothing may crash or hang, and whatever
// the writer makes of a tree must read back as a tree that writes the same text again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/datafiles/BlockFile.h"
#include "platform/Files.h"

namespace {

int CountBlocks(const TBlockFile& node) {
  int n = 0;
  for (const auto& child : node.SubFiles)
    if (child->MyType == 0) n += 1 + CountBlocks(*child);
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const String text = platform::DecodeText(std::string(reinterpret_cast<const char*>(data), size));
  Ref<TBlockFile> first = ParseBlockText(text, u"fuzz");
  const String written = BlockFileText(*first);
  Ref<TBlockFile> second = ParseBlockText(written, u"fuzz");
  const String again = BlockFileText(*second);
  Ref<TBlockFile> third = ParseBlockText(again, u"fuzz");
  // The first write may still settle value texts (a float written in exponent form reads back as
  // a string); from then on the text must not change, and no block may be lost.
  if (BlockFileText(*third) != again || CountBlocks(*second) != CountBlocks(*first)) std::abort();

  BlockGetString(first, u"Data::Type::x", 1);
  GetBlockByPath(first, platform::ToLower(text.substr(0, 64)));
  UnscrambleBlockText(ScrambleBlockText(text.substr(0, 64)));
  return 0;
}
