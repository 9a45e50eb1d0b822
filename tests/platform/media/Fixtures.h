#pragma once
// Small pictures the media tests write themselves: PNG through libpng's writer, JPEG through
// libjpeg's compressor, BMP and TGA byte by byte.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Pixmap.h"

namespace mediatest {

// A PNG's raw samples and how libpng should store them.
struct PngSpec {
  int width = 0, height = 0;
  int colorType = 0;  // PNG_COLOR_TYPE_*
  int depth = 8;
  bool interlaced = false;
  std::vector<std::vector<uint16_t>> rows;  // samples per row, channels interleaved
  std::vector<uint32_t> palette;            // 0xRRGGBB entries
  std::vector<uint8_t> paletteAlpha;        // tRNS for palettes
  int transparentGray = -1;                 // tRNS for grey pictures
};
std::string WritePng(const PngSpec& spec);

// JPEG from 8-bit samples of 1 (grey), 3 (RGB) or 4 (CMYK, Adobe-inverted) components.
std::string WriteJpeg(int width, int height, int components, const std::vector<uint8_t>& samples, int quality);

// Byte appending for the hand-written formats.
void PutLe16(std::string& s, uint32_t v);
void PutLe32(std::string& s, uint32_t v);

}  // namespace mediatest
