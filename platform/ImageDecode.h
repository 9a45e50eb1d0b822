#pragma once
// Picture decoding: PNG, JPEG, BMP and TGA bytes into an ARGB Pixmap. DecodeImage tries the
// decoders in turn; a corrupt, truncated or absurdly large picture gives an empty Pixmap and a
// warning, never a crash.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Pixmap.h"
#include "platform/String.h"

namespace platform {

// Pictures wider or taller than this are refused before anything is allocated for them.
inline constexpr int kMaxImageSide = 16384;
// So are pictures of more pixels than this (256 MB of ARGB), and ones wider or taller than the
// renderer's largest texture.
inline constexpr int64_t kMaxImagePixels = 64'000'000;

// The renderer's largest texture side; the display sets it when it makes its renderer, and 0
// (the start) means no renderer limits the size.
void SetMaxTextureSide(int side);
int MaxTextureSide();
// Why a picture of width x height is not decoded; empty when it may be.
std::string ImageSizeProblem(int64_t width, int64_t height);

// What one decoder made of the bytes.
enum class DecodeResult { NotThisFormat, Failed, Decoded };

// Each leaves `out` empty and says why in `error` unless it gives Decoded.
DecodeResult DecodePng(std::string_view bytes, Pixmap& out, std::string& error);
DecodeResult DecodeJpeg(std::string_view bytes, Pixmap& out, std::string& error);
DecodeResult DecodeBmp(std::string_view bytes, Pixmap& out, std::string& error);
DecodeResult DecodeTga(std::string_view bytes, Pixmap& out, std::string& error);

// PNG, JPEG, BMP, TGA in turn; empty plus a warning naming `name` when none decodes the bytes.
Pixmap DecodeImage(std::string_view bytes, std::string_view name = {});
// Reads the file or stream URL (ReadFileBytes) and decodes it; empty plus a warning on failure.
Pixmap LoadImageFile(StringView url);

}  // namespace platform
