/*
 * Mixes cued sounds into 16-bit stereo. Cue claims a slot of the voice pool and returns a Channel,
 * which reaches the slot by index and generation. Mix has Render add each playing voice to a float
 * accumulator, and Render calls Refill when a stream needs its next window. Cue and the Channel
 * controls take a Guard, which locks the device or first moves the voices along the silent clock
 * through Skip. OpenAudio picks device or clock, and Close stops the device before it clears the
 * voices.
 */
#include "platform/Audio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Log.h"

namespace platform {

namespace {

constexpr int kBlockFrames = 1024;      // frames summed per pass of the accumulator
constexpr int64_t kWindowFrames = 4096;  // frames a streamed voice decodes at a time
constexpr uint64_t kFracMask = 0xFFFFFFFFu;
using U128 = unsigned __int128;

}  // namespace

// ---- Sounds

Ref<Sound> Sound::FromSample(const Ref<AudioSample>& sample, bool looped) {
  // Later code leans on these checks: Render reads one or two samples per frame, and a looped
  // voice takes its position modulo the length, which must not be zero.
  if (!sample || sample->Frames() <= 0 || sample->rate <= 0 || sample->channels < 1 || sample->channels > 2)
    return nullptr;
  auto s = New<Sound>();
  s->sample_ = sample;
  s->rate_ = sample->rate;
  s->channels_ = sample->channels;
  s->frames_ = sample->Frames();
  s->looped_ = looped;
  return s;
}

Ref<Sound> LoadSound(StringView url, bool looped) { return Sound::FromSample(LoadAudioSample(url), looped); }

Ref<Sound> LoadStreamedSound(StringView url, bool looped) {
  const std::string name = ToUtf8(url);
  std::string bytes;
  if (!ReadFileBytes(url, bytes)) {
    Warn(name + ": sound file cannot be read");
    return nullptr;
  }
  // Only Ogg Vorbis streams; music in another format is decoded whole, up to a music's length.
  if (!LooksLikeOgg(bytes)) return Sound::FromSample(DecodeAudioSample(bytes, name, 20 * 60), looped);
  auto shared = std::make_shared<const std::string>(std::move(bytes));
  // This decoder only proves that the bytes open and supplies rate, channels and length. Cue opens
  // another on the same shared bytes for each voice.
  auto probe = OpenOggStream(shared, name);
  if (!probe) return nullptr;
  auto s = New<Sound>();
  s->stream_ = std::move(shared);
  s->rate_ = probe->Rate();
  s->channels_ = probe->Channels();
  s->frames_ = probe->Frames();
  s->looped_ = looped;
  return s;
}

// ---- Voices

// One slot of the mixer's pool and everything the mixing thread reads of it. The sound's count
// is only ever changed on the main thread, under the guard.
struct Mixer::Voice {
  enum class State : uint8_t { Free, Paused, Playing, Ended };
  State state = State::Free;
  // Raised by each Cue into this slot, so a Channel holding an older value cannot reach the sound
  // that took its place.
  uint32_t generation = 0;
  bool held = false;  // a Channel refers to it
  Ref<Sound> sound;
  const int16_t* span = nullptr;  // the frames at hand: the whole sample, or a stream's window
  int64_t spanFrames = 0;
  int channels = 1;
  bool loop = false;
  uint64_t pos = 0;   // 32.32 fixed point, in frames of the span
  uint64_t step = 0;  // source frames per output frame, 32.32
  float volume = 1.0f;
  std::unique_ptr<SoundStream> stream;
  std::vector<int16_t> window;
  int64_t windowStart = 0;  // stream frame of span[0]
  // The decoder gives no more; frames already in the window still play before the voice ends.
  bool streamDone = false;
  bool needSeek = false;  // windowStart moved without decoding (the silent clock)
};

// Keeps the mixing thread out, or brings the silent clock up to date, for one call.
class Mixer::Guard {
public:
  explicit Guard(Mixer& m) : device_(m.device_) {
    if (device_) SDL_LockAudioDevice(device_);
    else if (m.clocked_) m.AdvanceByClock();
  }
  ~Guard() {
    if (device_) SDL_UnlockAudioDevice(device_);
  }
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;

private:
  SDL_AudioDeviceID device_;
};

// What a voice let go of; destroyed after the guard is released.
struct Leftovers {
  Ref<Sound> sound;
  std::unique_ptr<SoundStream> stream;
  std::vector<int16_t> window;
};

Mixer::Mixer(int rate, int voiceCount)
    : rate_(std::max(1, rate)),
      voiceCount_(std::max(1, voiceCount)),
      voices_(new Voice[static_cast<size_t>(voiceCount_)]),
      acc_(new float[kBlockFrames * 2]) {}

Mixer::~Mixer() = default;

// Called under the guard. Contents move into `out` so that nothing is destroyed while the mixing
// thread waits. The generation stays as it is: the Free state makes Find refuse old channels until
// Cue raises it.
static void FreeVoice(Mixer::Voice& v, Leftovers& out) {
  out.sound = std::move(v.sound);
  out.stream = std::move(v.stream);
  out.window.swap(v.window);
  v.sound = nullptr;
  v.state = Mixer::Voice::State::Free;
  v.held = false;
  v.span = nullptr;
  v.spanFrames = 0;
}

Mixer::Voice* Mixer::Find(int voice, uint32_t generation) {
  if (voice < 0 || voice >= voiceCount_) return nullptr;
  Voice& v = voices_[static_cast<size_t>(voice)];
  return v.generation == generation && v.state != Voice::State::Free ? &v : nullptr;
}

Ref<Channel> Mixer::Cue(const Ref<Sound>& sound) {
  if (!sound) return nullptr;
  std::unique_ptr<SoundStream> stream;
  std::vector<int16_t> window;
  // Decoder and window are made before the guard is taken, so opening a stream does not hold up
  // the mixing thread.
  if (sound->IsStreamed()) {
    stream = ReopenOggStream(sound->stream_);
    if (!stream) return nullptr;
    window.resize(static_cast<size_t>(kWindowFrames * sound->Channels()));
  }
  Leftovers old;
  int slot = -1;
  uint32_t generation = 0;
  {
    Guard guard(*this);
    for (int i = 0; i < voiceCount_ && slot < 0; ++i) {
      const Voice& v = voices_[static_cast<size_t>(i)];
      // An ended voice keeps its slot while a Channel holds it. Once released it is reused here,
      // and only then is its old sound let go.
      if (v.state == Voice::State::Free || (v.state == Voice::State::Ended && !v.held)) slot = i;
    }
    if (slot >= 0) {
      Voice& v = voices_[static_cast<size_t>(slot)];
      FreeVoice(v, old);
      v.sound = sound;
      v.channels = sound->Channels();
      v.loop = sound->IsLooped();
      v.pos = 0;
      // A 22050 Hz sound on a 44100 Hz mixer gets 0x80000000, half a source frame per output
      // frame.
      v.step = (static_cast<uint64_t>(sound->Rate()) << 32) / static_cast<uint64_t>(rate_);
      v.volume = 1.0f;
      v.stream = std::move(stream);
      v.window.swap(window);
      v.windowStart = 0;
      v.streamDone = false;
      v.needSeek = false;
      if (v.stream) {
        v.span = v.window.data();
        // With no frames at hand, the first Render goes straight to Refill.
        v.spanFrames = 0;
      } else {
        v.span = sound->Sample()->samples.data();
        v.spanFrames = sound->Frames();
      }
      ++v.generation;
      generation = v.generation;
      v.held = true;
      v.state = Voice::State::Paused;
    }
  }
  if (slot < 0) {
    Warn("Every one of the " + std::to_string(voiceCount_) + " sound channels is busy");
    return nullptr;
  }
  return New<Channel>(RefTo(this), slot, generation);
}

void Mixer::ReleaseVoice(int voice, uint32_t generation) {
  // Declared before the guard because locals are destroyed in reverse order: the lock is released
  // first, then the contents go. Stop and StopAll keep the same order.
  Leftovers old;
  Guard guard(*this);
  Voice* v = Find(voice, generation);
  if (!v) return;
  v->held = false;
  if (v->state != Voice::State::Playing) FreeVoice(*v, old);
}

// On the silent clock the guard moves the voices first, so one whose time has run out is no longer
// counted.
int Mixer::PlayingCount() {
  Guard guard(*this);
  int n = 0;
  for (int i = 0; i < voiceCount_; ++i) n += voices_[static_cast<size_t>(i)].state == Voice::State::Playing;
  return n;
}

void Mixer::StopAll() {
  std::vector<Leftovers> old(static_cast<size_t>(voiceCount_));
  Guard guard(*this);
  for (int i = 0; i < voiceCount_; ++i) FreeVoice(voices_[static_cast<size_t>(i)], old[static_cast<size_t>(i)]);
}

void Mixer::RunOnClock(bool on) {
  clocked_ = on;
  clockBase_ = Millisecs();
  clockFrames_ = 0;
}

void Mixer::AdvanceByClock() {
  // Counted from the base, not added up call by call, so rounding does not pile up: ten calls 1 ms
  // apart reach 441 frames, not ten times 44. A clock that stands still or goes back moves
  // nothing.
  const int64_t target = (Millisecs() - clockBase_) * rate_ / 1000;
  if (target <= clockFrames_) return;
  Skip(target - clockFrames_);
  clockFrames_ = target;
}

// ---- Mixing (the device's thread)

void Mixer::Refill(Voice& v, int64_t index) {
  // Rebuilds the window so that frame `index` of the old span becomes frame 0. With 4096 frames at
  // hand and index 4095, the last frame moves to the front and up to 4095 new ones are decoded
  // behind it.
  const int ch = v.channels;
  const int64_t capacity = static_cast<int64_t>(v.window.size()) / ch;
  int64_t filled = 0;
  int64_t skip = 0;
  if (index < v.spanFrames) {
    filled = v.spanFrames - index;  // the frame being played stays for the interpolation
    std::memmove(v.window.data(), v.span + index * ch, static_cast<size_t>(filled * ch) * sizeof(int16_t));
  } else {
    // A large step can jump past the window: index 4098 with 4096 frames at hand means the next
    // two decoded frames are dropped.
    skip = index - v.spanFrames;
  }
  v.windowStart += index;
  if (v.loop && v.stream->Frames() > 0) v.windowStart %= v.stream->Frames();
  v.pos &= kFracMask;
  // After Skip the decoder still stands at its old place, so it must seek before it reads.
  if (v.needSeek) {
    v.needSeek = false;
    if (!v.stream->Seek(v.windowStart)) v.streamDone = true;
  }
  bool rewound = false;
  while (filled < capacity && !v.streamDone) {
    int16_t* at = v.window.data() + filled * ch;
    int got = v.stream->Read(at, static_cast<int>(capacity - filled));
    if (got > 0) {
      rewound = false;
      if (skip > 0) {
        const int drop = static_cast<int>(std::min<int64_t>(skip, got));
        std::memmove(at, at + static_cast<ptrdiff_t>(drop) * ch, static_cast<size_t>((got - drop) * ch) * sizeof(int16_t));
        got -= drop;
        skip -= drop;
      }
      filled += got;
      continue;
    }
    // A looped stream starts over; one that gives nothing even from its start is done.
    if (got == 0 && v.loop && !rewound && v.stream->Seek(0)) {
      rewound = true;
      continue;
    }
    v.streamDone = true;
  }
  v.span = v.window.data();
  v.spanFrames = filled;
}

void Mixer::Render(Voice& v, float* acc, int frames) {
  const int ch = v.channels;
  const float volume = v.volume;
  for (int i = 0; i < frames; ++i) {
    int64_t index = static_cast<int64_t>(v.pos >> 32);
    // Refilling starts one frame early because interpolation also needs the following frame.
    // Refill rebases the position, so the index is read again.
    if (v.stream && !v.streamDone && index + 1 >= v.spanFrames) {
      Refill(v, index);
      index = static_cast<int64_t>(v.pos >> 32);
    }
    if (index >= v.spanFrames) {
      if (v.stream || !v.loop) {
        v.state = Voice::State::Ended;
        return;
      }
      // Only looped samples get here, since looped streams rewind inside Refill. The modulo keeps
      // the fraction: 1000.5 in a 1000-frame loop becomes 0.5.
      v.pos %= static_cast<uint64_t>(v.spanFrames) << 32;
      index = static_cast<int64_t>(v.pos >> 32);
    }
    const int16_t* a = v.span + index * ch;
    const int16_t* b = a;
    // The last frame of a looped sample blends into its first. Where there is no next frame, the
    // current one is used twice and its value holds.
    if (index + 1 < v.spanFrames) b = a + ch;
    else if (v.loop && !v.stream) b = v.span;
    const float t = static_cast<float>(v.pos & kFracMask) * (1.0f / 4294967296.0f);
    const float left = a[0] + (b[0] - a[0]) * t;
    const float right = ch == 2 ? a[1] + (b[1] - a[1]) * t : left;
    acc[2 * i] += left * volume;
    acc[2 * i + 1] += right * volume;
    v.pos += v.step;
  }
}

// Takes no guard, since SDL holds the device's lock while it runs the callback. The accumulator's
// size limits each pass: 2500 frames take passes of 1024, 1024 and 452.
void Mixer::Mix(int16_t* out, int frames) {
  for (int done = 0; done < frames;) {
    const int n = std::min(kBlockFrames, frames - done);
    float* acc = acc_.get();
    std::fill(acc, acc + 2 * n, 0.0f);
    for (int i = 0; i < voiceCount_; ++i) {
      Voice& v = voices_[static_cast<size_t>(i)];
      if (v.state == Voice::State::Playing) Render(v, acc, n);
    }
    int16_t* o = out + 2 * done;
    for (int i = 0; i < 2 * n; ++i) {
      const float s = acc[i];
      // Half is added away from zero so that the truncating cast rounds to nearest: -2.6 becomes
      // -3.1, then -3. The limits are tested before the cast to int.
      const float r = s >= 0 ? s + 0.5f : s - 0.5f;
      o[i] = static_cast<int16_t>(r >= 32767.0f ? 32767 : r <= -32768.0f ? -32768 : static_cast<int>(r));
    }
    done += n;
  }
}

// ---- The silent clock: positions move by arithmetic, streams are only told where they are.

static void SkipVoice(Mixer::Voice& v, int64_t frames) {
  using State = Mixer::Voice::State;
  // The product can pass 64 bits: at one source frame per output frame, 2^32 frames are enough.
  const U128 moved = static_cast<U128>(v.step) * static_cast<U128>(frames);
  if (!v.stream) {
    U128 p = static_cast<U128>(v.pos) + moved;
    const U128 end = static_cast<U128>(v.spanFrames) << 32;
    if (p >= end) {
      if (!v.loop) {
        v.state = State::Ended;
        return;
      }
      p %= end;
    }
    v.pos = static_cast<uint64_t>(p);
    return;
  }
  // A stream's place is its window's start plus the position inside it: start 8192 and position
  // 100 make frame 8292.
  U128 p = (static_cast<U128>(v.windowStart) << 32) + v.pos + moved;
  const U128 end = static_cast<U128>(v.stream->Frames()) << 32;
  if (p >= end) {
    // A stream of length zero ends even when looped, because the modulo below needs a divisor.
    if (!v.loop || end == 0) {
      v.state = State::Ended;
      return;
    }
    p %= end;
  }
  v.windowStart = static_cast<int64_t>(p >> 32);
  v.pos = static_cast<uint64_t>(p) & kFracMask;
  // The decoded frames belong to the old place, so the window counts as empty and the next Refill
  // seeks to windowStart.
  v.spanFrames = 0;
  v.streamDone = false;
  v.needSeek = true;
}

// Must not take a guard: on the clock it runs inside the guard's constructor, and another guard
// would re-enter AdvanceByClock without end.
void Mixer::Skip(int64_t frames) {
  if (frames <= 0) return;
  for (int i = 0; i < voiceCount_; ++i) {
    Voice& v = voices_[static_cast<size_t>(i)];
    if (v.state == Voice::State::Playing) SkipVoice(v, frames);
  }
}

// ---- Channels

Channel::Channel(Ref<Mixer> mixer, int voice, uint32_t generation)
    : mixer_(std::move(mixer)), voice_(voice), generation_(generation) {}

Channel::~Channel() {
  if (mixer_) mixer_->ReleaseVoice(voice_, generation_);
}

// The guard moves the silent clock on before the state changes, so time spent paused is not
// counted. An ended voice does not restart.
void Channel::Resume() {
  Mixer::Guard guard(*mixer_);
  Mixer::Voice* v = mixer_->Find(voice_, generation_);
  if (v && v->state == Mixer::Voice::State::Paused) v->state = Mixer::Voice::State::Playing;
}

void Channel::Pause() {
  Mixer::Guard guard(*mixer_);
  Mixer::Voice* v = mixer_->Find(voice_, generation_);
  if (v && v->state == Mixer::Voice::State::Playing) v->state = Mixer::Voice::State::Paused;
}

void Channel::Stop() {
  Leftovers old;
  Mixer::Guard guard(*mixer_);
  Mixer::Voice* v = mixer_->Find(voice_, generation_);
  if (v) FreeVoice(*v, old);
}

void Channel::SetVolume(float volume) {
  if (!(volume > 0.0f)) volume = 0.0f;  // NaN too
  if (volume > 1.0f) volume = 1.0f;
  Mixer::Guard guard(*mixer_);
  Mixer::Voice* v = mixer_->Find(voice_, generation_);
  if (v) v->volume = volume;
}

float Channel::Volume() const {
  Mixer::Guard guard(*mixer_);
  const Mixer::Voice* v = mixer_->Find(voice_, generation_);
  return v ? v->volume : 0.0f;
}

bool Channel::Playing() const {
  Mixer::Guard guard(*mixer_);
  const Mixer::Voice* v = mixer_->Find(voice_, generation_);
  return v && v->state == Mixer::Voice::State::Playing;
}

// ---- The device

namespace {

// The process's one output.
struct AudioOutput {
  Ref<Mixer> mixer;
  SDL_AudioDeviceID device = 0;

  void Close() {
    if (!mixer) return;
    if (device) {
      // Closing ends the callbacks. The mixer must forget the device before StopAll, whose guard
      // would otherwise lock a closed one.
      SDL_CloseAudioDevice(device);
      device = 0;
      mixer->AttachDevice(0);
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    mixer->RunOnClock(false);
    mixer->StopAll();
    mixer = nullptr;
  }
  // The device's thread must stop before the mixer it feeds from goes.
  ~AudioOutput() { Close(); }
};

AudioOutput& Output() {
  static AudioOutput out;
  return out;
}

void SDLCALL FeedDevice(void* mixer, Uint8* stream, int bytes) {
  // A 16-bit stereo frame takes 4 bytes, so 4096 bytes are 1024 frames.
  static_cast<Mixer*>(mixer)->Mix(reinterpret_cast<int16_t*>(stream), bytes / 4);
}

}  // namespace

bool OpenAudio(int channels, bool silent) {
  CloseAudio();
  AudioOutput& out = Output();
  out.mixer = New<Mixer>(kAudioRate, std::max(1, channels));
  if (!silent) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      Warn(std::string("No audio output (") + SDL_GetError() + "); sounds play silently");
    } else {
      SDL_AudioSpec want{};
      SDL_AudioSpec have{};
      want.freq = kAudioRate;
      want.format = AUDIO_S16SYS;
      want.channels = 2;
      want.samples = 1024;
      want.callback = FeedDevice;
      // A plain pointer that adds no reference; out.mixer keeps the mixer alive while the device
      // runs.
      want.userdata = out.mixer.Get();
      // No changes allowed: SDL converts to whatever the hardware takes.
      out.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
      if (!out.device) {
        Warn(std::string("No audio device opens (") + SDL_GetError() + "); sounds play silently");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
      } else {
        // SDL opens the device paused, so the mixer knows its lock before the first callback.
        out.mixer->AttachDevice(out.device);
        SDL_PauseAudioDevice(out.device, 0);
      }
    }
  }
  if (!out.device) out.mixer->RunOnClock(true);
  return out.device != 0;
}

void CloseAudio() { Output().Close(); }

bool AudioDeviceOpen() { return Output().device != 0; }

Ref<Mixer> OutputMixer() { return Output().mixer; }

Ref<Channel> CueSound(const Ref<Sound>& sound) {
  if (!sound) return nullptr;
  // OpenAudio leaves a mixer even when no device opens, so the next line has one to use.
  if (!Output().mixer) OpenAudio();
  return Output().mixer->Cue(sound);
}

}  // namespace platform
