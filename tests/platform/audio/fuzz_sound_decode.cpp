// Feeds arbitrary bytes to the WAV and Ogg Vorbis decoders, whole and streamed, and checks what
// must hold for any sound they accept.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/SoundDecode.h"

using namespace platform;

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (SetWarnSink([](const std::string&) {}), true);
  (void)quiet;
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  if (auto s = DecodeAudioSample(bytes, "fuzz")) {
    Check(s->channels == 1 || s->channels == 2);
    Check(s->rate > 0);
    Check(s->Frames() > 0);
    Check(s->samples.size() % static_cast<size_t>(s->channels) == 0);
  }

  // A stream hands out whole frames and never more than it was asked for.
  if (auto stream = OpenOggStream(std::make_shared<const std::string>(bytes), "fuzz")) {
    Check(stream->Channels() == 1 || stream->Channels() == 2);
    std::vector<int16_t> buf(512 * 2);
    int64_t total = 0;
    for (int n; (n = stream->Read(buf.data(), 512)) > 0 && total < (int64_t{1} << 22);) {
      Check(n <= 512);
      total += n;
    }
    stream->Seek(stream->Frames() / 2);
    Check(stream->Read(buf.data(), 512) <= 512);
  }
  return 0;
}
