/*
 * Writes pictures in many PNG, JPEG, BMP and TGA variants, decodes them and compares the pixels
 * with those each file was built from. The generators return the encoded bytes together with the
 * expected ARGB pixmap, and ExpectSame compares the two exactly, or within a tolerance for JPEG.
 * Damaged and oversized files are made by cutting or patching bytes of good ones; each has to
 * decode to an empty pixmap with a single warning. The encoder is tested by sending its output
 * back through the decoder. Warnings and the texture side limit are process-wide settings, so
 * tests put them back when they finish.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "Fixtures.h"
#include "platform/Files.h"
#include "platform/ImageDecode.h"
#include "platform/JpegEncode.h"
#include "platform/Log.h"
#include "support/TempDir.h"

using namespace platform;
using namespace mediatest;

namespace {

// Collects platform warnings for the length of a test.
class Warnings {
public:
  // The sink points at this object, so the destructor clears it. An empty sink replaces it, not an
  // earlier one, so only one of these may be alive at a time.
  Warnings() {
    SetWarnSink([this](const std::string& text) { lines.push_back(text); });
  }
  ~Warnings() { SetWarnSink({}); }
  std::vector<std::string> lines;
};

// True when the pixel and its eight neighbours agree: away from edges that JPEG's colour
// subsampling blurs.
bool InsideFlatArea(const Pixmap& p, int x, int y) {
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      // Clamping makes a neighbour outside the picture repeat the border pixel, so the borders are
      // not skipped for being borders. In 8-pixel squares, columns 7 and 8 are skipped where the
      // colours meet.
      const int nx = std::clamp(x + dx, 0, p.width - 1), ny = std::clamp(y + dy, 0, p.height - 1);
      if (p.At(nx, ny) != p.At(x, y)) return false;
    }
  return true;
}

// Exact with tolerance 0; a lossy comparison (tolerance > 0) looks only inside flat areas.
void ExpectSame(const Pixmap& got, const Pixmap& want, int tolerance, const std::string& name) {
  // A failed decode gives an empty pixmap and stops here, before At could read outside it. The
  // assertion leaves just this helper; the calling test goes on to its next picture.
  ASSERT_EQ(got.width, want.width) << name;
  ASSERT_EQ(got.height, want.height) << name;
  for (int y = 0; y < want.height; ++y)
    for (int x = 0; x < want.width; ++x) {
      if (tolerance > 0 && !InsideFlatArea(want, x, y)) continue;
      const uint32_t g = got.At(x, y), w = want.At(x, y);
      // Takes the four channels one by one, from blue in the low byte to alpha in the high one, so
      // an error in one cannot be masked by another.
      for (int shift = 0; shift < 32; shift += 8) {
        const int a = (g >> shift) & 0xFF, b = (w >> shift) & 0xFF;
        if (std::abs(a - b) > tolerance) {
          ADD_FAILURE() << name << " at " << x << "," << y << ": got " << std::hex << g << " want " << w;
          // The first wrong pixel is enough; a picture decoded wrongly throughout would otherwise
          // report each of its pixels.
          return;
        }
      }
    }
}

// ---- PNG -------------------------------------------------------------------------------------

struct PngCase {
  const char* name;
  int colorType, depth;
  // Transparency means a tRNS chunk and is acted on for palette and plain grey pictures; the other
  // colour types ignore it.
  bool interlaced, transparency;
};

// Fills the samples of a 7 x 5 picture (odd, so interlacing leaves partial passes) and the ARGB
// pixels a decoder must give for them.
PngSpec MakePng(const PngCase& c, Pixmap& expected) {
  PngSpec s;
  s.width = 7;
  s.height = 5;
  s.colorType = c.colorType;
  s.depth = c.depth;
  s.interlaced = c.interlaced;
  expected = Pixmap(s.width, s.height);
  const uint32_t colors[] = {0xFF0000, 0x00FF80, 0x2040C0, 0xFFFFFF, 0x123456, 0x808080, 0x000000, 0xA0B0C0};
  // Eight colours at most, fewer if the depth cannot index them: depth 2 gives 1 << 2 = 4, depths
  // 4 and 8 give 8.
  const int paletteSize = std::min(8, 1 << c.depth);
  if (c.colorType == PNG_COLOR_TYPE_PALETTE) {
    s.palette.assign(colors, colors + paletteSize);
    // Shorter than the palette on purpose of the format: PNG lets the alpha list stop early, and
    // entries beyond it are opaque. Entry 0 becomes clear, entry 1 half clear.
    if (c.transparency) s.paletteAlpha = {0, 128};
  }
  const int maxSample = (1 << c.depth) - 1;
  for (int y = 0; y < s.height; ++y) {
    std::vector<uint16_t> row;
    for (int x = 0; x < s.width; ++x) {
      // An 8-bit value that differs by position and channel, so swapped channels or rows show up.
      // At x = 1, y = 1, channel 3 it is (37 + 91 + 159) % 256 = 31.
      auto v8 = [&](int ch) { return static_cast<unsigned>((x * 37 + y * 91 + ch * 53) % 256); };
      // Multiplying by 257 repeats the byte in both halves, 31 (0x1F) becoming 0x1F1F, so a
      // decoder gets the same 8-bit value whether it drops the low byte or scales.
      auto sample = [&](unsigned v) { return static_cast<uint16_t>(c.depth == 16 ? v * 257 : v); };
      uint32_t& want = expected.At(x, y);
      switch (c.colorType) {
        case PNG_COLOR_TYPE_PALETTE: {
          const int index = (x + 2 * y) % paletteSize;
          row.push_back(static_cast<uint16_t>(index));
          const unsigned alpha = index < static_cast<int>(s.paletteAlpha.size()) ? s.paletteAlpha[index] : 255;
          want = alpha << 24 | colors[index];
          break;
        }
        case PNG_COLOR_TYPE_GRAY:
        case PNG_COLOR_TYPE_GRAY_ALPHA: {
          unsigned gray8;
          if (c.depth < 8) {
            const unsigned v = (x + 3 * y) % (maxSample + 1);
            row.push_back(static_cast<uint16_t>(v));
            // Stretches the sample to 0..255. The division is exact for depths 1, 2 and 4, since
            // 255 is a multiple of 1, 3 and 15: at depth 2, sample 2 becomes 2 * 255 / 3 = 170.
            gray8 = v * 255 / maxSample;
          } else {
            gray8 = v8(0);
            row.push_back(sample(gray8));
          }
          unsigned alpha = 255;
          if (c.colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
            // Uses channel number 3, as the RGBA branch does, so alpha does not simply repeat the
            // grey.
            alpha = v8(3);
            row.push_back(sample(alpha));
          }
          want = Argb(alpha, gray8, gray8, gray8);
          break;
        }
        default:
          for (int ch = 0; ch < 3; ++ch) row.push_back(sample(v8(ch)));
          if (c.colorType == PNG_COLOR_TYPE_RGB_ALPHA) row.push_back(sample(v8(3)));
          want = Argb(c.colorType == PNG_COLOR_TYPE_RGB_ALPHA ? v8(3) : 255, v8(0), v8(1), v8(2));
      }
    }
    s.rows.push_back(std::move(row));
  }
  if (c.colorType == PNG_COLOR_TYPE_GRAY && c.transparency) {
    // The grey of the top-left pixel is the transparent one: every pixel of that grey loses its alpha.
    s.transparentGray = s.rows[0][0];
    // Copied, not referenced: the loop's first change is to this very pixel, and later ones are
    // still compared with the old value. The colour bits stay; just the alpha goes.
    const uint32_t key = expected.At(0, 0);
    for (uint32_t& px : expected.pixels)
      if (px == key) px &= 0x00FFFFFF;
  }
  return s;
}

const PngCase kPngCases[] = {
    {"rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false},
    {"rgb8", PNG_COLOR_TYPE_RGB, 8, false, false},
    {"gray8", PNG_COLOR_TYPE_GRAY, 8, false, false},
    {"grayalpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false},
    {"palette8 tRNS", PNG_COLOR_TYPE_PALETTE, 8, false, true},
    {"palette2 tRNS", PNG_COLOR_TYPE_PALETTE, 2, false, true},
    {"palette4 interlaced", PNG_COLOR_TYPE_PALETTE, 4, true, false},
    {"gray1", PNG_COLOR_TYPE_GRAY, 1, false, false},
    {"gray2 tRNS", PNG_COLOR_TYPE_GRAY, 2, false, true},
    {"gray8 tRNS", PNG_COLOR_TYPE_GRAY, 8, false, true},
    {"gray16", PNG_COLOR_TYPE_GRAY, 16, false, false},
    {"grayalpha16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, false},
    {"rgb16", PNG_COLOR_TYPE_RGB, 16, false, false},
    {"rgba16 interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 16, true, false},
    {"rgba8 interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, true, false},
};

// ---- JPEG ------------------------------------------------------------------------------------

// Flat squares of four colours (8 x 8 unless told), which JPEG keeps nearly exactly away from their edges.
Pixmap Quadrants(int width = 16, int height = 16, int cell = 8) {
  // The cell's column parity picks between neighbours in this list and its row parity adds 2: x =
  // 9, y = 3 with cells of 8 gives 1 + 2 * 0 = 1, the green. Wider pictures repeat the pattern.
  const uint32_t colors[4] = {Argb(255, 200, 30, 30), Argb(255, 30, 200, 60), Argb(255, 40, 60, 210),
                              Argb(255, 240, 240, 240)};
  Pixmap p(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) p.At(x, y) = colors[(x / cell) % 2 + 2 * ((y / cell) % 2)];
  return p;
}

struct JpegFixture {
  std::string name, bytes;
  Pixmap expected;
};

// The expected pixels are those from before compression, so a comparison with them needs a
// tolerance.
std::vector<JpegFixture> JpegFixtures() {
  std::vector<JpegFixture> out;
  {
    const Pixmap want = Quadrants();
    std::vector<uint8_t> rgb;
    for (uint32_t px : want.pixels) rgb.insert(rgb.end(), {uint8_t(px >> 16), uint8_t(px >> 8), uint8_t(px)});
    out.push_back({"jpeg rgb", WriteJpeg(16, 16, 3, rgb, 95), want});
  }
  {
    Pixmap want(16, 8);
    std::vector<uint8_t> gray;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 16; ++x) {
        const uint8_t v = x < 8 ? 40 : 220;
        gray.push_back(v);
        want.At(x, y) = Argb(255, v, v, v);
      }
    out.push_back({"jpeg gray", WriteJpeg(16, 8, 1, gray, 95), want});
  }
  {
    // Adobe stores inverted inks: 255 means none. 255,127,255,255 is half magenta ink.
    Pixmap want(8, 8, Argb(255, 255, 127, 255));
    std::vector<uint8_t> cmyk;
    // With the black sample at 255, the other three pass straight through as red 255, green 127
    // and blue 255, which is the colour expected above.
    for (int i = 0; i < 64; ++i) cmyk.insert(cmyk.end(), {255, 127, 255, 255});
    out.push_back({"jpeg cmyk", WriteJpeg(8, 8, 4, cmyk, 95), want});
  }
  return out;
}

// ---- BMP -------------------------------------------------------------------------------------

// The ways of storing a BMP the tests write.
enum class BmpKind { Rgb24, Rgb32Alpha, Rgb32NoAlpha, Palette8, Masked32V4, Core24 };

std::string WriteBmp(const Pixmap& img, BmpKind kind, bool topDown) {
  const int bpp = kind == BmpKind::Rgb24 || kind == BmpKind::Core24 ? 24 : kind == BmpKind::Palette8 ? 8 : 32;
  // The header's size is what tells a BMP reader which layout follows: 12 bytes for the core
  // header, 40 for the common one, 108 for version 4.
  const uint32_t headerSize = kind == BmpKind::Core24 ? 12 : kind == BmpKind::Masked32V4 ? 108 : 40;
  // Palette: the picture's colours, but one fewer than used, so the last index lies past its end.
  std::vector<uint32_t> palette;
  if (kind == BmpKind::Palette8)
    for (uint32_t px : img.pixels)
      if (std::find(palette.begin(), palette.end(), px) == palette.end()) palette.push_back(px);
  // The opaque SmallPicture has six distinct colours, so five are stored and its last pixel
  // carries index 5, one past the end.
  const size_t storedColors = palette.empty() ? 0 : palette.size() - 1;
  // Rows are padded to a multiple of four bytes: three 24-bit pixels are 72 bits, (72 + 31) / 32 *
  // 4 = 12 bytes, of which 9 hold data.
  const size_t stride = (size_t(img.width) * bpp + 31) / 32 * 4;
  const uint32_t dataOffset = static_cast<uint32_t>(14 + headerSize + storedColors * 4);

  std::string s = "BM";
  PutLe32(s, static_cast<uint32_t>(dataOffset + stride * img.height));
  PutLe32(s, 0);
  PutLe32(s, dataOffset);
  PutLe32(s, headerSize);
  // The core header has 16-bit sizes and no way to mark the row order, so this kind has to be
  // written with topDown false.
  if (kind == BmpKind::Core24) {
    PutLe16(s, img.width);
    PutLe16(s, img.height);
    PutLe16(s, 1);
    PutLe16(s, 24);
  } else {
    PutLe32(s, img.width);
    // A negative height marks rows stored from the top: a height of 2 is written as 0xFFFFFFFE.
    PutLe32(s, static_cast<uint32_t>(topDown ? -img.height : img.height));
    PutLe16(s, 1);
    PutLe16(s, bpp);
    // A 3 announces the channel masks written below; 0 means plain uncompressed pixels.
    PutLe32(s, kind == BmpKind::Masked32V4 ? 3 : 0);
    PutLe32(s, static_cast<uint32_t>(stride * img.height));
    PutLe32(s, 2835);
    PutLe32(s, 2835);
    PutLe32(s, static_cast<uint32_t>(storedColors));
    PutLe32(s, 0);
    if (kind == BmpKind::Masked32V4) {
      // Red in the low byte, alpha in the high one: RGBA order in memory.
      for (uint32_t mask : {0x000000FFu, 0x0000FF00u, 0x00FF0000u, 0xFF000000u}) PutLe32(s, mask);
      // The 40 bytes of common fields and the four masks make 56; zeros fill the header up to its
      // declared 108.
      s.append(108 - 56, '\0');
    }
  }
  for (size_t i = 0; i < storedColors; ++i) PutLe32(s, palette[i] & 0xFFFFFF);
  for (int row = 0; row < img.height; ++row) {
    // Turns a row's place in the file into a row of the picture: bottom-up with height 2, file row
    // 0 is y = 1.
    const int y = topDown ? row : img.height - 1 - row;
    std::string line;
    for (int x = 0; x < img.width; ++x) {
      const uint32_t px = img.At(x, y);
      const char r = char(px >> 16), g = char(px >> 8), b = char(px), a = char(px >> 24);
      switch (kind) {
        case BmpKind::Rgb24:
        case BmpKind::Core24: line += {b, g, r}; break;
        case BmpKind::Rgb32Alpha: line += {b, g, r, a}; break;
        // The fourth byte is zero throughout while the expected picture is opaque: the decoder has
        // to read such a file as having no alpha, not as fully clear.
        case BmpKind::Rgb32NoAlpha: line += {b, g, r, '\0'}; break;
        case BmpKind::Masked32V4: line += {r, g, b, a}; break;
        case BmpKind::Palette8:
          line += char(std::find(palette.begin(), palette.end(), px) - palette.begin());
          break;
      }
    }
    line.resize(stride, '\0');
    s += line;
  }
  return s;
}

// A 3 x 2 picture: 3 pixels of 24 bits need row padding.
Pixmap SmallPicture(bool withAlpha) {
  Pixmap p(3, 2);
  const uint32_t px[6] = {0xFF102030, 0x80FF0000, 0x4000FF00, 0xFF0000FF, 0x01FFFFFF, 0xFF000000};
  // Without alpha the colours stay and the pixels become opaque, matching what a format with no
  // alpha channel can give back.
  for (int i = 0; i < 6; ++i) p.pixels[i] = withAlpha ? px[i] : (px[i] | 0xFF000000u);
  return p;
}

// ---- TGA -------------------------------------------------------------------------------------

// Writes a true-colour TGA; RLE packs runs of equal pixels across row ends, as many writers do.
std::string WriteTga(const Pixmap& img, int bpp, bool rle, bool topDown, bool rightToLeft) {
  std::string s;
  // The id's length, which has to match the "id!" appended after the 18-byte header; pixel data
  // starts behind it.
  s += char(3);  // an image id the reader has to skip
  s += char(0);
  s += char(rle ? 10 : 2);
  s.append(5, '\0');
  PutLe16(s, 0);
  PutLe16(s, 0);
  PutLe16(s, img.width);
  PutLe16(s, img.height);
  s += char(bpp);
  // The descriptor byte: the low bits give the number of alpha bits, 0x20 says rows start at the
  // top, and 0x10 that pixels run from the right.
  s += char((bpp == 32 ? 8 : 0) | (topDown ? 0x20 : 0) | (rightToLeft ? 0x10 : 0));
  s += "id!";
  // The pixels in file order as one flat list, with flips already applied. Packing from this list
  // is what lets a packet run on past the end of a row.
  std::vector<uint32_t> order;
  for (int row = 0; row < img.height; ++row)
    for (int col = 0; col < img.width; ++col)
      order.push_back(img.At(rightToLeft ? img.width - 1 - col : col, topDown ? row : img.height - 1 - row));
  auto put = [&](uint32_t px) {
    s += {char(px), char(px >> 8), char(px >> 16)};
    if (bpp == 32) s += char(px >> 24);
  };
  if (!rle) {
    for (uint32_t px : order) put(px);
    return s;
  }
  for (size_t i = 0; i < order.size();) {
    size_t run = 1;
    while (i + run < order.size() && run < 128 && order[i + run] == order[i]) ++run;
    if (run > 1) {
      // The high bit marks a run and the low seven hold its length less one, so a packet covers 1
      // to 128 pixels and one stored pixel stands for them.
      s += char(0x80 | (run - 1));
      put(order[i]);
      i += run;
    } else {
      // A literal packet ends once a pixel equals the one before it, so it takes the first pixel
      // of the run that follows. Stored top-down, RunnyPicture's green pixel and the next one form
      // a literal of two; the six equal pixels after them form a run that crosses from row 1 into
      // row 2.
      size_t n = 1;
      while (i + n < order.size() && n < 128 && order[i + n] != order[i + n - 1]) ++n;
      s += char(n - 1);
      for (size_t k = 0; k < n; ++k) put(order[i + k]);
      i += n;
    }
  }
  return s;
}

// 5 x 3 with runs that cross row ends.
Pixmap RunnyPicture() {
  Pixmap p(5, 3, 0xFF336699);
  p.At(0, 0) = 0x80FF0000;
  p.At(4, 0) = 0xFF00FF00;
  p.At(2, 2) = 0x00000000;
  p.At(3, 2) = 0xFFFFFFFF;
  return p;
}

// ---- Every lossless fixture with the pixels it holds --------------------------------------------

struct Fixture {
  std::string name, bytes;
  Pixmap expected;
};

std::vector<Fixture> LosslessFixtures() {
  std::vector<Fixture> out;
  for (const PngCase& c : kPngCases) {
    Fixture f{std::string("png ") + c.name, {}, {}};
    // MakePng fills f.expected through its reference while it builds the samples, so file and
    // expectation come from one calculation.
    f.bytes = WritePng(MakePng(c, f.expected));
    out.push_back(std::move(f));
  }
  const struct {
    const char* name;
    BmpKind kind;
    // The alpha flag chooses the source picture and is set for the two kinds that really store
    // alpha.
    bool topDown, alpha;
  } bmps[] = {
      {"bmp 24 bottom-up", BmpKind::Rgb24, false, false},   {"bmp 24 top-down", BmpKind::Rgb24, true, false},
      {"bmp 32 alpha", BmpKind::Rgb32Alpha, true, true},    {"bmp 32 zero alpha", BmpKind::Rgb32NoAlpha, false, false},
      {"bmp 8 palette", BmpKind::Palette8, false, false},   {"bmp 32 masks", BmpKind::Masked32V4, false, true},
      {"bmp core 24", BmpKind::Core24, false, false},
  };
  for (const auto& b : bmps) {
    Pixmap img = SmallPicture(b.alpha);
    std::string bytes = WriteBmp(img, b.kind, b.topDown);
    if (b.kind == BmpKind::Palette8) img.pixels.back() = 0xFF000000;  // the index past the palette
    out.push_back({b.name, std::move(bytes), std::move(img)});
  }
  const struct {
    const char* name;
    int bpp;
    bool rle, topDown, rightToLeft;
  } tgas[] = {
      {"tga 24", 24, false, false, false},         {"tga 32 top-down", 32, false, true, false},
      {"tga 24 rle", 24, true, false, false},      {"tga 32 rle top-down", 32, true, true, false},
      {"tga 32 right-to-left", 32, false, false, true},
  };
  for (const auto& t : tgas) {
    Pixmap img = RunnyPicture();
    // A 24-bit file cannot hold alpha, so the picture is made opaque before it is both written and
    // kept as the expectation.
    if (t.bpp == 24)
      for (uint32_t& px : img.pixels) px |= 0xFF000000u;
    out.push_back({t.name, WriteTga(img, t.bpp, t.rle, t.topDown, t.rightToLeft), img});
  }
  return out;
}

}  // namespace

TEST(DecodeImage, LosslessFormatsGiveExactPixels) {
  Warnings warnings;
  // Tolerance 0 compares each pixel, alpha included. The name goes to the decoder and to the
  // failure message.
  for (const Fixture& f : LosslessFixtures()) ExpectSame(DecodeImage(f.bytes, f.name), f.expected, 0, f.name);
  EXPECT_TRUE(warnings.lines.empty());
}

TEST(DecodeImage, JpegPixelsWithinTolerance) {
  Warnings warnings;
  for (const JpegFixture& f : JpegFixtures()) ExpectSame(DecodeImage(f.bytes, f.name), f.expected, 6, f.name);
  EXPECT_TRUE(warnings.lines.empty());
}

// A foreign file has to give NotThisFormat, distinct from a decoded one. TGA is the delicate case:
// it has no signature at its start, so its decoder has to turn PNG and BMP away by what their
// bytes look like as a header.
TEST(DecodeImage, EachDecoderKnowsOnlyItsOwnFormat) {
  // The first lossless fixture is the plain 8-bit RGBA PNG; other tests take it by position too,
  // so the head of kPngCases matters.
  const Fixture png = LosslessFixtures().front();
  const std::string bmp = WriteBmp(SmallPicture(false), BmpKind::Rgb24, false);
  Pixmap out;
  std::string error;
  EXPECT_EQ(DecodeJpeg(png.bytes, out, error), DecodeResult::NotThisFormat);
  EXPECT_EQ(DecodeBmp(png.bytes, out, error), DecodeResult::NotThisFormat);
  EXPECT_EQ(DecodeTga(png.bytes, out, error), DecodeResult::NotThisFormat);
  EXPECT_EQ(DecodeTga(bmp, out, error), DecodeResult::NotThisFormat);
  EXPECT_EQ(DecodePng(bmp, out, error), DecodeResult::NotThisFormat);
  EXPECT_EQ(DecodeBmp(bmp, out, error), DecodeResult::Decoded);
}

TEST(DecodeImage, TruncatedPicturesGiveEmptyAndAWarning) {
  std::vector<Fixture> all = LosslessFixtures();
  // The expected pixmap stays empty because just the bytes are used here.
  for (JpegFixture& j : JpegFixtures()) all.push_back({j.name, j.bytes, {}});
  Warnings warnings;
  for (const Fixture& f : all) {
    const size_t n = f.bytes.size();
    // The cuts fall inside signatures, headers and pixel data. Removing 12 bytes takes exactly the
    // closing IEND chunk off a PNG, which must count as truncated although its pixels are
    // complete. The set drops cuts that coincide.
    for (size_t cut : std::set<size_t>{0, 1, 7, 17, n / 4, n / 2, n - 12, n - 1}) {
      if (cut >= n) continue;
      warnings.lines.clear();
      EXPECT_TRUE(DecodeImage(f.bytes.substr(0, cut), "cut.pic").Empty()) << f.name << " cut at " << cut;
      // Fatal, since the next line reads the first warning.
      ASSERT_EQ(warnings.lines.size(), 1u) << f.name << " cut at " << cut;
      EXPECT_NE(warnings.lines[0].find("cut.pic"), std::string::npos) << warnings.lines[0];
    }
  }
}

namespace {

// Rewrites a PNG's IHDR size (and its CRC) to claim another picture size.
std::string PngClaiming(std::string png, uint32_t width, uint32_t height) {
  // IHDR's data starts at byte 16, after the 8-byte signature, length and type; width and height
  // are stored high byte first.
  for (int i = 0; i < 4; ++i) {
    png[16 + i] = char(width >> (24 - 8 * i));
    png[20 + i] = char(height >> (24 - 8 * i));
  }
  // The checksum covers the 4 type bytes and 13 data bytes from offset 12. Making it anew means
  // the claimed size, not a bad CRC, is what the decoder meets.
  const uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17);
  for (int i = 0; i < 4; ++i) png[29 + i] = char(crc >> (24 - 8 * i));
  return png;
}

// Rewrites the frame header of a JPEG to claim another size.
std::string JpegClaiming(std::string jpeg, unsigned width, unsigned height) {
  // Finds the baseline frame header. Behind the marker come two length bytes and one for the
  // precision, so the height is at +5 and the width at +7, both high byte first.
  const size_t sof = jpeg.find("\xFF\xC0");
  jpeg[sof + 5] = char(height >> 8);
  jpeg[sof + 6] = char(height);
  jpeg[sof + 7] = char(width >> 8);
  jpeg[sof + 8] = char(width);
  return jpeg;
}

// Overwrites bytes in a copy and leaves the length alone, so the patch has to fit inside the
// string.
std::string Patched(std::string s, size_t at, std::initializer_list<uint8_t> bytes) {
  for (uint8_t b : bytes) s[at++] = char(b);
  return s;
}

}  // namespace

TEST(DecodeImage, RefusesAbsurdSizesAndCorruptData) {
  const std::string png = LosslessFixtures().front().bytes;
  const std::string jpeg = JpegFixtures().front().bytes;
  const std::string bmp = WriteBmp(SmallPicture(false), BmpKind::Rgb24, false);
  const std::string tga = WriteTga(RunnyPicture(), 24, false, false, false);
  std::string badCrc = png;
  // The chunk's data begins 4 bytes after its type, so this flips bits in the third data byte
  // while the stored CRC stays as it was.
  badCrc[badCrc.find("IDAT") + 6] ^= 0x55;
  // BMP fields are little-endian: 01 40 at offset 18 is a width of 16385, and FF BF FF FF at 22 is
  // a height of -16385. The height 0x80000000 has no positive counterpart in 32 bits, so a reader
  // cannot simply negate it. In a TGA, byte 2 is the picture type and the sizes start at byte 12.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"png wider than the limit", PngClaiming(png, 16385, 1)},
      {"png at the limit but with little data", PngClaiming(png, 16384, 16384)},
      {"png with a bad crc", badCrc},
      {"jpeg out of proportion", JpegClaiming(jpeg, 16000, 16000)},
      {"bmp wider than the limit", Patched(bmp, 18, {0x01, 0x40, 0, 0})},
      {"bmp taller than the limit top-down", Patched(bmp, 22, {0xFF, 0xBF, 0xFF, 0xFF})},
      {"bmp of the most negative height", Patched(bmp, 22, {0, 0, 0, 0x80})},
      {"bmp at the limit without data", Patched(bmp, 18, {0, 0x40, 0, 0, 0, 0x40, 0, 0})},
      {"bmp with 16-bit pixels", Patched(bmp, 28, {16, 0})},
      {"tga of 65535 squared", Patched(tga, 12, {0xFF, 0xFF, 0xFF, 0xFF})},
      {"tga colour-mapped", Patched(tga, 2, {1})},
      {"nothing", ""},
      {"text", "hello, this is not a picture at all"},
  };
  Warnings warnings;
  for (const auto& c : cases) {
    warnings.lines.clear();
    EXPECT_TRUE(DecodeImage(c.bytes, c.name).Empty()) << c.name;
    // Exactly one: a refusal is reported, and not once by each decoder that was tried.
    EXPECT_EQ(warnings.lines.size(), 1u) << c.name;
  }
}

TEST(DecodeImage, RefusesPicturesTooBigToShowBeforeDecodingTheirRows) {
  // Data enough that the size is not out of proportion to it: only the pixel count refuses these.
  const std::string plenty(1'100'000, '\0');
  const std::string png = LosslessFixtures().front().bytes;
  const std::string jpeg = JpegFixtures().front().bytes;
  const std::string bmp = WriteBmp(SmallPicture(false), BmpKind::Rgb24, false);
  const std::string tga = WriteTga(RunnyPicture(), 24, false, false, false);
  struct Case {
    const char* name;
    std::string bytes;
    int textureSide;  // the renderer's largest texture, 0 for none
    const char* why;
  };
  // 16384 squared is about 268 million pixels and 9000 squared 81 million, both over the limit.
  // With the padding, the larger ones claim about 244 pixels per byte. The last picture has just
  // 10,000 pixels but is 5000 wide, so the texture side of 4096 is what refuses it.
  const Case cases[] = {
      {"huge.png", PngClaiming(png, 16384, 16384) + plenty, 0, "has more than 64000000 pixels"},
      {"huge.jpg", JpegClaiming(jpeg, 9000, 9000) + plenty, 0, "has more than 64000000 pixels"},
      {"huge.bmp", Patched(bmp, 18, {0, 0x40, 0, 0, 0, 0x40, 0, 0}) + plenty, 0, "has more than 64000000 pixels"},
      {"huge.tga", Patched(tga, 12, {0, 0x40, 0, 0x40}) + plenty, 0, "has more than 64000000 pixels"},
      {"wide.png", PngClaiming(png, 5000, 2) + plenty, 4096, "larger than the renderer's largest texture of 4096"},
  };
  Warnings warnings;
  for (const Case& c : cases) {
    warnings.lines.clear();
    SetMaxTextureSide(c.textureSide);
    EXPECT_TRUE(DecodeImage(c.bytes, c.name).Empty()) << c.name;
    ASSERT_EQ(warnings.lines.size(), 1u) << c.name;
    // Searching backwards from position 0 can match just at the start, so this checks that the
    // warning begins with the picture's name.
    EXPECT_EQ(warnings.lines[0].rfind(std::string(c.name) + ": ", 0), 0u) << warnings.lines[0];
    EXPECT_NE(warnings.lines[0].find(c.why), std::string::npos) << warnings.lines[0];
  }
  // The limit outlives the test; 0 lifts it again so that later decodes are not refused because of
  // it.
  SetMaxTextureSide(0);
  // Within every limit a picture still decodes.
  SetMaxTextureSide(8192);
  EXPECT_FALSE(DecodeImage(png, "small.png").Empty());
  SetMaxTextureSide(0);
}

TEST(EncodeJpeg, RoundTripsThroughTheDecoder) {
  // Three cells wide and two high, so the third column repeats the colours of the first.
  const Pixmap picture = Quadrants(24, 16);
  const std::string bytes = EncodeJpeg(picture, 90);
  ASSERT_FALSE(bytes.empty());
  ExpectSame(DecodeImage(bytes), picture, 12, "encoded");
  // Out-of-range qualities clamp instead of failing.
  EXPECT_FALSE(DecodeImage(EncodeJpeg(picture, 0)).Empty());
  EXPECT_FALSE(DecodeImage(EncodeJpeg(picture, 1000)).Empty());
  // An empty picture gives an empty string rather than a JPEG without pixels.
  EXPECT_TRUE(EncodeJpeg(Pixmap(), 75).empty());
}

TEST(EncodeJpeg, SavesThroughTheAtomicWriter) {
  testsupport::TempDir dir;
  const String path = FromUtf8(dir.File("Screenshot-0001.jpg"));
  const Pixmap picture = Quadrants(32, 32, 16);
  ASSERT_TRUE(SaveJpeg(picture, path, 75));
  ExpectSame(LoadImageFile(path), picture, 12, "saved");
  // Set up after the successful save, so the count covers just the failing one.
  Warnings warnings;
  // The folder is not created on demand: the save returns false and warns once.
  EXPECT_FALSE(SaveJpeg(picture, FromUtf8(dir.File("missing/folder/x.jpg")), 75));
  EXPECT_EQ(warnings.lines.size(), 1u);
}

TEST(LoadImageFile, MissingFileWarnsWithItsName) {
  testsupport::TempDir dir;
  Warnings warnings;
  EXPECT_TRUE(LoadImageFile(FromUtf8(dir.File("nope.png"))).Empty());
  // Fatal, because the name is then looked for in the first warning.
  ASSERT_EQ(warnings.lines.size(), 1u);
  EXPECT_NE(warnings.lines[0].find("nope.png"), std::string::npos);
}
