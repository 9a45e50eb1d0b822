/*
 * Loads a system TrueType font and the built-in one, and checks their metrics, glyph bitmaps, text
 * measuring and failure handling. Expected text sizes are worked out from the font's own advances
 * and line height, so they do not depend on exact pixel values. Tests of sharing and corruption
 * write font bytes to a temporary folder and load them from there. Where a load must fail, a
 * Warnings object alive around it counts what the platform reports.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/Font.h"
#include "platform/Log.h"
#include "support/TempDir.h"

using namespace platform;

namespace {

const char* kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Counts platform warnings for the length of a test.
class Warnings {
public:
  // The sink holds a pointer to this object, so the destructor has to remove it. It puts in an
  // empty sink, not the previous one, so two of these must not overlap.
  Warnings() {
    SetWarnSink([this](const std::string&) { ++count; });
  }
  ~Warnings() { SetWarnSink({}); }
  int count = 0;
};

// Adds bare advances; TextWidth agreeing with this sum means it applies no kerning between
// letters.
int SumOfAdvances(Font& font, std::u32string_view text) {
  int sum = 0;
  for (char32_t c : text) sum += font.GetGlyph(c)->advance;
  return sum;
}

}  // namespace

TEST(Font, LoadsATrueTypeFontAtAPixelSize) {
  Ref<Font> font = Font::Load(FromUtf8(kSans), 16);
  ASSERT_TRUE(font);
  EXPECT_EQ(font->PixelSize(), 16);
  EXPECT_GE(font->LineHeight(), 16);
  EXPECT_LE(font->LineHeight(), 24);
  EXPECT_GT(font->Ascent(), 10);
  EXPECT_LT(font->Ascent(), font->LineHeight());

  const Glyph* h = font->GetGlyph(U'H');
  ASSERT_NE(h, nullptr);
  EXPECT_GT(h->width, 5);
  EXPECT_GE(h->height, 11);
  EXPECT_LE(h->bearingY, font->Ascent());
  // One coverage value per pixel, with no padding at the row ends.
  EXPECT_EQ(h->coverage.size(), size_t(h->width) * h->height);
  EXPECT_EQ(*std::max_element(h->coverage.begin(), h->coverage.end()), 255);  // the stems are solid
  EXPECT_EQ(font->GetGlyph(U'H'), h);                                          // cached
  EXPECT_TRUE(font->GetGlyph(U' ')->coverage.empty());
  EXPECT_GT(font->GetGlyph(U' ')->advance, 0);

  const int hello = font->TextWidth(u"Hello");
  EXPECT_EQ(hello, SumOfAdvances(*font, U"Hello"));
  EXPECT_GT(hello, 30);
  EXPECT_LT(hello, 60);
  EXPECT_GT(font->TextWidth(u"WWW"), font->TextWidth(u"iii"));
}

TEST(Font, MeasuresLinesAndCharactersOutsideTheBasicPlane) {
  Ref<Font> font = Font::Load(FromUtf8(kSans), 12);
  ASSERT_TRUE(font);
  const int line = font->LineHeight();
  // An empty text is still one line high. The width is that of the widest line, so "ab\nabc"
  // measures as "abc". In "abc\r\nab\n" the carriage return adds no width and the last newline
  // opens a third, empty line.
  const struct {
    const char16_t* text;
    int width, height;
  } cases[] = {
      {u"", 0, line},
      {u"ab", SumOfAdvances(*font, U"ab"), line},
      {u"ab\nabc", SumOfAdvances(*font, U"abc"), 2 * line},
      {u"abc\r\nab\n", SumOfAdvances(*font, U"abc"), 3 * line},
      {u"\U0001F600x", SumOfAdvances(*font, U"\U0001F600x"), line},  // one glyph for the surrogate pair
      // A high surrogate before a character that is no low one stands alone, as does that character.
      {u"\xD83D\uE001", font->GetGlyph(0xD83D)->advance + font->GetGlyph(0xE001)->advance, line},
      {u"\xD83D" u"a", font->GetGlyph(0xD83D)->advance + font->GetGlyph(U'a')->advance, line},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(font->TextWidth(c.text), c.width) << ToUtf8(c.text);
    EXPECT_EQ(font->TextHeight(c.text), c.height) << ToUtf8(c.text);
  }
}

TEST(Font, MissingCharactersGetTheFallbackGlyph) {
  Ref<Font> font = Font::Load(FromUtf8(kSans), 16);
  ASSERT_TRUE(font);
  const Glyph* missing = font->GetGlyph(U'\U0010FFFD');
  ASSERT_NE(missing, nullptr);
  EXPECT_GT(missing->advance, 0);
  EXPECT_FALSE(missing->coverage.empty());  // the font's missing-character box
  // Asking again gives the same glyph object, so a missing character is cached like a present one.
  EXPECT_EQ(font->GetGlyph(U'\U0010FFFD'), missing);
}

// Equal path and size still give separate fonts with separate ids; what sizes of one file share is
// its bytes, not the font object.
TEST(Font, EveryLoadIsItsOwnFont) {
  Ref<Font> a = Font::Load(FromUtf8(kSans), 16), b = Font::Load(FromUtf8(kSans), 16);
  ASSERT_TRUE(a && b);
  EXPECT_NE(a->Id(), b->Id());
  EXPECT_NE(a->Id(), Font::BuiltIn()->Id());
}

// The sizes of one typeface share the file's bytes: each still renders once the others are gone,
// and the file is read afresh when no font holds it any more.
TEST(Font, SizesOfOneFileShareItsBytesForAsLongAsAnyLives) {
  testsupport::TempDir dir;
  std::string sans;
  {
    std::ifstream in(kSans, std::ios::binary);
    sans.assign(std::istreambuf_iterator<char>(in), {});
  }
  const String path = FromUtf8(dir.Write("shared.ttf", sans));
  Ref<Font> small = Font::Load(path, 16), large = Font::Load(path, 32);
  ASSERT_TRUE(small && large);
  small = nullptr;
  // While a size of it lives, another size reads the bytes it holds, not the file again.
  dir.Write("shared.ttf", "no longer a font");
  // The font made here dies with this statement, which leaves `large` as the last holder of the
  // old bytes.
  EXPECT_TRUE(Font::Load(path, 24)) << "a size loaded while another lives read the file again";
  // Loaded from the installed path, so it has no part in the shared bytes and can serve as the
  // reference for `large`.
  Ref<Font> alone = Font::Load(FromUtf8(kSans), 32);
  ASSERT_TRUE(alone);
  for (char32_t c : std::u32string_view(U"Wg&@")) {
    const Glyph* got = large->GetGlyph(c);
    const Glyph* want = alone->GetGlyph(c);
    EXPECT_EQ(got->coverage, want->coverage) << static_cast<int>(c);
    EXPECT_EQ(got->advance, want->advance) << static_cast<int>(c);
  }
  // Now nothing holds the old bytes, so the next load has to read the spoiled file and fail.
  large = nullptr;
  dir.Write("shared.ttf", "no longer a font");
  Warnings warnings;
  EXPECT_FALSE(Font::Load(path, 16));
  EXPECT_EQ(warnings.count, 1);
}

TEST(Font, CorruptOrMissingFontsGiveNullAndAWarning) {
  testsupport::TempDir dir;
  std::string sans;
  {
    std::ifstream in(kSans, std::ios::binary);
    sans.assign(std::istreambuf_iterator<char>(in), {});
  }
  // The cuts and the scrambling below index far into the file, so a short or unread font has to
  // stop the test here.
  ASSERT_GT(sans.size(), 100000u);
  std::string scrambled = sans;
  // Leaves the 12-byte header intact and spoils the table directory behind it. Each byte really
  // changes: b * 7 + 3 equals b modulo 256 only if 6b + 3 is a multiple of 256, and that sum is
  // odd.
  for (size_t i = 12; i < 400; ++i) scrambled[i] = char(scrambled[i] * 7 + 3);
  // The last three cases carry an intact font, so it is the size alone that has to be refused:
  // zero, negative, or 1025.
  const struct {
    const char* name;
    std::string bytes;
    int size;
  } cases[] = {
      {"empty.ttf", "", 16},
      {"text.ttf", "this is not a font", 16},
      {"head.ttf", sans.substr(0, 12), 16},
      {"cut100.ttf", sans.substr(0, 100), 16},
      {"cut5000.ttf", sans.substr(0, 5000), 16},
      {"cuthalf.ttf", sans.substr(0, sans.size() / 2), 16},
      {"scrambled.ttf", scrambled, 16},
      {"size0.ttf", sans, 0},
      {"size-3.ttf", sans, -3},
      {"size1025.ttf", sans, 1025},
  };
  for (const auto& c : cases) {
    // A fresh counter for each case, so one warning too many cannot hide one too few elsewhere.
    Warnings warnings;
    EXPECT_FALSE(Font::Load(FromUtf8(dir.Write(c.name, c.bytes)), c.size)) << c.name;
    EXPECT_EQ(warnings.count, 1) << c.name;
  }
  Warnings warnings;
  EXPECT_FALSE(Font::Load(FromUtf8(dir.File("absent.ttf")), 16));
  EXPECT_EQ(warnings.count, 1);
}

TEST(Font, BuiltInFontIsSmallAndCoversAscii) {
  Ref<Font> font = Font::BuiltIn();
  ASSERT_TRUE(font);
  // Repeated calls give the same object, unlike Font::Load.
  EXPECT_EQ(Font::BuiltIn(), font);
  EXPECT_GT(font->LineHeight(), 6);
  EXPECT_LE(font->LineHeight(), 12);
  // The space sets the advance that each printable ASCII character below must share.
  const int advance = font->GetGlyph(U' ')->advance;
  EXPECT_GT(advance, 3);
  for (char32_t c = 33; c < 127; ++c) {
    const Glyph* g = font->GetGlyph(c);
    ASSERT_NE(g, nullptr);
    EXPECT_GT(g->width, 0) << char(c);
    EXPECT_GT(g->height, 0) << char(c);
    EXPECT_EQ(g->coverage.size(), size_t(g->width) * g->height) << char(c);
    EXPECT_EQ(g->advance, advance) << char(c);  // a monospaced font
    // Every glyph lies inside its line.
    EXPECT_LE(g->bearingY, font->Ascent()) << char(c);
    // Heights count upwards from the baseline, so a glyph's bottom is bearingY - height and the
    // line's bottom is ascent - line height. With an ascent of 9 and a line of 12, a glyph may
    // reach down to -3.
    EXPECT_GE(g->bearingY - g->height, font->Ascent() - font->LineHeight()) << char(c);
  }
  EXPECT_GT(font->GetGlyph(U'\u00E9')->height, font->GetGlyph(U'e')->height);  // Latin-1 accents too
  // Compares the bitmaps rather than the pointers: the fallback may be a glyph object of its own,
  // but it must look like the question mark.
  EXPECT_EQ(font->GetGlyph(U'\u4E00')->coverage, font->GetGlyph(U'?')->coverage);  // the fallback
  EXPECT_EQ(font->TextWidth(u"abc"), 3 * advance);
}
