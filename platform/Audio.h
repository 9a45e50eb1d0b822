#pragma once
// Sound output: one SDL audio device and our own mixer over a fixed pool of voices, run by the
// device's callback. A sound is cued into a paused channel, then resumed, paused, stopped, given a
// volume 0 to 1 and asked whether it plays.
//
// When no device opens, the same mixer runs silently on the millisecond clock: a channel plays
// until it is stopped or until its sound's length has elapsed while it was resumed (a looped one
// plays until it is stopped). Everything here is called from the main thread.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Object.h"
#include "platform/SoundDecode.h"
#include "platform/String.h"

namespace platform {

inline constexpr int kAudioRate = 44100;
// The engine's pool size when "MAXSOUNDSCOUNT" is not given.
inline constexpr int kDefaultAudioChannels = 100;

// Something playable with its loop flag: a decoded sample, or an Ogg Vorbis file kept compressed
// in memory and decoded as it plays.
class Sound : public Object {
public:
  // Null for a Null or empty sample.
  static Ref<Sound> FromSample(const Ref<AudioSample>& sample, bool looped);

  bool IsLooped() const { return looped_; }
  bool IsStreamed() const { return stream_ != nullptr; }
  int Rate() const { return rate_; }
  int Channels() const { return channels_; }
  int64_t Frames() const { return frames_; }
  int64_t LengthMs() const { return rate_ > 0 ? frames_ * 1000 / rate_ : 0; }
  const Ref<AudioSample>& Sample() const { return sample_; }  // Null for a streamed sound

private:
  friend class Mixer;
  friend Ref<Sound> LoadStreamedSound(StringView url, bool looped);

  Ref<AudioSample> sample_;
  std::shared_ptr<const std::string> stream_;  // the compressed file of a streamed sound
  int rate_ = 0;
  int channels_ = 0;
  int64_t frames_ = 0;
  bool looped_ = false;
};

// The file decoded whole; Null (with a warning) when it cannot be read or decoded.
Ref<Sound> LoadSound(StringView url, bool looped);
// Ogg Vorbis files are decoded while they play (music); anything else as LoadSound.
Ref<Sound> LoadStreamedSound(StringView url, bool looped);

class Mixer;

// One voice of a mixer as its user holds it. A stopped channel, or one whose voice has gone to
// another sound, does nothing and never plays again. Dropping the last reference to a channel that
// is not playing frees its voice; a playing one plays on to its end.
class Channel : public Object {
public:
  // Made by Mixer::Cue.
  Channel(Ref<Mixer> mixer, int voice, uint32_t generation);
  ~Channel() override;
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;

  void Resume();
  void Pause();
  void Stop();
  void SetVolume(float volume);  // clamped to 0..1
  float Volume() const;
  bool Playing() const;  // resumed and not yet at its end; a paused channel does not play

private:
  Ref<Mixer> mixer_;
  int voice_;
  uint32_t generation_;
};

// Our mixer: a fixed pool of voices, each resampled (linearly) to the output rate, scaled by its
// volume and summed with clipping into 16-bit stereo.
class Mixer : public Object {
public:
  Mixer(int rate, int voiceCount);
  ~Mixer() override;
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  int Rate() const { return rate_; }
  int VoiceCount() const { return voiceCount_; }
  int PlayingCount();

  // A paused channel for the sound; Null for a Null sound or when every voice is taken.
  Ref<Channel> Cue(const Ref<Sound>& sound);
  // Overwrites `frames` interleaved stereo frames with the sum of the playing voices. The device's
  // callback calls it; tests call it directly.
  void Mix(int16_t* out, int frames);
  // Moves every playing voice on by `frames` without producing output.
  void Skip(int64_t frames);
  void StopAll();

  // How calls are guarded: with a device, by its lock; on the clock, by advancing to Millisecs()
  // first. A bare mixer has neither and moves only when mixed or skipped.
  void AttachDevice(uint32_t device) { device_ = device; }
  void RunOnClock(bool on);

  struct Voice;  // one slot of the pool, private to Audio.cpp

private:
  friend class Channel;
  class Guard;

  Voice* Find(int voice, uint32_t generation);
  void Render(Voice& v, float* acc, int frames);
  void Refill(Voice& v, int64_t index);
  void AdvanceByClock();
  void ReleaseVoice(int voice, uint32_t generation);

  int rate_;
  int voiceCount_;
  std::unique_ptr<Voice[]> voices_;
  std::unique_ptr<float[]> acc_;
  uint32_t device_ = 0;
  bool clocked_ = false;
  int64_t clockBase_ = 0;
  int64_t clockFrames_ = 0;
};

// Opens the device with a pool of `channels` voices, or the silent backend when `silent` is set or
// no device opens (the reason is warned). True when a device plays. Opening again closes first.
bool OpenAudio(int channels = kDefaultAudioChannels, bool silent = false);
// Stops every channel and closes the device; channels still held stay inert.
void CloseAudio();
bool AudioDeviceOpen();
// The open output's mixer, whose Mix the device's callback calls; Null when audio is closed.
Ref<Mixer> OutputMixer();
// A paused channel of the open mixer (audio is opened with the defaults on first use); Null for
// a Null sound or when every voice is taken.
Ref<Channel> CueSound(const Ref<Sound>& sound);

}  // namespace platform
