// Decoding a 2048 x 2048 PNG through DecodeImage, against a bare libpng decode of the same file.
// MB/s count decoded ARGB bytes; "vs_libpng" is DecodeImage's time over the bare decode's.
#include <benchmark/benchmark.h>
#include <png.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ImageDecode.h"

namespace {

constexpr int kSide = 2048;

// libpng hands over its output in pieces; the io pointer given to png_set_write_fn is the string
// that gathers them.
void Append(png_structp png, png_bytep data, size_t n) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), n);
}
// Nothing to flush for a string, but a null callback would make libpng fall back to its default,
// which takes the io pointer for a FILE*.
void Flush(png_structp) {}

// RGBA gradients with a little noise: compresses like painted game art rather than like flat colour.
const std::string& TestPng() {
  // Built on the first call and kept, so both benchmarks decode the same bytes, and since they
  // fetch it before starting their clocks, the encoding is not timed.
  static const std::string file = [] {
    std::vector<png_byte> pixels(size_t(kSide) * kSide * 4);
    uint32_t seed = 12345;
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        seed = seed * 1103515245u + 12345u;
        // The top four bits give 0 to 15, so the noise runs from -8 to 7; the masks below wrap it,
        // so x = 0 with noise -8 stores 248.
        const int noise = static_cast<int>(seed >> 28) - 8;
        png_byte* p = &pixels[(size_t(y) * kSide + x) * 4];
        p[0] = png_byte((x / 8 + noise) & 0xFF);
        p[1] = png_byte((y / 8 + noise) & 0xFF);
        p[2] = png_byte(((x + y) / 16) & 0xFF);
        // The left half is opaque; in the right half alpha climbs by one every 8 rows, from 0 to
        // 255 at the bottom.
        p[3] = png_byte(x < kSide / 2 ? 255 : (y / 8) & 0xFF);
      }
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, Append, Flush);
    png_set_IHDR(png, info, kSide, kSide, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < kSide; ++y) png_write_row(png, &pixels[size_t(y) * kSide * 4]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
  }();
  return file;
}

// The bare decode's seconds per picture, once it has run.
double g_bareSeconds = 0;

struct Reader {
  const std::string* bytes;
  size_t pos;
};

void Read(png_structp png, png_bytep out, size_t n) {
  auto* r = static_cast<Reader*>(png_get_io_ptr(png));
  std::memcpy(out, r->bytes->data() + r->pos, n);
  r->pos += n;
}

void BM_BareLibpng(benchmark::State& state) {
  const std::string& file = TestPng();
  std::vector<png_byte> pixels(size_t(kSide) * kSide * 4);
  std::vector<png_bytep> rows(kSide);
  // Row pointers into one block, 8192 bytes apart, set up once because every iteration decodes
  // into the same memory.
  for (int y = 0; y < kSide; ++y) rows[y] = &pixels[size_t(y) * kSide * 4];
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    // A new reader each iteration starts again at byte 0.
    Reader reader{&file, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_read_fn(png, &reader, Read);
    png_read_info(png, info);
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    benchmark::DoNotOptimize(pixels.data());
  }
  // The library may call this function several times with growing iteration counts; each call
  // overwrites the value, so the last one stands.
  g_bareSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                  static_cast<double>(state.iterations());
  state.SetBytesProcessed(state.iterations() * int64_t(kSide) * kSide * 4);
  state.SetLabel(std::to_string(file.size() / 1024) + " KiB file");
}
// Registered before BM_DecodeImagePng, which needs g_bareSeconds already set.
BENCHMARK(BM_BareLibpng)->Unit(benchmark::kMillisecond);

void BM_DecodeImagePng(benchmark::State& state) {
  const std::string& file = TestPng();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    platform::Pixmap p = platform::DecodeImage(file);
    if (p.width != kSide) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(p.pixels.data());
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                         static_cast<double>(state.iterations());
  state.SetBytesProcessed(state.iterations() * int64_t(kSide) * kSide * 4);
  // Left out when a filter kept the bare decode from running, as the divisor would be 0; 30 ms
  // against 20 ms gives 1.5.
  if (g_bareSeconds > 0) state.counters["vs_libpng"] = seconds / g_bareSeconds;
}
BENCHMARK(BM_DecodeImagePng)->Unit(benchmark::kMillisecond);

}  // namespace
