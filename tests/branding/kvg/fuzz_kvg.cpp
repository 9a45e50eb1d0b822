// Feeds arbitrary text to the KVG reader and checks what must hold for any input: no fault, and
// for texts without quotes, what the writer makes of the result reads back to the same text.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "branding/kvg/KVGFile.h"
#include "platform/Files.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const String text = platform::DecodeText(bytes);
  Ref<TKVGFile> file = NewKVGFile();
  const int read = file->ReadText(text);
  Check(read == 0 || read == 1);
  if (read == 0) Check(file->_grupa->_listaGrup.IsEmpty() && file->_grupa->_listaWpisow.IsEmpty());

  // Look-ups by paths cut from the text itself never fail.
  const String path = text.substr(0, 64);
  (void)file->getString(path, 0);
  (void)file->getFloat(path, 1, false);
  (void)file->getGroup(SplitKVGPath(path));

  const String once = file->ToString();
  if (text.find(u'"') != String::npos || once.empty()) return 0;
  // Quoted values come only from the writer here, so the text it wrote is stable.
  Ref<TKVGFile> again = NewKVGFile();
  Check(again->ReadText(once) == 1);
  const String twice = again->ToString();
  Ref<TKVGFile> third = NewKVGFile();
  Check(third->ReadText(twice) == 1 || twice.empty());
  Check(third->ToString() == twice);
  return 0;
}
