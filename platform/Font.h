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
//
// A line of text is drawn with its top at y and its baseline at y + Ascent(); a glyph's box
// starts at (pen + bearingX, y + Ascent() - bearingY). Text may hold several lines split at "\n"
// ("\r" is skipped); they are LineHeight() apart.
class Font : public Object {
public:
  // Null plus a warning when the file is missing, corrupt or not a font, or the size is not 1..1024.
  static Ref<Font> Load(const String& path, int pixelSize);
  // The bitmap font built into the program (line height at most 12); one shared instance.
  static Ref<Font> BuiltIn();

  ~Font() override;

  virtual int LineHeight() const;
  virtual int Ascent() const;
  // Cached, and valid as long as the font; never null: a character the font lacks gives its
  // fallback glyph (the font's own missing-character box, "?" in the built-in font).
  virtual const Glyph* GetGlyph(char32_t c);

  // Widest line in pixels: the sum of its glyphs' advances (no kerning).
  int TextWidth(StringView text);
  // LineHeight() times the number of lines; an empty text is one line.
  int TextHeight(StringView text);
  // Unique for the life of the program, so drawing caches can key on it.
  uint64_t Id() const { return id_; }

  int PixelSize() const { return pixelSize_; }

protected:
  Font();

private:
  struct Face;
  const Glyph& Render(char32_t c);

  int pixelSize_ = 0;
  int lineHeight_ = 0;
  int ascent_ = 0;
  std::unordered_map<char32_t, Glyph> cache_;  // nodes stay put, so handed-out pointers do too
  Glyph fallback_;
  std::unique_ptr<Face> face_;  // FreeType state; none for the built-in font
  uint64_t id_;
};

}  // namespace platform
