// BMP decoding: uncompressed 8-bit palette, 24-bit and 32-bit pictures (32-bit also with bit-field
// masks), stored bottom-up or top-down.
#include <bit>

#include "platform/ImageBytes.h"
#include "platform/ImageDecode.h"

namespace platform {

namespace {

using imagebytes::Data;
using imagebytes::Le16;
using imagebytes::Le32;

constexpr uint32_t kRgb = 0, kBitFields = 3, kAlphaBitFields = 6;

// One colour channel held under a bit mask of a 32-bit pixel, scaled to 0..255.
struct Channel {
  // A zero mask leaves max at 0, which Get takes as "this channel is not stored".
  uint32_t mask = 0;
  int shift = 0;
  uint32_t max = 0;

  explicit Channel(uint32_t m) : mask(m) {
    if (m) {
      shift = std::countr_zero(m);
      max = m >> shift;
    }
  }
  // Rounds to nearest when the mask is not eight bits wide. Mask 0x7C00 gives shift 10 and max 31,
  // so a stored 16 becomes (16 * 255 + 15) / 31 = 132. The product is 64-bit because a mask may
  // span up to 32 bits. `absent` is returned for an unstored channel: 255 for alpha, 0 for
  // colours.
  unsigned Get(uint32_t pixel, unsigned absent) const {
    if (!max) return absent;
    uint32_t v = (pixel & mask) >> shift;
    return max == 255 ? v : static_cast<unsigned>((uint64_t(v) * 255 + max / 2) / max);
  }
};

}  // namespace

DecodeResult DecodeBmp(std::string_view bytes, Pixmap& out, std::string& error) {
  out = {};
  if (bytes.size() < 2 || bytes[0] != 'B' || bytes[1] != 'M') return DecodeResult::NotThisFormat;
  if (bytes.size() < 18) {
    error = "truncated BMP header";
    return DecodeResult::Failed;
  }
  const size_t size = bytes.size();
  const uint32_t dataOffset = Le32(bytes, 10);
  const uint32_t headerSize = Le32(bytes, 14);
  // Summed in 64 bits so a huge headerSize cannot wrap past the test. Passing it also covers the
  // fixed header fields read below, for each header size accepted.
  if (size < 14 + uint64_t(headerSize)) {
    error = "truncated BMP header";
    return DecodeResult::Failed;
  }

  int64_t width, height;
  unsigned bpp;
  uint32_t compression = kRgb, colorsUsed = 0;
  size_t paletteEntry = 4;
  size_t afterHeader = 14 + headerSize;
  uint32_t masks[4] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0};
  bool haveMasks = false;
  if (headerSize == 12) {  // the old core header
    width = Le16(bytes, 18);
    height = Le16(bytes, 20);
    bpp = Le16(bytes, 24);
    paletteEntry = 3;
  } else if (headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 108 || headerSize == 124) {
    // Signed here, unlike the core header's 16-bit sizes: a negative height marks rows stored
    // top-down.
    width = static_cast<int32_t>(Le32(bytes, 18));
    height = static_cast<int32_t>(Le32(bytes, 22));
    bpp = Le16(bytes, 28);
    compression = Le32(bytes, 30);
    colorsUsed = Le32(bytes, 46);
    if (compression == kBitFields || compression == kAlphaBitFields) {
      // Masks sit inside the larger headers and right after the 40-byte one.
      const size_t maskCount = headerSize > 52 || compression == kAlphaBitFields ? 4 : 3;
      const size_t maskAt = 54;
      if (headerSize == 40) afterHeader += maskCount * 4;
      if (size < maskAt + maskCount * 4) {
        error = "truncated BMP header";
        return DecodeResult::Failed;
      }
      for (size_t i = 0; i < 4; ++i) masks[i] = i < maskCount ? Le32(bytes, maskAt + 4 * i) : 0;
      haveMasks = true;
    }
  } else {
    error = "unsupported BMP header";
    return DecodeResult::Failed;
  }

  const bool topDown = height < 0;
  if (topDown) height = -height;
  // Must pass before the sizes are narrowed to int and the pixmap is allocated. Negating the
  // height in 64 bits keeps even the lowest 32-bit value valid, to be refused here.
  error = ImageSizeProblem(width, height);
  if (!error.empty()) return DecodeResult::Failed;
  const bool masked = bpp == 32 && haveMasks;
  if (!((bpp == 8 && compression == kRgb) || (bpp == 24 && compression == kRgb) ||
        (bpp == 32 && (compression == kRgb || masked)))) {
    error = "unsupported BMP kind (" + std::to_string(bpp) + " bits, compression " + std::to_string(compression) + ")";
    return DecodeResult::Failed;
  }

  uint32_t palette[256] = {};
  if (bpp == 8) {
    // Zero means a full palette, and a larger count is cut to the 256 entries an 8-bit index can
    // reach.
    size_t count = colorsUsed == 0 || colorsUsed > 256 ? 256 : colorsUsed;
    if (afterHeader + count * paletteEntry > size) {
      error = "truncated BMP palette";
      return DecodeResult::Failed;
    }
    const uint8_t* p = Data(bytes) + afterHeader;
    for (size_t i = 0; i < count; ++i, p += paletteEntry) palette[i] = Argb(255, p[2], p[1], p[0]);
    // Indices past the stored palette stay opaque black, as Windows draws them.
    for (size_t i = count; i < 256; ++i) palette[i] = Argb(255, 0, 0, 0);
  }

  // Rows are padded to whole 4-byte units: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 * 4 =
  // 12 bytes, of which 9 are used.
  const uint64_t stride = (uint64_t(width) * bpp + 31) / 32 * 4;
  // The offset is tested first so that the subtraction cannot wrap. After this every row read
  // below lies within the bytes.
  if (dataOffset > size || stride * height > size - dataOffset) {
    error = "truncated BMP pixel data";
    return DecodeResult::Failed;
  }

  const int w = static_cast<int>(width), h = static_cast<int>(height);
  Pixmap pic(w, h);
  const Channel red(masks[0]), green(masks[1]), blue(masks[2]), alpha(masks[3]);
  bool anyAlpha = false;
  for (int y = 0; y < h; ++y) {
    // Output rows run top to bottom, so a bottom-up file of 3 rows supplies its stored row 2 for y
    // = 0.
    const uint8_t* row = Data(bytes) + dataOffset + stride * (topDown ? y : h - 1 - y);
    uint32_t* dst = &pic.pixels[static_cast<size_t>(y) * w];
    for (int x = 0; x < w; ++x) {
      if (bpp == 8) {
        dst[x] = palette[row[x]];
      } else if (bpp == 24) {
        const uint8_t* p = row + 3 * x;
        dst[x] = Argb(255, p[2], p[1], p[0]);
      } else {
        const uint8_t* p = row + 4 * x;
        const uint32_t v = p[0] | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        if (masked) {
          dst[x] = Argb(alpha.Get(v, 255), red.Get(v, 0), green.Get(v, 0), blue.Get(v, 0));
        } else {
          // The value already has the 0xAARRGGBB layout. The fourth byte is kept for now, since
          // only the whole picture tells whether it holds alpha: one non-zero byte keeps them all
          // as stored.
          dst[x] = v;
          anyAlpha |= p[3] != 0;
        }
      }
    }
  }
  // A plain 32-bit BMP often leaves its fourth byte zero: that means opaque, not invisible.
  if (bpp == 32 && !masked && !anyAlpha)
    for (uint32_t& px : pic.pixels) px |= 0xFF000000u;
  // Handed over only at the end, so every failure return leaves `out` empty.
  out = std::move(pic);
  return DecodeResult::Decoded;
}

}  // namespace platform
