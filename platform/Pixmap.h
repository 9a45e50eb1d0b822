#pragma once
// A picture in memory: rows of 32-bit ARGB pixels (0xAARRGGBB), top row first. Decoders produce
// it, the drawing layer turns it into a texture, the font rasteriser and tests write into it.
#include <cstdint>
#include <vector>

namespace platform {

struct Pixmap {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // width * height

  Pixmap() = default;
  Pixmap(int w, int h, uint32_t fill = 0) : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}
  bool Empty() const { return width <= 0 || height <= 0; }
  uint32_t& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

inline constexpr uint32_t Argb(unsigned a, unsigned r, unsigned g, unsigned b) {
  return (a & 0xFFu) << 24 | (r & 0xFFu) << 16 | (g & 0xFFu) << 8 | (b & 0xFFu);
}

}  // namespace platform
