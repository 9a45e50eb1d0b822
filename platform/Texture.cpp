#include "platform/Texture.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Display.h"
#include "platform/DrawBatch.h"
#include "platform/Log.h"

namespace platform {
namespace {

SDL_Texture* NewStaticTexture(SDL_Renderer* renderer, int w, int h, bool filtered, bool redFirst = false) {
  const Uint32 format = redFirst ? SDL_PIXELFORMAT_ABGR8888 : SDL_PIXELFORMAT_ARGB8888;
  SDL_Texture* t = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STATIC, w, h);
  if (!t) {
    Warn("Can't make a " + std::to_string(w) + " x " + std::to_string(h) + " texture: " + SDL_GetError());
    return nullptr;
  }
  SDL_SetTextureScaleMode(t, filtered ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  return t;
}

bool AllOpaque(const uint32_t* pixels, size_t count) {
  uint32_t alpha = 0xFF000000u;
  for (size_t i = 0; i < count; ++i) alpha &= pixels[i];
  return alpha == 0xFF000000u;
}

// ARGB to red first and back: the same swap of the red and blue bytes.
void SwapRedBlue(uint32_t* pixels, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const uint32_t p = pixels[i];
    pixels[i] = (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
  }
}

int64_t g_liveBytes = 0;
int g_liveCount = 0;

void CountBytes(int textures, int w, int h) {
  g_liveCount += textures;
  g_liveBytes += static_cast<int64_t>(textures) * w * h * 4;
}

// Large textures let go are kept a while for the next picture of their size and kind: the renderer
// clears a new texture's memory before it takes the pixels, a cost the strips of a scrolling
// picture would pay again for every strip that comes into reach. They still count as live.
struct Kept {
  SDL_Texture* texture;
  int width, height;
  bool filtered, redFirst;
  uint64_t generation;
};
constexpr int64_t kKeptFromBytes = int64_t{1} << 20;
constexpr size_t kKeptMost = 2;

std::vector<Kept>& KeptTextures() {
  // Never destroyed: textures let go by other statics at exit still come here.
  static std::vector<Kept>& kept = *new std::vector<Kept>;
  return kept;
}

bool Keepable(int w, int h) { return static_cast<int64_t>(w) * h * 4 >= kKeptFromBytes; }

// A kept texture of the size and kind, now the caller's; null when there is none.
SDL_Texture* TakeKept(int w, int h, bool filtered, bool redFirst) {
  std::vector<Kept>& kept = KeptTextures();
  const uint64_t now = DisplayGeneration();
  for (size_t i = 0; i < kept.size();) {
    const Kept k = kept[i];
    if (k.generation != now) {  // a replaced renderer took it
      CountBytes(-1, k.width, k.height);
      kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    if (k.width == w && k.height == h && k.filtered == filtered && k.redFirst == redFirst) {
      CountBytes(-1, k.width, k.height);
      kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(i));
      return k.texture;
    }
    ++i;
  }
  return nullptr;
}

void Keep(const Kept& k) {
  std::vector<Kept>& kept = KeptTextures();
  if (kept.size() == kKeptMost) {
    const Kept oldest = kept.front();
    if (oldest.generation == DisplayGeneration() && DisplayRenderer()) SDL_DestroyTexture(oldest.texture);
    CountBytes(-1, oldest.width, oldest.height);
    kept.erase(kept.begin());
  }
  kept.push_back(k);
  CountBytes(1, k.width, k.height);
}

}  // namespace

int64_t Texture::LiveBytes() { return g_liveBytes; }
int Texture::LiveCount() { return g_liveCount; }

void Texture::Count(int textures) {
  live_ += textures;
  CountBytes(textures, width_, height_);
}

uint64_t Texture::CurrentGeneration() { return DisplayGeneration(); }

ReadyPixels MakeReadyPixels(Pixmap argb, bool redFirst) {
  ReadyPixels ready;
  ready.opaque = !argb.pixels.empty() && AllOpaque(argb.pixels.data(), argb.pixels.size());
  if (redFirst) SwapRedBlue(argb.pixels.data(), argb.pixels.size());
  ready.redFirst = redFirst;
  ready.pixels = std::move(argb);
  return ready;
}

Texture::Texture(Pixmap pixels, bool filtered)
    : pending_(std::move(pixels)), width_(pending_.width), height_(pending_.height), filtered_(filtered) {
  opaque_ = !pending_.pixels.empty() && AllOpaque(pending_.pixels.data(), pending_.pixels.size());
  Make();
}

Texture::Texture(ReadyPixels ready, bool filtered)
    : pending_(std::move(ready.pixels)),
      redFirst_(ready.redFirst),
      width_(pending_.width),
      height_(pending_.height),
      filtered_(filtered),
      opaque_(ready.opaque) {
  Make();
}

Texture::~Texture() { Drop(); }

void Texture::Drop() {
  // A renderer that was replaced took its textures with it.
  bool kept = false;
  if (generation_ == CurrentGeneration() && DisplayRenderer()) {
    for (SDL_Texture* t : {texture_, masked_})
      if (t) ReleaseDrawTexture(t);
    if (texture_ && Keepable(width_, height_)) {
      Keep(Kept{texture_, width_, height_, filtered_, redFirst_, generation_});
      kept = true;
    }
    if (texture_ && !kept) SDL_DestroyTexture(texture_);
    if (masked_) SDL_DestroyTexture(masked_);
  }
  texture_ = nullptr;
  masked_ = nullptr;
  maskThreshold_ = -1;
  Count(-live_);
}

SDL_Texture* Texture::Make() {
  if (texture_) {
    Drop();
    lost_ = true;
  }
  if (lost_ || width_ <= 0 || height_ <= 0) return nullptr;
  SDL_Renderer* renderer = DisplayRenderer();
  if (!renderer) return nullptr;
  texture_ = Keepable(width_, height_) ? TakeKept(width_, height_, filtered_, redFirst_) : nullptr;
  if (texture_) {
    // As a new one comes: SDL's own copies may have left a tint on it.
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(texture_, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture_, 255);
  } else {
    texture_ = NewStaticTexture(renderer, width_, height_, filtered_, redFirst_);
  }
  if (!texture_) {
    lost_ = true;
    pending_ = Pixmap();
    return nullptr;
  }
  Count(1);
  SDL_UpdateTexture(texture_, nullptr, pending_.pixels.data(), width_ * 4);
  generation_ = CurrentGeneration();
  pending_ = Pixmap();
  return texture_;
}

Pixmap Texture::ReadPixels() {
  SDL_Texture* t = Get();
  if (!t) {
    if (lost_) return Pixmap();
    Pixmap out = pending_;
    if (redFirst_) SwapRedBlue(out.pixels.data(), out.pixels.size());
    return out;
  }
  SDL_Renderer* renderer = DisplayRenderer();
  Pixmap out(width_, height_);
  SDL_Texture* target =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width_, height_);
  if (!target) {
    Warn(std::string("Can't read a texture back: ") + SDL_GetError());
    return Pixmap();
  }
  SDL_Texture* previous = SDL_GetRenderTarget(renderer);
  SDL_SetRenderTarget(renderer, target);
  // Tints left by SDL's own rectangle copies must not colour what is read.
  SDL_SetTextureColorMod(t, 255, 255, 255);
  SDL_SetTextureAlphaMod(t, 255);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
  SDL_RenderCopy(renderer, t, nullptr, nullptr);
  if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, out.pixels.data(), width_ * 4) != 0) {
    Warn(std::string("Can't read a texture back: ") + SDL_GetError());
    out = Pixmap();
  }
  SDL_SetRenderTarget(renderer, previous);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, filtered_ ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  SDL_DestroyTexture(target);
  return out;
}

SDL_Texture* Texture::GetMasked(int threshold) {
  if (!Get()) return nullptr;
  if (masked_ && maskThreshold_ == threshold) return masked_;
  Pixmap pixels = ReadPixels();
  if (pixels.Empty()) return nullptr;
  for (uint32_t& p : pixels.pixels) p = ((p >> 24) >= static_cast<uint32_t>(threshold)) ? (p | 0xFF000000u) : (p & 0x00FFFFFFu);
  if (masked_) ReleaseDrawTexture(masked_);
  if (!masked_) {
    masked_ = NewStaticTexture(DisplayRenderer(), width_, height_, filtered_);
    if (!masked_) return nullptr;
    Count(1);
  }
  SDL_UpdateTexture(masked_, nullptr, pixels.pixels.data(), width_ * 4);
  maskThreshold_ = threshold;
  return masked_;
}

void Texture::Write(int x, int y, int w, int h, const uint32_t* pixels) {
  // Clipped to the texture, so a caller's slip cannot write outside it.
  int x0 = std::max(x, 0), y0 = std::max(y, 0);
  int x1 = std::min(x + w, width_), y1 = std::min(y + h, height_);
  if (x0 >= x1 || y0 >= y1) return;
  const uint32_t* first = pixels + static_cast<size_t>(y0 - y) * w + (x0 - x);
  for (int row = y0; row < y1 && opaque_; ++row)
    opaque_ = AllOpaque(first + static_cast<size_t>(row - y0) * w, static_cast<size_t>(x1 - x0));
  // A texture that keeps red first takes a swapped copy of the block.
  std::vector<uint32_t> swapped;
  int pitch = w;
  if (redFirst_) {
    swapped.resize(static_cast<size_t>(x1 - x0) * (y1 - y0));
    for (int row = y0; row < y1; ++row)
      std::copy_n(first + static_cast<size_t>(row - y0) * w, x1 - x0, &swapped[static_cast<size_t>(row - y0) * (x1 - x0)]);
    SwapRedBlue(swapped.data(), swapped.size());
    first = swapped.data();
    pitch = x1 - x0;
  }
  if (SDL_Texture* t = Get()) {
    SDL_Rect r{x0, y0, x1 - x0, y1 - y0};
    // Draws still queued with it were asked for before the write and must show the old pixels.
    ReleaseDrawTexture(t);
    SDL_UpdateTexture(t, &r, first, pitch * 4);
    maskThreshold_ = -1;  // the masked copy is stale now
    return;
  }
  if (pending_.Empty()) return;
  for (int row = y0; row < y1; ++row)
    std::copy(first + static_cast<size_t>(row - y0) * pitch, first + static_cast<size_t>(row - y0) * pitch + (x1 - x0),
              &pending_.At(x0, row));
}

}  // namespace platform
