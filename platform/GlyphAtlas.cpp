#include "platform/GlyphAtlas.h"

#include <algorithm>

#include "platform/Font.h"

namespace platform {

// The pages the fonts that scale alike share, filled in rows as glyphs arrive.
struct GlyphAtlas::Book {
  explicit Book(bool filtered) : filtered(filtered) {}
  bool Fits(int w, int h) const { return penX + w <= pageWidth && penY + h <= pageHeight; }
  // Doubles the last page (its glyphs copied, the places of every font's glyphs on it rescaled);
  // false when it is at full size or cannot be read back.
  bool GrowLastPage();
  void AddPage(int needW, int needH, int least);

  bool filtered;
  std::vector<std::unique_ptr<Texture>> pages;
  int pageWidth = 0, pageHeight = 0;
  int penX = 0, penY = 0, rowHeight = 0;
  std::vector<GlyphAtlas*> atlases;  // the fonts with glyphs on the pages
  std::vector<uint32_t> scratch;
};

namespace {

std::unordered_map<uint64_t, std::unique_ptr<GlyphAtlas>>& Atlases() {
  static auto* atlases = new std::unordered_map<uint64_t, std::unique_ptr<GlyphAtlas>>;
  return *atlases;
}

// The books by whether they scale smoothly.
std::array<std::unique_ptr<GlyphAtlas::Book>, 2>& Books() {
  static auto* books = new std::array<std::unique_ptr<GlyphAtlas::Book>, 2>;
  return *books;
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
  const bool filtered = font.Id() != Font::BuiltIn()->Id();
  std::unique_ptr<Book>& book = Books()[filtered ? 1 : 0];
  if (!book) book = std::make_unique<Book>(filtered);
  GlyphAtlas& atlas = *atlases.emplace(font.Id(), std::make_unique<GlyphAtlas>(*book)).first->second;
  book->atlases.push_back(&atlas);
  return atlas;
}

void GlyphAtlas::DropAll() {
  Atlases().clear();
  for (std::unique_ptr<Book>& book : Books()) book.reset();
}

Texture& GlyphAtlas::Page(int page) { return *book_.pages[static_cast<size_t>(page)]; }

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
  Book& b = book_;
  if (b.pages.empty()) {
    b.AddPage(needW, needH, kFirstPageSize);
  } else if (!b.Fits(needW, needH)) {
    if (b.penX + needW > b.pageWidth) {
      b.penX = 0;
      b.penY += b.rowHeight;
      b.rowHeight = 0;
    }
    while (!b.Fits(needW, needH) && b.GrowLastPage()) {
    }
    if (!b.Fits(needW, needH)) b.AddPage(needW, needH, kPageSize);
  }
  int x = b.penX + kPad, y = b.penY + kPad;
  b.scratch.resize(static_cast<size_t>(g->width) * g->height);
  for (size_t i = 0; i < b.scratch.size(); ++i)
    b.scratch[i] = static_cast<uint32_t>(g->coverage[i]) << 24 | 0x00FFFFFFu;
  b.pages.back()->Write(x, y, g->width, g->height, b.scratch.data());
  b.penX += needW;
  b.rowHeight = std::max(b.rowHeight, needH);
  e.page = static_cast<int>(b.pages.size()) - 1;
  e.u0 = static_cast<float>(x) / b.pageWidth;
  e.v0 = static_cast<float>(y) / b.pageHeight;
  e.u1 = static_cast<float>(x + g->width) / b.pageWidth;
  e.v1 = static_cast<float>(y + g->height) / b.pageHeight;
  return e;
}

void GlyphAtlas::Book::AddPage(int needW, int needH, int least) {
  pageWidth = PageSide(needW, least);
  pageHeight = PageSide(needH, least);
  pages.push_back(std::make_unique<Texture>(Pixmap(pageWidth, pageHeight, 0x00FFFFFFu), filtered));
  penX = penY = rowHeight = 0;
}

bool GlyphAtlas::Book::GrowLastPage() {
  if (pages.empty() || pageWidth >= kPageSize || pageHeight >= kPageSize) return false;
  const Pixmap old = pages.back()->ReadPixels();
  if (old.width != pageWidth || old.height != pageHeight) return false;
  const int width = pageWidth * 2, height = pageHeight * 2;
  Pixmap grown(width, height, 0x00FFFFFFu);
  for (int y = 0; y < old.height; ++y)
    std::copy_n(&old.pixels[static_cast<size_t>(y) * old.width], old.width, &grown.At(0, y));
  // The old texture lets go of any drawing still queued with it before it goes.
  pages.back() = std::make_unique<Texture>(std::move(grown), filtered);
  const int page = static_cast<int>(pages.size()) - 1;
  for (GlyphAtlas* atlas : atlases) atlas->Rescale(page);
  pageWidth = width;
  pageHeight = height;
  return true;
}

void GlyphAtlas::Rescale(int page) {
  // Sides are powers of two, so halving the coordinates is exact.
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
}

}  // namespace platform
