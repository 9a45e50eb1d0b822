/*
 * Turns characters into coverage glyphs at one pixel size, either through FreeType from a font
 * file or from tables compiled into the program. Load opens a face over the file's bytes, sizes
 * it, and takes its metrics and fallback glyph before handing the font out; BuiltIn fills the
 * glyph cache up front and has no face. GetGlyph looks in the cache first and calls Render only
 * when there is a face. TextWidth goes through GetGlyph, so measuring text also renders and caches
 * its glyphs.
 */
#include "platform/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <atomic>
#include <iterator>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/BuiltInFontData.h"
#include "platform/Files.h"
#include "platform/Log.h"

namespace platform {

namespace {

std::atomic<uint64_t> g_nextFontId{1};
constexpr int kMaxPixelSize = 1024;

// Copies a rendered FreeType slot into a glyph; 1-bit bitmaps become 0 or 255.
Glyph FromSlot(FT_GlyphSlot slot) {
  const FT_Bitmap& bitmap = slot->bitmap;
  Glyph g;
  // FreeType gives advances in 1/64 pixel; adding half a pixel before the shift rounds to the
  // nearest, so 650 (10.16 pixels) gives 682 >> 6 = 10.
  g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
  g.bearingX = slot->bitmap_left;
  g.bearingY = slot->bitmap_top;
  const bool gray = bitmap.pixel_mode == FT_PIXEL_MODE_GRAY, mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
  if (!gray && !mono) return g;  // colour bitmaps and the like: metrics only
  g.width = static_cast<int>(bitmap.width);
  g.height = static_cast<int>(bitmap.rows);
  g.coverage.resize(size_t(g.width) * g.height);
  for (int y = 0; y < g.height; ++y) {
    // Rows lie pitch bytes apart, which can be more than the width needs and can be negative, so
    // the offset is worked out in a signed type.
    const unsigned char* row = bitmap.buffer + static_cast<long>(y) * bitmap.pitch;
    uint8_t* dst = &g.coverage[size_t(y) * g.width];
    // One-bit rows hold eight pixels a byte, leftmost in the highest bit: x = 10 reads byte 1 with
    // mask 0x20.
    for (int x = 0; x < g.width; ++x) dst[x] = gray ? row[x] : (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
  }
  return g;
}

// The bytes of each font file that some face still reads, by path: the sizes of one typeface
// share a single copy of the file instead of holding one each.
std::shared_ptr<const std::string> SharedFontBytes(const String& path) {
  static auto* files = new std::unordered_map<String, std::weak_ptr<const std::string>>;
  // The map holds weak pointers, so it keeps no file in memory; entries whose last face has gone
  // are swept here, and that file is read again when next asked for.
  for (auto it = files->begin(); it != files->end();) it = it->second.expired() ? files->erase(it) : std::next(it);
  if (auto it = files->find(path); it != files->end()) return it->second.lock();
  auto bytes = std::make_shared<std::string>();
  if (!ReadFileBytes(path, *bytes)) return nullptr;
  std::shared_ptr<const std::string> shared = std::move(bytes);
  (*files)[path] = shared;
  return shared;
}

}  // namespace

// A FreeType face over the font file's bytes, which it reads in place for as long as it lives.
struct Font::Face {
  std::shared_ptr<const std::string> bytes;
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ~Face() {
    // The face goes before the library that owns it, and both go before the bytes, since members
    // are destroyed only after this body has run.
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

Font::Font() : id_(g_nextFontId++) {}
Font::~Font() = default;

Ref<Font> Font::Load(const String& path, int pixelSize) {
  const std::string name = ToUtf8(path);
  if (pixelSize < 1 || pixelSize > kMaxPixelSize) {
    Warn(name + ": font size " + std::to_string(pixelSize) + " out of range");
    return nullptr;
  }
  auto face = std::make_unique<Face>();
  face->bytes = SharedFontBytes(path);
  if (!face->bytes) {
    Warn(name + ": cannot read font");
    return nullptr;
  }
  if (FT_Init_FreeType(&face->library)) {
    face->library = nullptr;
    Warn(name + ": cannot start the font renderer");
    return nullptr;
  }
  if (FT_New_Memory_Face(face->library, reinterpret_cast<const FT_Byte*>(face->bytes->data()),
                         static_cast<FT_Long>(face->bytes->size()), 0, &face->face)) {
    face->face = nullptr;
    Warn(name + ": not a font, or a corrupt one");
    return nullptr;
  }
  if (FT_Set_Pixel_Sizes(face->face, 0, static_cast<FT_UInt>(pixelSize))) {
    Warn(name + ": cannot size font to " + std::to_string(pixelSize) + " pixels");
    return nullptr;
  }
  Ref<Font> font(new Font());
  const FT_Size_Metrics& m = face->face->size->metrics;
  font->pixelSize_ = pixelSize;
  // The ascent is rounded up so that no part row is lost above the baseline, while the line height
  // is rounded to the nearest and kept at least 1: 650 gives 11, and a height of 800 gives 13.
  font->ascent_ = static_cast<int>((m.ascender + 63) >> 6);
  font->lineHeight_ = std::max(1, static_cast<int>((m.height + 32) >> 6));
  font->face_ = std::move(face);
  // The missing-character box; a font whose glyphs cannot be rendered at all is no use.
  if (FT_Load_Glyph(font->face_->face, 0, FT_LOAD_RENDER)) {
    Warn(name + ": corrupt font glyphs");
    return nullptr;
  }
  font->fallback_ = FromSlot(font->face_->face->glyph);
  return font;
}

Ref<Font> Font::BuiltIn() {
  static const Ref<Font> font = [] {
    namespace data = builtinfont;
    Ref<Font> f(new Font());
    f->pixelSize_ = data::kPixelSize;
    f->lineHeight_ = data::kLineHeight;
    f->ascent_ = data::kAscent;
    for (size_t i = 0; i < data::kGlyphCount; ++i) {
      const data::GlyphEntry& e = data::kGlyphs[i];
      Glyph g{e.width, e.height, e.bearingX, e.bearingY, e.advance, {}};
      const size_t n = size_t(g.width) * g.height;
      // The offset is tested first so that the unsigned subtraction cannot wrap, and subtracting
      // instead of adding offset and n avoids an overflow in the sum.
      if (e.offset > data::kCoverageSize || n > data::kCoverageSize - e.offset) ThrowArrayIndex();
      g.coverage.assign(data::kCoverage + e.offset, data::kCoverage + e.offset + n);
      f->cache_.emplace(e.code, std::move(g));
    }
    if (auto it = f->cache_.find(U'?'); it != f->cache_.end()) f->fallback_ = it->second;
    return f;
  }();
  return font;
}

int Font::LineHeight() const { return lineHeight_; }
int Font::Ascent() const { return ascent_; }

const Glyph* Font::GetGlyph(char32_t c) {
  if (auto it = cache_.find(c); it != cache_.end()) return &it->second;
  // The built-in font's cache is already complete, so a miss returns the shared fallback without
  // adding an entry.
  if (!face_) return &fallback_;
  return &Render(c);
}

const Glyph& Font::Render(char32_t c) {
  const FT_UInt index = FT_Get_Char_Index(face_->face, c);
  // Starts from the fallback, which stays when the font has no such character (index 0) or its
  // glyph fails to render; the result is cached either way, so a failure is not tried again.
  Glyph g = fallback_;
  if (index != 0 && FT_Load_Glyph(face_->face, index, FT_LOAD_RENDER) == 0) g = FromSlot(face_->face->glyph);
  return cache_.emplace(c, std::move(g)).first->second;
}

int Font::TextWidth(StringView text) {
  int widest = 0, line = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    // Joins a UTF-16 surrogate pair into one character: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
    // 0x1F600. A surrogate without its partner is measured as a character of its own.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    if (c == U'\n') {
      widest = std::max(widest, line);
      line = 0;
    } else if (c != U'\r') {
      line += GetGlyph(c)->advance;
    }
  }
  return std::max(widest, line);
}

int Font::TextHeight(StringView text) {
  // A line feed at the end opens another line, so "a\n" is two lines high.
  const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), u'\n'));
  return lines * LineHeight();
}

}  // namespace platform
