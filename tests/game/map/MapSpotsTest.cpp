// What a player meets on the map's spots: of two spots under the pointer the later in the list is
// the one played, a locked mini-game spot neither glows nor plays while an open one does, the unlock
// sound is heard only while the opening spot is on the screen, a visit keeps the player's file, and
// each mini-game spot names and pictures the game it starts.
#include <algorithm>
#include <string>

#include "MapFixture.h"
#include "engine/core/appcore/EngineStartup.h"
#include "engine/core/datafiles/Settings.h"
#include "engine/presentation/sound/SoundManager.h"
#include "gamebase/sound/GameSounds.h"
#include "platform/Audio.h"

namespace maptest {
namespace {

TEST_F(MapFixture, OfTwoSpotsUnderThePointerTheLaterInTheListIsPlayed) {
  CurrentProfile->FLOW_UnlockLevel(1, 2);
  CurrentProfile->FLOW_UnlockLevel(1, 3);
  EnterAgain();
  Frames(120);
  // Spot 3 laid half over spot 2: the pointer on their common part.
  const Ref<TMapLevel> two = Spot(2), three = Spot(3);
  three->x = two->x + 20;
  three->y = two->y;
  Frame(5, 500);
  const int px = two->DrawX + 10, py = two->DrawY;
  Frame(px, py);
  ASSERT_TRUE(two->isOver);
  ASSERT_TRUE(three->isOver);
  EXPECT_EQ(map->MapLevels->Hover.Get(), three.Get());
  Click(px, py);
  EXPECT_EQ(asked.levels, 1);
  EXPECT_EQ(CurrentProfile->Level, 3);
}

TEST_F(MapFixture, ALockedMiniGameSpotNeitherGlowsNorPlaysAndAnOpenOneDoes) {
  CurrentProfile->MiniGamesUnlocked[0] = CurrentProfile->MiniGamesUnlockAnimShowed[0] = 1;
  EnterAgain();
  Frames(120);
  for (const int game : {1, 0}) {
    SCOPED_TRACE(game == 0 ? "open" : "locked");
    const Ref<TBonusGameLevel>& spot = map->MiniGameButton[static_cast<size_t>(game)];
    ShowMapAt(std::clamp(540.0f - spot->Dim->y, kMapBottomY, kMapTopY));
    // The pointer rests inside the spot's box, left of its middle, away from its purchase button.
    const int px = static_cast<int>(spot->x) - 100, py = static_cast<int>(spot->y) + 60;
    for (int i = 0; i < 60; ++i) Frame(px, py);
    if (game == 0) {
      EXPECT_GT(spot->Hover, 0.9f);
      EXPECT_GT(spot->Image[2]->RGB->a, 0.2f);
    } else {
      EXPECT_EQ(spot->Hover, 0.0f);
      EXPECT_EQ(spot->Image[2]->RGB->a, 0.0f);
    }
    const int games = asked.miniGames;
    Click(px, py);
    EXPECT_EQ(asked.miniGames - games, game == 0 ? 1 : 0);
    if (game == 0) {
      EXPECT_EQ(asked.lastMiniGame, 0);
    }
    // A locked spot's click is its purchase question's.
    map->HideAllPopUps();
    MainLoop::SetCurrScreen(map);
  }
}

// An open mini-game spot glows while the pointer is in its box: 256 wide about its middle, from 106
// above the middle to 104 below it, edges included.
TEST_F(MapFixture, AnOpenMiniGameSpotGlowsWithinItsBoxEdgesIncluded) {
  CurrentProfile->MiniGamesUnlocked[0] = CurrentProfile->MiniGamesUnlockAnimShowed[0] = 1;
  EnterAgain();
  Frames(2);
  const Ref<TBonusGameLevel>& spot = map->MiniGameButton[0];
  const int x = static_cast<int>(spot->x), y = static_cast<int>(spot->y);
  struct Probe {
    int dx, dy;
    float glows;
  };
  for (const Probe& p : {Probe{-128, -106, 1}, Probe{128, 104, 1}, Probe{-129, 0, 0}, Probe{129, 0, 0},
                         Probe{0, -107, 0}, Probe{0, 105, 0}}) {
    Mouse::x = x + p.dx;
    Mouse::y = y + p.dy;
    spot->OnUpdate();
    EXPECT_EQ(spot->dHover, p.glows) << p.dx << ", " << p.dy;
  }
}

class UnlockSoundTest : public MapFixture {
protected:
  void SetUp() override {
    MapFixture::SetUp();
    if (HasFatalFailure()) return;
    platform::OpenAudio(64, true);
    SoundOn = MusicOn = 1;
    isNoSounds = 0;
    MaxSoundsCount = 32;
  }
  // Nothing playing, and the unlock effect among the global sounds.
  void FreshSounds() {
    SoundManager::Reset();
    GameSounds::Reset();
    CreateSoundChannels();
    Ref<TAppSound> unlock = New<TAppSound>();
    auto sample = New<platform::AudioSample>();
    sample->rate = platform::kAudioRate;
    sample->channels = 1;
    sample->samples.assign(platform::kAudioRate * 5, 1000);
    unlock->Snd = platform::Sound::FromSample(sample, false);
    unlock->isLoaded = 1;
    unlock->id = GameSounds::kUnlock;
    SoundManager::AddGlobalSound(unlock);
  }
  void TearDown() override {
    SoundManager::Reset();
    platform::CloseAudio();
    MaxSoundsCount = 100;
    MapFixture::TearDown();
  }
  static bool UnlockHeard() {
    for (const auto& playing : SoundManager::PlayingSounds())
      if (playing->Sound && playing->Sound->id == GameSounds::kUnlock) return true;
    return false;
  }
};

TEST_F(UnlockSoundTest, TheUnlockSoundIsHeardOnlyWhileTheSpotIsOnTheScreen) {
  struct Case {
    float y;  // where the spot stands on the screen when its lock opens
    bool heard;
  };
  for (const Case& k : {Case{500, true}, Case{64, true}, Case{1000, true}, Case{40, false}, Case{1030, false},
                        Case{-300, false}, Case{1400, false}}) {
    SCOPED_TRACE(k.y);
    FreshSounds();
    CurrentProfile->Gold = 500;
    CurrentProfile->MiniGamesUnlocked[2] = CurrentProfile->MiniGamesUnlockAnimShowed[2] = 0;
    EnterAgain();
    Frames(120);
    const Ref<TBonusGameLevel>& spot = map->MiniGameButton[2];
    // The map moved so that the spot stands at k.y (the map's own limits allowing).
    ShowMapAt(std::clamp(k.y - spot->Dim->y, kMapBottomY, kMapTopY));
    ASSERT_NEAR(spot->y, k.y, 0.5f) << "the map cannot bring the spot there";
    map->TryUnlock(2);
    ASSERT_TRUE(InfoShown());
    InfoPopUp()->GoOk();
    Frame(5, 500);
    ASSERT_TRUE(spot->LockUpper->isAnimatingNow());
    EXPECT_EQ(UnlockHeard(), k.heard);
    map->HideAllPopUps();
  }
}

TEST_F(MapFixture, EnteringTheMapKeepsThePlayersProgressInTheirFile) {
  CurrentProfile->Gold = 777;
  CurrentProfile->FLOW_UnlockLevel(1, 2);
  CurrentProfile->Stage = 1;
  CurrentProfile->Level = 2;
  EnterAgain();
  // What a new run reads, even if this one ends right here.
  Ref<TProfile> read = New<TProfile>();
  read->Name = u"Tester";
  read->Load();
  EXPECT_EQ(read->Gold, 777);
  EXPECT_EQ(read->Level, 2);
  EXPECT_NE(read->isLevelUnlocked(2, 1), 0);
}

TEST_F(MapFixture, EachMiniGameSpotNamesAndPicturesTheGameItStarts) {
  // The mini-games' index order, as the chooser and the level summary use it.
  const char* names[] = {"Battleships", "Marbles", "Picture puzzle", "Falling blocks", "Word search", "Minesweeper"};
  CurrentProfile->Gold = 100000;
  EnterAgain();
  Frames(2);
  for (int g = 0; g < 6; ++g) {
    SCOPED_TRACE(names[g]);
    const Ref<TBonusGameLevel>& spot = map->MiniGameButton[static_cast<size_t>(g)];
    ASSERT_TRUE(spot);
    EXPECT_EQ(spot->GameIndex, g);
    EXPECT_EQ(platform::ToUtf8(spot->Title->CurrText), names[g]);
    // Picture Game-i shows game i, as the chooser's Tile-i does.
    EXPECT_EQ(platform::ToUtf8(spot->Image[1]->LoadedUrl), "Game-" + std::to_string(g) + ".png");
    map->TryUnlock(g);
    ASSERT_TRUE(InfoShown());
    EXPECT_EQ(platform::ToUtf8(InfoPopUp()->Text->CurrText), std::string("Open ") + names[g] + " for 500 gold?");
    map->HideAllPopUps();
    Frames(2);
  }
}

}  // namespace
}  // namespace maptest
