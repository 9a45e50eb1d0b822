/*
 * Gives each sound test a fresh manager whose time moves when the test says so. SetUp replaces the
 * clock, opens the audio, clears the manager, sets the options and then makes the channels, in
 * that order because each step builds on the ones before. A test makes sounds with Effect or
 * Music, plays them, and steps with Frame, which advances now_ and runs the manager's update.
 * TearDown lets go of the sounds before it closes the audio and puts the global options back.
 */
#pragma once
// The sound manager on the silent backend with a replaced clock, a small channel pool and the
// options at known values; sounds are made in memory.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "engine/core/appcore/EngineStartup.h"
#include "engine/core/appcore/Loader.h"
#include "engine/core/datafiles/Folders.h"
#include "engine/core/datafiles/Settings.h"
#include "engine/core/system/AppError.h"
#include "engine/core/system/AppTime.h"
#include "engine/presentation/sound/SoundManager.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "support/TempDir.h"

class SoundFixture : public ::testing::Test {
public:
  static constexpr int kPool = 3;

  void SetUp() override {
    now_ = 1000;
    platform::SetMillisecsSource([this] { return now_; });
    ClockSkipPause();
    AppTime();
    platform::OpenAudio(16, true);
    SoundManager::Reset();
    Loader::Clear();
    ClearRecentReports();
    isNoSounds = 0;
    SoundOn = MusicOn = 1;
    SoundVolume = MusicVolume = AmbientVolume = 0.5f;
    // Set before CreateSoundChannels, which fills the pool up to this count.
    MaxSoundsCount = kPool;
    CreateSoundChannels();
    savedAppData_ = AppDataFolder;
    AppDataFolder = platform::FromUtf8(dir_.Path().string()) + u"/App/";
    platform::CreateDir(AppDataFolder, true);
    platform::ForgetFolderCache();
  }

  void TearDown() override {
    SoundManager::Reset();
    Loader::Clear();
    platform::CloseAudio();
    // The clock source captures this fixture, so it must be gone before the fixture is destroyed.
    platform::SetMillisecsSource(nullptr);
    isNoSounds = 0;
    SoundOn = MusicOn = 1;
    SoundVolume = MusicVolume = AmbientVolume = 0.5f;
    MaxSoundsCount = 100;
    AppDataFolder = savedAppData_;
  }

  // A loaded sound of `ms` milliseconds of one constant sample value.
  static Ref<TAppSound> Effect(int ms, bool looped = false, float volume = 1.0f, int16_t value = 10000) {
    return WithSample(New<TAppSound>(), ms, looped, volume, value);
  }
  static Ref<TAppSound> Music(int ms = 10000, bool looped = true) {
    return WithSample(New<TAppMusic>(), ms, looped, 1.0f, 8000);
  }

  // One frame: the clock moves on, then the manager updates (frame factor 1).
  void Frame(int ms = 16) {
    // The clock moves first, so the update already sees the new time.
    now_ += ms;
    SoundManager::Update();
  }
  void Frames(int n, int ms = 16) {
    for (int i = 0; i < n; ++i) Frame(ms);
  }

  static size_t Pool() { return SoundManager::ChannelPool().size(); }
  static size_t Playing() { return SoundManager::PlayingSounds().size(); }
  static int Reports(StringView text) {
    int n = 0;
    for (const ReportLine& r : RecentReports())
      if (r.text.find(text) != String::npos) ++n;
    return n;
  }

  int64_t now_ = 1000;
  testsupport::TempDir dir_;

private:
  static Ref<TAppSound> WithSample(Ref<TAppSound> sound, int ms, bool looped, float volume, int16_t value) {
    auto sample = New<platform::AudioSample>();
    sample->rate = platform::kAudioRate;
    sample->channels = 1;
    // The cast comes first, so the product is not computed in int. At a rate of 48000, 50 ms would
    // give 2400 samples.
    sample->samples.assign(static_cast<size_t>(platform::kAudioRate) * ms / 1000, value);
    // Looping is set on the platform sound and again on the engine's object, and the two must
    // agree.
    sound->Snd = platform::Sound::FromSample(sample, looped);
    sound->isLooped = looped ? 1 : 0;
    sound->isLoaded = 1;
    sound->Volume = volume;
    return sound;
  }

  String savedAppData_;
};
