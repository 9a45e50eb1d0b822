#pragma once
// Fonts: a typeface rendered at one pixel size into cached 8-bit coverage glyphs. Load() reads a
// font file through FreeType; BuiltIn() is the small bitmap font compiled into the program.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/Object.h"
#include "platform/String.h"

namespace platform {

// One rendered character: its coverage box and where it sits against the pen and the baseline.
struct Glyph {
  int width = 0, height = 0;  // size of the coverage box in pixels
  int bearingX = 0;           // pen position to the box's left edge
  int bearingY = 0;           // baseline up to the box's top row
  int advance = 0;            // pen movement after this character
  std::vector<uint8_t> coverage;  // width*height 8-bit alpha, top row first
};

// A typeface at one pixel size; hands out glyphs rendered on first use and kept.
class Font : public Object {
public:
  // Null plus a warning when the file is missing, corrupt or not a font.
  static Ref<Font> Load(const String& path, int pixelSize);
  // The bitmap font built into the program (line height at most 12); one shared instance.
  static Ref<Font> BuiltIn();

  ~Font() override;

  virtual int LineHeight() const;
  virtual int Ascent() const;
  // Cached; never null: a character the font lacks gives its fallback glyph.
  virtual const Glyph* GetGlyph(char32_t c);

  // Widest line in pixels (sum of advances, no kerning); lines split at "\n" ("\r\n" counts once).
  int TextWidth(StringView text);
  // LineHeight times the number of lines; 0 for empty text.
  int TextHeight(StringView text);
  // Unique for the life of the program, so drawing caches can key on it.
  uint64_t Id() const { return id_; }

  int PixelSize() const { return pixelSize_; }

protected:
  Font();

  int pixelSize_ = 0;
  int lineHeight_ = 0;
  int ascent_ = 0;
  std::unordered_map<char32_t, Glyph> cache_;

private:
  struct Face;
  std::unique_ptr<Face> face_;  // FreeType state; empty for the built-in font
  uint64_t id_;

  friend class FontLoader;
};

}  // namespace platform
