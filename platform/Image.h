#pragma once
// Images the drawing layer draws: one or more equal frames (cut from a strip or grid of cells),
// each a texture, with a handle (the point of the frame drawn at the given position) and flags.
#include <memory>
#include <vector>

#include "platform/Object.h"
#include "platform/Pixmap.h"
#include "platform/String.h"
#include "platform/Texture.h"

namespace platform {

// Image flags as the data files give them; -1 asks for the defaults (filtered).
inline constexpr int kImageFiltered = 2;   // smooth (bilinear) scaling
inline constexpr int kImageMipMapped = 4;  // scaled smoothly as well: the renderer keeps no mipmaps
inline constexpr int kImageDefaultFlags = -1;

// A picture of one or more frames on the renderer.
class Image : public Object {
public:
  // Null for an empty pixmap. The pixels move into the texture when the caller gives them up.
  static Ref<Image> Create(Pixmap pixels, int flags = kImageDefaultFlags);
  // The same from pixels made ready off the drawing thread.
  static Ref<Image> Create(ReadyPixels ready, int flags = kImageDefaultFlags);
  // Frames of cellWidth x cellHeight cut row by row from the picture, cellCount of them starting
  // at cell firstCell. Null plus a warning when a cell would lie outside the picture.
  static Ref<Image> CreateFrames(const Pixmap& pixels, int cellWidth, int cellHeight, int firstCell, int cellCount,
                                 int flags = kImageDefaultFlags);
  // The picture decoders over a file or stream URL; Null plus a warning on failure.
  static Ref<Image> Load(StringView url, int flags = kImageDefaultFlags);
  static Ref<Image> LoadFrames(StringView url, int cellWidth, int cellHeight, int firstCell, int cellCount,
                               int flags = kImageDefaultFlags);

  int Width() const { return width_; }
  int Height() const { return height_; }
  int FrameCount() const { return static_cast<int>(frames_.size()); }
  int Flags() const { return flags_; }
  bool Filtered() const { return filtered_; }

  float HandleX() const { return handleX_; }
  float HandleY() const { return handleY_; }
  void SetHandle(float x, float y) {
    handleX_ = x;
    handleY_ = y;
  }
  // The handle at the middle (half the width and height, whole pixels).
  void MidHandle() { SetHandle(static_cast<float>(width_ / 2), static_cast<float>(height_ / 2)); }

  // The frame's texture; a frame outside the image is an index fault.
  Texture& FrameTexture(int frame) { return *At(frames_, frame); }
  // The frame's pixels (read back from the renderer when they live there); empty when lost.
  Pixmap GetPixmap(int frame = 0) { return FrameTexture(frame).ReadPixels(); }

private:
  Image(int width, int height, int flags);

  int width_ = 0;
  int height_ = 0;
  int flags_ = kImageDefaultFlags;
  bool filtered_ = true;
  float handleX_ = 0;
  float handleY_ = 0;
  std::vector<std::unique_ptr<Texture>> frames_;
};

}  // namespace platform
