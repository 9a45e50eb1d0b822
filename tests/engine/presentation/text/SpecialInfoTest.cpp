// The frame loop's timed on-screen messages: how long each stays, how they stack, and that the
// presentation start-up routes the engine's notices to them and draws them in the frame.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/appcore/AppScreen.h"
#include "engine/core/appcore/EngineStartup.h"
#include "engine/core/appcore/MainLoop.h"
#include "engine/core/objects/Factory.h"
#include "engine/core/system/AppError.h"
#include "engine/core/system/AppTime.h"
#include "engine/presentation/PresentationStartup.h"
#include "engine/presentation/text/SpecialInfo.h"
#include "platform/Clock.h"
#include "platform/DrawRecorder.h"

using platform::DrawOp;

namespace {

// Time stands still in these tests unless now_ is raised, because the platform clock reads that
// field. Messages live in one shared list, which is emptied before and after each test so that
// counts start from zero.
class SpecialInfoTest : public ::testing::Test {
protected:
  void SetUp() override {
    platform::ResetDrawState();
    platform::SetVirtualResolution(1920, 1080);
    // The source is replaced before ClockSkipPause and AppTime, so both work from now_ and not
    // from real time.
    platform::SetMillisecsSource([this] { return now_; });
    ClockSkipPause();
    AppTime();
    ClearSpecialInfos();
    MainLoop::ResetState();
  }
  // The clock source holds a pointer to this fixture, so it must be replaced before the object
  // goes. The hooks set by the start-up test are cleared here too.
  void TearDown() override {
    ClearSpecialInfos();
    MainLoop::ResetState();
    TAppScreen::UIHooks() = TScreenUIHooks();
    SetSpecialInfoHook({});
    platform::SetMillisecsSource({});
    ClockSkipPause();
    platform::ResetDrawState();
  }
  static Ref<TRGB> Colour(int r, int g, int b) {
    Ref<TRGB> c = New<TRGB>();
    c->SetData(r, g, b, 1, 1, 0);
    return c;
  }
  // The y of the first text call of each message drawn, in drawing order.
  static std::vector<float> DrawnYs(const platform::DrawRecorder& rec) {
    std::vector<float> ys;
    for (const platform::DrawCall& c : rec.Calls())
      if (c.op == DrawOp::Text) ys.push_back(c.args[1]);
    return ys;
  }
  int64_t now_ = 5000;
};

TEST_F(SpecialInfoTest, TwentyCharactersStay1700MsAndTheNewestIsDrawnLowest) {
  const int64_t start = AppTime();
  Ref<TAppSpecialInfo> old = ShowSpecialInfo(u"12345678901234567890", Colour(255, 0, 0));
  EXPECT_EQ(old->Time, start + 1700);
  now_ += 1000;
  Ref<TAppSpecialInfo> newer = ShowSpecialInfo(u"newer", Colour(0, 255, 0));
  ASSERT_EQ(SpecialInfos().Count(), 2);
  // A new message goes to the front of the list, so First() is the newest. Drawing runs in the
  // same order: the first recorded call is the green message and the last is the red one above it.
  EXPECT_EQ(SpecialInfos().First().Get(), newer.Get());
  {
    platform::DrawRecorder rec;
    DrawSpecialInfos();
    const std::vector<float> ys = DrawnYs(rec);
    ASSERT_EQ(ys.size(), 2u);
    EXPECT_GT(ys[0], ys[1]) << "the newer message lies below the older one";
    EXPECT_EQ(rec.Calls().front().state.red, 0);
    EXPECT_EQ(rec.Calls().front().state.green, 255);
    EXPECT_EQ(rec.Calls().back().state.red, 255);
    EXPECT_EQ(rec.Calls().back().state.rotation, 0);
    EXPECT_EQ(rec.Calls().back().state.alpha, 1);
  }
  // 1000 + 701 = 1701, one past the 1700 the old message was given. The newer one is only 701 old
  // and stays. The count is checked after drawing, by which time the expired message has left the
  // list.
  now_ += 701;  // the old one's time has passed
  AppTime();
  platform::DrawRecorder rec;
  DrawSpecialInfos();
  EXPECT_EQ(DrawnYs(rec).size(), 1u);
  ASSERT_EQ(SpecialInfos().Count(), 1);
  EXPECT_EQ(SpecialInfos().First().Get(), newer.Get());
}

TEST_F(SpecialInfoTest, ASingleMessageStandsOnTheBottomEdgeCentred) {
  // The text box is 1904 wide, 16 less than the virtual screen. Draw is then called directly with
  // 1072, which is 8 above the lower edge at 1080.
  Ref<TAppSpecialInfo> info = ShowSpecialInfo(u"x", Colour(255, 255, 255));
  ASSERT_TRUE(info->Text);
  EXPECT_EQ(info->Text->width, 1920 - 16);
  platform::DrawRecorder rec;
  EXPECT_GT(info->Draw(1072), 0);
}

// What the engine's start-up installs: the frame draws the messages and the engine's notices
// arrive as red ones.
TEST_F(SpecialInfoTest, TheStartUpRoutesTheEngineNoticesToRedMessagesDrawnInTheFrame) {
  // Installing fills in the RegisterClasses hook, and the test runs that hook by hand before it
  // provokes any notice.
  InstallPresentationStartup();
  ASSERT_TRUE(EngineStartupHooks().RegisterClasses);
  EngineStartupHooks().RegisterClasses();

  CreateGameObjectByType(1500, u"");
  ASSERT_EQ(SpecialInfos().Count(), 1);
  Ref<TAppSpecialInfo> info = SpecialInfos().First();
  EXPECT_EQ(info->Text->text, u"No user definded GameObject type '1500'!");
  EXPECT_EQ(info->RGB->r, 255);
  EXPECT_EQ(info->RGB->g, 0);

  Ref<TAppScreen> screen = New<TAppScreen>();
  Ref<TGameObject> parent = New<TGameObject>();
  parent->Name = u"Panel";
  Ref<TGameObject> child = New<TGameObject>();
  parent->AddChild(child);
  screen->AddChild(parent);
  // Moving Panel into its own child would make a loop in the object tree, so the move is refused
  // with a notice, which becomes the second message and the new First().
  screen->MoveObject(parent, child);
  ASSERT_EQ(SpecialInfos().Count(), 2);
  EXPECT_EQ(SpecialInfos().First()->Text->text, u"Object 'Panel' can't be moved into one of it's children!");
  EXPECT_EQ(child->Parent, parent.Get()) << "the refused move changes nothing";

  platform::DrawRecorder rec;
  MainLoop::Draw();
  std::vector<float> ys = DrawnYs(rec);
  // DrawnYs holds a y for every text call, and one message may be drawn with several at the same
  // height. Sorting comes first because std::unique drops only neighbouring duplicates.
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  EXPECT_EQ(ys.size(), 2u) << "one line for each message";
  ClearRecentReports();
}

}  // namespace
