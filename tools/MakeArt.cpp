// Draws the pictures of the shipped data folder: the logos, the loading screen's background, bar
// and cover, the four play backgrounds and the white particle pieces the code tints.
//   MakeArt <folder of the DejaVu fonts> <DataFolder to write into>
// Every picture is our own, drawn here from gradients, shapes and DejaVu text.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A colour with straight alpha, each channel 0..1.
struct Colour {
  float r = 0, g = 0, b = 0, a = 1;
};

// Takes colour channels as 0..255 but alpha as 0..1, so Rgb(0, 0, 0, 0.12f) is black at 12
// percent.
Colour Rgb(int r, int g, int b, float a = 1) { return {r / 255.0f, g / 255.0f, b / 255.0f, a}; }

// Gives x at t = 0 and y at t = 1. It does not clamp t, so callers keep it in range.
Colour Mix(const Colour& x, const Colour& y, float t) {
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

float Clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

// Eases from 0 at edge0 to 1 at edge1, flat at both ends. Smooth(0, 0.6, 0.15) has t = 0.25 and
// gives 0.0625 * 2.5, about 0.16. The edges must differ, as their difference is the divisor.
float Smooth(float edge0, float edge1, float v) {
  const float t = Clamp01((v - edge0) / (edge1 - edge0));
  return t * t * (3 - 2 * t);
}

// An RGBA picture being drawn, with "over" blending.
class Canvas {
public:
  Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w) * h) {}
  int W() const { return w_; }
  int H() const { return h_; }

  // Replaces the pixel, alpha included, without a bounds check; Blend is the one that accepts
  // points off the canvas.
  void Set(int x, int y, const Colour& c) { px_[Index(x, y)] = c; }

  void Blend(int x, int y, const Colour& c, float coverage) {
    // Points off the canvas are dropped, so glyphs may overhang the picture.
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    Colour& d = px_[Index(x, y)];
    const float a = Clamp01(c.a * coverage);
    const float outA = a + d.a * (1 - a);
    if (outA <= 0) {
      d = {};
      return;
    }
    // With straight alpha each colour counts by its own alpha, and the sum is divided by the
    // resulting alpha. White at 0.5 over opaque black gives 0.5 grey, still opaque; over a fully
    // clear pixel it stays pure white at alpha 0.5, with no dark fringe.
    d.r = (c.r * a + d.r * d.a * (1 - a)) / outA;
    d.g = (c.g * a + d.g * d.a * (1 - a)) / outA;
    d.b = (c.b * a + d.b * d.a * (1 - a)) / outA;
    d.a = outA;
  }

  // Fills every pixel from a function of its centre.
  template <typename F>
  void Paint(F colourAt) {
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) Set(x, y, colourAt(x + 0.5f, y + 0.5f));
  }

  // Blends a shape given by its signed distance (negative inside), with a one-pixel soft edge.
  template <typename F>
  void Shape(int x0, int y0, int x1, int y1, const Colour& c, F distance) {
    // The box only limits the work, and its right and bottom ends are exclusive. It must hold the
    // whole shape and its soft edge, or the shape is cut off straight.
    x0 = std::max(0, x0);
    y0 = std::max(0, y0);
    x1 = std::min(w_, x1);
    y1 = std::min(h_, y1);
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        // Coverage falls from 1 at half a pixel inside the outline to 0 at half a pixel outside; a
        // pixel centre right on the outline gets 0.5.
        const float cover = Clamp01(0.5f - distance(x + 0.5f, y + 0.5f));
        if (cover > 0) Blend(x, y, c, cover);
      }
  }

  bool SavePng(const std::filesystem::path& path) const {
    std::filesystem::create_directories(path.parent_path());
    FILE* f = std::fopen(path.string().c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by jumping back to this setjmp, so a failure in the calls below also
    // ends in this clean-up and returns false.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
      png_destroy_write_struct(&png, &info);
      std::fclose(f);
      return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w_), static_cast<png_uint_32>(h_), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // One row is converted at a time, four bytes a pixel. PNG stores straight alpha as Canvas
    // does, so the channels need no division or multiplication by it.
    std::vector<png_byte> row(static_cast<size_t>(w_) * 4);
    for (int y = 0; y < h_; ++y) {
      for (int x = 0; x < w_; ++x) {
        const Colour& c = px_[Index(x, y)];
        png_byte* p = &row[static_cast<size_t>(x) * 4];
        p[0] = ToByte(c.r);
        p[1] = ToByte(c.g);
        p[2] = ToByte(c.b);
        p[3] = ToByte(c.a);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only on closing, so a failed close counts as a failed
    // save.
    return std::fclose(f) == 0;
  }

private:
  // Pixels lie row by row from the top. The cast comes before the multiplication so that the
  // product is not formed in int.
  size_t Index(int x, int y) const { return static_cast<size_t>(y) * w_ + x; }
  static png_byte ToByte(float v) { return static_cast<png_byte>(std::lround(Clamp01(v) * 255.0f)); }

  int w_, h_;
  std::vector<Colour> px_;
};

// Signed distance to a rounded rectangle. Taking absolute offsets from the centre folds the four
// corners into one, and q is measured from the rectangle shrunk by the radius. For 40 x 20 with
// radius 5, the middle of the right side has qx = 5, qy = -5 and distance 0; the centre has -15
// and -5, which gives -10, its distance to the nearest side.
float RoundRectDistance(float px, float py, float x, float y, float w, float h, float radius) {
  const float cx = x + w / 2, cy = y + h / 2;
  const float qx = std::fabs(px - cx) - (w / 2 - radius);
  const float qy = std::fabs(py - cy) - (h / 2 - radius);
  const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
  return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

// The box is a little larger than the rectangle, because the casts drop fractions, the far ends
// are exclusive and the soft edge needs room.
void FillRoundRect(Canvas& c, float x, float y, float w, float h, float radius, const Colour& colour) {
  c.Shape(static_cast<int>(x) - 1, static_cast<int>(y) - 1, static_cast<int>(x + w) + 2, static_cast<int>(y + h) + 2,
          colour, [&](float px, float py) { return RoundRectDistance(px, py, x, y, w, h, radius); });
}

// The radius runs to the middle of the band: radius 170 with thickness 10 covers 165 to 175.
void Ring(Canvas& c, float cx, float cy, float radius, float thickness, const Colour& colour) {
  const int r = static_cast<int>(radius + thickness) + 2;
  c.Shape(static_cast<int>(cx) - r, static_cast<int>(cy) - r, static_cast<int>(cx) + r, static_cast<int>(cy) + r, colour,
          [&](float px, float py) { return std::fabs(std::hypot(px - cx, py - cy) - radius) - thickness / 2; });
}

void Disc(Canvas& c, float cx, float cy, float radius, const Colour& colour) {
  const int r = static_cast<int>(radius) + 2;
  c.Shape(static_cast<int>(cx) - r, static_cast<int>(cy) - r, static_cast<int>(cx) + r, static_cast<int>(cy) + r, colour,
          [&](float px, float py) { return std::hypot(px - cx, py - cy) - radius; });
}

// A thick line segment with round ends.
void Thread(Canvas& c, float x0, float y0, float x1, float y1, float thickness, const Colour& colour) {
  // The padding leaves room for the round ends and the soft edge beyond both end points.
  const int pad = static_cast<int>(thickness) + 2;
  c.Shape(static_cast<int>(std::min(x0, x1)) - pad, static_cast<int>(std::min(y0, y1)) - pad,
          static_cast<int>(std::max(x0, x1)) + pad, static_cast<int>(std::max(y0, y1)) + pad, colour,
          [&](float px, float py) {
            const float dx = x1 - x0, dy = y1 - y0;
            const float len2 = dx * dx + dy * dy;
            // t is the nearest place on the segment, 0 at the start and 1 at the end. Clamping it
            // is what rounds the ends, since points beyond an end measure to that end point. A
            // segment of no length takes t = 0 and becomes a dot.
            const float t = len2 > 0 ? Clamp01(((px - x0) * dx + (py - y0) * dy) / len2) : 0;
            return std::hypot(px - (x0 + t * dx), py - (y0 + t * dy)) - thickness / 2;
          });
}

// DejaVu text through FreeType, laid out on one line.
class TextPainter {
public:
  TextPainter() { ok_ = FT_Init_FreeType(&lib_) == 0; }
  ~TextPainter() {
    // The face belongs to the library, so it is released first.
    if (face_) FT_Done_Face(face_);
    if (ok_) FT_Done_FreeType(lib_);
  }
  // A copy would release the same FreeType handles twice.
  TextPainter(const TextPainter&) = delete;
  TextPainter& operator=(const TextPainter&) = delete;

  // Switches to another font and size, releasing the previous face. It must have returned true
  // before Width or the drawing methods run, as they use face_ without checking it.
  bool Use(const std::string& file, int pixelSize) {
    if (!ok_) return false;
    if (face_) FT_Done_Face(face_);
    face_ = nullptr;
    if (FT_New_Face(lib_, file.c_str(), 0, &face_)) return false;
    // A width of 0 tells FreeType to use the height for both.
    return FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(pixelSize)) == 0;
  }

  // Adds up the advances in whole pixels: FreeType gives them in 1/64 pixel, so 1600 >> 6 is 25.
  // Each byte is taken as one character code, so the text should be ASCII. Glyphs that fail to
  // load are skipped here and in DrawCentred alike, and both step by the same advance, which keeps
  // the text centred.
  int Width(const std::string& text) {
    int width = 0;
    for (unsigned char ch : text) {
      if (FT_Load_Char(face_, ch, FT_LOAD_DEFAULT)) continue;
      width += static_cast<int>(face_->glyph->advance.x >> 6);
    }
    return width;
  }

  // Draws the text with its baseline at y, centred on cx.
  void DrawCentred(Canvas& c, const std::string& text, int cx, int baseline, const Colour& colour) {
    int x = cx - Width(text) / 2;
    for (unsigned char ch : text) {
      if (FT_Load_Char(face_, ch, FT_LOAD_RENDER)) continue;
      const FT_GlyphSlot g = face_->glyph;
      const FT_Bitmap& bm = g->bitmap;
      for (unsigned row = 0; row < bm.rows; ++row)
        for (unsigned col = 0; col < bm.width; ++col) {
          // Rows are pitch bytes apart, which may be more than the width. Each byte is a coverage
          // of 0 to 255. bitmap_top counts upwards from the baseline while y grows downwards,
          // hence the subtraction below.
          const unsigned char cover = bm.buffer[row * static_cast<unsigned>(bm.pitch) + col];
          if (cover)
            c.Blend(x + g->bitmap_left + static_cast<int>(col), baseline - g->bitmap_top + static_cast<int>(row), colour,
                    cover / 255.0f);
        }
      x += static_cast<int>(g->advance.x >> 6);
    }
  }

  // The text with a soft drop shadow under it.
  void DrawTitle(Canvas& c, const std::string& text, int cx, int baseline, const Colour& colour) {
    // Three faint copies, the farthest first, build up the shadow: where all overlap, the ground
    // keeps 0.88 cubed of its light, so it is about 32 percent darker. The text itself must come
    // last to lie on top.
    for (int d = 6; d >= 2; d -= 2) DrawCentred(c, text, cx + d, baseline + d, Rgb(0, 0, 0, 0.12f));
    DrawCentred(c, text, cx, baseline, colour);
  }

private:
  bool ok_ = false;
  FT_Library lib_ = nullptr;
  FT_Face face_ = nullptr;
};

// A soft vertical gradient with a light glow at (gx, gy) and a darkened rim.
Colour Backdrop(float x, float y, float w, float h, const Colour& top, const Colour& bottom, const Colour& glow, float gx,
                float gy) {
  Colour c = Mix(top, bottom, y / h);
  // Offsets are divided by the picture's width and height, so the glow is an ellipse in the
  // picture's proportions. It is 55 percent strong at its centre and gone at 0.6.
  const float d = std::hypot((x - gx) / w, (y - gy) / h);
  c = Mix(c, glow, 0.55f * (1 - Smooth(0.0f, 0.6f, d)));
  // A corner lies 0.71 from the middle, where Smooth gives about 0.71 and the darkening is about
  // 25 percent; the middle of a side, at 0.5, darkens by under 2 percent.
  const float rim = Smooth(0.45f, 0.85f, std::hypot(x / w - 0.5f, y / h - 0.5f));
  return Mix(c, Rgb(0, 0, 0), 0.35f * rim);
}

// Criss-crossing threads: the woven motif of the game.
void Weave(Canvas& c, float x, float y, float w, float h, int count, float thickness, const std::vector<Colour>& palette) {
  // The vertical threads go down first and unbroken, each in the middle of its column: with x =
  // 850, w = 220 and count = 6 the first is at about 868. The palette must not be empty, as its
  // size is the divisor for the colour index.
  for (int i = 0; i < count; ++i) {
    const float t = (i + 0.5f) / count;
    const Colour& colour = palette[static_cast<size_t>(i) % palette.size()];
    Thread(c, x + t * w, y, x + t * w, y + h, thickness, colour);
  }
  for (int i = 0; i < count; ++i) {
    const float t = (i + 0.5f) / count;
    // The shift by 2 gives a horizontal thread another colour than the vertical one of the same
    // index, given the five thread colours.
    const Colour& colour = palette[static_cast<size_t>(i + 2) % palette.size()];
    // Over and under: the horizontal thread is broken where it passes under a vertical one.
    for (int j = 0; j < count; ++j) {
      // Where i + j is even nothing is drawn and the vertical thread stays on top; elsewhere a
      // piece one column wide covers it. Neighbouring crossings thus alternate along rows and
      // columns.
      if ((i + j) % 2 == 0) continue;
      const float x0 = x + static_cast<float>(j) / count * w;
      const float x1 = x + static_cast<float>(j + 1) / count * w;
      Thread(c, x0, y + t * h, x1, y + t * h, thickness, colour);
    }
  }
}

// Built on first use and shared by later calls. The loading bar blends between neighbours in this
// list, so it needs at least two colours, and their order is the order along the bar.
const std::vector<Colour>& ThreadColours() {
  static const std::vector<Colour> colours = {Rgb(214, 84, 72), Rgb(236, 184, 74), Rgb(92, 170, 112), Rgb(74, 134, 206),
                                              Rgb(164, 104, 196)};
  return colours;
}

bool Logo1(TextPainter& text, const std::string& fonts, const std::filesystem::path& out) {
  Canvas c(1920, 1080);
  c.Paint([&](float x, float y) {
    return Backdrop(x, y, 1920, 1080, Rgb(24, 22, 40), Rgb(12, 10, 22), Rgb(70, 56, 110), 960, 460);
  });
  Ring(c, 960, 420, 170, 10, Rgb(236, 224, 200));
  // The woven square shares the ring's centre (960, 420). Its half diagonal, about 156, stays
  // within the ring's inner edge at 165.
  Weave(c, 850, 310, 220, 220, 6, 14, ThreadColours());
  if (!text.Use(fonts + "/DejaVuSerif-Bold.ttf", 96)) return false;
  text.DrawTitle(c, "Quillmere", 960, 760, Rgb(236, 224, 200));
  if (!text.Use(fonts + "/DejaVuSans.ttf", 36)) return false;
  text.DrawCentred(c, "p r e s e n t s", 960, 840, Rgb(200, 190, 220));
  return c.SavePng(out / "Branding/Logos/Logo-1.png");
}

bool Logo2(TextPainter& text, const std::string& fonts, const std::filesystem::path& out) {
  Canvas c(1920, 1080);
  c.Paint([&](float x, float y) {
    return Backdrop(x, y, 1920, 1080, Rgb(40, 28, 44), Rgb(18, 12, 24), Rgb(150, 90, 90), 960, 540);
  });
  // Two equal bands, centred on x = 960, enclose the title and the line under it.
  Weave(c, 360, 250, 1200, 70, 24, 10, ThreadColours());
  Weave(c, 360, 760, 1200, 70, 24, 10, ThreadColours());
  if (!text.Use(fonts + "/DejaVuSerif-Bold.ttf", 150)) return false;
  text.DrawTitle(c, "Quillmere Tapestry", 960, 600, Rgb(250, 240, 220));
  if (!text.Use(fonts + "/DejaVuSerif-Italic.ttf", 44)) return false;
  text.DrawCentred(c, "a puzzle woven thread by thread", 960, 700, Rgb(230, 200, 170));
  return c.SavePng(out / "Branding/Logos/Logo-2.png");
}

bool LoadingScreen(TextPainter& text, const std::string& fonts, const std::filesystem::path& out) {
  const std::filesystem::path dir = out / "LoadingScreen";
  Canvas back(1920, 1080);
  back.Paint([&](float x, float y) {
    return Backdrop(x, y, 1920, 1080, Rgb(46, 40, 74), Rgb(20, 18, 36), Rgb(110, 90, 150), 960, 380);
  });
  Weave(back, 760, 140, 400, 400, 10, 16, ThreadColours());
  if (!text.Use(fonts + "/DejaVuSerif-Bold.ttf", 120)) return false;
  text.DrawTitle(back, "Quillmere Tapestry", 960, 720, Rgb(250, 240, 220));
  if (!back.SavePng(dir / "LoadingBack.png")) return false;

  // The frame around the bar: the bar (1024 x 147) sits 20 pixels inside it.
  Canvas frame(1064, 187);
  FillRoundRect(frame, 2, 2, 1060, 183, 26, Rgb(236, 224, 200, 0.95f));
  // The inner panel starts 10 pixels further in on each side, which leaves a light border of that
  // width.
  FillRoundRect(frame, 12, 12, 1040, 163, 18, Rgb(24, 20, 38, 0.92f));
  if (!frame.SavePng(dir / "BarBack.png")) return false;

  // The filling, drawn from its left edge as far as loading has got.
  Canvas bar(1024, 147);
  const std::vector<Colour>& colours = ThreadColours();
  bar.Paint([&](float x, float y) {
    // The band runs from 0 to 4 over five colours: at x = 640 it is 2.5, halfway between the third
    // and fourth. Capping i at size - 2 keeps i + 1 inside the list.
    const float band = x / 1024 * static_cast<float>(colours.size() - 1);
    const size_t i = std::min(colours.size() - 2, static_cast<size_t>(band));
    Colour col = Mix(colours[i], colours[i + 1], band - static_cast<float>(i));
    // The highlight peaks 35 percent of the way down and fades towards both edges, adding at most
    // 25 percent white.
    const float shine = 1 - std::fabs(y / 147 - 0.35f) * 1.4f;
    col = Mix(col, Rgb(255, 255, 255), 0.25f * Clamp01(shine));
    // A faint diagonal weave so the bar reads as cloth.
    const float stripe = std::fmod(x + y, 36.0f) < 18 ? 0.06f : 0.0f;
    return Mix(col, Rgb(0, 0, 0), stripe);
  });
  if (!bar.SavePng(dir / "Bar.png")) return false;

  // The cover that fades in at the end: black, stretched over the screen by its draw scale.
  Canvas cover(16, 16);
  cover.Paint([](float, float) { return Rgb(0, 0, 0); });
  return cover.SavePng(dir / "Cover.png");
}

bool Backgrounds(const std::filesystem::path& out) {
  struct Palette {
    Colour top, bottom, glow;
    float gx, gy;
  };
  // The glow positions are pixels of the 960 x 540 canvas below, not of the full screen.
  const Palette palettes[4] = {
      {Rgb(58, 84, 120), Rgb(26, 38, 62), Rgb(140, 170, 200), 300, 120},
      {Rgb(96, 64, 86), Rgb(40, 26, 40), Rgb(200, 140, 140), 660, 140},
      {Rgb(56, 92, 70), Rgb(22, 42, 32), Rgb(150, 200, 150), 480, 420},
      {Rgb(104, 86, 52), Rgb(44, 34, 20), Rgb(230, 200, 130), 200, 400},
  };
  // Half the workbench size, drawn at scale 2: soft pictures lose nothing by it.
  for (int n = 0; n < 4; ++n) {
    const Palette& p = palettes[n];
    Canvas c(960, 540);
    c.Paint([&](float x, float y) {
      Colour col = Backdrop(x, y, 960, 540, p.top, p.bottom, p.glow, p.gx, p.gy);
      // Broad, faint folds of cloth.
      const float fold = 0.5f + 0.5f * std::sin((x * 0.6f + y) / 540 * 6.28318f * 1.5f + n);
      // The sine makes 1.5 waves over the height, slanted by the share of x. Adding n shifts the
      // wave so the four pictures differ, and the folds lighten by 4 percent at most.
      return Mix(col, Rgb(255, 255, 255), 0.04f * fold);
    });
    const std::string name = "Backgrounds/Background-" + std::to_string(n + 1) + "/Background.png";
    if (!c.SavePng(out / name)) return false;
  }
  return true;
}

// White pieces: the particles take their colour from the code.
bool Particles(const std::filesystem::path& out) {
  const std::filesystem::path dir = out / "App/Particles";
  Canvas dot(32, 32);
  dot.Paint([](float x, float y) {
    const float d = std::hypot(x - 16, y - 16) / 16;
    // Alpha eases from 1 at the centre to 0 at 16 pixels, so the dot fades out before the
    // picture's edge and the corners stay clear.
    return Rgb(255, 255, 255, 1 - Smooth(0.0f, 1.0f, d));
  });
  if (!dot.SavePng(dir / "Dot.png")) return false;
  Canvas ring(32, 32);
  // A new canvas is opaque black, so it is first made clear. The clear pixels are white too, as
  // SavePng writes their colour along with alpha 0.
  ring.Paint([](float, float) { return Rgb(255, 255, 255, 0); });
  Ring(ring, 16, 16, 11, 4, Rgb(255, 255, 255));
  if (!ring.SavePng(dir / "Ring.png")) return false;
  Canvas star(32, 32);
  star.Paint([](float, float) { return Rgb(255, 255, 255, 0); });
  // The long arms end 3 pixels from the edge, which leaves room for their round ends of 1.5
  // pixels.
  Thread(star, 16, 3, 16, 29, 3, Rgb(255, 255, 255));
  Thread(star, 3, 16, 29, 16, 3, Rgb(255, 255, 255));
  Thread(star, 8, 8, 24, 24, 2, Rgb(200, 200, 200, 0.8f));
  Thread(star, 8, 24, 24, 8, 2, Rgb(200, 200, 200, 0.8f));
  // Drawn last, so it covers the spot where the greyer diagonals cross the white arms.
  Disc(star, 16, 16, 4, Rgb(255, 255, 255));
  return star.SavePng(dir / "Star.png");
}

}  // namespace

// Returns 2 for a wrong call and 1 for a failed picture. The chain of && stops at the first
// failure, and pictures saved before it stay on the disk.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: MakeArt <font folder> <data folder>\n");
    return 2;
  }
  const std::string fonts = argv[1];
  const std::filesystem::path out = argv[2];
  TextPainter text;
  const bool ok = Logo1(text, fonts, out) && Logo2(text, fonts, out) && LoadingScreen(text, fonts, out) &&
                  Backgrounds(out) && Particles(out);
  if (!ok) {
    std::fprintf(stderr, "MakeArt: could not draw or write a picture into %s\n", out.string().c_str());
    return 1;
  }
  return 0;
}
