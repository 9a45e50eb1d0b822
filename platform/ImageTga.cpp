// TGA decoding: true-colour pictures of 24 or 32 bits, uncompressed or run-length encoded, with
// the origin bits of the descriptor honoured.
#include "platform/ImageBytes.h"
#include "platform/ImageDecode.h"

namespace platform {

namespace {

using imagebytes::Data;
using imagebytes::Le16;

constexpr int kTrueColor = 2, kTrueColorRle = 10;

bool IsTgaKind(int type) { return type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11; }

}  // namespace

DecodeResult DecodeTga(std::string_view bytes, Pixmap& out, std::string& error) {
  out = {};
  // TGA has no signature: the header has to look sane before the bytes count as one.
  if (bytes.size() < 18) return DecodeResult::NotThisFormat;
  const uint8_t* h = Data(bytes);
  const unsigned idLength = h[0], mapType = h[1], type = h[2];
  const unsigned mapLength = Le16(bytes, 5), mapEntryBits = h[7];
  const int width = static_cast<int>(Le16(bytes, 12)), height = static_cast<int>(Le16(bytes, 14));
  const unsigned bpp = h[16], descriptor = h[17];
  if (mapType > 1 || !IsTgaKind(type) || width == 0 || height == 0) return DecodeResult::NotThisFormat;
  if (bpp != 8 && bpp != 15 && bpp != 16 && bpp != 24 && bpp != 32) return DecodeResult::NotThisFormat;

  if ((type != kTrueColor && type != kTrueColorRle) || (bpp != 24 && bpp != 32)) {
    error = "unsupported TGA kind (type " + std::to_string(type) + ", " + std::to_string(bpp) + " bits)";
    return DecodeResult::Failed;
  }
  error = ImageSizeProblem(width, height);
  if (!error.empty()) return DecodeResult::Failed;
  const size_t mapBytes = mapType ? size_t(mapLength) * ((mapEntryBits + 7) / 8) : 0;
  size_t pos = 18 + idLength + mapBytes;
  if (pos > bytes.size()) {
    error = "truncated TGA header";
    return DecodeResult::Failed;
  }

  const size_t bytesPerPixel = bpp / 8;
  const size_t count = size_t(width) * height;
  const size_t left = bytes.size() - pos;
  // Refuse before allocating: raw data must all be there, and a run packet covers at most 128 pixels.
  if (type == kTrueColor ? count * bytesPerPixel > left : count > left / (1 + bytesPerPixel) * 128 + 128) {
    error = "truncated TGA pixel data";
    return DecodeResult::Failed;
  }

  const bool useAlpha = bpp == 32 && (descriptor & 0x0F) != 0;
  const uint8_t* src = Data(bytes);
  auto pixelAt = [&](size_t at) {
    const uint8_t* p = src + at;
    return Argb(useAlpha ? p[3] : 255, p[2], p[1], p[0]);
  };

  // Pixels in file order; placed by the origin bits afterwards.
  std::vector<uint32_t> stream(count);
  if (type == kTrueColor) {
    for (size_t i = 0; i < count; ++i, pos += bytesPerPixel) stream[i] = pixelAt(pos);
  } else {
    size_t i = 0;
    while (i < count) {
      if (pos >= bytes.size()) {
        error = "truncated TGA pixel data";
        return DecodeResult::Failed;
      }
      const unsigned packet = src[pos++];
      const size_t n = (packet & 0x7F) + 1;
      const bool run = packet & 0x80;
      const size_t need = run ? bytesPerPixel : n * bytesPerPixel;
      if (need > bytes.size() - pos) {
        error = "truncated TGA pixel data";
        return DecodeResult::Failed;
      }
      // A packet running past the last pixel is cut off rather than refused.
      for (size_t k = 0; k < n && i < count; ++k, ++i) stream[i] = pixelAt(run ? pos : pos + k * bytesPerPixel);
      pos += need;
    }
  }

  const bool topDown = descriptor & 0x20, rightToLeft = descriptor & 0x10;
  Pixmap pic(width, height);
  for (int y = 0; y < height; ++y) {
    const uint32_t* row = &stream[size_t(topDown ? y : height - 1 - y) * width];
    uint32_t* dst = &pic.pixels[size_t(y) * width];
    for (int x = 0; x < width; ++x) dst[x] = row[rightToLeft ? width - 1 - x : x];
  }
  out = std::move(pic);
  return DecodeResult::Decoded;
}

}  // namespace platform
