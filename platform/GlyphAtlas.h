#pragma once
// Glyphs of one font packed into textures (pages) as they are first drawn, so text draws as
// textured quads from a few textures and its width is the sum of the advances it was drawn with.
// The fonts that scale alike share their pages: labels of two fonts drawn one after the other go
// to the renderer in one batch.
#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/Texture.h"

namespace platform {

class Font;

// Where one font's glyphs sit on the pages it shares with the fonts that scale alike.
class GlyphAtlas {
public:
  // Where one glyph sits on its page and how it stands against the pen (page -1: nothing to draw).
  struct Entry {
    int page = -1;
    int width = 0, height = 0, bearingX = 0, bearingY = 0, advance = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  };

  struct Book;
  explicit GlyphAtlas(Book& book) : book_(book) {}

  const Entry& Get(Font& font, char32_t c) {
    if (c < kDirect) {
      Entry& e = direct_[c];
      if (!directSet_[c]) {
        e = Make(font, c);
        directSet_[c] = true;
      }
      return e;
    }
    auto it = others_.find(c);
    if (it != others_.end()) return it->second;
    return others_.emplace(c, Make(font, c)).first->second;
  }
  Texture& Page(int page);

  // The atlas of a font on the current renderer (made on first use).
  static GlyphAtlas& For(Font& font);
  // Forgets every atlas (the renderer is being replaced).
  static void DropAll();

private:
  static constexpr char32_t kDirect = 256;
  // The first page starts small (most draw a few dozen glyphs) and doubles in place up to
  // kPageSize as glyphs arrive; further pages are made at kPageSize.
  static constexpr int kFirstPageSize = 128;
  static constexpr int kPageSize = 512;
  static constexpr int kPad = 1;  // empty texels around each glyph, so smooth scaling never reads a neighbour

  Entry Make(Font& font, char32_t c);
  // Halves the places of this font's glyphs on the page, which has doubled.
  void Rescale(int page);

  Book& book_;
  std::array<Entry, kDirect> direct_{};
  std::array<bool, kDirect> directSet_{};
  std::unordered_map<char32_t, Entry> others_;
};

}  // namespace platform
