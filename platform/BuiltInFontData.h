#pragma once
// The built-in bitmap font's glyph table, generated at build time by tools/MakeBuiltInFont.
#include <cstddef>
#include <cstdint>

namespace platform::builtinfont {

// One glyph of the table; its coverage bytes start at `offset` in kCoverage.
struct GlyphEntry {
  char32_t code;
  int8_t width, height, bearingX, bearingY, advance;
  uint32_t offset;
};

extern const int kPixelSize;
extern const int kLineHeight;
extern const int kAscent;
extern const size_t kGlyphCount;
extern const GlyphEntry kGlyphs[];
extern const size_t kCoverageSize;
extern const uint8_t kCoverage[];

}  // namespace platform::builtinfont
