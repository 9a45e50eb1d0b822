/*
 * Offers the same bytes to each decoder until one succeeds, otherwise logs a single warning and
 * returns an empty picture. The texture limit kept here is shared state that the decoders consult
 * through ImageSizeProblem, so it affects only pictures decoded after it is set. Loading from a
 * URL puts a file read in front of the same path.
 */
#include "platform/ImageDecode.h"

#include <atomic>
#include <new>

#include "platform/Files.h"
#include "platform/Log.h"

namespace platform {

namespace {
std::atomic<int> gMaxTextureSide{0};
}  // namespace

void SetMaxTextureSide(int side) { gMaxTextureSide = side > 0 ? side : 0; }

int MaxTextureSide() { return gMaxTextureSide; }

std::string ImageSizeProblem(int64_t width, int64_t height) {
  const std::string size = std::to_string(width) + " x " + std::to_string(height);
  if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide) return "size " + size + " out of range";
  // Read once, so the test and the message agree even if another thread changes the limit.
  const int texture = MaxTextureSide();
  if (texture > 0 && (width > texture || height > texture))
    return "size " + size + " larger than the renderer's largest texture of " + std::to_string(texture) + " x " +
           std::to_string(texture);
  // 8000 x 8000 is exactly the limit and passes; 16384 x 16384 passes the side test but fails
  // here.
  if (width * height > kMaxImagePixels)
    return "size " + size + " has more than " + std::to_string(kMaxImagePixels) + " pixels";
  return {};
}

Pixmap DecodeImage(std::string_view bytes, std::string_view name) {
  using Decoder = DecodeResult (*)(std::string_view, Pixmap&, std::string&);
  // TGA comes last because it has no signature, only a plausible header, so the formats with one
  // get first claim.
  static constexpr Decoder kDecoders[] = {DecodePng, DecodeJpeg, DecodeBmp, DecodeTga};
  std::string firstError;
  for (Decoder decode : kDecoders) {
    Pixmap out;
    std::string error;
    DecodeResult result;
    try {
      result = decode(bytes, out, error);
    } catch (const std::bad_alloc&) {
      result = DecodeResult::Failed;
      error = "out of memory";
    }
    if (result == DecodeResult::Decoded) return out;
    // The first decoder that knew the format has the useful reason.
    if (result == DecodeResult::Failed && firstError.empty()) firstError = error.empty() ? "corrupt data" : error;
  }
  // Still empty only when every decoder answered NotThisFormat.
  if (firstError.empty()) firstError = bytes.empty() ? "no data" : "not a PNG, JPEG, BMP or TGA picture";
  const std::string what = "cannot decode picture (" + firstError + ")";
  Warn(name.empty() ? what : std::string(name) + ": " + what);
  return {};
}

Pixmap LoadImageFile(StringView url) {
  std::string bytes;
  if (!ReadFileBytes(url, bytes)) {
    Warn(ToUtf8(url) + ": cannot read picture");
    return {};
  }
  return DecodeImage(bytes, ToUtf8(url));
}

}  // namespace platform
