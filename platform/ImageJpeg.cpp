// JPEG decoding through libjpeg: grey, colour and CMYK pictures. Library errors and a premature
// end of data jump back here instead of ending the program.
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

#include "platform/ImageDecode.h"

namespace platform {

namespace {

// libjpeg's error manager plus the place to jump back to.
struct JpegErrors {
  jpeg_error_mgr mgr;
  jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void OnJpegError(j_common_ptr cinfo) {
  auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
  errors->mgr.format_message(cinfo, errors->message);
  longjmp(errors->jump, 1);
}

// libjpeg pads a cut-off file with grey and calls it a warning; for us it is a corrupt picture.
void OnJpegMessage(j_common_ptr cinfo, int level) {
  if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) OnJpegError(cinfo);
}

void IgnoreJpegOutput(j_common_ptr) {}

// The decompressor and its error manager, destroyed however decoding ends.
struct JpegJob {
  jpeg_decompress_struct cinfo{};
  JpegErrors errors{};
  bool created = false;
  ~JpegJob() {
    if (created) jpeg_destroy_decompress(&cinfo);
  }
};

unsigned Mul255(unsigned a, unsigned b) { return (a * b + 127) / 255; }

bool RunJpeg(JpegJob& job, std::string_view bytes, Pixmap& out) {
  jpeg_decompress_struct& cinfo = job.cinfo;
  if (setjmp(job.errors.jump)) return false;
  jpeg_create_decompress(&cinfo);
  job.created = true;
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&cinfo, TRUE);

  const JDIMENSION width = cinfo.image_width, height = cinfo.image_height;
  {
    // Gone before libjpeg runs again, so no error jump passes over it.
    const std::string problem = ImageSizeProblem(width, height);
    if (!problem.empty()) {
      std::snprintf(job.errors.message, sizeof job.errors.message, "%s", problem.c_str());
      return false;
    }
  }
  // Huffman coding spends at least a bit on every 8 x 8 block, so a picture far bigger than its
  // data is refused before its memory is taken.
  const uint64_t blocks = uint64_t((width + 7) / 8) * ((height + 7) / 8);
  if (blocks > uint64_t(bytes.size()) * 8 + 65536) {
    std::snprintf(job.errors.message, sizeof job.errors.message, "JPEG size out of proportion to its data");
    return false;
  }

  switch (cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE: cinfo.out_color_space = JCS_GRAYSCALE; break;
    case JCS_CMYK:
    case JCS_YCCK: cinfo.out_color_space = JCS_CMYK; break;
    default: cinfo.out_color_space = JCS_RGB; break;
  }
  jpeg_start_decompress(&cinfo);
  const int components = cinfo.output_components;
  // Adobe's CMYK files store the inks inverted.
  const bool inverted = cinfo.saw_Adobe_marker;
  JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                              width * components, 1);
  out = Pixmap(static_cast<int>(width), static_cast<int>(height));
  while (cinfo.output_scanline < height) {
    const JDIMENSION y = cinfo.output_scanline;
    if (jpeg_read_scanlines(&cinfo, row, 1) != 1) {
      std::snprintf(job.errors.message, sizeof job.errors.message, "JPEG data stopped early");
      return false;
    }
    const JSAMPLE* p = row[0];
    uint32_t* dst = &out.pixels[size_t(y) * width];
    for (JDIMENSION x = 0; x < width; ++x, p += components) {
      if (components == 1) {
        dst[x] = Argb(255, p[0], p[0], p[0]);
      } else if (components == 3) {
        dst[x] = Argb(255, p[0], p[1], p[2]);
      } else {
        unsigned c = p[0], m = p[1], yl = p[2], k = p[3];
        if (!inverted) c = 255 - c, m = 255 - m, yl = 255 - yl, k = 255 - k;
        dst[x] = Argb(255, Mul255(c, k), Mul255(m, k), Mul255(yl, k));
      }
    }
  }
  jpeg_finish_decompress(&cinfo);
  return true;
}

}  // namespace

DecodeResult DecodeJpeg(std::string_view bytes, Pixmap& out, std::string& error) {
  out = {};
  if (bytes.size() < 3 || static_cast<uint8_t>(bytes[0]) != 0xFF || static_cast<uint8_t>(bytes[1]) != 0xD8 ||
      static_cast<uint8_t>(bytes[2]) != 0xFF)
    return DecodeResult::NotThisFormat;
  JpegJob job;
  job.cinfo.err = jpeg_std_error(&job.errors.mgr);
  job.errors.mgr.error_exit = OnJpegError;
  job.errors.mgr.emit_message = OnJpegMessage;
  job.errors.mgr.output_message = IgnoreJpegOutput;
  if (!RunJpeg(job, bytes, out)) {
    out = {};
    error = job.errors.message[0] ? job.errors.message : "corrupt JPEG data";
    return DecodeResult::Failed;
  }
  return DecodeResult::Decoded;
}

}  // namespace platform
