#include "platform/SoundDecode.h"

#include <vorbis/vorbisfile.h>

#include <bit>
#include <cstring>

#include "platform/Files.h"
#include "platform/Log.h"

namespace platform {

namespace {

uint32_t U32(std::string_view b, size_t at) {
  auto u = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(b[at + i])); };
  return u(0) | u(1) << 8 | u(2) << 16 | u(3) << 24;
}
uint16_t U16(std::string_view b, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

Ref<AudioSample> Refuse(const std::string& name, const std::string& why) {
  Warn(name + ": " + why);
  return nullptr;
}

Ref<AudioSample> TooLong(const std::string& name, int maxSeconds) {
  return Refuse(name, "sound effect longer than " + std::to_string(maxSeconds) +
                          " s is not loaded (only music and ambients may be that long)");
}

constexpr int kMaxRate = 768000;

}  // namespace

bool LooksLikeWav(std::string_view b) {
  return b.size() >= 12 && b.substr(0, 4) == "RIFF" && b.substr(8, 4) == "WAVE";
}

bool LooksLikeOgg(std::string_view b) { return b.size() >= 4 && b.substr(0, 4) == "OggS"; }

Ref<AudioSample> DecodeWav(std::string_view b, const std::string& name, int maxSeconds) {
  if (!LooksLikeWav(b)) return Refuse(name, "not a WAV file");
  bool haveFormat = false;
  uint16_t format = 0, channels = 0, bits = 0;
  uint32_t rate = 0;
  std::string_view data;
  bool haveData = false;
  uint64_t pos = 12;
  while (pos + 8 <= b.size()) {
    const std::string_view id = b.substr(static_cast<size_t>(pos), 4);
    const uint64_t len = U32(b, static_cast<size_t>(pos) + 4);
    const uint64_t body = pos + 8;
    if (body + len > b.size()) return Refuse(name, "truncated WAV file");
    if (id == "fmt ") {
      if (len < 16) return Refuse(name, "damaged WAV format chunk");
      const size_t f = static_cast<size_t>(body);
      format = U16(b, f);
      channels = U16(b, f + 2);
      rate = U32(b, f + 4);
      bits = U16(b, f + 14);
      // WAVE_FORMAT_EXTENSIBLE names the real format in the first two bytes of its sub-format.
      if (format == 0xFFFE && len >= 26) format = U16(b, f + 24);
      haveFormat = true;
    } else if (id == "data" && !haveData) {
      data = b.substr(static_cast<size_t>(body), static_cast<size_t>(len));
      haveData = true;
    }
    pos = body + len + (len & 1);
  }
  if (!haveFormat) return Refuse(name, "WAV file without a format chunk");
  if (!haveData) return Refuse(name, "WAV file without sound data");
  if (format != 1 || (bits != 8 && bits != 16) || channels < 1 || channels > 2)
    return Refuse(name, "unsupported WAV format (only 8- and 16-bit PCM, mono or stereo)");
  if (rate == 0 || rate > kMaxRate) return Refuse(name, "unsupported WAV sample rate");
  const size_t frameBytes = static_cast<size_t>(channels) * bits / 8;
  const size_t frames = data.size() / frameBytes;
  if (frames == 0) return Refuse(name, "WAV file without sound data");
  if (frames > static_cast<size_t>(maxSeconds) * rate) return TooLong(name, maxSeconds);

  auto s = New<AudioSample>();
  s->rate = static_cast<int>(rate);
  s->channels = channels;
  const size_t count = frames * channels;
  s->samples.resize(count);
  for (size_t i = 0; i < count; ++i) {
    if (bits == 8)
      s->samples[i] = static_cast<int16_t>((static_cast<int>(static_cast<unsigned char>(data[i])) - 128) * 256);
    else
      s->samples[i] = static_cast<int16_t>(U16(data, i * 2));
  }
  return s;
}

namespace {

// Bytes in memory as vorbisfile's data source.
struct MemSource {
  std::string_view data;
  size_t pos = 0;
};

size_t MemRead(void* ptr, size_t size, size_t n, void* source) {
  auto* s = static_cast<MemSource*>(source);
  if (size == 0) return 0;
  const size_t want = n * size;
  const size_t got = std::min(want, s->data.size() - s->pos) / size * size;
  std::memcpy(ptr, s->data.data() + s->pos, got);
  s->pos += got;
  return got / size;
}

int MemSeek(void* source, ogg_int64_t offset, int whence) {
  auto* s = static_cast<MemSource*>(source);
  ogg_int64_t base = 0;
  if (whence == SEEK_CUR) base = static_cast<ogg_int64_t>(s->pos);
  else if (whence == SEEK_END) base = static_cast<ogg_int64_t>(s->data.size());
  else if (whence != SEEK_SET) return -1;
  const ogg_int64_t to = base + offset;
  if (to < 0 || to > static_cast<ogg_int64_t>(s->data.size())) return -1;
  s->pos = static_cast<size_t>(to);
  return 0;
}

long MemTell(void* source) { return static_cast<long>(static_cast<MemSource*>(source)->pos); }
int MemClose(void*) { return 0; }

const ov_callbacks kMemCallbacks = {MemRead, MemSeek, MemClose, MemTell};

// Walks the chain of Ogg pages: a file is whole when every page is complete and the last one
// ends its stream. vorbisfile alone plays a file cut at a page boundary as a shorter sound.
bool OggPagesComplete(std::string_view b) {
  size_t pos = 0;
  bool lastEnds = false;
  int pages = 0;
  while (pos < b.size()) {
    if (b.size() - pos < 27) {
      // A page header cut short, or a few bytes of something else.
      const size_t n = std::min<size_t>(4, b.size() - pos);
      if (b.substr(pos, n) == std::string_view("OggS").substr(0, n)) return false;
      break;
    }
    if (b.substr(pos, 4) != "OggS") break;  // bytes after the last page are not ours to judge
    const size_t segments = static_cast<unsigned char>(b[pos + 26]);
    if (pos + 27 + segments > b.size()) return false;
    size_t body = 0;
    for (size_t i = 0; i < segments; ++i) body += static_cast<unsigned char>(b[pos + 27 + i]);
    const size_t end = pos + 27 + segments + body;
    if (end > b.size()) return false;
    lastEnds = (static_cast<unsigned char>(b[pos + 5]) & 4) != 0;
    ++pages;
    pos = end;
  }
  return pages > 0 && lastEnds;
}

constexpr int kBigEndian = std::endian::native == std::endian::big ? 1 : 0;

// Decoding state over one copy of the bytes.
class OggStream final : public SoundStream {
public:
  explicit OggStream(std::shared_ptr<const std::string> bytes) : bytes_(std::move(bytes)) {
    src_.data = *bytes_;
  }
  ~OggStream() override {
    if (open_) ov_clear(&vf_);
  }
  OggStream(const OggStream&) = delete;
  OggStream& operator=(const OggStream&) = delete;

  // Empty on success, else why the bytes do not decode.
  std::string Open() {
    if (ov_open_callbacks(&src_, &vf_, nullptr, 0, kMemCallbacks) != 0) return "not a readable Ogg Vorbis file";
    open_ = true;
    const vorbis_info* vi = ov_info(&vf_, -1);
    if (!vi || vi->channels < 1 || vi->channels > 2) return "only mono and stereo Ogg Vorbis files play";
    if (vi->rate <= 0 || vi->rate > kMaxRate) return "unsupported Ogg Vorbis sample rate";
    rate_ = static_cast<int>(vi->rate);
    channels_ = vi->channels;
    frames_ = ov_pcm_total(&vf_, -1);
    if (frames_ <= 0) return "Ogg Vorbis file without sound data";
    return {};
  }

  int Rate() const override { return rate_; }
  int Channels() const override { return channels_; }
  int64_t Frames() const override { return frames_; }

  int Read(int16_t* out, int frames) override {
    const int frameBytes = channels_ * 2;
    char* dst = reinterpret_cast<char*>(out);
    int want = frames * frameBytes;
    int got = 0;
    while (want > 0) {
      int section = 0;
      const long n = ov_read(&vf_, dst + got, want, kBigEndian, 2, 1, &section);
      if (n == OV_HOLE) continue;
      if (n < 0) return got > 0 ? got / frameBytes : -1;
      if (n == 0) break;
      const vorbis_info* vi = ov_info(&vf_, section);
      if (!vi || vi->channels != channels_ || vi->rate != rate_) return got > 0 ? got / frameBytes : -1;
      got += static_cast<int>(n);
      want -= static_cast<int>(n);
    }
    return got / frameBytes;
  }

  bool Seek(int64_t frame) override { return ov_pcm_seek(&vf_, frame) == 0; }

private:
  std::shared_ptr<const std::string> bytes_;
  MemSource src_;
  OggVorbis_File vf_{};
  bool open_ = false;
  int rate_ = 0;
  int channels_ = 0;
  int64_t frames_ = 0;
};

// Opens a stream, or gives the reason it does not open.
std::unique_ptr<OggStream> TryOpenOgg(std::shared_ptr<const std::string> bytes, bool checkPages, std::string& why) {
  if (!LooksLikeOgg(*bytes)) {
    why = "not an Ogg file";
    return nullptr;
  }
  if (checkPages && !OggPagesComplete(*bytes)) {
    why = "truncated or damaged Ogg file";
    return nullptr;
  }
  auto s = std::make_unique<OggStream>(std::move(bytes));
  why = s->Open();
  if (!why.empty()) return nullptr;
  return s;
}

}  // namespace

std::unique_ptr<SoundStream> OpenOggStream(std::shared_ptr<const std::string> bytes, const std::string& name) {
  std::string why;
  auto s = TryOpenOgg(std::move(bytes), true, why);
  if (!s) Warn(name + ": " + why);
  return s;
}

std::unique_ptr<SoundStream> ReopenOggStream(std::shared_ptr<const std::string> bytes) {
  std::string why;
  return TryOpenOgg(std::move(bytes), false, why);
}

Ref<AudioSample> DecodeOgg(std::string_view bytes, const std::string& name, int maxSeconds) {
  // The decoder reads in place; the shared copy only keeps the stream's interface.
  auto shared = std::make_shared<const std::string>(bytes);
  std::string why;
  auto stream = TryOpenOgg(shared, true, why);
  if (!stream) return Refuse(name, why);
  auto s = New<AudioSample>();
  s->rate = stream->Rate();
  s->channels = stream->Channels();
  const int64_t total = stream->Frames();
  const int64_t most = static_cast<int64_t>(maxSeconds) * s->rate;
  if (total > most) return TooLong(name, maxSeconds);
  // The header's length only sizes the buffer; a lying header must not make us allocate gigabytes.
  if (total > 0 && total < (int64_t{1} << 24)) s->samples.reserve(static_cast<size_t>(total) * s->channels);
  int16_t buf[4096];
  const int chunk = 4096 / s->channels;
  for (;;) {
    const int n = stream->Read(buf, chunk);
    if (n < 0) return Refuse(name, "damaged Ogg Vorbis data");
    if (n == 0) break;
    s->samples.insert(s->samples.end(), buf, buf + static_cast<size_t>(n) * s->channels);
    if (s->Frames() > most) return TooLong(name, maxSeconds);
  }
  if (s->samples.empty()) return Refuse(name, "Ogg Vorbis file without sound data");
  return s;
}

Ref<AudioSample> DecodeAudioSample(std::string_view bytes, const std::string& name, int maxSeconds) {
  if (LooksLikeWav(bytes)) return DecodeWav(bytes, name, maxSeconds);
  if (LooksLikeOgg(bytes)) return DecodeOgg(bytes, name, maxSeconds);
  return Refuse(name, "not a WAV or Ogg Vorbis sound");
}

Ref<AudioSample> LoadAudioSample(StringView url) {
  const std::string name = ToUtf8(url);
  if (FileSize(url) > kMaxSampleFileBytes) return TooLong(name, kMaxSampleSeconds);
  std::string bytes;
  if (!ReadFileBytes(url, bytes)) return Refuse(name, "sound file cannot be read");
  return DecodeAudioSample(bytes, name);
}

}  // namespace platform
