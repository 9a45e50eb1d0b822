#include "platform/GlyphAtlas.h"

#include <algorithm>

#include "platform/Font.h"

namespace platform {
namespace {

std::unordered_map<uint64_t, std::unique_ptr<GlyphAtlas>>& Atlases() {
  static auto* atlases = new std::unordered_map<uint64_t, std::unique_ptr<GlyphAtlas>>;
  return *atlases;
}

int PageSide(int need, int least) {
  int side = least;
  while (side < need) side *= 2;
  return side;
}

}  // namespace

GlyphAtlas& GlyphAtlas::For(Font& font) {
  auto& atlases = Atlases();
  auto it = atlases.find(font.Id());
  if (it != atlases.end()) return *it->second;
  // The bitmap font stays crisp; typefaces scale smoothly.
  bool filtered = font.Id() != Font::BuiltIn()->Id();
  return *atlases.emplace(font.Id(), std::make_unique<GlyphAtlas>(filtered)).first->second;
}

void GlyphAtlas::DropAll() { Atlases().clear(); }

GlyphAtlas::Entry GlyphAtlas::Make(Font& font, char32_t c) {
  const Glyph* g = font.GetGlyph(c);
  Entry e;
  e.width = g->width;
  e.height = g->height;
  e.bearingX = g->bearingX;
  e.bearingY = g->bearingY;
  e.advance = g->advance;
  if (g->width <= 0 || g->height <= 0 ||
      g->coverage.size() < static_cast<size_t>(g->width) * static_cast<size_t>(g->height))
    return e;
  int needW = g->width + 2 * kPad, needH = g->height + 2 * kPad;
  if (pages_.empty()) {
    AddPage(needW, needH, kFirstPageSize);
  } else if (!Fits(needW, needH)) {
    if (penX_ + needW > pageWidth_) {
      penX_ = 0;
      penY_ += rowHeight_;
      rowHeight_ = 0;
    }
    while (!Fits(needW, needH) && GrowLastPage()) {
    }
    if (!Fits(needW, needH)) AddPage(needW, needH, kPageSize);
  }
  int x = penX_ + kPad, y = penY_ + kPad;
  scratch_.resize(static_cast<size_t>(g->width) * g->height);
  for (size_t i = 0; i < scratch_.size(); ++i) scratch_[i] = static_cast<uint32_t>(g->coverage[i]) << 24 | 0x00FFFFFFu;
  pages_.back()->Write(x, y, g->width, g->height, scratch_.data());
  penX_ += needW;
  rowHeight_ = std::max(rowHeight_, needH);
  e.page = static_cast<int>(pages_.size()) - 1;
  e.u0 = static_cast<float>(x) / pageWidth_;
  e.v0 = static_cast<float>(y) / pageHeight_;
  e.u1 = static_cast<float>(x + g->width) / pageWidth_;
  e.v1 = static_cast<float>(y + g->height) / pageHeight_;
  return e;
}

void GlyphAtlas::AddPage(int needW, int needH, int least) {
  pageWidth_ = PageSide(needW, least);
  pageHeight_ = PageSide(needH, least);
  pages_.push_back(std::make_unique<Texture>(Pixmap(pageWidth_, pageHeight_, 0x00FFFFFFu), filtered_));
  penX_ = penY_ = rowHeight_ = 0;
}

bool GlyphAtlas::GrowLastPage() {
  if (pages_.empty() || pageWidth_ >= kPageSize || pageHeight_ >= kPageSize) return false;
  const Pixmap old = pages_.back()->ReadPixels();
  if (old.width != pageWidth_ || old.height != pageHeight_) return false;
  const int width = pageWidth_ * 2, height = pageHeight_ * 2;
  Pixmap grown(width, height, 0x00FFFFFFu);
  for (int y = 0; y < old.height; ++y)
    std::copy_n(&old.pixels[static_cast<size_t>(y) * old.width], old.width, &grown.At(0, y));
  // The old texture lets go of any drawing still queued with it before it goes.
  pages_.back() = std::make_unique<Texture>(std::move(grown), filtered_);
  // Sides are powers of two, so halving the coordinates is exact.
  const int page = static_cast<int>(pages_.size()) - 1;
  auto rescale = [&](Entry& e) {
    if (e.page != page) return;
    e.u0 *= 0.5f;
    e.u1 *= 0.5f;
    e.v0 *= 0.5f;
    e.v1 *= 0.5f;
  };
  for (char32_t c = 0; c < kDirect; ++c)
    if (directSet_[c]) rescale(direct_[c]);
  for (auto& [c, e] : others_) rescale(e);
  pageWidth_ = width;
  pageHeight_ = height;
  return true;
}

}  // namespace platform
