// The sound manager over the real mixer. BM_MixThroughSoundManager: 32 channels started the way
// the game starts them (28 effects of the shipped data folder, looped, and 4 streamed musics),
// mixed in the device's 1024-frame pieces; one iteration is one second of audio, so the time per
// iteration reads as ms of CPU per second of audio, beside bench_mixer's BM_Mix32Channels.
// BM_SoundManagerUpdate: one frame's SoundManager::Update with every object of the pool playing.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/appcore/EngineStartup.h"
#include "engine/core/datafiles/Settings.h"
#include "engine/presentation/sound/SoundManager.h"
#include "platform/Clock.h"

#include "BuildFolder.h"

namespace {

const String kData = platform::FromUtf8(BuildFolder() + "/DataFolder/App/");

Ref<TAppSound> Shipped(Ref<TAppSound> sound, StringView file) {
  sound->Url = kData + String(file);
  sound->isLooped = 1;
  sound->Load();
  return sound;
}

struct Setup {
  explicit Setup(int pool) {
    platform::SetMillisecsSource([] { return int64_t{1000}; });
    platform::OpenAudio(pool + 8, true);
    SoundManager::Reset();
    MaxSoundsCount = pool;
    CreateSoundChannels();
    SoundOn = MusicOn = 1;
  }
  ~Setup() {
    SoundManager::Reset();
    platform::CloseAudio();
    platform::SetMillisecsSource(nullptr);
  }
};

void BM_MixThroughSoundManager(benchmark::State& state) {
  Setup setup(100);
  std::vector<Ref<TAppSound>> effects;
  for (const char16_t* f : {u"Sounds/Click.ogg", u"Sounds/TileOk1.ogg", u"Sounds/Unlock.ogg", u"Sounds/Scene.ogg"})
    effects.push_back(Shipped(New<TAppSound>(), f));
  for (int i = 0; i < 28; ++i) PlaySound(effects[static_cast<size_t>(i) % effects.size()], 1, 1, 1, 0, 0, 1, 0);
  const Ref<TAppSound> music = Shipped(New<TAppMusic>(), u"Music/Level1.ogg");
  StartMusic(music, 1, 0);
  StartMusic(music, 1, 0);
  StartIntermissionMusic(music, 1, 0);
  StartAmbient(music, 1, 0);
  const Ref<platform::Mixer> mixer = platform::OutputMixer();
  std::vector<int16_t> out(1024 * 2);
  for (auto _ : state) {
    for (int done = 0; done < platform::kAudioRate; done += 1024) {
      mixer->Mix(out.data(), std::min(1024, platform::kAudioRate - done));
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.counters["playing"] = mixer->PlayingCount();
}
BENCHMARK(BM_MixThroughSoundManager)->Unit(benchmark::kMillisecond);

void BM_SoundManagerUpdate(benchmark::State& state) {
  const int pool = static_cast<int>(state.range(0));
  Setup setup(pool);
  const Ref<TAppSound> effect = Shipped(New<TAppSound>(), u"Sounds/Click.ogg");
  for (int i = 0; i < pool; ++i) PlaySound(effect, 1, 1, 1, 0, 0, 1, 0);
  const Ref<TAppSound> music = Shipped(New<TAppMusic>(), u"Music/Level1.ogg");
  StartMusic(music, 0, 0);
  StartMusic(music, 0, 0);
  for (auto _ : state) SoundManager::Update();
  state.counters["playing"] = static_cast<double>(SoundManager::PlayingSounds().size());
  state.counters["pool_left"] = static_cast<double>(SoundManager::ChannelPool().size());
}
BENCHMARK(BM_SoundManagerUpdate)->Arg(64)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
