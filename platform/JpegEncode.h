#pragma once
// JPEG encoding of a Pixmap (alpha is dropped), for the screenshot routine.
#include <string>

#include "platform/Pixmap.h"
#include "platform/String.h"

namespace platform {

// Baseline JPEG bytes at quality 1..100 (clamped); empty for an empty picture or a library error.
std::string EncodeJpeg(const Pixmap& picture, int quality);
// Encodes and writes through WriteFileAtomic; false plus a warning naming the file on failure.
bool SaveJpeg(const Pixmap& picture, StringView path, int quality);

}  // namespace platform
