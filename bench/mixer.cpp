// The mixer summing 32 looped channels, in the device's 1024-frame pieces. One iteration mixes one
// second of audio, so the time per iteration reads as ms of CPU per second of audio.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/Audio.h"

using namespace platform;

namespace {

Ref<Sound> Tone(int rate, int channels, double hz) {
  auto a = New<AudioSample>();
  a->rate = rate;
  a->channels = channels;
  const int frames = rate;  // one second, so loops wrap during the run
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      a->samples.push_back(static_cast<int16_t>(3000 * std::sin(2 * M_PI * hz * i / rate)));
  return Sound::FromSample(a, true);
}

// range(0): 0 = every sound at the output rate, 1 = mixed rates (22050 mono, 48000 stereo, ...).
void BM_Mix32Channels(benchmark::State& state) {
  const bool mixedRates = state.range(0) != 0;
  auto mixer = New<Mixer>(kAudioRate, 100);
  std::vector<Ref<Channel>> channels;
  for (int i = 0; i < 32; ++i) {
    const int rate = !mixedRates ? kAudioRate : (i % 3 == 0 ? 22050 : i % 3 == 1 ? 48000 : kAudioRate);
    auto ch = mixer->Cue(Tone(rate, 1 + i % 2, 200.0 + 37 * i));
    ch->SetVolume(0.5f);
    ch->Resume();
    channels.push_back(ch);
  }
  std::vector<int16_t> out(1024 * 2);
  for (auto _ : state) {
    for (int done = 0; done < kAudioRate; done += 1024) {
      mixer->Mix(out.data(), std::min(1024, kAudioRate - done));
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.counters["playing"] = mixer->PlayingCount();
}
BENCHMARK(BM_Mix32Channels)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
