/*
 * Packs each picture row into RGB bytes and feeds it to libjpeg, which compresses into a memory
 * buffer. EncodeJpeg prepares the job and its error hooks, RunEncode drives the library, and
 * SaveJpeg writes the result to disk. A library error jumps back into RunEncode, which then
 * returns false; objects with destructors live in EncodeJob, outside the frames the jump skips.
 */
#include "platform/JpegEncode.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

#include "platform/Files.h"
#include "platform/Log.h"

namespace platform {

namespace {

// libjpeg's error manager plus the place to jump back to.
struct EncodeErrors {
  // Must stay the first member: OnEncodeError casts the manager's address back to EncodeErrors.
  jpeg_error_mgr mgr;
  jmp_buf jump;
};

[[noreturn]] void OnEncodeError(j_common_ptr cinfo) { longjmp(reinterpret_cast<EncodeErrors*>(cinfo->err)->jump, 1); }
void IgnoreEncodeOutput(j_common_ptr) {}

// The compressor, its output buffer and a row of samples, released however encoding ends.
struct EncodeJob {
  jpeg_compress_struct cinfo{};
  EncodeErrors errors{};
  bool created = false;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  std::vector<JSAMPLE> row;
  ~EncodeJob() {
    if (created) jpeg_destroy_compress(&cinfo);
    std::free(buffer);
  }
};

bool RunEncode(EncodeJob& job, const Pixmap& picture, int quality) {
  jpeg_compress_struct& cinfo = job.cinfo;
  // Set before the first library call, since jpeg_create_compress can already raise an error.
  if (setjmp(job.errors.jump)) return false;
  jpeg_create_compress(&cinfo);
  job.created = true;
  jpeg_mem_dest(&cinfo, &job.buffer, &job.size);
  cinfo.image_width = static_cast<JDIMENSION>(picture.width);
  cinfo.image_height = static_cast<JDIMENSION>(picture.height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // The defaults follow in_color_space, so that is set before, and they reset the tables that
  // jpeg_set_quality then scales.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  JSAMPROW rows[1] = {job.row.data()};
  while (cinfo.next_scanline < cinfo.image_height) {
    const uint32_t* src = &picture.pixels[size_t(cinfo.next_scanline) * picture.width];
    JSAMPLE* dst = job.row.data();
    // Red is in bits 16 to 23: 0xFF102030 gives the bytes 0x10, 0x20, 0x30.
    for (int x = 0; x < picture.width; ++x) {
      *dst++ = static_cast<JSAMPLE>(src[x] >> 16);
      *dst++ = static_cast<JSAMPLE>(src[x] >> 8);
      *dst++ = static_cast<JSAMPLE>(src[x]);
    }
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  return true;
}

}  // namespace

std::string EncodeJpeg(const Pixmap& picture, int quality) {
  // RunEncode reads width * height pixels unchecked, so a shorter pixel vector is refused here.
  if (picture.Empty() || picture.pixels.size() < size_t(picture.width) * picture.height) return {};
  EncodeJob job;
  job.cinfo.err = jpeg_std_error(&job.errors.mgr);
  job.errors.mgr.error_exit = OnEncodeError;
  job.errors.mgr.output_message = IgnoreEncodeOutput;
  job.row.resize(size_t(picture.width) * 3);
  if (!RunEncode(job, picture, std::clamp(quality, 1, 100))) return {};
  return std::string(reinterpret_cast<const char*>(job.buffer), job.size);
}

bool SaveJpeg(const Pixmap& picture, StringView path, int quality) {
  const std::string bytes = EncodeJpeg(picture, quality);
  // A finished JPEG holds at least its markers, so empty can only mean failure.
  if (bytes.empty()) {
    Warn(ToUtf8(path) + ": cannot encode the picture as JPEG");
    return false;
  }
  if (!WriteFileAtomic(path, bytes)) {
    Warn(ToUtf8(path) + ": cannot write the JPEG file");
    return false;
  }
  return true;
}

}  // namespace platform
