// The diary screen on its shipped screen file: browsing the open scenes, the miniatures' states,
// the first-win reveal on a replaced clock, a complete scene's background and the exit.
#include <cmath>
#include <filesystem>
#include <fstream>

#include "game/diary/DiaryFixture.h"
#include "engine/core/appcore/ScreenCrosser.h"
#include "game/hud/Summary.h"
#include "support/BuildPaths.h"

namespace diarytest {
namespace {

using DiaryScreenTest = DiaryFixture;

TEST_F(DiaryScreenTest, EveryNamedObjectIsFoundAndEveryPictureIsItsLevels) {
  for (int i = 0; i < kDiaryScenes; ++i) {
    ASSERT_TRUE(diary->Scenes[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(diary->Scenes[static_cast<size_t>(i)]->Stage, i + 1);
    EXPECT_TRUE(diary->ScenePoints[static_cast<size_t>(i)]) << i;
    EXPECT_TRUE(diary->ScenePointsCurr[static_cast<size_t>(i)]) << i;
  }
  for (size_t k = 0; k < diary->MiniLevels.size(); ++k) {
    ASSERT_TRUE(diary->MiniLevels[k]) << k;
    ASSERT_TRUE(diary->MiniPics[k]) << k;
    EXPECT_EQ(diary->MiniLevels[k]->Picture.Get(), diary->MiniPics[k].Get()) << k;
    EXPECT_GT(diary->MiniPics[k]->Rows, 0) << k;
    EXPECT_FLOAT_EQ(diary->MiniLevels[k]->PixScale,
                    170.0f / std::max(diary->MiniPics[k]->Rows, diary->MiniPics[k]->Cols));
  }
  for (const auto& p : diary->LevelPosition) EXPECT_TRUE(p);
  EXPECT_TRUE(diary->ButtonExit && diary->ButtonLeft && diary->ButtonRight && diary->ButtonPlay);
  EXPECT_TRUE(diary->ShowEffect && diary->SceneTitleLabel && diary->GetFirstBackground());
  EXPECT_EQ(diary->GetLevelMiniature(7).Get(), diary->MiniPics[6].Get());
  EXPECT_FALSE(diary->GetLevelMiniature(0));
  EXPECT_FALSE(diary->GetLevelMiniature(101));
  for (const ReportLine& report : RecentReports()) ADD_FAILURE() << platform::ToUtf8(report.text);
}

// Right and left from every open scene, with 1, 3 and 20 scenes open.
TEST_F(DiaryScreenTest, BrowsingWrapsOverTheOpenScenes) {
  struct Case {
    int open;
  };
  for (const Case& c : {Case{1}, Case{3}, Case{20}}) {
    CurrentProfile->Levels.clear();
    for (int s = 1; s <= c.open; ++s) CurrentProfile->FLOW_UnlockLevel(s, 1);
    Enter();
    for (int from = 0; from < c.open; ++from) {
      diary->SetScene(from);
      ClickOn(diary->ButtonRight);
      EXPECT_EQ(diary->CurrSceneInd, (from + 1) % c.open) << c.open << " open, right from " << from;
      diary->SetScene(from);
      ClickOn(diary->ButtonLeft);
      EXPECT_EQ(diary->CurrSceneInd, (from + c.open - 1) % c.open) << c.open << " open, left from " << from;
      EXPECT_TRUE(diary->CurrScene->isEnabled);
      EXPECT_TRUE(diary->ScenePointsCurr[static_cast<size_t>(diary->CurrSceneInd)]->isEnabled);
    }
    for (int s = 0; s < kDiaryScenes; ++s) EXPECT_EQ(diary->ScenePoints[static_cast<size_t>(s)]->isEnabled, s < c.open ? 1 : 0);
  }
}

TEST_F(DiaryScreenTest, TheTitleNamesTheScene) {
  CurrentProfile->Stage = 3;
  PlayUpTo(3, 1);
  Enter();
  EXPECT_EQ(diary->CurrSceneInd, 2);
  EXPECT_EQ(platform::ToUtf8(diary->SceneTitleLabel->CurrText), "Page 3 - By the Brook");
  EXPECT_EQ(CurrentProfile->Screen.Get(), diary.Get());
}

TEST(DiaryMiniLevelScale, PixScaleFitsTheLargerSide) {
  EXPECT_FLOAT_EQ(MiniLevelPixScale(10, 15), 170.0f / 15);
  EXPECT_FLOAT_EQ(MiniLevelPixScale(15, 10), 170.0f / 15);
  EXPECT_FLOAT_EQ(MiniLevelPixScale(5, 5), 34.0f);
  EXPECT_EQ(MiniLevelPixScale(0, 5), 0.0f);
  EXPECT_EQ(MiniLevelPixScale(5, 0), 0.0f);
}

// Stage 2: level 1 played, level 2 unlocked and unplayed, level 3 locked.
TEST_F(DiaryScreenTest, MiniaturesByTheirLevelsState) {
  CurrentProfile->Stage = 2;
  PlayUpTo(2, 2);
  Enter();
  Frames(2);
  const Ref<TDiaryScene>& scene = diary->Scenes[1];
  struct Case {
    int level;
    float alpha;
    bool lights;
    bool starts;
  };
  for (const Case& c : {Case{1, 1.0f, true, true}, Case{2, 1.0f, true, true}, Case{3, 0.6f, false, false}}) {
    const Ref<TDiaryMiniLevel>& mini = scene->Levels[static_cast<size_t>(c.level - 1)];
    EXPECT_FLOAT_EQ(mini->RGB->a, c.alpha) << c.level;
    const int cx = static_cast<int>(mini->x) + 100, cy = static_cast<int>(mini->y) + 100;
    for (int i = 0; i < 30; ++i) Frame(cx, cy);
    EXPECT_EQ(mini->OverA > 0, c.lights) << c.level;
    CurrentProfile->Stage = CurrentProfile->Level = 9;
    Click(cx, cy);
    EXPECT_EQ(CurrentProfile->Stage == 2 && CurrentProfile->Level == c.level, c.starts) << c.level;
    Frames(40);
    EXPECT_EQ(mini->OverA, 0.0f) << c.level;
  }
  // Only a played level shows its picture in its frame.
  const Ref<TDiaryMiniLevel>& first = scene->Levels[0];
  EXPECT_EQ(first->TileX(0, 0), static_cast<int>(14 + first->x + 85 - first->PixScale * first->Picture->Cols / 2));
  EXPECT_EQ(first->TileY(0, 0), static_cast<int>(18 + first->y + 85 - first->PixScale * first->Picture->Rows / 2));
  EXPECT_NE(scene->Levels[0]->TileX(0, 0), 0);
  EXPECT_EQ(scene->Levels[1]->TileX(0, 0), 0);
}

// The first win of stage 2, level 3: its picture grey and the miniature fading in, nothing flies
// for half a second, the input waits while tiles fly, the picture turns colour as they land and
// the exit then goes on to the next level.
TEST_F(DiaryScreenTest, TheRevealOfAFirstWin) {
  CurrentProfile->Stage = 2;
  CurrentProfile->Level = 3;
  PlayUpTo(2, 4);
  diary->NewStage = 2;
  diary->NewLevel = 3;
  Enter();
  EXPECT_EQ(diary->NewLevel, 0);
  const Ref<TDiaryScene>& scene = diary->Scenes[1];
  const Ref<TDiaryMiniPic>& pic = scene->Pics[2];
  EXPECT_EQ(pic->isNew, 1);
  EXPECT_EQ(scene->Levels[2]->isNew, 1);
  for (int i = 0; i < pic->Rows; ++i)
    for (int j = 0; j < pic->Cols; ++j) EXPECT_EQ(pic->ShowAt(i, j), 0);
  ASSERT_TRUE(diary->ShowEffect->isEnabled);
  const int64_t start = now_;
  while (now_ - start < 480) {
    Frame();
    EXPECT_EQ(diary->ShowEffect->EffectIsStarted, 0);
    EXPECT_EQ(diary->ShowEffect->isAnimatingNow(), 0);
  }
  Frames(3);
  EXPECT_EQ(diary->ShowEffect->EffectIsStarted, 1);
  EXPECT_EQ(diary->ShowEffect->Tiles.Count(), pic->Rows * pic->Cols);
  // Input is blocked while the tiles fly: the right button does nothing.
  ClickOn(diary->ButtonRight);
  ClickOn(diary->ButtonExit);
  EXPECT_EQ(diary->CurrSceneInd, 1);
  EXPECT_EQ(CurrentProfile->Level, 3);
  int frames = 0;
  while (diary->ShowEffect->isAnimatingNow() && frames < 400) {
    Frame();
    ++frames;
    if (diary->ShowEffect->isAnimatingNow()) {
      EXPECT_EQ(pic->isNew, 1);
    }
  }
  // The last tile starts at most 2 s after the first and flies about 100 frames.
  EXPECT_LE(frames, 2000 / 17 + 110);
  EXPECT_FALSE(diary->ShowEffect->isAnimatingNow());
  Frame();
  EXPECT_EQ(pic->isNew, 0);
  EXPECT_EQ(scene->Levels[2]->isNew, 0) << "the miniature faded in over 40 frames";
  for (int i = 0; i < pic->Rows; ++i)
    for (int j = 0; j < pic->Cols; ++j) EXPECT_EQ(pic->ShowAt(i, j), 1);
  ClickOn(diary->ButtonExit);
  EXPECT_EQ(CurrentProfile->Stage, 2);
  EXPECT_EQ(CurrentProfile->Level, 4);
}

// Revealing the fifth picture of a stage cross-fades its background and plays the scene sound
// once; entering a stage already complete shows it in colour at once, without the sound.
TEST_F(DiaryScreenTest, ACompleteSceneCrossFadesOnce) {
  CurrentProfile->Stage = 1;
  CurrentProfile->Level = 5;
  PlayUpTo(1, 5);
  CurrentProfile->GetLevelData(5, 1, 1)->Played = 1;
  diary->NewStage = 1;
  diary->NewLevel = 5;
  Enter();
  const Ref<TDiaryScene>& scene = diary->Scenes[0];
  ASSERT_TRUE(scene->BackObj);
  EXPECT_EQ(scene->BackObj->Per, 0.0f);
  EXPECT_EQ(scene->isShowedStart, 0);
  int frames = 0;
  while (scene->Pics[4]->isNew && frames < 400) {
    Frame();
    ++frames;
    EXPECT_EQ(scene->BackObj->Per, 0.0f);
    EXPECT_EQ(scene->isShowedStart, 0);
  }
  Frame();
  EXPECT_EQ(scene->isShowedStart, 1);
  EXPECT_FLOAT_EQ(scene->BackObj->dPer, 1.0f);
  EXPECT_EQ(scene->isAnimatingSceneNow, 1);
  frames = 0;
  while (scene->BackObj->Per < 1 && frames < 100) {
    Frame();
    ++frames;
  }
  EXPECT_NEAR(frames, 50, 3);  // 0.02 a frame
  scene->isShowedStart = 0;
  Frames(5);
  EXPECT_EQ(scene->isShowedStart, 0) << "the sound plays only while the colour fades in";
  // Entering again: in colour at once.
  diary->Leave();
  Enter();
  EXPECT_EQ(scene->BackObj->Per, 1.0f);
  Frames(3);
  EXPECT_EQ(scene->isShowedStart, 0);
}

TEST_F(DiaryScreenTest, TheExitReturnsWhereThePlayerCameFrom) {
  PlayUpTo(1, 3);
  CurrentProfile->Level = 2;
  Ref<TAppScreen> other = New<TGameScreen>();
  other->Init(3, u"Elsewhere");
  diary->GoToScreen = other;
  Enter();
  ClickOn(diary->ButtonExit);
  EXPECT_EQ(CurrentProfile->Level, 2);
  ASSERT_GT(GetScreenCrosser()->Screen.size(), 1u);
  EXPECT_EQ(GetScreenCrosser()->Screen[1].Get(), other.Get());
  MainLoop::ResetState();
  diary->GoToScreen = nullptr;
  Enter();
  ClickOn(diary->ButtonExit);
  EXPECT_EQ(CurrentProfile->Level, 3);
}

// A first win's reveal the player's file still holds (the game was closed before it had played)
// plays on the next visit; once it has played the file holds it no more.
TEST_F(DiaryScreenTest, AKeptRevealPlaysOnTheNextVisitAndIsThenForgotten) {
  PlayUpTo(2, 4);
  CurrentProfile->Stage = 2;
  CurrentProfile->Level = 3;
  CurrentProfile->RevealStage = 2;
  CurrentProfile->RevealLevel = 3;
  ASSERT_TRUE(CurrentProfile->Save());
  Enter();
  const Ref<TDiaryMiniPic>& pic = diary->Scenes[1]->Pics[2];
  EXPECT_EQ(pic->isNew, 1);
  ASSERT_TRUE(diary->ShowEffect->isEnabled);
  // Kept while the tiles wait and fly: a game closed now plays it again.
  Frames(40);
  ASSERT_TRUE(diary->ShowEffect->isAnimatingNow());
  EXPECT_EQ(CurrentProfile->RevealStage, 2);
  int frames = 0;
  while ((!diary->ShowEffect->EffectIsStarted || diary->ShowEffect->isAnimatingNow()) && frames < 400) {
    Frame();
    ++frames;
  }
  Frame();
  EXPECT_EQ(CurrentProfile->RevealStage, 0);
  EXPECT_EQ(CurrentProfile->RevealLevel, 0);
  String stored;
  ASSERT_TRUE(platform::LoadText(CurrentProfile->GetProfileUrl(), stored));
  EXPECT_EQ(stored.find(u"Reveal"), String::npos) << platform::ToUtf8(stored);
  // The next visit shows the picture as it is.
  diary->Leave();
  Enter();
  EXPECT_EQ(pic->isNew, 0);
}

// Continued into the diary, its exit leads on past the won level only when the way there was a
// first win's; a visit from the map goes back to the map, the level unchanged.
TEST_F(DiaryScreenTest, AContinuedDiaryLeadsOnOnlyAfterAFirstWin) {
  InstallDiarySeams();
  Ref<TAppScreen> map = New<TGameScreen>();
  map->Init(2, u"Map");
  for (int leadsOn : {0, 1}) {
    SCOPED_TRACE(leadsOn);
    PlayUpTo(1, 3);
    CurrentProfile->Stage = 1;
    CurrentProfile->Level = 2;
    CurrentProfile->DiaryLeadsOn = leadsOn;
    CurrentProfile->Screen = diary;
    diary->GoToScreen = nullptr;  // as a fresh start has it
    CurrentProfile->FLOW_ContinueGame();
    Enter();
    ClickOn(diary->ButtonExit);
    EXPECT_EQ(CurrentProfile->Level, leadsOn ? 3 : 2);
    ASSERT_GT(GetScreenCrosser()->Screen.size(), 1u);
    EXPECT_EQ(GetScreenCrosser()->Screen[1]->Name, u"Map");
    EXPECT_EQ(CurrentProfile->DiaryLeadsOn, 0);
  }
  GetProfileSeams() = ProfileSeams();
  GetSummarySeams().SetDiaryNewLevel = nullptr;
}

// The pictures file emptied or missing: the diary shows no pictures, and says which file.
TEST_F(DiaryScreenTest, AnEmptyOrMissingPicturesFileIsNamed) {
  namespace fs = std::filesystem;
  const String shipped = BaseDir;
  const fs::path copy = dir_.Path() / "Data";
  fs::create_directories(copy / "Diary");
  fs::create_directories(copy / "MainGame/DurezezData");
  fs::copy_file(fs::path(testsupport::DataFolder()) / "MainGame/DurezezData/RGBS.txt", copy / "MainGame/DurezezData/RGBS.txt");
  BaseDir = platform::FromUtf8(copy.string()) + u"/";
  for (bool empty : {true, false}) {
    SCOPED_TRACE(empty ? "empty" : "missing");
    if (empty) std::ofstream(copy / "Diary/LevelPics.dat").close();
    else fs::remove(copy / "Diary/LevelPics.dat");
    platform::ForgetFolderCache();
    ClearRecentReports();
    diary->SetupMiniPics();
    bool named = false;
    for (const ReportLine& line : RecentReports())
      if (line.kind == ReportKind::Warning && platform::ToUtf8(line.text).find("Diary/LevelPics.dat") != std::string::npos)
        named = true;
    EXPECT_TRUE(named);
  }
  BaseDir = shipped;
  platform::ForgetFolderCache();
  diary->SetupMiniPics();
}

TEST_F(DiaryScreenTest, PlayStartsTheFurthestLevel) {
  PlayUpTo(3, 2);
  CurrentProfile->Stage = 1;
  CurrentProfile->Level = 1;
  Enter();
  ClickOn(diary->ButtonPlay);
  EXPECT_EQ(CurrentProfile->Stage, 3);
  EXPECT_EQ(CurrentProfile->Level, 2);
}

TEST_F(DiaryScreenTest, TheFlowSetsTheNewLevelThroughTheProfile) {
  InstallDiarySeams();
  diary->GoToScreen = diary;
  PlayUpTo(4, 2);
  CurrentProfile->Stage = 4;
  CurrentProfile->Level = 1;
  EXPECT_EQ(CurrentProfile->FLOW_PlayFromSummary(0), 1);
  EXPECT_EQ(diary->NewStage, 4);
  EXPECT_EQ(diary->NewLevel, 1);
  EXPECT_FALSE(diary->GoToScreen);
  GetProfileSeams().SetDiaryLevel = nullptr;
  GetSummarySeams().SetDiaryNewLevel = nullptr;
}

}  // namespace
}  // namespace diarytest

namespace diarytest {
namespace {

// A miniature that names another picture than its scene's is reported with the screen file.
TEST_F(DiaryScreenTest, AMiniatureOfTheWrongPictureIsReported) {
  const Ref<TDiaryScene>& scene = diary->Scenes[3];
  scene->Levels[1]->LevelObj = scene->Pics[2];
  ClearRecentReports();
  scene->SetupScene();
  bool reported = false;
  for (const ReportLine& report : RecentReports())
    reported = reported || (platform::ToUtf8(report.text).find("Diary.AppScreen") != std::string::npos &&
                            platform::ToUtf8(report.text).find("Scene4") != std::string::npos);
  EXPECT_TRUE(reported);
}

// A pictures file cut short: a warning, the records before the cut, empty pictures after it.
TEST_F(DiaryScreenTest, AShortPicturesFileGivesEmptyPictures) {
  std::string bytes;
  ASSERT_TRUE(platform::ReadFileBytes(BaseDir + u"Diary/LevelPics.dat", bytes));
  std::string rgbs;
  ASSERT_TRUE(platform::ReadFileBytes(BaseDir + u"MainGame/DurezezData/RGBS.txt", rgbs));
  // The first five records (5 x 5 each) and half of the sixth.
  dir_.Write("Data/Diary/LevelPics.dat", bytes.substr(0, 5 * 27 * 4 + 40));
  dir_.Write("Data/MainGame/DurezezData/RGBS.txt", rgbs);
  BaseDir = platform::FromUtf8((dir_.Path() / "Data").string()) + u"/";
  platform::ForgetFolderCache();
  ClearRecentReports();
  diary->SetupMiniPics();
  bool warned = false;
  for (const ReportLine& report : RecentReports())
    warned = warned || platform::ToUtf8(report.text).find("record 6") != std::string::npos;
  EXPECT_TRUE(warned);
  EXPECT_EQ(diary->MiniPics[4]->Rows, 5);
  EXPECT_EQ(diary->MiniPics[5]->Rows, 0);
  EXPECT_EQ(diary->MiniLevels[5]->PixScale, 0.0f);
  // An empty picture draws nothing and flies nothing.
  CurrentProfile->Stage = 2;
  PlayUpTo(2, 2);
  diary->NewStage = 2;
  diary->NewLevel = 1;
  Enter();
  Frames(40);
  EXPECT_EQ(diary->ShowEffect->Tiles.Count(), 0);
}

}  // namespace
}  // namespace diarytest
