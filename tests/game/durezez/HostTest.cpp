// The default host, which stands in until the play screen installs its own: the current profile's
// mode, tutorial level and statistics, and the tiles' game sounds.
#include "game/durezez/BoardFixture.h"

#include <array>

#include "engine/core/appcore/EngineStartup.h"
#include "engine/core/datafiles/Settings.h"
#include "engine/core/system/AppTime.h"
#include "engine/presentation/sound/SoundManager.h"
#include "gamebase/profiles/Profile.h"

namespace boardtest {
namespace {

class DefaultHostTest : public BoardFixture {
protected:
  void SetUp() override {
    BoardFixture::SetUp();
    SetDurezezHost(nullptr);
    ClockSkipPause();
    AppTime();
    platform::OpenAudio(64, true);
    SoundManager::Reset();
    SoundOn = 1;
    isNoSounds = 0;
    CreateSoundChannels();
    for (int id = 1; id <= 9; ++id) {
      Ref<TAppSound> sound = New<TAppSound>();
      auto sample = New<platform::AudioSample>();
      sample->rate = platform::kAudioRate;
      sample->channels = 1;
      sample->samples.assign(platform::kAudioRate / 2, 1000);
      sound->Snd = platform::Sound::FromSample(sample, false);
      sound->isLoaded = 1;
      sound->id = id;
      SoundManager::AddGlobalSound(sound);
    }
    CurrentProfile = New<TProfile>();
  }
  void TearDown() override {
    CurrentProfile = nullptr;
    SoundManager::Reset();
    platform::CloseAudio();
    BoardFixture::TearDown();
  }
  // The id of the last started sound; 0 when none plays.
  static int LastSound() {
    const auto& playing = SoundManager::PlayingSounds();
    return playing.empty() ? 0 : playing.back()->Sound->id;
  }
};

TEST_F(DefaultHostTest, ItReadsTheCurrentProfilesModeAndTutorialLevel) {
  DurezezHost& host = GetDurezezHost();
  CurrentProfile->Mode = 1;
  CurrentProfile->TutorialLevel = 2;
  EXPECT_EQ(host.HasProfile(), 1);
  EXPECT_EQ(host.ProfileMode(), 1);
  EXPECT_EQ(host.ProfileTutorialLevel(), 2);
  EXPECT_EQ(IsHardMode(), 0);  // never during the tutorial
  CurrentProfile->TutorialLevel = 0;
  EXPECT_EQ(IsHardMode(), 1);
  logic->isHard = 1;
  CurrentProfile->Mode = 0;
  EXPECT_EQ(IsHardMode(), 0) << "the profile's mode, not the logic's";

  CurrentProfile = nullptr;
  EXPECT_EQ(host.HasProfile(), 0);
  EXPECT_EQ(host.ProfileMode(), 0);
  EXPECT_EQ(host.ProfileTutorialLevel(), 0);
  EXPECT_EQ(IsHardMode(), 1);
  host.AddStatistic(3, 1);  // nobody to count for
  host.PlaySound(u"Tile_Wrong");
  EXPECT_EQ(LastSound(), 4);
}

TEST_F(DefaultHostTest, JudgedTilesCountIntoTheProfileAndSound) {
  Play(MlText("1", {"1 0 0", "0 0 0"}));
  struct Case {
    const char* what;
    int tool;  // 1 hand, 2 hammer
    int col;
    int stat;
    int sounds[2];  // the ids either of which may play
  };
  const Case cases[] = {{"hand on a colour tile", 1, 0, 3, {2, 3}},
                        {"hand on an empty cell", 1, 1, 5, {4, 4}},
                        {"hammer on an empty cell", 2, 2, 4, {2, 3}}};
  std::array<int, kStatsCount> expected{};
  for (const Case& c : cases) {
    now += 100;  // past the repeat interval
    Ref<TDurezezTile> t = level->TileAt(0, 0, c.col);
    c.tool == 1 ? t->Show(0) : t->Brake(0);
    expected[static_cast<size_t>(c.stat)] += 1;
    EXPECT_EQ(CurrentProfile->Stats, expected) << c.what;
    const int id = LastSound();
    EXPECT_TRUE(id == c.sounds[0] || id == c.sounds[1]) << c.what << ": " << id;
  }
  // Only the tiles' two sounds, and only the profile's statistics.
  const size_t playing = SoundManager::PlayingSounds().size();
  now += 100;
  GetDurezezHost().PlaySound(u"UI_Click");
  EXPECT_EQ(SoundManager::PlayingSounds().size(), playing);
  GetDurezezHost().AddStatistic(kStatsCount, 1);
  GetDurezezHost().AddStatistic(-1, 1);
  EXPECT_EQ(CurrentProfile->Stats, expected);
}

}  // namespace
}  // namespace boardtest
