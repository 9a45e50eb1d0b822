#pragma once
// Glyphs of one font packed into textures (pages) as they are first drawn, so text draws as
// textured quads from a few textures and its width is the sum of the advances it was drawn with.
#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/Texture.h"

namespace platform {

class Font;

// The texture pages of one font's glyphs.
class GlyphAtlas {
public:
  // Where one glyph sits on its page and how it stands against the pen (page -1: nothing to draw).
  struct Entry {
    int page = -1;
    int width = 0, height = 0, bearingX = 0, bearingY = 0, advance = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  };

  explicit GlyphAtlas(bool filtered) : filtered_(filtered) {}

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
  Texture& Page(int page) { return *pages_[static_cast<size_t>(page)]; }

  // The atlas of a font on the current renderer (made on first use).
  static GlyphAtlas& For(Font& font);
  // Forgets every atlas (the renderer is being replaced).
  static void DropAll();

private:
  static constexpr char32_t kDirect = 256;
  // A font's first page starts small (most draw a few dozen glyphs) and doubles in place up to
  // kPageSize as glyphs arrive; further pages are made at kPageSize.
  static constexpr int kFirstPageSize = 128;
  static constexpr int kPageSize = 512;
  static constexpr int kPad = 1;  // empty texels around each glyph, so smooth scaling never reads a neighbour

  Entry Make(Font& font, char32_t c);
  bool Fits(int w, int h) const { return penX_ + w <= pageWidth_ && penY_ + h <= pageHeight_; }
  // Doubles the last page (its glyphs copied, their places rescaled); false when it is at full
  // size or cannot be read back.
  bool GrowLastPage();
  void AddPage(int needW, int needH, int least);

  bool filtered_;
  std::array<Entry, kDirect> direct_{};
  std::array<bool, kDirect> directSet_{};
  std::unordered_map<char32_t, Entry> others_;
  std::vector<std::unique_ptr<Texture>> pages_;
  int pageWidth_ = 0, pageHeight_ = 0;
  int penX_ = 0, penY_ = 0, rowHeight_ = 0;
  std::vector<uint32_t> scratch_;
};

}  // namespace platform
