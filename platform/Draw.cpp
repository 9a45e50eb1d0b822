#include "platform/Draw.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/Display.h"
#include "platform/DrawBatch.h"
#include "platform/DrawRecorder.h"
#include "platform/Font.h"
#include "platform/GlyphAtlas.h"

namespace platform {

struct KeptDrawsAccess {
  static void Add(KeptDraws& k, const KeptQuad& q) { k.quads_.push_back(q); }
  static void Break(KeptDraws& k) { k.broken_ = true; }
};

namespace {

// The run of draws being kept, if any, and the count of textures changed or let go: a kept quad
// names its texture, which must still hold the same pixels when it is queued again.
KeptDraws* g_keeping = nullptr;
int64_t g_textureChanges = 0;

void BreakKeeping() {
  if (g_keeping) KeptDrawsAccess::Break(*g_keeping);
}

// What the drawing state comes to on the renderer. Each part is worked out again only after a
// change to what it depends on: a sprite that changes its colour and alpha does not pay for the
// transform, the viewport or the trigonometry of an unchanged rotation.
enum : unsigned { kColorDirty = 1, kTransformDirty = 2, kClipDirty = 4, kAllDirty = 7 };

struct Derived {
  unsigned dirty = kAllDirty;
  int displayWidth = -1, displayHeight = -1;  // the display the parts were worked out for
  float toPixelX = 1, toPixelY = 1;  // virtual units to pixels
  float ix = 1, iy = 0, jx = 0, jy = 1;  // rotation and scale, already in pixels
  float rotation = 0, cosine = 1, sine = 0;  // the rotation the two were taken of
  SDL_Color color{255, 255, 255, 255};
  float alpha = 1;
  SDL_Rect clip{0, 0, 0, 0};
  bool clipEmpty = true;
};

// Never destroyed: textures released by other statics at exit still ask the batch about them.
DrawState& g_state = *new DrawState;
Derived& g_d = *new Derived;
DrawBatch& g_batch = *new DrawBatch;

constexpr float kRadiansPerDegree = 3.14159265358979323846f / 180.0f;

Uint8 Channel(int v) { return static_cast<Uint8>(std::clamp(v, 0, 255)); }

// The rotation and scale of a draw, in pixels. The sine and cosine are kept with the rotation they
// were taken of, so a run of draws at one angle takes them once.
void DeriveTurn(Derived& d, float rotation, float scaleX, float scaleY) {
  if (!(rotation == d.rotation)) {
    // In single precision, as the corners are: every sprite that turns pays for it.
    const float a = rotation * kRadiansPerDegree;
    d.cosine = std::cos(a);
    d.sine = std::sin(a);
    d.rotation = rotation;
  }
  const float c = d.cosine, sn = d.sine;
  d.ix = c * scaleX * d.toPixelX;
  d.iy = -sn * scaleY * d.toPixelX;
  d.jx = sn * scaleX * d.toPixelY;
  d.jy = c * scaleY * d.toPixelY;
}

// A value of 0 or more rounded to the nearest whole number, halves away from zero: what lround
// gives, without its call (the sum is exact in double precision, and truncation is the floor).
int RoundNonNegative(float v) { return static_cast<int>(static_cast<double>(v) + 0.5); }

// Inline: every sprite of a run derives its own colour.
[[gnu::always_inline]] inline void DeriveColor(Derived& d, int red, int green, int blue, float alpha) {
  d.alpha = std::isnan(alpha) ? 0.0f : std::clamp(alpha, 0.0f, 1.0f);
  d.color = SDL_Color{Channel(red), Channel(green), Channel(blue),
                      static_cast<Uint8>(RoundNonNegative(d.alpha * 255.0f))};
}

void Derive() {
  Derived& d = g_d;
  const DrawState& s = g_state;
  const int dw = DisplayWidth(), dh = DisplayHeight();
  if (dw != d.displayWidth || dh != d.displayHeight) {
    d.displayWidth = dw;
    d.displayHeight = dh;
    d.dirty |= kTransformDirty | kClipDirty;
  }
  float w = static_cast<float>(dw), h = static_cast<float>(dh);
  if (d.dirty & kTransformDirty) {
    d.toPixelX = (w > 0 && s.virtualWidth > 0) ? w / s.virtualWidth : 1.0f;
    d.toPixelY = (h > 0 && s.virtualHeight > 0) ? h / s.virtualHeight : 1.0f;
    DeriveTurn(d, s.rotation, s.scaleX, s.scaleY);
  }
  if (d.dirty & kColorDirty) DeriveColor(d, s.red, s.green, s.blue, s.alpha);
  if (d.dirty & kClipDirty) {
    // The viewport's edges land on the nearest pixel edges, inside the display.
    const Viewport& v = s.viewport;
    long left = std::lround(v.x * d.toPixelX), top = std::lround(v.y * d.toPixelY);
    long right = std::lround((static_cast<double>(v.x) + v.width) * d.toPixelX);
    long bottom = std::lround((static_cast<double>(v.y) + v.height) * d.toPixelY);
    left = std::max(left, 0L);
    top = std::max(top, 0L);
    right = std::min(right, static_cast<long>(w));
    bottom = std::min(bottom, static_cast<long>(h));
    d.clipEmpty = right <= left || bottom <= top;
    d.clip = SDL_Rect{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                      static_cast<int>(bottom - top)};
  }
  d.dirty = 0;
}

// Whether the derived state must be worked out again: a change of state, or a display of another
// size than the one it was worked out for.
bool Stale() {
  return g_d.dirty != 0 || DisplayWidth() != g_d.displayWidth || DisplayHeight() != g_d.displayHeight;
}

// The renderer to draw on with the derived state up to date, or null when nothing can be drawn.
SDL_Renderer* Target() {
  SDL_Renderer* r = DisplayRenderer();
  if (!r) return nullptr;
  if (Stale()) Derive();
  return g_d.clipEmpty ? nullptr : r;
}

void Changed(unsigned parts) { g_d.dirty |= parts; }

void Record(DrawOp op, std::initializer_list<float> args, const Ref<Image>& image = nullptr, int frame = 0,
            StringView text = {}) {
  DrawRecorder* rec = DrawRecorder::Active();
  if (!rec) return;
  DrawCall call;
  call.op = op;
  call.args.assign(args.begin(), args.end());
  call.image = image;
  call.frame = frame;
  call.text = String(text);
  call.state = g_state;
  rec->Record(std::move(call));
}

// How a texture is drawn under the current blend mode.
struct Pass {
  SDL_Texture* texture = nullptr;
  SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
  SDL_Color color{255, 255, 255, 255};
  bool skip = false;
};

SDL_BlendMode ModeOf(int blend) {
  switch (blend) {
    case kSolidBlend: return SDL_BLENDMODE_NONE;
    case kLightBlend: return SDL_BLENDMODE_ADD;
    case kShadeBlend: return SDL_BLENDMODE_MOD;
    default: return SDL_BLENDMODE_BLEND;
  }
}

// Mask blending draws a pixel when texture alpha times drawing alpha reaches 0.5, unblended: a copy
// of the texture with its alpha cut to 0 or 255 at the matching threshold, drawn opaque.
int MaskThreshold(float alpha) {
  if (alpha < 0.5f) return 256;
  int t = static_cast<int>(std::ceil(127.5f / alpha));
  while (t > 0 && (t - 1) * alpha >= 127.5f) --t;
  while (t < 256 && t * alpha < 127.5f) ++t;
  return t;
}

Pass PassFor(Texture* texture) {
  Pass p;
  p.color = g_d.color;
  if (g_state.blend == kMaskBlend) {
    p.color.a = 255;
    if (!texture) {
      p.blend = SDL_BLENDMODE_NONE;
      p.skip = g_d.alpha < 0.5f;
      return p;
    }
    int threshold = MaskThreshold(g_d.alpha);
    p.skip = threshold > 255;
    if (!p.skip) p.texture = texture->GetMasked(threshold);
    p.skip = p.skip || !p.texture;
    return p;
  }
  p.blend = ModeOf(g_state.blend);
  // Blending or adding at alpha 0 changes nothing; such draws (faded-out objects) cost no fill.
  if (p.color.a == 0 && (p.blend == SDL_BLENDMODE_BLEND || p.blend == SDL_BLENDMODE_ADD)) {
    p.skip = true;
    return p;
  }
  if (texture) {
    p.texture = texture->Get();
    p.skip = !p.texture;
    // An opaque picture at full alpha blends to a plain copy, which the renderer fills faster
    // (it need not read what lies beneath).
    if (p.blend == SDL_BLENDMODE_BLEND && p.color.a == 255 && texture->Opaque()) p.blend = SDL_BLENDMODE_NONE;
  }
  return p;
}

// A quad given by its corners in local units (before rotation and scale) about the draw point
// (tx, ty) in virtual units, origin included.
[[gnu::always_inline]] inline void Quad(SDL_Renderer* r, const Derived& d, const Pass& p, float x0, float y0, float x1,
                                        float y1, float tx, float ty, float u0, float v0, float u1, float v1) {
  float bx = tx * d.toPixelX, by = ty * d.toPixelY;
  auto corner = [&](SDL_Vertex& out, float lx, float ly, float u, float w) {
    out.position.x = lx * d.ix + ly * d.iy + bx;
    out.position.y = lx * d.jx + ly * d.jy + by;
    out.color = p.color;
    out.tex_coord.x = u;
    out.tex_coord.y = w;
  };
  // Most draws join the newest group: their corners go straight into it.
  SDL_Vertex* v = g_batch.NewestQuad(p.texture, p.blend, d.clip);
  SDL_Vertex local[4];
  SDL_Vertex* out = v ? v : local;
  corner(out[0], x0, y0, u0, v0);
  corner(out[1], x1, y0, u1, v0);
  corner(out[2], x1, y1, u1, v1);
  corner(out[3], x0, y1, u0, v1);
  if (g_keeping) [[unlikely]] {
    KeptQuad kept{p.texture, p.blend, d.clip, {out[0], out[1], out[2], out[3]}, {}};
    kept.box = g_batch.QuadBox(kept.corners);
    KeptDrawsAccess::Add(*g_keeping, kept);
  }
  if (v)
    g_batch.CommitQuad();
  else
    g_batch.AddQuad(r, p.texture, p.blend, d.clip, local);
}

// The texture coordinate of the edge `texel` along a side of `size` texels. SDL's own renderer
// takes a coordinate back to its texel as the truncated product with the size: the quotient moves
// up to the next float where that product would fall short of the edge, so a rectangle of a
// larger texture (a packed picture) starts and ends on the texels it names.
float TexelEdge(float texel, float size) {
  float u = texel / size;
  while (u * size < texel) u = std::nextafter(u, 2.0f);
  return u;
}

void FrameQuad(const Ref<Image>& image, int frame, float x0, float y0, float x1, float y1, float tx, float ty,
               float u0, float v0, float u1, float v1) {
  SDL_Renderer* r = Target();
  if (!r) return;
  Pass p = PassFor(&image->FrameTexture(frame));
  if (p.skip) return;
  Quad(r, g_d, p, x0, y0, x1, y1, tx, ty, u0, v0, u1, v1);
}

}  // namespace

const DrawState& GetDrawState() { return g_state; }

void ResetDrawState() {
  g_batch.SetSoftwareRenderer(DisplayRendererName() == "software");
  g_state = DrawState();
  int w = DisplayWidth(), h = DisplayHeight();
  g_state.virtualWidth = static_cast<float>(w);
  g_state.virtualHeight = static_cast<float>(h);
  g_state.viewport = Viewport{0, 0, w, h};
  Changed(kAllDirty);
}

void SetColor(int red, int green, int blue) {
  if (red == g_state.red && green == g_state.green && blue == g_state.blue) return;
  g_state.red = red;
  g_state.green = green;
  g_state.blue = blue;
  Changed(kColorDirty);
}
void GetColor(int& red, int& green, int& blue) {
  red = g_state.red;
  green = g_state.green;
  blue = g_state.blue;
}
void SetAlpha(float alpha) {
  if (alpha == g_state.alpha) return;
  g_state.alpha = alpha;
  Changed(kColorDirty);
}
float GetAlpha() { return g_state.alpha; }
void SetBlend(int mode) { g_state.blend = mode; }
int GetBlend() { return g_state.blend; }
void SetRotation(float degrees) {
  if (degrees == g_state.rotation) return;
  g_state.rotation = degrees;
  Changed(kTransformDirty);
}
float GetRotation() { return g_state.rotation; }
void SetScale(float x, float y) {
  if (x == g_state.scaleX && y == g_state.scaleY) return;
  g_state.scaleX = x;
  g_state.scaleY = y;
  Changed(kTransformDirty);
}
void GetScale(float& x, float& y) {
  x = g_state.scaleX;
  y = g_state.scaleY;
}
void SetOrigin(float x, float y) {
  g_state.originX = x;
  g_state.originY = y;
}
void GetOrigin(float& x, float& y) {
  x = g_state.originX;
  y = g_state.originY;
}
void SetViewport(int x, int y, int width, int height) {
  g_state.viewport = Viewport{x, y, width, height};
  Changed(kClipDirty);
}
void GetViewport(int& x, int& y, int& width, int& height) {
  x = g_state.viewport.x;
  y = g_state.viewport.y;
  width = g_state.viewport.width;
  height = g_state.viewport.height;
}
void SetVirtualResolution(float width, float height) {
  if (!(width > 0) || !(height > 0)) return;
  g_state.virtualWidth = width;
  g_state.virtualHeight = height;
  Changed(kTransformDirty | kClipDirty);
}
float VirtualResolutionWidth() { return g_state.virtualWidth; }
float VirtualResolutionHeight() { return g_state.virtualHeight; }
void SetClsColor(int red, int green, int blue) {
  g_state.clsRed = red;
  g_state.clsGreen = green;
  g_state.clsBlue = blue;
}
void GetClsColor(int& red, int& green, int& blue) {
  red = g_state.clsRed;
  green = g_state.clsGreen;
  blue = g_state.clsBlue;
}
void SetLineWidth(float width) { g_state.lineWidth = width; }
float GetLineWidth() { return g_state.lineWidth; }
void SetFont(const Ref<Font>& font) { g_state.font = font; }
Ref<Font> GetFont() { return g_state.font; }

void PixelToVirtual(float px, float py, float& vx, float& vy) {
  if (Stale()) Derive();
  vx = px / g_d.toPixelX;
  vy = py / g_d.toPixelY;
}

void VirtualToPixel(float vx, float vy, float& px, float& py) {
  if (Stale()) Derive();
  px = vx * g_d.toPixelX;
  py = vy * g_d.toPixelY;
}

void Cls() {
  Record(DrawOp::Cls, {});
  BreakKeeping();
  SDL_Renderer* r = Target();
  if (!r) return;
  const SDL_Rect& c = g_d.clip;
  SDL_Color color{Channel(g_state.clsRed), Channel(g_state.clsGreen), Channel(g_state.clsBlue), 255};
  // A viewport of the whole output is cleared as such: the renderer then only marks its pixels
  // cleared instead of filling them, and whatever is still queued would be covered anyway.
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(r, &width, &height);
  if (c.x == 0 && c.y == 0 && c.w == width && c.h == height) {
    g_batch.Discard();
    SDL_SetRenderDrawColor(r, color.r, color.g, color.b, 255);
    SDL_RenderClear(r);
    return;
  }
  // SDL_RenderClear ignores the clip rectangle; the clear colour has to fill only the viewport.
  float x0 = static_cast<float>(c.x), y0 = static_cast<float>(c.y);
  float x1 = static_cast<float>(c.x + c.w), y1 = static_cast<float>(c.y + c.h);
  const SDL_Vertex v[4] = {SDL_Vertex{{x0, y0}, color, {0, 0}}, SDL_Vertex{{x1, y0}, color, {0, 0}},
                           SDL_Vertex{{x1, y1}, color, {0, 0}}, SDL_Vertex{{x0, y1}, color, {0, 0}}};
  g_batch.AddQuad(r, nullptr, SDL_BLENDMODE_NONE, c, v);
}

void DrawRect(float x, float y, float w, float h) {
  Record(DrawOp::Rect, {x, y, w, h});
  SDL_Renderer* r = Target();
  if (!r) return;
  Pass p = PassFor(nullptr);
  if (p.skip) return;
  Quad(r, g_d, p, 0, 0, w, h, x + g_state.originX, y + g_state.originY, 0, 0, 0, 0);
}

void DrawLine(float x1, float y1, float x2, float y2) {
  Record(DrawOp::Line, {x1, y1, x2, y2});
  BreakKeeping();
  SDL_Renderer* r = Target();
  if (!r) return;
  Pass p = PassFor(nullptr);
  if (p.skip) return;
  const Derived& d = g_d;
  // Both ends in pixels at pixel centres; rotation and scale act on the line about its start.
  float ax = (x1 + g_state.originX) * d.toPixelX + 0.5f, ay = (y1 + g_state.originY) * d.toPixelY + 0.5f;
  float dx = x2 - x1, dy = y2 - y1;
  float bx = ax + dx * d.ix + dy * d.iy, by = ay + dx * d.jx + dy * d.jy;
  float len = std::hypot(bx - ax, by - ay);
  float ux = 1, uy = 0;
  if (len > 1e-6f) {
    ux = (bx - ax) / len;
    uy = (by - ay) / len;
  }
  // Half a pixel past each end takes the end pixels in; the width stands across the line.
  float half = std::max(g_state.lineWidth, 1.0f) * 0.5f;
  float ex = ux * 0.5f, ey = uy * 0.5f, nx = -uy * half, ny = ux * half;
  const SDL_Vertex v[4] = {SDL_Vertex{{ax - ex + nx, ay - ey + ny}, p.color, {0, 0}},
                           SDL_Vertex{{bx + ex + nx, by + ey + ny}, p.color, {0, 0}},
                           SDL_Vertex{{bx + ex - nx, by + ey - ny}, p.color, {0, 0}},
                           SDL_Vertex{{ax - ex - nx, ay - ey - ny}, p.color, {0, 0}}};
  g_batch.AddQuad(r, nullptr, p.blend, d.clip, v);
}

void DrawOval(float x, float y, float w, float h) {
  Record(DrawOp::Oval, {x, y, w, h});
  BreakKeeping();
  SDL_Renderer* r = Target();
  if (!r) return;
  Pass p = PassFor(nullptr);
  if (p.skip) return;
  const Derived& d = g_d;
  float rx = w * 0.5f, ry = h * 0.5f;
  // Enough rim points that no straight piece is longer than about a pixel and a half.
  float pixelRadius = std::hypot(d.ix, d.jx) * std::fabs(rx) + std::hypot(d.iy, d.jy) * std::fabs(ry);
  int segments = std::clamp(static_cast<int>(pixelRadius * 2.0f), 12, 512) & ~3;
  float bx = (x + g_state.originX) * d.toPixelX, by = (y + g_state.originY) * d.toPixelY;
  int* idx;
  SDL_Vertex* v = g_batch.Stage(segments + 1, segments * 3, &idx);
  auto place = [&](SDL_Vertex& out, float lx, float ly) {
    out.position.x = lx * d.ix + ly * d.iy + bx;
    out.position.y = lx * d.jx + ly * d.jy + by;
    out.color = p.color;
    out.tex_coord = {0, 0};
  };
  place(v[0], rx, ry);
  for (int i = 0; i < segments; ++i) {
    double t = 2.0 * 3.14159265358979323846 * i / segments;
    place(v[i + 1], rx + static_cast<float>(std::cos(t)) * rx, ry + static_cast<float>(std::sin(t)) * ry);
    idx[i * 3] = 0;
    idx[i * 3 + 1] = 1 + i;
    idx[i * 3 + 2] = 1 + (i + 1) % segments;
  }
  g_batch.Commit(r, nullptr, p.blend, d.clip);
}

namespace {

Font& CurrentFont() {
  if (Font* f = g_state.font.Get()) return *f;
  return *Font::BuiltIn();
}

}  // namespace

void DrawText(StringView text, float x, float y) {
  Record(DrawOp::Text, {x, y}, nullptr, 0, text);
  SDL_Renderer* r = Target();
  if (!r || text.empty()) return;
  Font& font = CurrentFont();
  GlyphAtlas& atlas = GlyphAtlas::For(font);
  float tx = x + g_state.originX, ty = y + g_state.originY;
  int penX = 0, penY = 0;
  int ascent = font.Ascent(), lineHeight = font.LineHeight();
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    if (c == U'\n') {
      penX = 0;
      penY += lineHeight;
      continue;
    }
    if (c == U'\r') continue;
    const GlyphAtlas::Entry& g = atlas.Get(font, c);
    if (g.page >= 0) {
      Pass p = PassFor(&atlas.Page(g.page));
      if (!p.skip) {
        float x0 = static_cast<float>(penX + g.bearingX), y0 = static_cast<float>(penY + ascent - g.bearingY);
        Quad(r, g_d, p, x0, y0, x0 + g.width, y0 + g.height, tx, ty, g.u0, g.v0, g.u1, g.v1);
      }
    }
    penX += g.advance;
  }
}

int TextWidth(StringView text) { return CurrentFont().TextWidth(text); }
int TextHeight(StringView text) { return CurrentFont().TextHeight(text); }

void DrawImage(const Ref<Image>& image, float x, float y, int frame) {
  Image& img = *image;
  if (frame < 0 || frame >= img.FrameCount()) ThrowArrayIndex();
  Record(DrawOp::Image, {x, y}, image, frame);
  float x0 = -img.HandleX(), y0 = -img.HandleY();
  FrameQuad(image, frame, x0, y0, x0 + img.Width(), y0 + img.Height(), x + g_state.originX, y + g_state.originY, 0,
            0, 1, 1);
}

void DrawImages(const Ref<Image>& image, int frame, int blend, const Sprite* sprites, size_t count) {
  if (count == 0) return;
  Image& img = *image;
  if (frame < 0 || frame >= img.FrameCount()) ThrowArrayIndex();
  SetBlend(blend);
  // A recorder logs every draw with its state, and a mask cuts the texture at each sprite's alpha:
  // those go one at a time.
  if (DrawRecorder::Active() || blend == kMaskBlend) {
    for (size_t i = 0; i < count; ++i) {
      const Sprite& s = sprites[i];
      SetAlpha(s.alpha);
      SetRotation(s.rotation);
      SetScale(s.scaleX, s.scaleY);
      SetColor(s.red, s.green, s.blue);
      DrawImage(image, s.x, s.y, frame);
    }
    return;
  }
  SDL_Renderer* r = Target();
  Texture& texture = img.FrameTexture(frame);
  if (SDL_Texture* const sdl = r ? texture.Get() : nullptr) {
    // Each sprite's turn and colour are worked out on a copy by the steps DrawImage takes, so the
    // corners come out the same to the bit; PassFor's choices, with the texture looked up once.
    Derived d = g_d;
    const SDL_BlendMode mode = ModeOf(blend);
    const bool fades = mode == SDL_BLENDMODE_BLEND || mode == SDL_BLENDMODE_ADD;
    const bool opaque = mode == SDL_BLENDMODE_BLEND && texture.Opaque();
    const float x0 = -img.HandleX(), y0 = -img.HandleY(), x1 = x0 + img.Width(), y1 = y0 + img.Height();
    const float ox = g_state.originX, oy = g_state.originY;
    for (size_t i = 0; i < count; ++i) {
      const Sprite& s = sprites[i];
      DeriveColor(d, s.red, s.green, s.blue, s.alpha);
      if (fades && d.color.a == 0) continue;
      Pass p;
      p.texture = sdl;
      p.blend = opaque && d.color.a == 255 ? SDL_BLENDMODE_NONE : mode;
      p.color = d.color;
      DeriveTurn(d, s.rotation, s.scaleX, s.scaleY);
      Quad(r, d, p, x0, y0, x1, y1, s.x + ox, s.y + oy, 0, 0, 1, 1);
    }
  }
  const Sprite& last = sprites[count - 1];
  SetAlpha(last.alpha);
  SetRotation(last.rotation);
  SetScale(last.scaleX, last.scaleY);
  SetColor(last.red, last.green, last.blue);
}

void DrawSubImageRect(const Ref<Image>& image, float x, float y, float w, float h, float sx, float sy, float sw,
                      float sh, float hx, float hy, int frame) {
  Image& img = *image;
  if (frame < 0 || frame >= img.FrameCount()) ThrowArrayIndex();
  Record(DrawOp::SubImage, {x, y, w, h, sx, sy, sw, sh, hx, hy}, image, frame);
  float iw = static_cast<float>(img.Width()), ih = static_cast<float>(img.Height());
  FrameQuad(image, frame, -hx, -hy, w - hx, h - hy, x + g_state.originX, y + g_state.originY, TexelEdge(sx, iw),
            TexelEdge(sy, ih), TexelEdge(sx + sw, iw), TexelEdge(sy + sh, ih));
}

void Flip(int sync) {
  Record(DrawOp::Flip, {static_cast<float>(sync)});
  FlushDrawing();
  PresentDisplay(sync);
}

Pixmap GrabPixmap(int x, int y, int width, int height) {
  Record(DrawOp::Grab, {static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                        static_cast<float>(height)});
  SDL_Renderer* r = DisplayRenderer();
  if (!r) return Pixmap();
  FlushDrawing();
  int x0 = std::max(x, 0), y0 = std::max(y, 0);
  int x1 = std::min(x + width, DisplayWidth()), y1 = std::min(y + height, DisplayHeight());
  if (x1 <= x0 || y1 <= y0) return Pixmap();
  Pixmap out(x1 - x0, y1 - y0);
  SDL_Rect rect{x0, y0, out.width, out.height};
  if (SDL_RenderReadPixels(r, &rect, SDL_PIXELFORMAT_ARGB8888, out.pixels.data(), out.width * 4) != 0)
    return Pixmap();
  for (uint32_t& p : out.pixels) p |= 0xFF000000u;
  return out;
}

Ref<Image> GrabImage(int x, int y, int width, int height, int flags) {
  return Image::Create(GrabPixmap(x, y, width, height), flags);
}

void FlushDrawing() {
  BreakKeeping();
  g_batch.Flush(DisplayRenderer());
}

void ReleaseDrawTexture(SDL_Texture* texture) {
  ++g_textureChanges;
  BreakKeeping();
  if (g_batch.Uses(texture)) FlushDrawing();
}

void DiscardDrawing() {
  ++g_textureChanges;
  BreakKeeping();
  g_batch.Discard();
  GlyphAtlas::DropAll();
  g_d.dirty = kAllDirty;
}

int64_t DrawBatchesFlushed() { return g_batch.Flushes(); }

namespace {

bool SameState(const DrawState& a, const DrawState& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha && a.blend == b.blend &&
         a.rotation == b.rotation && a.scaleX == b.scaleX && a.scaleY == b.scaleY && a.originX == b.originX &&
         a.originY == b.originY && a.viewport == b.viewport && a.virtualWidth == b.virtualWidth &&
         a.virtualHeight == b.virtualHeight && a.clsRed == b.clsRed && a.clsGreen == b.clsGreen &&
         a.clsBlue == b.clsBlue && a.lineWidth == b.lineWidth && a.font.Get() == b.font.Get();
}

// Through the setters, so that the derived state is worked out again for what changed.
void ApplyState(const DrawState& s) {
  SetColor(s.red, s.green, s.blue);
  SetAlpha(s.alpha);
  SetBlend(s.blend);
  SetRotation(s.rotation);
  SetScale(s.scaleX, s.scaleY);
  SetOrigin(s.originX, s.originY);
  if (!(s.viewport == g_state.viewport))
    SetViewport(s.viewport.x, s.viewport.y, s.viewport.width, s.viewport.height);
  if (s.virtualWidth != g_state.virtualWidth || s.virtualHeight != g_state.virtualHeight)
    SetVirtualResolution(s.virtualWidth, s.virtualHeight);
  SetClsColor(s.clsRed, s.clsGreen, s.clsBlue);
  SetLineWidth(s.lineWidth);
  if (s.font.Get() != g_state.font.Get()) SetFont(s.font);
}

}  // namespace

KeptDraws::KeptDraws() = default;

KeptDraws::~KeptDraws() {
  if (g_keeping == this) g_keeping = nullptr;
}

bool KeptDraws::Keep() {
  Drop();
  if (g_keeping || DrawRecorder::Active() || !DisplayRenderer()) return false;
  g_keeping = this;
  start_ = g_state;
  renderer_ = DisplayRenderer();
  displayWidth_ = DisplayWidth();
  displayHeight_ = DisplayHeight();
  textureChanges_ = g_textureChanges;
  return true;
}

void KeptDraws::EndKeep() {
  if (g_keeping != this) return;
  g_keeping = nullptr;
  kept_ = !broken_ && !DrawRecorder::Active() && textureChanges_ == g_textureChanges;
  if (!kept_) {
    Drop();
    return;
  }
  end_ = g_state;
}

bool KeptDraws::Replay() {
  if (!kept_ || DrawRecorder::Active() || textureChanges_ != g_textureChanges) return false;
  SDL_Renderer* r = DisplayRenderer();
  if (r != renderer_ || DisplayWidth() != displayWidth_ || DisplayHeight() != displayHeight_) return false;
  if (!SameState(g_state, start_)) return false;
  if (g_keeping)
    for (const KeptQuad& q : quads_) KeptDrawsAccess::Add(*g_keeping, q);
  // Each quad meets the queue as it did when drawn: a run of one kind goes into the newest group
  // whole while that group takes it, and a quad it does not take goes the way Quad sends it.
  const size_t count = quads_.size();
  size_t end = 0;  // where the run of quads of the kind of quad i ends
  for (size_t i = 0; i < count;) {
    const KeptQuad& q = quads_[i];
    if (i >= end) {
      end = i + 1;
      while (end < count && quads_[end].texture == q.texture && quads_[end].blend == q.blend &&
             quads_[end].clip.x == q.clip.x && quads_[end].clip.y == q.clip.y && quads_[end].clip.w == q.clip.w &&
             quads_[end].clip.h == q.clip.h)
        ++end;
    }
    if (const size_t taken = g_batch.AppendRun(&quads_[i], end - i)) {
      i += taken;
      continue;
    }
    // Not taken only where the newest group would not take it alone either.
    g_batch.AddQuad(r, q.texture, q.blend, q.clip, q.corners);
    ++i;
  }
  ApplyState(end_);
  return true;
}

void KeptDraws::Drop() {
  if (g_keeping == this) g_keeping = nullptr;
  quads_.clear();
  kept_ = false;
  broken_ = false;
}

}  // namespace platform
