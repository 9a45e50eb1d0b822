/*
 * Builds complete PNG and JPEG files in memory and returns their bytes as strings, and appends
 * little-endian integers for formats assembled by hand. WritePng packs its samples to the bit
 * depth first, then lets libpng push the encoded bytes through AppendPng into the result.
 * WriteJpeg hands scanlines to libjpeg, which collects its output in a buffer the function copies
 * and frees. A libpng error comes out as a std::runtime_error.
 */
#include "Fixtures.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <stdexcept>

#include <jpeglib.h>

namespace mediatest {

namespace {

// libpng delivers the file in many pieces, so each is appended to the string that WritePng
// registered as the io pointer.
void AppendPng(png_structp png, png_bytep data, size_t n) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), n);
}
// Nothing is buffered here, but a null flush would make libpng use its stdio one, which takes the
// io pointer for a FILE*.
void FlushPng(png_structp) {}

}  // namespace

std::string WritePng(const PngSpec& spec) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // Packed rows, built before libpng may jump.
  std::vector<std::vector<png_byte>> packed;
  const int channels = spec.colorType == PNG_COLOR_TYPE_RGB          ? 3
                       : spec.colorType == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                       : spec.colorType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                     : 1;
  for (const auto& row : spec.rows) {
    // Rounded up to whole bytes and zeroed: seven 1-bit samples take (7 + 7) / 8 = 1 byte.
    std::vector<png_byte> bytes((spec.width * channels * spec.depth + 7) / 8);
    for (size_t i = 0; i < row.size(); ++i) {
      if (spec.depth == 16) {
        // PNG keeps 16-bit samples high byte first.
        bytes[2 * i] = static_cast<png_byte>(row[i] >> 8);
        bytes[2 * i + 1] = static_cast<png_byte>(row[i]);
      } else if (spec.depth == 8) {
        bytes[i] = static_cast<png_byte>(row[i]);
      } else {
        const size_t bit = i * spec.depth;
        // Samples fill a byte from its high bits: at depth 2, sample 1 starts at bit 2 and is
        // shifted by 8 - 2 - 2 = 4. The OR needs the zeroed bytes and samples that fit the depth.
        bytes[bit / 8] |= static_cast<png_byte>(row[i] << (8 - spec.depth - bit % 8));
      }
    }
    packed.push_back(std::move(bytes));
  }
  std::vector<png_bytep> rowPointers;
  for (auto& r : packed) rowPointers.push_back(r.data());
  std::vector<png_color> palette;
  for (uint32_t c : spec.palette)
    palette.push_back({static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8), static_cast<png_byte>(c)});

  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("libpng could not write the fixture");
  }
  png_set_write_fn(png, &out, AppendPng, FlushPng);
  png_set_IHDR(png, info, spec.width, spec.height, spec.depth, spec.colorType,
               spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  if (!spec.paletteAlpha.empty())
    png_set_tRNS(png, info, spec.paletteAlpha.data(), static_cast<int>(spec.paletteAlpha.size()), nullptr);
  if (spec.transparentGray >= 0) {
    png_color_16 gray{};
    gray.gray = static_cast<png_uint_16>(spec.transparentGray);
    png_set_tRNS(png, info, nullptr, 0, &gray);
  }
  // Writes the palette and transparency chunks too, so both must be set by now.
  png_write_info(png, info);
  png_write_image(png, rowPointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

std::string WriteJpeg(int width, int height, int components, const std::vector<uint8_t>& samples, int quality) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr errors{};
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = width;
  cinfo.image_height = height;
  cinfo.input_components = components;
  cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
  // Takes its defaults from in_color_space, so that comes first; the quality then adjusts them.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPLE*>(&samples[size_t(cinfo.next_scanline) * width * components]);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  // The buffer's address and size are final only after jpeg_finish_compress; libjpeg allocated it
  // with malloc, hence the free below.
  std::string out(reinterpret_cast<const char*>(buffer), size);
  free(buffer);
  return out;
}

void PutLe16(std::string& s, uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}

void PutLe32(std::string& s, uint32_t v) {
  PutLe16(s, v & 0xFFFF);
  PutLe16(s, v >> 16);
}

}  // namespace mediatest
