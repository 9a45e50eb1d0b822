/*
 * Builds images as lists of textures, from pixels in memory or from a picture file, whole or cut
 * into equal cells. The loaders decode the file and pass the pixels to the matching creator, and
 * empty pixels give null all along that path. Smooth scaling is settled once from the flags and
 * applied to each frame's texture.
 */
#include "platform/Image.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/ImageDecode.h"
#include "platform/Log.h"

namespace platform {
namespace {

// The default value is compared as a whole, so it means smooth scaling whatever bits it has; other
// flags need the filtered or the mipmapped bit.
bool FilteredBy(int flags) { return flags == kImageDefaultFlags || (flags & (kImageFiltered | kImageMipMapped)) != 0; }

}  // namespace

Image::Image(int width, int height, int flags)
    : width_(width), height_(height), flags_(flags), filtered_(FilteredBy(flags)) {}

Ref<Image> Image::Create(Pixmap pixels, int flags) {
  if (pixels.Empty()) return nullptr;
  Ref<Image> image(new Image(pixels.width, pixels.height, flags));
  // The size was read in the line above because the pixels are moved away here.
  image->frames_.push_back(std::make_unique<Texture>(std::move(pixels), image->filtered_));
  return image;
}

Ref<Image> Image::Create(ReadyPixels ready, int flags) {
  if (ready.pixels.Empty()) return nullptr;
  Ref<Image> image(new Image(ready.pixels.width, ready.pixels.height, flags));
  image->frames_.push_back(std::make_unique<Texture>(std::move(ready), image->filtered_));
  return image;
}

Ref<Image> Image::CreateFrames(const Pixmap& pixels, int cellWidth, int cellHeight, int firstCell, int cellCount,
                               int flags) {
  if (pixels.Empty() || cellWidth <= 0 || cellHeight <= 0 || firstCell < 0 || cellCount <= 0) return nullptr;
  int cols = pixels.width / cellWidth;
  int rows = pixels.height / cellHeight;
  // Part cells at the right and bottom edges are not counted: a 100 x 64 picture in 32 x 32 cells
  // has 3 columns and 2 rows, so 3 frames from cell 4 are refused (7 > 6). A cell larger than the
  // picture leaves no cells and is refused too, which keeps cols from being zero in the divisions
  // below.
  if (static_cast<long long>(firstCell) + cellCount > static_cast<long long>(cols) * rows) {
    Warn("Can't cut " + std::to_string(cellCount) + " frames of " + std::to_string(cellWidth) + " x " +
         std::to_string(cellHeight) + " from a " + std::to_string(pixels.width) + " x " +
         std::to_string(pixels.height) + " picture");
    return nullptr;
  }
  Ref<Image> image(new Image(cellWidth, cellHeight, flags));
  for (int i = 0; i < cellCount; ++i) {
    int cell = firstCell + i;
    // Cells are numbered along each row, then down: with 3 columns of 32 x 32, cell 4 starts at
    // 32, 32.
    int left = (cell % cols) * cellWidth, top = (cell / cols) * cellHeight;
    Pixmap frame(cellWidth, cellHeight);
    for (int y = 0; y < cellHeight; ++y)
      std::copy_n(pixels.pixels.begin() + (static_cast<size_t>(top + y) * pixels.width + left), cellWidth,
                  frame.pixels.begin() + static_cast<size_t>(y) * cellWidth);
    image->frames_.push_back(std::make_unique<Texture>(std::move(frame), image->filtered_));
  }
  return image;
}

Ref<Image> Image::Load(StringView url, int flags) {
  return Create(LoadImageFile(url), flags);
}

Ref<Image> Image::LoadFrames(StringView url, int cellWidth, int cellHeight, int firstCell, int cellCount, int flags) {
  Pixmap pixels = LoadImageFile(url);
  if (pixels.Empty()) return nullptr;
  return CreateFrames(pixels, cellWidth, cellHeight, firstCell, cellCount, flags);
}

}  // namespace platform
