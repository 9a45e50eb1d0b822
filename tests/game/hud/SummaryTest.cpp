// The summary and lose pop-ups over the real frame steps on a replaced clock: what a won level
// records and pays (mistakes, first win or replay, tutorial), the level no longer kept in progress
// once paid, the replay and play buttons, the mini-game offer, the solved picture's frame fit, and
// the lose pop-up's two buttons.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/appcore/Loader.h"
#include "engine/core/appcore/MainLoop.h"
#include "engine/core/appcore/ScreenCrosser.h"
#include "engine/core/datafiles/BlockFile.h"
#include "engine/core/datafiles/Folders.h"
#include "engine/core/objects/Factory.h"
#include "engine/core/system/AppError.h"
#include "engine/core/system/AppTime.h"
#include "engine/core/system/Mouse.h"
#include "engine/presentation/components/Animator.h"
#include "engine/presentation/ui/UIButton.h"
#include "engine/presentation/ui/UIText.h"
#include "game/durezez/DurezezLevel.h"
#include "game/durezez/DurezezLogic.h"
#include "game/awards/Awards.h"
#include "game/durezez/DurezezTile.h"
#include "game/hud/Summary.h"
#include "game/maingame/MainGameSeams.h"
#include "game/shell/TempScreen.h"
#include "game/title/TitleScreen.h"
#include "gamebase/profiles/Profile.h"
#include "platform/DrawRecorder.h"
#include "platform/Files.h"
#include "support/FileFaults.h"
#include "support/FrameDriver.h"
#include "support/SavedFolders.h"
#include "support/TempDir.h"

namespace {

const std::string kAnims =
    "\tAnimator{\n\t\tAnim{\n\t\t\tId = 0\n\t\t\tName = \"Show\"\n\t\t\tStandardPlayTime = 500\n"
    "\t\t\tGradient = \"255,255,255,0,0,0#255,255,255,1,1,0\"\n\t\t}\n"
    "\t\tAnim{\n\t\t\tId = 1\n\t\t\tName = \"Hide\"\n\t\t\tStandardPlayTime = 500\n"
    "\t\t\tGradient = \"255,255,255,1,0,0#255,255,255,0,1,0\"\n\t\t}\n\t}\n";

std::string Obj(const std::string& type, const std::string& name, int id, const std::string& state) {
  return "\tObject{\n\t\tType = 0, \"" + type + "\"\n\t\tBase = \"" + name + "\", " + std::to_string(id) +
         "\n\t\tState = \"" + state + "\"\n\t}\n";
}

std::string PopUpFile(const std::string& children) {
  return "Data{\n\tType = 0\n}\nObject{\n\tType = 0, \"TGameObject\"\n\tBase = \"Center\", 1\n\tState = \"960,540\"\n" +
         kAnims + children + "}\n";
}

// Ok at (760, 640), Cancel at (1060, 640), each 100 x 50.
const std::string kInfoFile = PopUpFile(Obj("TUITextBox", "Text", 2, "0,0") +
                                        Obj("TUILightButton", "Button_Ok", 3, "-200,100,100,50") +
                                        Obj("TUILightButton", "Button_Cancel", 4, "100,100,100,50"));
// The picture's frame 300 x 200 about (960, 500); Restart at (760, 740), Play at (1060, 740).
const std::string kSummaryFile = PopUpFile(
    Obj("TUILabel", "LevelTitle", 2, "0,-300") + Obj("TGameObject", "LevelFramer", 3, "0,-40,300,200") +
    Obj("TGameObject", "LevelCenter", 4, "0,-40") + Obj("TUILightButton", "ButtonRestart", 5, "-200,200,100,50") +
    Obj("TUILightButton", "ButtonPlay", 6, "100,200,100,50") + Obj("TGameObject", "GiveAwardInfo", 7, "0,-400"));
const std::string kLoseFile = PopUpFile(Obj("TUILightButton", "Restart", 2, "-200,100,100,50") +
                                        Obj("TUILightButton", "MainMenu", 3, "100,100,100,50"));

// A 1 x 1 white picture (the decoders tell the format by its bytes).
std::string OnePixel() {
  std::string s = "BM";
  auto le = [&s](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
  };
  for (uint32_t v : {58u, 0u, 54u, 40u, 1u, 1u}) le(v, 4);
  le(1, 2);
  le(32, 2);
  for (uint32_t v : {0u, 4u, 2835u, 2835u, 0u, 0u, 0xFFFFFFFFu}) le(v, 4);
  return s;
}

// A level text of the board: rows of palette numbers, 30-pixel tiles at (100, 50).
std::string LevelText(int rows, int cols) {
  std::string s = "Data{\n\tColors = \"1 3\"\n\tSize = 3\n\tNumberSize = 1\n\tDims = " + std::to_string(rows) + ", " +
                  std::to_string(cols) +
                  "\n\tScore = 0\n\tMistakes = 0, 5\n\tPosition = 100, 50\n\tSecondsForStars = 0\n\tTime = 0, 0\n"
                  "\tStarsLost = 0\n}\nRows{\n";
  for (int r = 0; r < rows; ++r) {
    std::string row;
    for (int c = 0; c < cols; ++c) row += std::string(c ? " " : "") + (r == c ? "3" : (r + c) % 2 ? "1" : "0");
    s += "\tRow" + std::to_string(r) + " = \"" + row + "\"\n";
  }
  return s + "}\n";
}

class SummaryTest : public ::testing::Test, protected testsupport::FrameDriver {
protected:
  void SetUp() override {
    TUITextBox::StaticClass();
    TUILabel::StaticClass();
    TUILightButton::StaticClass();
    TAppAnimator::StaticClass();
    TInfoPopUp::StaticClass();
    TSummary::StaticClass();
    TSummaryLevel::StaticClass();
    TLoseLevel::StaticClass();
    InstallAnimatorComponent();
    folders_.Save(dir_.Path());
    BaseDir = ScreensFolder = PopUpsFolder = platform::FromUtf8(dir_.Path().string()) + u"/";
    LocalFolder = BaseDir + u"Local/en/";
    UserFolder = BaseDir + u"User/";
    platform::CreateDir(LocalFolder + u"txt/", true);
    platform::CreateDir(UserFolder, true);
    std::string lines;
    for (int i = 1; i <= 100; ++i) lines += "Title " + std::to_string(i) + "\n";
    WriteFile(LocalFolder + u"txt/Summary.txt", lines + "Replay?\nPlay it now?\nLesson #VALUE#\n");
    WriteFile(PopUpsFolder + u"Info/Info.AppScreen", kInfoFile);
    WriteFile(PopUpsFolder + u"Summary/Summary.AppScreen", kSummaryFile);
    WriteFile(PopUpsFolder + u"Lose/Lose.AppScreen", kLoseFile);
    WriteFile(BaseDir + u"MainGame/SinglePix.png", OnePixel());
    testsupport::ReplaceClock(now_);
    MainLoop::ResetState();
    Loader::Clear();
    Mouse::ResetState();
    ClearRecentReports();
    MakeLogic();
    for (auto [id, name] : {std::pair{1, u"MainGame"}, {2, u"Map"}, {101, u"Diary"}, {3, u"Title"}}) {
      Ref<TTempScreen> screen = New<TTempScreen>();
      screen->Init(id, name);
    }
    MainLoop::SetCurrScreen(FindScreenByName(u"MainGame"));
    InstallSeams();
    MakePopUps();
    CurrentProfile = New<TProfile>();
    CurrentProfile->Name = u"ANN";
    CurrentProfile->Screen = FindScreenByName(u"MainGame");
  }
  void TearDown() override {
    CurrentProfile = nullptr;
    InfoPopUp() = nullptr;
    SummaryPopUp() = nullptr;
    LoseLevelPopUp() = nullptr;
    TSummary::SummaryPixel = nullptr;
    GetProfileSeams() = ProfileSeams{};
    GetSummarySeams() = SummarySeams{};
    for (const Ref<TDurezezLevel>& level : levels_) level->Free();
    levels_.clear();
    logic_->SetLevel(nullptr);
    logic_->Free();
    logic_ = nullptr;
    SetCurrentDurezezLogic(nullptr);
    SetCurrentDurezezLevel(nullptr);
    MainLoop::ResetState();
    Loader::Clear();
    Mouse::ResetState();
    testsupport::RestoreClock();
    folders_.Restore();
  }

  // The pop-ups as start-up and the loading screen leave them: created and set up.
  static void MakePopUps() {
    CreateInfoPopUp();
    CreateSummary();
    CreateLoseLevel();
    for (const Ref<TAppPopUp>& p : {Ref<TAppPopUp>(InfoPopUp()), Ref<TAppPopUp>(SummaryPopUp()),
                                   Ref<TAppPopUp>(LoseLevelPopUp())})
      p->Setup();
  }
  // A fresh frame loop with the named screens, the first current, and the pop-ups.
  static void Restart(std::initializer_list<std::pair<int, const char16_t*>> screens) {
    MainLoop::ResetState();
    for (auto [id, name] : screens) New<TTempScreen>()->Init(id, name);
    MainLoop::SetCurrScreen(FindScreenByName(screens.begin()->second));
    MakePopUps();
  }
  static void WriteFile(const String& path, const std::string& text) {
    platform::CreateDir(path.substr(0, path.rfind(u'/') + 1), true);
    ASSERT_TRUE(platform::WriteFileAtomic(path, text));
    platform::ForgetFolderCache();
  }

  // A logic with a palette and no pictures, so levels load and draw as nothing.
  void MakeLogic() {
    logic_ = New<TDurezezLogic>();
    for (int k = 0; k < 8; ++k) {
      Ref<TRGB> c = New<TRGB>();
      c->SetData(20 + 20 * k, 200 - 20 * k, 90, 1, 1, k);
      logic_->RGBS.push_back(c);
    }
    logic_->TileSize = {10, 15, 20, 30, 40, 50, 60};
    logic_->isLoaded = 1;
    for (auto* sets : {&logic_->TileImg, &logic_->DotImg, &logic_->XImg, &logic_->EmptyImg})
      sets->assign(1, std::vector<Ref<TAppImage>>(7));
    logic_->NumberImg.assign(2, std::vector<DurezezSettings::ImageSets>(
                                    1, DurezezSettings::ImageSets(6, std::vector<Ref<TAppImage>>(26))));
  }

  Ref<TDurezezLevel> MakeLevel(int rows, int cols) {
    Ref<TDurezezLevel> level =
        LoadDurezezLevelFromBlock(ParseBlockText(platform::FromUtf8(LevelText(rows, cols)), u"test.ml"), u"test.ml");
    EXPECT_TRUE(level);
    if (level) levels_.push_back(level);
    return level;
  }

  // The board's level loader and saver as the game fills them; a level is "the file it came from"
  // plus the counters the play left in it.
  void InstallSeams() {
    ProfileSeams& seams = GetProfileSeams();
    seams.LoadLevel = [this](StringView path) -> Ref<Object> {
      loads.emplace_back(path);
      Ref<TDurezezLevel> level = platform::FileType(path) == platform::FILETYPE_FILE
                                     ? LoadDurezezLevel(path)
                                     : MakeLevel(5, 5);
      if (level) {
        levels_.push_back(level);
        SetCurrentDurezezLevel(level);
      }
      return level;
    };
    seams.SaveLevel = [](const Ref<Object>& level, StringView path) {
      return SaveDurezezLevel(Cast<TDurezezLevel>(level), path);
    };
    seams.LevelStarsLost = [](const Ref<Object>& level) { return Cast<TDurezezLevel>(level)->StarsLost; };
    seams.LevelScore = [](const Ref<Object>& level) { return Cast<TDurezezLevel>(level)->Score; };
    seams.SetDiaryLevel = [this](int stage, int level) { diaryShown = {stage, level}; };
    GetSummarySeams().SetDiaryNewLevel = [this](int stage, int level) { diaryNew = {stage, level}; };
  }

  // The level being played, as the play screen leaves it at a win.
  Ref<TDurezezLevel> Won(int stage, int level, int mistakes, int score, int tutorial = 0) {
    Ref<TProfile> p = CurrentProfile;
    p->Stage = stage;
    p->Level = level;
    p->TutorialLevel = tutorial;
    p->LoadCurrLevel();
    Ref<TDurezezLevel> board = Cast<TDurezezLevel>(p->CurrLevel);
    board->Mistakes = mistakes;
    board->StarsLost = std::min(mistakes, 3);
    board->Score = score;
    return board;
  }

  // An award pop-in of the play screen, showing below the summary.
  static Ref<TGameObject> PlayScreenPopIn() {
    Ref<TGameObject> popIn = New<TGameObject>();
    InitCreatedGameObject(*popIn);
    popIn->Name = u"GiveAwardInfo";
    FindScreenByName(u"MainGame")->AddChild(popIn);
    popIn->Enable();
    return popIn;
  }
  // Frames until the pop-ups on top have finished showing.
  void Settle() { Frames(60); }
  void Open(const Ref<TAppPopUp>& popup) {
    ShowPopUp(popup);
    Settle();
  }
  static String Target() {
    if (!Changing()) return String();
    const Ref<TAppScreen> to = GetScreenCrosser()->Screen.size() > 1 ? GetScreenCrosser()->Screen[1] : nullptr;
    return to ? to->Name : String();
  }
  // Whether a screen change has started (the cross-fade is the current screen).
  static bool Changing() { return GetCurrentScreen() && GetCurrentScreen().Get() == GetScreenCrosser().Get(); }
  static void RunSwitchFunction() {
    if (GetScreenCrosser()->Func) GetScreenCrosser()->Func();
  }
  static bool IsOpen(const Ref<TAppPopUp>& popup) {
    const Ref<TAppScreen> main = FindScreenByName(u"MainGame");
    return main && main->isPopUp(popup);
  }

  testsupport::TempDir dir_;
  testsupport::SavedFolders folders_;
  Ref<TDurezezLogic> logic_;
  std::vector<Ref<TDurezezLevel>> levels_;
  std::vector<String> loads;
  std::pair<int, int> diaryShown{0, 0};
  std::pair<int, int> diaryNew{0, 0};
};

struct RecordCase {
  const char* name;
  int mistakes;
  bool replay;    // the level was won once before, with 3 stars and 900 gold
  int tutorial;   // tutorial level, 0 outside the tutorial
  int fourOrFive, noMistakes;  // statistics 0 and 1 afterwards
  int stars, cash, played;     // the level's record afterwards (stars -1: no record)
  bool diary;                  // the diary learns of a new level
};

class SummaryRecording : public SummaryTest, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(SummaryRecording, RecordsAndPaysTheWin) {
  const RecordCase& k = GetParam();
  Ref<TProfile> p = CurrentProfile;
  p->Gold = 100;
  p->Stats[6] = 100;
  if (k.replay) {
    Ref<TProfileLevel> before = p->GetLevelData(2, 4, 1);
    before->Stars = 3;
    before->Cash = 900;
    before->Played = 1;
    before->unlocked = 1;
  }
  Won(4, 2, k.mistakes, 500, k.tutorial);
  Open(SummaryPopUp());

  EXPECT_EQ(p->Stats[0], k.fourOrFive);
  EXPECT_EQ(p->Stats[1], k.noMistakes);
  // The score is paid and counted as earned, in the tutorial too.
  EXPECT_EQ(p->Gold, 600);
  EXPECT_EQ(p->Stats[6], 600);
  EXPECT_EQ(p->GetProfileStars(2, 4), k.stars);
  EXPECT_EQ(p->Stats[7], std::max(k.stars, 0));
  if (k.stars >= 0) {
    Ref<TProfileLevel> record = p->GetLevelData(2, 4, 0);
    EXPECT_EQ(record->Cash, k.cash);
    EXPECT_EQ(record->Played, k.played);
    EXPECT_EQ(p->isLevelUnlocked(3, 4), 1) << "the next level opens";
    EXPECT_EQ(SummaryPopUp()->LevelData.Get(), record.Get());
  } else {
    EXPECT_TRUE(p->Levels.empty());
    EXPECT_FALSE(SummaryPopUp()->LevelData);
  }
  EXPECT_EQ(diaryNew, (k.diary ? std::pair{4, 2} : std::pair{0, 0}));
  // A tutorial board is no stage level: it is headed with its lesson.
  EXPECT_EQ(SummaryPopUp()->LevelTitle->CurrText, k.tutorial ? u"Lesson 2" : u"Title 17");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SummaryRecording,
    ::testing::Values(RecordCase{"NoMistakesFirstWin", 0, false, 0, 0, 1, 3, 500, 1, true},
                      RecordCase{"ThreeMistakesFirstWin", 3, false, 0, 0, 0, 0, 500, 1, true},
                      RecordCase{"FourMistakesFirstWin", 4, false, 0, 1, 0, 0, 500, 1, true},
                      RecordCase{"NoMistakesReplay", 0, true, 0, 0, 1, 3, 900, 2, false},
                      RecordCase{"FourMistakesReplayKeepsTheBest", 4, true, 0, 1, 0, 3, 900, 2, false},
                      RecordCase{"NoMistakesTutorial", 0, false, 2, 0, 0, -1, 0, 0, false},
                      RecordCase{"FourMistakesTutorial", 4, false, 2, 0, 0, -1, 0, 0, false}),
    [](const ::testing::TestParamInfo<RecordCase>& info) { return std::string(info.param.name); });

TEST_F(SummaryTest, AWinIsSavedAsItIsPaidAndNotKeptInProgressSoAKillCannotLoseOrRepayIt) {
  Ref<TProfile> p = CurrentProfile;
  Won(3, 2, 1, 500);
  ASSERT_TRUE(p->Save());  // the play screen saves the level as it starts
  ASSERT_EQ(platform::FileType(p->GetProfileLevelUrl()), platform::FILETYPE_FILE);
  Cast<TDurezezLevel>(p->CurrLevel)->Score = 500;
  Open(SummaryPopUp());
  EXPECT_EQ(p->Gold, 500);
  EXPECT_FALSE(p->CurrLevel);
  EXPECT_EQ(platform::FileType(p->GetProfileLevelUrl()), platform::FILETYPE_NONE);
  // The game is killed with the summary open: no save after this one, made as the win was
  // recorded.

  Ref<TProfile> q = New<TProfile>();
  q->Name = u"ANN";
  q->Load();
  EXPECT_FALSE(q->CurrLevel);
  EXPECT_EQ(q->Gold, 500);
  loads.clear();
  q->FLOW_ContinueGame();
  // Not the won level again, to be won and paid twice: on where the summary's Play leads, the
  // diary with this first win's reveal still to play.
  EXPECT_TRUE(loads.empty());
  EXPECT_FALSE(q->CurrLevel);
  EXPECT_EQ(q->GetLevelData(2, 3, 0)->Played, 1);
  EXPECT_EQ(q->RevealStage, 3);
  EXPECT_EQ(q->RevealLevel, 2);
  EXPECT_EQ(Target(), u"Diary");
}

// The save of a win, with a kill or a failed write at each of its steps: the next start finds the
// win recorded and no board of it left to play, or the win not recorded and its board to play
// (as it was saved, or finished, so that Continue wins it once); never neither, never both.
class WinSaveFaults : public SummaryTest, public ::testing::WithParamInterface<testsupport::Fault> {
protected:
  static std::string Bytes(const String& path) {
    std::string bytes;
    return platform::ReadFileBytes(path, bytes) ? bytes : std::string("(none)");
  }
  // A first win of level 4-2 in a stage begun with 100 gold: the board saved as the level began,
  // then finished.
  void Prepare() {
    FailingSaves().clear();
    PendingNotices().clear();
    std::filesystem::remove_all(platform::ToUtf8(UserFolder));
    platform::CreateDir(UserFolder, true);
    platform::ForgetFolderCache();
    Restart({{1, u"MainGame"}, {2, u"Map"}, {101, u"Diary"}, {3, u"Title"}});
    CurrentProfile = New<TProfile>();
    CurrentProfile->Name = u"ANN";
    CurrentProfile->Screen = FindScreenByName(u"MainGame");
    CurrentProfile->Gold = 100;
    const Ref<TDurezezLevel> board = Won(4, 2, 1, 500);
    AsTheLevelBegins();
    ASSERT_TRUE(CurrentProfile->Save());  // as the play screen saves it when the level begins
    begun_ = Bytes(CurrentProfile->GetProfileLevelUrl());
    for (int r = 0; r < board->Rows; ++r)
      for (int c = 0; c < board->Cols; ++c) board->CheatResolve(r, c);
    AsTheLastTileIsUncovered();
    paid_ = 100 + board->Score;
    const String finished = UserFolder + u"finished";
    ASSERT_TRUE(SaveDurezezLevel(board, finished));
    finished_ = Bytes(finished);
    platform::DeleteFile(finished);
    ASSERT_NE(begun_, finished_);
  }
  // What the next start finds.
  void Check(const char* when) {
    SCOPED_TRACE(when);
    const std::string onDisk = Bytes(UserFolder + NameId(u"ANN") + u".Level");
    Ref<TProfile> q = New<TProfile>();
    q->Name = u"ANN";
    q->Load();
    const Ref<TProfileLevel> record = q->GetLevelData(2, 4, 0);
    const bool recorded = record && record->Played == 1;
    if (recorded) {
      EXPECT_EQ(q->Gold, paid_);
      EXPECT_FALSE(q->CurrLevel) << "the won board is there to be won and paid again";
    } else {
      EXPECT_EQ(q->Gold, 100);
      ASSERT_TRUE(q->CurrLevel) << "the win is gone and its board with it";
      EXPECT_TRUE(onDisk == begun_ || onDisk == finished_) << onDisk;
    }
    q->Free();
  }
  // The player as the level begins, and the play's own checks after its last move.
  virtual void AsTheLevelBegins() {}
  virtual void AsTheLastTileIsUncovered() {}
  std::string begun_, finished_;
  int paid_ = 0;
};

TEST_P(WinSaveFaults, NeitherLoseTheWinNorLetItBePaidTwice) {
  const testsupport::Fault fault = GetParam();
  const int steps = testsupport::ForEachFileStep(
      fault, [this] { Prepare(); }, [] { ShowPopUp(SummaryPopUp()); },
      [this, fault](const testsupport::FaultPoint&) {
        Check("at the next start");
        if (fault == testsupport::Fault::Fail) {
          // The game plays on and saves again later (the next screen, the application end).
          ASSERT_TRUE(CurrentProfile->Save());
          Check("after the next save");
          const Ref<TProfileLevel> record = CurrentProfile->GetLevelData(2, 4, 0);
          EXPECT_EQ(platform::FileType(CurrentProfile->GetProfileLevelUrl()), platform::FILETYPE_NONE);
          EXPECT_TRUE(record && record->Played == 1);
        }
      });
  // The finished board, the profile and the board's deletion.
  EXPECT_GE(steps, 13);
}

INSTANTIATE_TEST_SUITE_P(Faults, WinSaveFaults,
                         ::testing::Values(testsupport::Fault::Kill, testsupport::Fault::Fail),
                         [](const ::testing::TestParamInfo<testsupport::Fault>& info) {
                           return std::string(info.param == testsupport::Fault::Kill ? "Kill" : "Fail");
                         });

// The awards a win earns, in the save of that win: those of the summary's own counts (the gold
// earned, the stars) and the one the last tiles earned in play, queued there before the win.
// With a kill or a failed write at each step of that save, the next start finds them exactly
// when it finds the win, each once, and nothing queues them a second time.
class WinAwardSaveFaults : public WinSaveFaults {
protected:
  void SetUp() override {
    WinSaveFaults::SetUp();
    std::string table, texts;
    const auto award = [&](int id, int atSummary, const std::string& condition) {
      table += "Award{\n\tId = " + std::to_string(id) + "\n\tName = " + std::to_string(id) +
               "\n\tDescr = " + std::to_string(id) + "\n\tisAtSummary = " + std::to_string(atSummary) +
               "\n\tCondition = \"" + condition + "\"\n}\n";
      texts += "Award " + std::to_string(id) + "\n";
    };
    award(1, 1, "CashEarned=250");         // the win pays 500 and more
    award(2, 1, "Stars=2");                // a win with one mistake has two stars
    award(3, 1, "LevelsWithNoMistakes=1"); // not this win, which had a mistake
    award(4, 0, "TilesUncovered=10");      // the board's last tiles
    award(5, 0, "HintsUsed=1");            // a hint of an earlier level, given then
    WriteFile(BaseDir + u"Awards/Awards.BlockFile", table);
    WriteFile(LocalFolder + u"txt/Awards.txt", texts);
    LoadAwards();
    InstallAwardSeams();
  }
  void TearDown() override {
    AwardList().clear();
    GetMainGameSeams() = MainGameSeams{};
    GetFrontSeams() = FrontSeams{};
    WinSaveFaults::TearDown();
  }
  void AsTheLevelBegins() override {
    CurrentProfile->Stats[2] = 1;
    CurrentProfile->Awards = {u"5"};
  }
  // As the play screen checks its awards in the frame of the last tiles, before the win.
  void AsTheLastTileIsUncovered() override {
    CheckGameAwards();
    ASSERT_EQ(CurrentProfile->AwaitingAwards, std::vector<String>{u"4"});
  }
  // What the next start finds, and that neither the play nor the next summary queues it again.
  void CheckAwards(const char* when) {
    SCOPED_TRACE(when);
    Check(when);
    Ref<TProfile> q = New<TProfile>();
    q->Name = u"ANN";
    q->Load();
    const Ref<TProfileLevel> record = q->GetLevelData(2, 4, 0);
    const bool recorded = record && record->Played == 1;
    (recorded ? sawWin_ : sawNoWin_) = true;
    const std::vector<String> earned = recorded ? std::vector<String>{u"4", u"1", u"2"} : std::vector<String>{};
    EXPECT_EQ(q->Awards, std::vector<String>{u"5"});
    EXPECT_EQ(q->AwaitingAwards, earned);
    const Ref<TProfile> running = CurrentProfile;
    CurrentProfile = q;
    CheckGameAwards();
    CheckSummaryAwards();
    CurrentProfile = running;
    EXPECT_EQ(q->Awards, std::vector<String>{u"5"});
    EXPECT_EQ(q->AwaitingAwards, earned);
    q->Free();
  }
  bool sawWin_ = false, sawNoWin_ = false;
};

TEST_P(WinAwardSaveFaults, TheWinsAwardsAreThereExactlyWhenTheWinIsAndOnce) {
  const testsupport::Fault fault = GetParam();
  testsupport::ForEachFileStep(
      fault, [this] { Prepare(); }, [] { ShowPopUp(SummaryPopUp()); },
      [this, fault](const testsupport::FaultPoint&) {
        CheckAwards("at the next start");
        if (fault == testsupport::Fault::Fail) {
          ASSERT_TRUE(CurrentProfile->Save());
          CheckAwards("after the next save");
        }
      });
  // Some steps come before the profile is in place, some after.
  EXPECT_TRUE(sawWin_);
  EXPECT_TRUE(sawNoWin_);
}

INSTANTIATE_TEST_SUITE_P(Faults, WinAwardSaveFaults,
                         ::testing::Values(testsupport::Fault::Kill, testsupport::Fault::Fail),
                         [](const ::testing::TestParamInfo<testsupport::Fault>& info) {
                           return std::string(info.param == testsupport::Fault::Kill ? "Kill" : "Fail");
                         });

TEST_F(SummaryTest, PlayGoesToTheDiaryAfterAFirstWinAndToTheMapAfterAReplay) {
  Ref<TProfile> p = CurrentProfile;
  Won(4, 2, 0, 10);
  Open(SummaryPopUp());
  Click(1110, 760);
  EXPECT_EQ(Target(), u"Diary");
  EXPECT_EQ(diaryShown, (std::pair{4, 2}));

  Restart({{1, u"MainGame"}, {2, u"Map"}, {101, u"Diary"}});
  Won(4, 2, 0, 10);  // the same level again
  Open(SummaryPopUp());
  Click(1110, 760);
  EXPECT_EQ(Target(), u"Map");
  EXPECT_EQ(p->Stage, 4);
  EXPECT_EQ(p->Level, 3);
}

// A plain pop-up, not an animated one: shown whole at once and clickable from its first frame,
// while the lose pop-up waits for its show animation.
TEST_F(SummaryTest, TheSummaryTakesAClickOnItsFirstFrame) {
  EXPECT_FALSE(Cast<TPopUp>(SummaryPopUp()));
  EXPECT_TRUE(Cast<TPopUp>(LoseLevelPopUp()));
  Won(4, 2, 0, 10);
  ShowPopUp(SummaryPopUp());
  Click(1110, 760);
  EXPECT_EQ(Target(), u"Diary");
}

TEST_F(SummaryTest, ReplayAsksFirstAndRestartsTheLevelFromItsFile) {
  Ref<TProfile> p = CurrentProfile;
  Won(4, 2, 0, 10);
  Open(SummaryPopUp());
  // Awards still showing, on the summary and on the play screen below it, leave as the question
  // opens, rather than standing frozen beneath it.
  ASSERT_TRUE(SummaryPopUp()->GiveAwardInfo);
  SummaryPopUp()->GiveAwardInfo->Enable();
  const Ref<TGameObject> below = PlayScreenPopIn();
  Click(810, 760);
  ASSERT_TRUE(IsOpen(InfoPopUp()));
  EXPECT_EQ(InfoPopUp()->Text->CurrText, u"Replay?");
  EXPECT_FALSE(SummaryPopUp()->GiveAwardInfo->isEnabled);
  EXPECT_FALSE(below->isEnabled);
  Settle();
  Click(1110, 660);  // Cancel: the summary stays
  Settle();
  EXPECT_FALSE(IsOpen(InfoPopUp()));
  EXPECT_TRUE(IsOpen(SummaryPopUp()));
  EXPECT_FALSE(Changing());

  Click(810, 760);
  Settle();
  loads.clear();
  Click(810, 660);  // Ok
  EXPECT_EQ(Target(), u"MainGame");
  RunSwitchFunction();
  EXPECT_EQ(loads, std::vector<String>{BaseDir + u"MainGame/Levels/Level-4-2.ml"});
  EXPECT_TRUE(p->CurrLevel);
  EXPECT_EQ(p->GetLevelData(2, 4, 0)->Played, 1) << "the replay pays nothing until won";
}

// A mini-game played at once from the summary's offer leads back to the map: a game closed in it
// goes on from the map at the next level, the first win's reveal still kept for the diary.
TEST_F(SummaryTest, AMiniGamePlayedFromTheOfferGoesOnFromTheMapWithTheRevealKept) {
  Ref<TProfile> p = CurrentProfile;
  p->Gold = 400;
  std::function<void()> accept;
  SummarySeams& seams = GetSummarySeams();
  seams.MiniGamePrice = [](int game) { return game == 0 ? 300 : 1000; };
  seams.OfferMiniGame = [&](int, std::function<void()> ok, std::function<void()>) { accept = std::move(ok); };
  seams.PlayMiniGame = [](int) {};
  Won(5, 1, 0, 100);  // a first win
  Open(SummaryPopUp());
  Click(1110, 760);
  ASSERT_TRUE(accept);
  accept();
  Settle();
  Click(810, 660);  // play it now
  ASSERT_TRUE(p->Save());  // the game closed in the mini-game
  Ref<TProfile> q = New<TProfile>();
  q->Name = p->Name;
  q->Load();
  ASSERT_TRUE(q->Screen);
  EXPECT_EQ(q->Screen->Name, u"Map");
  EXPECT_EQ(q->Stage, 5);
  EXPECT_EQ(q->Level, 2);
  EXPECT_EQ(q->RevealStage, 5);
  EXPECT_EQ(q->RevealLevel, 1);
  EXPECT_EQ(q->DiaryLeadsOn, 0);
}

TEST_F(SummaryTest, AnAffordableMiniGameIsOfferedOnceAndItsAnswersLeadOn) {
  Ref<TProfile> p = CurrentProfile;
  p->Gold = 400;
  p->MiniGamesUnlocked[0] = 1;
  std::vector<int> offered, played;
  std::function<void()> accept, decline;
  SummarySeams& seams = GetSummarySeams();
  seams.MiniGamePrice = [](int game) { return game == 1 ? 300 : 1000; };
  seams.OfferMiniGame = [&](int game, std::function<void()> ok, std::function<void()> cancel) {
    offered.push_back(game);
    accept = std::move(ok);
    decline = std::move(cancel);
  };
  seams.PlayMiniGame = [&](int game) { played.push_back(game); };
  Won(4, 2, 0, 100);  // 500 gold once paid
  Open(SummaryPopUp());
  // Awards still showing leave as the offer opens, rather than standing frozen above it.
  ASSERT_TRUE(SummaryPopUp()->GiveAwardInfo);
  SummaryPopUp()->GiveAwardInfo->Enable();
  const Ref<TGameObject> below = PlayScreenPopIn();
  Click(1110, 760);
  ASSERT_EQ(offered, std::vector<int>{1});
  EXPECT_FALSE(SummaryPopUp()->GiveAwardInfo->isEnabled);
  EXPECT_FALSE(below->isEnabled);
  EXPECT_EQ(p->MiniGamesQuestion[1], 1);
  EXPECT_FALSE(Changing()) << "the offer waits for its answer";
  // Play again in the same summary: straight on.
  Click(1110, 760);
  EXPECT_EQ(offered.size(), 1u);
  EXPECT_EQ(Target(), u"Diary");

  // Declining leads on as Play would have.
  Restart({{1, u"MainGame"}, {2, u"Map"}, {101, u"Diary"}});
  p->MiniGamesQuestion[1] = 0;
  Won(4, 2, 0, 100);
  Open(SummaryPopUp());
  Click(1110, 760);
  ASSERT_EQ(offered.size(), 2u);
  decline();
  EXPECT_EQ(Target(), u"Map");
  // A new summary never offers the same game again.
  Restart({{1, u"MainGame"}, {2, u"Map"}, {101, u"Diary"}});
  Won(4, 3, 0, 100);
  Open(SummaryPopUp());
  Click(1110, 760);
  EXPECT_EQ(offered.size(), 2u);

  // Accepting asks whether to play it now; yes plays it, the level already moved on.
  Restart({{1, u"MainGame"}, {2, u"Map"}, {101, u"Diary"}});
  p->MiniGamesQuestion[1] = 0;
  Won(5, 1, 0, 100);  // a first win
  Open(SummaryPopUp());
  Click(1110, 760);
  ASSERT_EQ(offered.size(), 3u);
  accept();
  ASSERT_TRUE(IsOpen(InfoPopUp()));
  EXPECT_EQ(InfoPopUp()->Text->CurrText, u"Play it now?");
  Settle();
  Click(810, 660);
  EXPECT_EQ(played, std::vector<int>{1});
  EXPECT_EQ(p->MiniGamesUnlockAnimShowed[1], 1);
  EXPECT_EQ(diaryShown, (std::pair{5, 1}));
  EXPECT_EQ(p->Stage, 5);
  EXPECT_EQ(p->Level, 2);
  EXPECT_FALSE(Changing()) << "the chooser changes the screen";
}

struct FitCase {
  int rows, cols;
  float cell;
};

class SummaryPicture : public SummaryTest, public ::testing::WithParamInterface<FitCase> {};

TEST_P(SummaryPicture, FitsTheFrameAndMovesTheTilesIntoIt) {
  const FitCase& k = GetParam();
  Ref<TDurezezLevel> level = MakeLevel(k.rows, k.cols);
  Ref<TSummaryLevel> picture = CreateSummaryLevel(level, 960, 500, 300, 200);
  ASSERT_TRUE(picture);
  EXPECT_FLOAT_EQ(picture->Size[1], k.cell);
  EXPECT_FLOAT_EQ(picture->Size[0], static_cast<float>(level->GetCurrTileSize()));
  // Centred on (960, 500): the corner cells.
  const TSummaryCell& first = picture->Tab[0][0];
  const TSummaryCell& last = picture->Tab[k.rows - 1][k.cols - 1];
  EXPECT_FLOAT_EQ(first.x2, 960 - k.cols * k.cell / 2);
  EXPECT_FLOAT_EQ(first.y2, 500 - k.rows * k.cell / 2);
  EXPECT_FLOAT_EQ(last.x2 + k.cell, 960 + k.cols * k.cell / 2);
  EXPECT_FLOAT_EQ(first.x1, level->TileAt(0, 0, 0)->x);
  EXPECT_EQ(first.ColorIndex, 2);  // palette 3 on the diagonal
  EXPECT_EQ(picture->Tab[0][1].ColorIndex, 0);
  EXPECT_EQ(picture->Tab[0][2].ColorIndex, -1);

  // A hundredth a frame at the frame factor, up to 1; then every coloured cell is a flat square
  // in place. Two frames first, so the factor is one frame's, whatever clock earlier tests left.
  Frames(2);
  ASSERT_GT(FrameFactor(), 0.5f);
  picture->OnUpdate();
  EXPECT_FLOAT_EQ(picture->Per, std::min(1.0f, 0.01f * FrameFactor()));
  for (int i = 0; i < 200; ++i) picture->OnUpdate();
  EXPECT_FLOAT_EQ(picture->Per, 1.0f);
  SummaryPopUp()->Setup();  // loads the pixel picture
  ASSERT_TRUE(TSummary::SummaryPixel);
  platform::DrawRecorder rec;
  picture->OnDraw();
  std::vector<const TSummaryCell*> coloured;
  for (const auto& row : picture->Tab)
    for (const TSummaryCell& cell : row)
      if (cell.ColorIndex != -1) coloured.push_back(&cell);
  ASSERT_EQ(rec.Calls().size(), coloured.size());
  for (size_t i = 0; i < coloured.size(); ++i) {
    const platform::DrawCall& call = rec.Calls()[i];
    ASSERT_EQ(call.op, platform::DrawOp::Image);
    EXPECT_FLOAT_EQ(call.args[0], coloured[i]->x2);
    EXPECT_FLOAT_EQ(call.args[1], coloured[i]->y2);
    EXPECT_FLOAT_EQ(call.state.scaleX, k.cell);
    EXPECT_FLOAT_EQ(call.state.alpha, 1.0f);
    const Ref<TRGB> rgb = logic_->RGBS[coloured[i]->ColorIndex];
    EXPECT_EQ(call.state.red, rgb->r);
    EXPECT_EQ(call.state.green, rgb->g);
  }
  // The drawing state is left as it was found.
  EXPECT_FLOAT_EQ(platform::GetDrawState().scaleX, 1.0f);
  EXPECT_FLOAT_EQ(platform::GetDrawState().alpha, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Frames, SummaryPicture,
                         ::testing::Values(FitCase{10, 15, 20.0f}, FitCase{15, 10, 200.0f / 15}, FitCase{5, 5, 60.0f}));

TEST_F(SummaryTest, LoseRestartsTheLevelOrGoesToTheTitleWithTheLevelReadAgain) {
  Ref<TProfile> p = CurrentProfile;
  Won(4, 2, 6, 40);
  Open(LoseLevelPopUp());
  loads.clear();
  Click(810, 660);
  EXPECT_EQ(Target(), u"MainGame");
  RunSwitchFunction();
  EXPECT_EQ(loads, std::vector<String>{BaseDir + u"MainGame/Levels/Level-4-2.ml"});

  Restart({{1, u"MainGame"}, {3, u"Title"}});
  Won(4, 2, 6, 40);
  Open(LoseLevelPopUp());
  loads.clear();
  Click(1110, 660);
  EXPECT_EQ(Target(), u"Title");
  EXPECT_TRUE(loads.empty()) << "read again at the switch";
  RunSwitchFunction();
  ASSERT_EQ(loads, std::vector<String>{BaseDir + u"MainGame/Levels/Level-4-2.ml"});
  EXPECT_EQ(Cast<TDurezezLevel>(p->CurrLevel)->Mistakes, 0);
  EXPECT_EQ(p->Gold, 0) << "a loss pays nothing";
  EXPECT_TRUE(p->Levels.empty());
}

}  // namespace
