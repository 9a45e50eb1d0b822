// The game's named effects play their global sounds by id, widget clicks and hovers sound once
// the hooks are installed, and two level musics in a row never repeat.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/appcore/EngineStartup.h"
#include "engine/core/datafiles/Settings.h"
#include "engine/core/system/AppTime.h"
#include "engine/presentation/sound/SoundManager.h"
#include "engine/presentation/ui/UIObject.h"
#include "gamebase/sound/GameSounds.h"
#include "platform/Clock.h"
#include "platform/Random.h"

namespace {

// Builds the sound in memory, so no sound file is needed: kAudioRate / 2 mono samples of one
// constant value, half a second at that rate. The id set here is what the tests later read back to
// tell which sound played.
Ref<TAppSound> Loaded(Ref<TAppSound> sound, int id) {
  auto sample = New<platform::AudioSample>();
  sample->rate = platform::kAudioRate;
  sample->channels = 1;
  sample->samples.assign(platform::kAudioRate / 2, 1000);
  sound->Snd = platform::Sound::FromSample(sample, false);
  sound->isLoaded = 1;
  sound->id = id;
  return sound;
}

class GameSoundsTest : public ::testing::Test {
protected:
  void SetUp() override {
    platform::SetMillisecsSource([this] { return now_; });
    // The source reads now_ through this, so time moves only when a test adds to now_, and
    // TearDown must remove the source before the fixture is gone.
    ClockSkipPause();
    AppTime();
    platform::OpenAudio(64, true);
    SoundManager::Reset();
    GameSounds::Reset();
    SoundOn = MusicOn = 1;
    isNoSounds = 0;
    MaxSoundsCount = 32;
    CreateSoundChannels();
    for (int id = 1; id <= 9; ++id) SoundManager::AddGlobalSound(Loaded(New<TAppSound>(), id));
    // Music 4 is there on purpose for the range check: level music has to stay within 1 to 3 even
    // though a fourth is loaded.
    for (int id = 1; id <= 4; ++id) SoundManager::AddGlobalMusic(Loaded(New<TAppMusic>(), id));
  }
  void TearDown() override {
    TUIObject::ClickHook = nullptr;
    TUIObject::HoverHook = nullptr;
    TUIObject::ForgetHovered();
    SoundManager::Reset();
    platform::CloseAudio();
    platform::SetMillisecsSource(nullptr);
    MaxSoundsCount = 100;
  }
  // The id of the last started effect; 0 when none plays.
  static int LastId() {
    const auto& playing = SoundManager::PlayingSounds();
    return playing.empty() ? 0 : playing.back()->Sound->id;
  }
  int64_t now_ = 1000;
};

TEST_F(GameSoundsTest, EachEffectPlaysItsId) {
  const std::pair<void (*)(), int> effects[] = {
      {GameSounds::PopUpShow, 1}, {GameSounds::Tile_Wrong, 4},  {GameSounds::UI_Click, 5}, {GameSounds::UI_Hover, 6},
      {GameSounds::PictureShow, 7}, {GameSounds::SceneShow, 8}, {GameSounds::Unlock, 9}};
  // The clock stands still here, which works because each entry is a different effect and the 75
  // ms wait holds back only a repeat of the same one.
  for (const auto& [play, id] : effects) {
    play();
    EXPECT_EQ(LastId(), id);
  }
}

TEST_F(GameSoundsTest, TheSameEffectWaits75Ms) {
  GameSounds::UI_Click();
  now_ += 74;
  GameSounds::UI_Click();
  EXPECT_EQ(SoundManager::PlayingSounds().size(), 1u);
  // Now 75 ms after the first click, at 1075. The refused click at 1074 must not have restarted
  // the wait, or this one would be refused too.
  now_ += 1;
  GameSounds::UI_Click();
  EXPECT_EQ(SoundManager::PlayingSounds().size(), 2u);
}

TEST_F(GameSoundsTest, TileOkIsTwoOrThreeAndReachesBoth) {
  platform::SeedRnd(7);
  std::set<int> seen;
  for (int i = 0; i < 40; ++i) {
    // Longer than the 75 ms wait, so drawing the same id twice running still starts a sound.
    now_ += 100;
    GameSounds::Tile_Ok();
    seen.insert(LastId());
  }
  EXPECT_EQ(seen, (std::set<int>{2, 3}));
}

TEST_F(GameSoundsTest, WidgetClicksAndNewHoversSoundOnceInstalled) {
  TUIObject::OnClickGlobal();
  EXPECT_EQ(LastId(), 0);
  InstallGameSounds();
  TUIObject::OnClickGlobal();
  EXPECT_EQ(LastId(), 5);
  const Ref<TUIObject> widget = New<TUIObject>();
  now_ += 100;
  TUIObject::OnHoverGlobal(widget);
  EXPECT_EQ(LastId(), 6);
  const size_t count = SoundManager::PlayingSounds().size();
  // Past the 75 ms wait, so an unchanged count can only come from the widget being the same.
  now_ += 100;
  TUIObject::OnHoverGlobal(widget);
  EXPECT_EQ(SoundManager::PlayingSounds().size(), count) << "the same widget hovered on does not sound again";
}

TEST_F(GameSoundsTest, LevelMusicNeverRepeatsAndStaysWithinOneToThree) {
  platform::SeedRnd(12345);
  std::set<int> seen;
  // No music has id 0, so the first pass cannot fail the comparison with the previous one.
  int last = 0;
  for (int i = 0; i < 60; ++i) {
    GameSounds::PlayLevelMusic();
    const int id = GameSounds::LastLevelMusic();
    EXPECT_NE(id, last);
    EXPECT_GE(id, 1);
    EXPECT_LE(id, 3);
    ASSERT_TRUE(SoundManager::CurrentMusic());
    EXPECT_EQ(SoundManager::CurrentMusic()->Sound->id, id);
    seen.insert(id);
    last = id;
  }
  EXPECT_EQ(seen.size(), 3u);
}

}  // namespace
