// A level file that cannot be played, started every way the game starts a level: the play screen
// shows no board but the message pop-up naming the file and what is wrong, and its Ok leads back
// to the map, or to the title from a tutorial lesson.
#include "game/durezez/DurezezProfileSeams.h"
#include "game/maingame/MainGameFixture.h"

namespace maingametest {
namespace {

namespace fs = std::filesystem;

// Mistakes allowed past the int range: read wrapped, they were 1215752191.
const std::string kDamaged = [] {
  std::string text = LevelText("1 2", {"1 2 0", "0 1 2", "2 0 1"});
  const std::string allowed = "Mistakes = 0, 5";
  return text.replace(text.find(allowed), allowed.size(), "Mistakes = 0, 99999999999");
}();

class UnplayableLevelTest : public MainGameFixture {
protected:
  void SetUp() override {
    MainGameFixture::SetUp();
    seams_ = GetProfileSeams();
    InstallDurezezProfileSeams();
    // Stand-ins for the screens the way back leads to.
    map_ = New<TGameScreen>();
    map_->Init(2, u"Map");
    title_ = New<TGameScreen>();
    title_->Init(0, u"Title");
    // The shipped data folder but for the two level files, damaged, the flows start.
    const fs::path shipped = testsupport::DataFolder(), data = dir_.Path() / "data";
    fs::create_directories(data / "MainGame" / "Levels");
    for (const auto& e : fs::directory_iterator(shipped))
      if (e.path().filename() != "MainGame") fs::create_symlink(e.path(), data / e.path().filename());
    for (const auto& e : fs::directory_iterator(shipped / "MainGame"))
      if (e.path().filename() != "Levels") fs::create_symlink(e.path(), data / "MainGame" / e.path().filename());
    for (const char* name : {"Level-1-1.ml", "Tutorial-Level-1.ml"})
      dir_.Write("data/MainGame/Levels/" + std::string(name), kDamaged);
    shippedBase_ = BaseDir;
    BaseDir = platform::FromUtf8(data.string()) + u"/";
    platform::ForgetFolderCache();
  }
  void TearDown() override {
    BaseDir = shippedBase_;
    const ProfileSeams kept = seams_;
    GetProfileSeams() = kept;
    MainGameFixture::TearDown();
  }

  bool InfoShown() const { return MainLoop::CurrentScreen().Get() == game.Get() && game->isPopUp(InfoPopUp()); }
  // Frames until `done` holds (at most limit); the frames it took.
  int RunUntil(const std::function<bool()>& done, int limit) {
    int n = 0;
    for (; !done() && n < limit; ++n) Frame();
    return n;
  }

  ProfileSeams seams_;
  String shippedBase_;
  Ref<TGameScreen> map_, title_;
};

TEST_F(UnplayableLevelTest, EveryWayIntoADamagedLevelSaysWhichFileAndWhyAndLeadsBack) {
  struct Case {
    const char* way;
    std::function<void()> start;
    bool tutorial;
  };
  const Case cases[] = {
      {"the map", [] { CurrentProfile->FLOW_PlayLevelFromMap(1, 1); }, false},
      {"the diary", [] { CurrentProfile->FLOW_PlayLevelFromDiary(1, 1); }, false},
      {"a restart", [] { CurrentProfile->FLOW_RestartLevel(); }, false},
      {"Continue, after another player's board", [] { CurrentProfile->FLOW_ContinueGame(); }, false},
      {"a new game's first lesson", [] { CurrentProfile->FLOW_StartNewGame(); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.way);
    SetCurrentProfile(New<TProfile>());
    CurrentProfile->Name = u"Tester";
    CurrentProfile->Screen = map_;
    MainLoop::SetCurrScreen(map_);
    if (std::string(c.way).rfind("Continue", 0) == 0) {
      // The board still shows the level another player left for the title; this player's own
      // level is not loaded yet.
      level = LoadDurezezLevel(platform::FromUtf8(dir_.Write("other.ml", LevelText("1 2", {"1 2", "2 1"}))));
      ASSERT_TRUE(level);
      GetProfileSeams().SetLevel(level);
      CurrentProfile->Screen = game;
      MainLoop::SetCurrScreen(title_);
    }
    const TAppScreen* recorded = CurrentProfile->Screen.Get();
    c.start();
    const int frames = RunUntil([this] { return InfoShown(); }, 400);
    ASSERT_TRUE(InfoShown()) << "no message after " << frames << " frames";
    // The file by its name: the pop-up cannot wrap a path.
    const String file = c.tutorial ? u"Tutorial-Level-1.ml" : u"Level-1-1.ml";
    EXPECT_EQ(InfoPopUp()->Text->CurrText, u"The level file " + file +
                                               u" can't be played: \"Mistakes\" value 1 is 99999999999, past the "
                                               u"integer range.");
    EXPECT_FALSE(game->Level);
    EXPECT_EQ(TileFantomsList.Count(), 0);
    // Ok alone: the message is no question.
    EXPECT_EQ(InfoPopUp()->Button_Ok->isEnabled, 1);
    EXPECT_EQ(InfoPopUp()->Button_Cancel->isEnabled, 0);
    // Nothing is recorded of a level that cannot be played: the player is where they were.
    EXPECT_EQ(CurrentProfile->Screen.Get(), recorded);
    // Told once: the pop-up's Ok leads back.
    RunUntil([] { return !InfoPopUp()->isPopUpAnimating(); }, 100);
    PointAtObject(InfoPopUp()->Button_Ok);
    Click();
    const TAppScreen* back = c.tutorial ? title_.Get() : map_.Get();
    RunUntil([&] { return MainLoop::CurrentScreen().Get() == back; }, 400);
    EXPECT_EQ(MainLoop::CurrentScreen().Get(), back);
    EXPECT_FALSE(game->isPopUp(InfoPopUp()));
  }
}

}  // namespace
}  // namespace maingametest
