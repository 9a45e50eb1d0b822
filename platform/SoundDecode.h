#pragma once
// Sound file decoding: WAV (8- and 16-bit PCM, mono or stereo) and Ogg Vorbis (vorbisfile over
// our own callbacks on bytes in memory, so archive entries decode like files). A file that cannot
// be decoded gives a warning naming it and a Null result.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Object.h"
#include "platform/String.h"

namespace platform {

// Decoded 16-bit PCM: interleaved frames of one or two channels at a sample rate.
class AudioSample : public Object {
public:
  int rate = 0;
  int channels = 0;
  std::vector<int16_t> samples;

  int64_t Frames() const { return channels > 0 ? static_cast<int64_t>(samples.size()) / channels : 0; }
  // Length in ms, truncated.
  int64_t LengthMs() const { return rate > 0 ? Frames() * 1000 / rate : 0; }
};

// A decoder that hands out frames on demand, for sounds too long to decode up front.
class SoundStream {
public:
  virtual ~SoundStream() = default;
  virtual int Rate() const = 0;
  virtual int Channels() const = 0;
  virtual int64_t Frames() const = 0;  // whole length in frames
  // Up to `frames` interleaved frames into out; 0 at the end, -1 on a decoding error.
  virtual int Read(int16_t* out, int frames) = 0;
  virtual bool Seek(int64_t frame) = 0;
};

// The longest sound decoded whole, and the largest file read for it: a sound effect past them is
// refused with a warning (an hour of sound decoded at start-up would take seconds and gigabytes);
// music and ambients stream instead.
inline constexpr int kMaxSampleSeconds = 60;
inline constexpr int64_t kMaxSampleFileBytes = 32 << 20;

// `name` is what warnings call the file; sounds longer than maxSeconds are refused.
Ref<AudioSample> DecodeWav(std::string_view bytes, const std::string& name, int maxSeconds = kMaxSampleSeconds);
Ref<AudioSample> DecodeOgg(std::string_view bytes, const std::string& name, int maxSeconds = kMaxSampleSeconds);
// Picks the decoder by the file's signature.
Ref<AudioSample> DecodeAudioSample(std::string_view bytes, const std::string& name,
                                   int maxSeconds = kMaxSampleSeconds);
// Reads a file or stream URL and decodes it.
Ref<AudioSample> LoadAudioSample(StringView url);

// An Ogg Vorbis stream over shared bytes; null (with a warning) when they do not decode.
std::unique_ptr<SoundStream> OpenOggStream(std::shared_ptr<const std::string> bytes, const std::string& name);
// Without warnings, for streams that were checked once already.
std::unique_ptr<SoundStream> ReopenOggStream(std::shared_ptr<const std::string> bytes);

bool LooksLikeOgg(std::string_view bytes);
bool LooksLikeWav(std::string_view bytes);

}  // namespace platform
