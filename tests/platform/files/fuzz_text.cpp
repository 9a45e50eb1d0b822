// Feeds arbitrary bytes to the text-file decoder and the text-to-number readers and checks the
// rules that must hold for any input.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/Files.h"
#include "platform/String.h"

using namespace platform;

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const String text = DecodeText(bytes);
  Check(text.size() <= bytes.size());

  // What the saver writes, the reader reads back unchanged.
  const std::string saved = EncodeText(text);
  Check(DecodeText(saved) == text);
  Check(EncodeText(DecodeText(saved)) == saved);

  // Lines never hold a line feed, and dropping carriage returns only removes them.
  for (const String& line : SplitLines(text)) Check(line.find_first_of(u"\r\n") == String::npos);
  for (const String& line : SplitLines(text, true)) Check(line.find(u'\n') == String::npos);

  // Integers: leading blanks do not count, and the written value reads back the same.
  const int32_t i = ToInt(text);
  Check(ToInt(u" \t" + text) == i);
  Check(ToInt(IntToString(i)) == i);
  Check(static_cast<uint32_t>(ToLong(text)) == static_cast<uint32_t>(i));

  // Floats: a finite value survives its own text form exactly.
  const float f = ToFloat(text);
  Check(ToFloat(u" " + text) == f || (std::isnan(f) && std::isnan(ToFloat(u" " + text))));
  if (std::isfinite(f)) {
    const float back = ToFloat(FloatToString(f));
    Check(std::memcmp(&back, &f, sizeof f) == 0);
  }
  (void)FloatToInt(ToDouble(text));
  return 0;
}
