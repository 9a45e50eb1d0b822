// Build-time tool: turns a rendered picture into the JPEG the data folder names
// ("PngToJpeg <in.png> <out.jpg> [quality]").
#include <cstdio>
#include <cstdlib>

#include "platform/ImageDecode.h"
#include "platform/JpegEncode.h"
#include "platform/String.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: PngToJpeg <in.png> <out.jpg> [quality]\n");
    return 2;
  }
  const platform::Pixmap picture = platform::LoadImageFile(platform::FromUtf8(argv[1]));
  if (picture.Empty()) {
    std::fprintf(stderr, "PngToJpeg: %s does not read as a picture\n", argv[1]);
    return 1;
  }
  const int quality = argc > 3 ? std::atoi(argv[3]) : 92;
  return platform::SaveJpeg(picture, platform::FromUtf8(argv[2]), quality) ? 0 : 1;
}
