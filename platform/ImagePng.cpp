// PNG decoding through libpng: every colour type and depth, palettes with tRNS, 16-bit samples
// and interlacing, all turned into 8-bit ARGB.
#include <png.h>

#include <bit>
#include <cstring>
#include <vector>

#include "platform/ImageDecode.h"

namespace platform {

namespace {

// Everything a libpng error may jump over lives here, outside the frame that calls setjmp.
struct PngJob {
  std::string_view bytes;
  size_t pos = 0;
  std::string error;
  std::vector<png_bytep> rows;
  png_structp png = nullptr;
  png_infop info = nullptr;

  ~PngJob() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

void OnPngError(png_structp png, png_const_charp message) {
  auto* job = static_cast<PngJob*>(png_get_error_ptr(png));
  job->error = message;
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

void ReadPngBytes(png_structp png, png_bytep out, size_t n) {
  auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
  if (n > job->bytes.size() - job->pos) png_error(png, "truncated PNG data");
  std::memcpy(out, job->bytes.data() + job->pos, n);
  job->pos += n;
}

// Apart from RunPng, whose frame a longjmp may leave: no string may live in it.
[[gnu::noinline]] bool SizeAllowed(PngJob& job, png_uint_32 width, png_uint_32 height) {
  job.error = ImageSizeProblem(width, height);
  return job.error.empty();
}

// Runs libpng; false with job.error set when libpng gave up.

bool RunPng(PngJob& job, Pixmap& out) {
  if (setjmp(png_jmpbuf(job.png))) return false;
  png_set_read_fn(job.png, &job, ReadPngBytes);
  png_set_user_limits(job.png, kMaxImageSide, kMaxImageSide);
  png_read_info(job.png, job.info);

  png_uint_32 width = 0, height = 0;
  int depth = 0, colorType = 0, interlace = 0;
  png_get_IHDR(job.png, job.info, &width, &height, &depth, &colorType, &interlace, nullptr, nullptr);
  if (!SizeAllowed(job, width, height)) return false;
  // Deflate packs at most about 1032 bytes into one, so a picture bigger than that is a lie.
  const uint64_t rawBytes = uint64_t(height) * (1 + (uint64_t(width) * png_get_channels(job.png, job.info) * depth + 7) / 8);
  if (rawBytes > uint64_t(job.bytes.size()) * 1032 + 4096) png_error(job.png, "PNG size out of proportion to its data");

  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(job.png);
  if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(job.png);
  if (png_get_valid(job.png, job.info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(job.png);
  if (depth == 16) png_set_scale_16(job.png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(job.png);
  png_set_add_alpha(job.png, 0xFF, PNG_FILLER_AFTER);
  // Bytes B, G, R, A are the 32-bit value 0xAARRGGBB on a little-endian machine.
  if constexpr (std::endian::native == std::endian::little)
    png_set_bgr(job.png);
  else
    png_set_swap_alpha(job.png);
  png_set_interlace_handling(job.png);
  png_read_update_info(job.png, job.info);
  if (png_get_rowbytes(job.png, job.info) != size_t(width) * 4) png_error(job.png, "unexpected PNG row layout");

  out = Pixmap(static_cast<int>(width), static_cast<int>(height));
  job.rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y) job.rows[y] = reinterpret_cast<png_bytep>(&out.pixels[size_t(y) * width]);
  png_read_image(job.png, job.rows.data());
  png_read_end(job.png, nullptr);
  return true;
}

}  // namespace

DecodeResult DecodePng(std::string_view bytes, Pixmap& out, std::string& error) {
  out = {};
  if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0)
    return DecodeResult::NotThisFormat;
  PngJob job;
  job.bytes = bytes;
  job.pos = 8;
  job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, OnPngError, OnPngWarning);
  if (job.png) job.info = png_create_info_struct(job.png);
  if (!job.png || !job.info) {
    error = "out of memory";
    return DecodeResult::Failed;
  }
  png_set_sig_bytes(job.png, 8);
  if (!RunPng(job, out)) {
    out = {};
    error = job.error.empty() ? "corrupt PNG data" : job.error;
    return DecodeResult::Failed;
  }
  return DecodeResult::Decoded;
}

}  // namespace platform
