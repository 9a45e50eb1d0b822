#pragma once
// Pictures on the renderer. A Texture holds its pixels in memory only until the renderer exists,
// then lives on the renderer alone; its pixels are read back through a target texture when needed
// (mask blending, pixmaps of images).
#include <SDL.h>

#include <cstdint>

#include "platform/Pixmap.h"

namespace platform {

// Pixels made ready for a texture away from the drawing thread: in the byte order the renderer
// stores without converting them (the GL renderer keeps red first; SDL's own renderer takes the
// pixmap's order), with their opacity already known, so that making the texture is a plain copy.
struct ReadyPixels {
  Pixmap pixels;        // ARGB, or with red and blue swapped when `redFirst`
  bool redFirst = false;
  bool opaque = false;
};
// Any thread: the ARGB pixmap in the given order.
ReadyPixels MakeReadyPixels(Pixmap argb, bool redFirst);

// One SDL texture of ARGB pixels, made as soon as a renderer exists.
class Texture {
public:
  Texture(Pixmap pixels, bool filtered);
  Texture(ReadyPixels ready, bool filtered);
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Filtered() const { return filtered_; }
  // Whether every pixel is fully opaque (a write of any other pixel ends it): drawn at full
  // alpha, such a picture blends to what a plain copy gives.
  bool Opaque() const { return opaque_; }

  // The texture on the current renderer; null while there is no renderer, or once the renderer it
  // was made on is gone.
  SDL_Texture* Get() {
    if (texture_ && generation_ == CurrentGeneration()) return texture_;
    return Make();
  }
  // A copy whose alpha is 255 where the pixel's alpha byte is at least `threshold`, else 0: what
  // mask blending draws. Made on first need and remade when the threshold changes.
  SDL_Texture* GetMasked(int threshold);

  // The pixels (from memory, or read back from the renderer). Empty when they are lost.
  Pixmap ReadPixels();
  // Writes a block of ARGB pixels (w x h, rows of w) at x, y.
  void Write(int x, int y, int w, int h, const uint32_t* pixels);

  // The pixel bytes of every texture (masked copies included) made and not yet let go, and how
  // many there are: what the renderer keeps for the program's pictures (benchmarks report it).
  static int64_t LiveBytes();
  static int LiveCount();

private:
  static uint64_t CurrentGeneration();
  SDL_Texture* Make();
  void Drop();
  void Count(int textures);  // textures of this one's size made (+) or let go (-)

  Pixmap pending_;  // the pixels while no texture holds them
  bool redFirst_ = false;  // pending_ and the texture hold red first instead of ARGB
  int width_ = 0;
  int height_ = 0;
  bool filtered_ = false;
  bool lost_ = false;
  bool opaque_ = false;
  SDL_Texture* texture_ = nullptr;
  SDL_Texture* masked_ = nullptr;
  int maskThreshold_ = -1;
  uint64_t generation_ = 0;
  int live_ = 0;  // of texture_ and masked_, how many are counted
};

}  // namespace platform
