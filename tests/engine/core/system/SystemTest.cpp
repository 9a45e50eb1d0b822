/*
 * Checks the engine's step clock, delta times, frame update and error reports. The clock cases
 * move one number, now, which takes the place of the platform clock, and then read back what the
 * engine made of the change. The report cases install a sink, raise reports and compare what the
 * sink, the list of recent reports and standard error received. The clock source, hooks and sinks
 * belong to the whole program, so state set by one case reaches the next unless it is put back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/datafiles/Folders.h"
#include "engine/core/system/AppError.h"
#include "engine/core/system/AppTime.h"
#include "engine/core/system/DeltaTime.h"
#include "engine/core/system/SystemUpdate.h"
#include "platform/Clock.h"
#include "platform/Log.h"

namespace {

// The platform clock replaced by one the test moves by hand.
class ReplacedClock : public testing::Test {
protected:
  void SetUp() override {
    platform::SetMillisecsSource([this] { return now; });
  }
  // The source holds a pointer to this fixture, so it must go before the fixture does.
  // ClockSkipPause then keeps the jump from now back to the real clock out of the next step.
  void TearDown() override {
    platform::SetMillisecsSource({});
    ClockSkipPause();
  }
  int64_t now = 1000;
};

}  // namespace

// Reading AppTime is itself a step: it adds the time since the step before. The first read after
// ClockSkipPause therefore adds 0, and the read after now += 5 adds 5.
TEST_F(ReplacedClock, AppTimeCountsOnlyTheTimeBetweenSteps) {
  ClockSkipPause();
  const int64_t start = AppTime();
  EXPECT_EQ(AppClockLastStep(), 0);
  now += 5;
  EXPECT_EQ(AppTime(), start + 5);
  EXPECT_EQ(AppClockLastStep(), 5);

  // A suspension of 10 s between ClockSkipPause and the next step is not counted.
  ClockSkipPause();
  now += 10000;
  EXPECT_EQ(AppTime(), start + 5);
  now += 20;
  EXPECT_EQ(AppClockStep(), start + 25);

  // A platform clock that jumps back still moves the clock forward.
  now -= 30;
  // The size of the jump counts, not its sign: 25 + 30 = 55.
  EXPECT_EQ(AppTime(), start + 55);
  EXPECT_EQ(AppClockLastStep(), 30);

  // 64 bits: a long run does not wrap.
  now += int64_t{3} << 32;
  // The low 32 bits of 3 << 32 are all zero, so a step cut to 32 bits would add nothing and fail
  // here.
  EXPECT_EQ(AppTime(), start + 55 + (int64_t{3} << 32));
}

TEST_F(ReplacedClock, DeltaTimeAndFrameFactor) {
  Ref<TDeltaTime> d = TDeltaTime::Create(60.0f);
  EXPECT_FLOAT_EQ(d->dDelta, 1000.0f / 60.0f);
  EXPECT_EQ(DeltaTimes().back(), d);
  d->Update();  // the first update measures from 0
  EXPECT_EQ(d->ElapsedTime, 1000);
  now += 33;
  d->Update();
  // 33 ms over the 16.67 ms of one frame at 60 a second.
  EXPECT_NEAR(d->CurrDelta(), 1.98f, 0.001f);
  // The new rate applies to the frame already measured: 33 ms over 1000 / 30 gives 0.99 without
  // another Update.
  d->SetFPS(30.0f);
  EXPECT_NEAR(d->CurrDelta(), 0.99f, 0.001f);

  // A clock that steps back gives an empty frame, never a negative one.
  now -= 100;
  d->Update();
  EXPECT_EQ(d->ElapsedTime, 0);
  EXPECT_EQ(d->CurrDelta(), 0.0f);
  // A rate of 0 gives no usable frame length, so the factor stays 0 though 200 ms pass.
  d->SetFPS(0.0f);
  now += 200;
  d->Update();
  EXPECT_EQ(d->CurrDelta(), 0.0f);

  d->Destroy();
  for (const auto& other : DeltaTimes()) EXPECT_NE(other, d);

  // The engine's delta time: after settling, the next frame counts only its own length.
  now += 5000;
  SettleDeltaTime();
  EXPECT_EQ(FrameFactor(), 0.0f);
  now += 50;
  UpdateDeltaTime();
  EXPECT_NEAR(FrameFactor(), 3.0f, 0.0001f);
  EXPECT_EQ(EngineDeltaTime()->TheDelta, FrameFactor());
  now += 17;
  UpdateDeltaTime();
  EXPECT_NEAR(FrameFactor(), 1.02f, 0.0001f);
  now += 4000;
  // Drops the 4000 ms before it: the next factor is 16 / 16.67 = 0.96.
  ResetDeltaTime();
  now += 16;
  UpdateDeltaTime();
  EXPECT_NEAR(FrameFactor(), 0.96f, 0.0001f);
}

TEST_F(ReplacedClock, FramesPerSecond) {
  Ref<TDeltaTime> d = TDeltaTime::Create(60.0f);
  now = 100000;
  d->Update();  // a second starts: counting from 0
  EXPECT_EQ(d->CheckTime, 101000);
  // 59 updates of 16 ms reach 100944, still short of CheckTime, so they all fall in one second.
  for (int i = 0; i < 59; ++i) {
    now += 16;
    d->Update();
  }
  EXPECT_EQ(d->FPSCounter, 59);
  now = 101001;
  d->Update();  // the next second: the count of the last one becomes the rate
  EXPECT_EQ(d->FPS(), 59);
  EXPECT_EQ(d->FPSCounter, 0);
  d->Destroy();

  now += 2000;
  UpdateDeltaTime();
  now += 2000;
  // This update finds its second already over with no update counted in it, hence a rate of 0.
  UpdateDeltaTime();
  EXPECT_EQ(GetEngineFPS(), 0);
}

TEST_F(ReplacedClock, SystemUpdateRunsItsStepsInOrder) {
  std::vector<std::string> order;
  SetSystemSoundUpdate([&] { order.push_back("sound"); });
  SetSystemMouseUpdate([&] { order.push_back("mouse"); });
  AddSystemFunction([&] { order.push_back("first"); });
  AddSystemFunction([&] { order.push_back("second"); });
  AddSystemFunction({});  // an empty function does nothing

  ClockSkipPause();
  // Takes a fresh starting point, so the factor below covers only the 20 ms: 20 / 16.67 = 1.2.
  UpdateDeltaTime();
  const int64_t before = AppTime();
  now += 20;
  SystemUpdate();
  EXPECT_EQ(order, (std::vector<std::string>{"sound", "mouse", "first", "second"}));
  EXPECT_NEAR(FrameFactor(), 1.2f, 0.0001f);
  EXPECT_EQ(AppTime(), before + 20);
  // The empty function is stored as well, which makes three.
  EXPECT_EQ(SystemFunctions().size(), 3u);
  SetSystemSoundUpdate({});
  SetSystemMouseUpdate({});
}

TEST(Reports, MessageForms) {
  std::vector<std::pair<ReportKind, String>> sunk;
  SetReportSink([&](ReportKind kind, const String& text) { sunk.emplace_back(kind, text); });
  ClearRecentReports();
  // The syntax error builds its file path from this folder.
  LocalFolder = u"DataFolder/Local/en/";

  ErrorFileNotFound(u"a.png", u"x");
  ErrorTaggedTextSyntax(12, u"Tag should start by '{'.");
  // With an empty second text, the space before it stays at the end of the message.
  WarningFileNotFound(u"b.txt", u"");
  WarningObjectNotLoaded(u"Hero");
  AppError(u"plain");

  const std::vector<std::pair<ReportKind, String>> expected = {
      {ReportKind::Error, u"Can't read 'a.png' - File not found! x"},
      {ReportKind::Error, u"Syntax error in text file 'DataFolder/Local/en/txt/TaggedTexts.txt', line 12. Tag should "
                          u"start by '{'."},
      {ReportKind::Warning, u"File 'b.txt' not found! "},
      {ReportKind::Warning, u"Couldn't load game object 'Hero'!"},
      {ReportKind::Error, u"plain"},
  };
  EXPECT_EQ(sunk, expected);
  ASSERT_EQ(RecentReports().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(RecentReports()[i].kind, expected[i].first);
    EXPECT_EQ(RecentReports()[i].text, expected[i].second);
  }
  SetReportSink({});

  // Platform warnings become warnings of the engine.
  RoutePlatformWarnings();
  platform::Warn("Can't open the audio device: none");
  EXPECT_EQ(RecentReports().back().kind, ReportKind::Warning);
  EXPECT_EQ(RecentReports().back().text, u"Can't open the audio device: none");
  platform::SetWarnSink({});

  // Only the last reports are kept.
  for (size_t i = 0; i < kRecentReportCount + 5; ++i) AppWarning(platform::IntToString(static_cast<int64_t>(i)));
  EXPECT_EQ(RecentReports().size(), kRecentReportCount);
  // The five reports beyond the limit push out 0 to 4, so 5 is the oldest left.
  EXPECT_EQ(RecentReports().front().text, u"5");
}

TEST(Reports, GoToStandardErrorOneLineEachWhetherOrNotTheConsoleTakesThem) {
  SetReportSink({});
  testing::internal::CaptureStderr();
  AppWarning(u"File 'Logo.png' not found! ");
  // \r and \n each become a space, so the text ends in two before the newline that closes the
  // report.
  AppError(u"two\nlines\r\n");
  const std::string written = testing::internal::GetCapturedStderr();
  EXPECT_EQ(written, "WARNING: File 'Logo.png' not found! \nERROR: two lines  \n");

  int sunk = 0;
  SetReportSink([&](ReportKind, const String&) { ++sunk; });
  testing::internal::CaptureStderr();
  AppWarning(u"to the console");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "WARNING: to the console\n");
  EXPECT_EQ(sunk, 1);
  SetReportSink({});
}
