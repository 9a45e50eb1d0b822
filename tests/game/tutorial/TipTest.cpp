// The displayer's gate, its text fitting and tip timeline, the guide arc's drawing, and the
// lessons' cells against the shipped tutorial levels.
#include <gtest/gtest.h>

#include "game/tutorial/TutorialFixture.h"
#include <cstdlib>

#include "platform/DrawRecorder.h"
#include "platform/JpegEncode.h"

namespace tutorialtest {
namespace {

// ---- The gate

struct GateCase {
  const char* what;
  int tutorialLevel;
  bool enabled;
  int tip;  // 0 none, 1 a hand tip naming (1, 2), 2 a hammer tip naming (1, 2), 3 the hammer reminder
  int row, col;
  int show, brake;
};

TEST(TutorialGate, EachToolGetsItsOwnAnswer) {
  const GateCase cases[] = {
      {"outside the tutorial", 0, true, 1, 3, 3, 1, 1},
      {"displayer disabled", 2, false, 0, 3, 3, 1, 1},
      {"between two tips", 2, true, 0, 1, 2, 0, 0},
      {"hand tip, its cell", 2, true, 1, 1, 2, 1, 0},
      {"hand tip, another cell", 2, true, 1, 2, 1, 0, 0},
      {"hammer tip, its cell", 2, true, 2, 1, 2, 0, 1},
      {"hammer tip, another cell", 2, true, 2, 0, 0, 0, 0},
      {"hammer reminder", 3, true, 3, 2, 0, 0, 0},
  };
  for (const GateCase& k : cases) {
    CurrentProfile = New<TProfile>();
    CurrentProfile->TutorialLevel = k.tutorialLevel;
    Ref<TTutorialDisplayer> d = New<TTutorialDisplayer>();
    if (!k.enabled) d->Disable();
    if (k.tip == 1 || k.tip == 2) {
      Ref<TTutorialTip> tip = New<TTutorialTip>();
      tip->TilesAreToBeShow = k.tip == 1 ? 1 : 0;
      tip->Add(CreateTutorialTileLighter(1, 2));
      d->CurrTip = tip;
    } else if (k.tip == 3) {
      d->CurrTip = New<TLesson_3_ChangeToolBack>();
    }
    EXPECT_EQ(d->isTileAvailable_SHOW(0, k.row, k.col), k.show) << k.what;
    EXPECT_EQ(d->isTileAvailable_BRAKE(0, k.row, k.col), k.brake) << k.what;
  }
  CurrentProfile = nullptr;
}

// ---- Text fitting

struct FitCase {
  std::vector<float> heights;  // of the text in each style
  int style;
  float bar;
};

TEST(TutorialTextFit, TheFirstStyleThatFitsElseTheLastWithAGrownPanel) {
  const FitCase cases[] = {
      {{100, 90, 80, 70, 60}, 0, 160},
      {{141, 120, 100, 90, 80}, 1, 160},
      {{200, 150, 140, 120, 100}, 2, 160},
      {{300, 280, 260, 240, 210}, 4, 230},
  };
  for (const FitCase& k : cases) {
    const TutorialTextFit fit = FitTutorialText(5, 160, [&](int i) { return k.heights[static_cast<size_t>(i)]; });
    EXPECT_EQ(fit.style, k.style) << k.heights[0];
    EXPECT_EQ(fit.barHeight, k.bar) << k.heights[0];
  }
}

// ---- The guide arc

struct SegmentCase {
  int index;  // 1 to 50 within a pass
  float alpha;
};

TEST(TutorialArc, FiftySegmentsPerPassBlackThenWhiteUnderTheirAlphaEnvelope) {
  platform::ResetDrawState();
  Ref<TTutorialWariantLine> line = CreateTutorialWariantLine(100, 500, 300, 777, 1);
  platform::DrawRecorder rec;
  line->Draw(0.8f);
  std::vector<platform::DrawCall> lines;
  for (const platform::DrawCall& c : rec.Calls())
    if (c.op == platform::DrawOp::Line) lines.push_back(c);
  ASSERT_EQ(lines.size(), 100u);
  for (int pass = 0; pass < 2; ++pass) {
    const platform::DrawCall& first = lines[static_cast<size_t>(pass * 50)];
    EXPECT_EQ(first.state.lineWidth, pass == 0 ? 4.0f : 2.0f);
    EXPECT_EQ(first.state.red, pass == 0 ? 0 : 255);
    EXPECT_EQ(first.state.blue, pass == 0 ? 0 : 255);
    // From the first end, through the middle 8 pixels lower (the arc is under the run), to the
    // second end at the first end's height (the second y is not used).
    EXPECT_FLOAT_EQ(first.args[0], 100);
    EXPECT_FLOAT_EQ(first.args[1], 500);
    const platform::DrawCall& middle = lines[static_cast<size_t>(pass * 50 + 24)];
    EXPECT_NEAR(middle.args[2], 200, 0.01);
    EXPECT_NEAR(middle.args[3], 508, 0.01);
    const platform::DrawCall& last = lines[static_cast<size_t>(pass * 50 + 49)];
    EXPECT_NEAR(last.args[2], 300, 0.01);
    EXPECT_NEAR(last.args[3], 500, 0.01);
  }
  const SegmentCase envelope[] = {{1, 0.8f * 0.1f * 0.75f}, {5, 0.8f * 0.5f * 0.75f}, {25, 0.8f * 0.75f},
                                  {40, 0.8f * 0.75f},       {45, 0.8f * 0.5f * 0.75f}, {50, 0.0f}};
  for (const SegmentCase& k : envelope) {
    EXPECT_NEAR(lines[static_cast<size_t>(k.index - 1)].state.alpha, k.alpha, 1e-4) << "segment " << k.index;
    EXPECT_NEAR(lines[static_cast<size_t>(50 + k.index - 1)].state.alpha, k.alpha, 1e-4) << "segment " << k.index;
  }
  EXPECT_EQ(platform::GetLineWidth(), 1.0f);
  // Over the run the arc bends up instead.
  line->isAtDown = 0;
  rec.Clear();
  line->Draw(1.0f);
  std::vector<platform::DrawCall> over;
  for (const platform::DrawCall& c : rec.Calls())
    if (c.op == platform::DrawOp::Line) over.push_back(c);
  ASSERT_EQ(over.size(), 100u);
  EXPECT_NEAR(over[24].args[3], 492, 0.01);
}

// ---- On the play screen

using TipOnScreenTest = TutorialFixture;

TEST_F(TipOnScreenTest, TheFirstTipShowsItsPanelAtOnceAndItsObjectsAfterItsWait) {
  StartTutorialLevel(1);
  Frame();
  ASSERT_EQ(CurrTipName(), "TLesson_1_FirstFive_Horizontal");
  Ref<TTutorialTip> tip = displayer->CurrTip;
  Ref<TTutorialTileLighter> lighter = Cast<TTutorialTileLighter>(tip->Objects[0]);
  ASSERT_TRUE(lighter);
  const Ref<platform::Image> arrow = TutorialArrowImage()->Texture->Img;
  auto arrowDraws = [&] {
    platform::DrawRecorder rec;
    Frame();
    int n = 0;
    for (const platform::DrawCall& c : rec.Calls())
      if (c.op == platform::DrawOp::Image && c.image == arrow) ++n;
    return n;
  };
  const int64_t started = now_;
  Frames(10);
  EXPECT_GT(displayer->ShowA, 0.4f);
  EXPECT_NE(tip->Time, 0);
  EXPECT_EQ(lighter->dA, 0.0f);
  EXPECT_EQ(arrowDraws(), 0);
  while (now_ - started < 950) Frame();
  EXPECT_EQ(arrowDraws(), 0);
  while (now_ - started < 1100) Frame();
  EXPECT_EQ(tip->Time, 0);
  EXPECT_EQ(lighter->dA, 1.0f);
  EXPECT_EQ(arrowDraws(), 1);
}

TEST_F(TipOnScreenTest, ATextTooLongForAStyleTakesASmallerOneAndTooLongForAllGrowsThePanel) {
  StartTutorialLevel(1);
  Ref<TTutorialTip> tip = New<TTutorialTip>();
  tip->Text = u"Short.";
  displayer->StartTip(tip);
  EXPECT_EQ(displayer->Text->GetStyleName(), u"Tutorial-Text-0");
  EXPECT_EQ(displayer->Bar->Dim->h, 160.0f);
  EXPECT_EQ(displayer->Bar->Dim->y, 80.0f);
  String four;
  for (int i = 0; i < 5; ++i) four += u"A rather long sentence of the tutorial. ";
  tip->Text = four;
  displayer->StartTip(tip);
  EXPECT_NE(displayer->Text->GetStyleName(), u"Tutorial-Text-0");
  EXPECT_LE(displayer->Text->GetHeight(), 140.0f);
  String endless;
  for (int i = 0; i < 60; ++i) endless += u"A rather long sentence of the tutorial. ";
  tip->Text = endless;
  displayer->StartTip(tip);
  EXPECT_EQ(displayer->Text->GetStyleName(), u"Tutorial-Text-4");
  EXPECT_EQ(displayer->Bar->Dim->h, displayer->Text->GetHeight() + 20);
  EXPECT_EQ(displayer->Bar->Dim->y, 160 - displayer->Bar->Dim->h / 2);
}

TEST_F(TipOnScreenTest, EveryTipHasItsTextAndTheListFindsTipsById) {
  ASSERT_EQ(TutorialTips().size(), 23u);
  for (const Ref<TTutorialTip>& t : TutorialTips()) EXPECT_FALSE(t->Text.empty()) << platform::ToUtf8(t->Name);
  EXPECT_EQ(FindTutorialTip(11)->Name, u"TLesson_3_ChangeToolBack");
  EXPECT_FALSE(FindTutorialTip(99));
  const std::vector<Ref<TTutorialTip>> picked = TutorialTipsFromString(u"3 99 16");
  ASSERT_EQ(picked.size(), 2u);
  EXPECT_EQ(picked[1]->Name, u"TLesson_4_YellowTiles");
  EXPECT_EQ(platform::ToUtf8(TutorialTipIdsToString()).substr(0, 8), "1 2 3 4 ");
  // Each lesson is known by its class name.
  for (const Ref<TTutorialTip>& t : TutorialTips()) EXPECT_TRUE(platform::FindClass(t->Name)) << platform::ToUtf8(t->Name);
}

TEST_F(TipOnScreenTest, EveryLessonsCellsLieOnItsShippedTutorialLevel) {
  for (const Ref<TTutorialTip>& t : TutorialTips()) {
    Ref<TTutorialLesson> lesson = Cast<TTutorialLesson>(t);
    ASSERT_TRUE(lesson);
    const String path = BaseDir + u"MainGame/Levels/Tutorial-Level-" + platform::IntToString(lesson->LessonLevel) + u".ml";
    Ref<TDurezezLevel> shipped = LoadDurezezLevel(path);
    ASSERT_TRUE(shipped) << platform::ToUtf8(path);
    EXPECT_EQ(platform::ToUtf8(CheckTipCells(*lesson, *shipped)), "") << platform::ToUtf8(lesson->Name);
    shipped->Free();
  }
}

TEST_F(TipOnScreenTest, ALessonWhoseCellsTheLevelLacksIsRefusedWithAMessageAndTheBoardIsFree) {
  // A 2 x 2 board as tutorial level 1: the first lesson's row of five does not fit.
  CurrentProfile->TutorialLevel = 1;
  CurrentProfile->TutorialState = 1;
  ClearRecentReports();
  Start(maingametest::LevelText("2", {"2 0", "0 2"}));
  RunUntilState(TMainGame::kGame);
  Frames(5);
  EXPECT_FALSE(displayer->CurrTip);
  bool warned = false;
  for (const ReportLine& r : RecentReports())
    if (platform::ToUtf8(r.text).find("TLesson_1_FirstFive_Horizontal") != std::string::npos) warned = true;
  EXPECT_TRUE(warned);
  EXPECT_EQ(game->isTileAvailable_SHOW(0, 0), 1);
  ClickTile(0, 0);
  EXPECT_TRUE(Done(0, 0));
  // A cell to uncover that holds no colour is refused the same way.
  Ref<TTutorialTip> tip = New<TTutorialTip>();
  tip->Add(CreateTutorialTileLighter(0, 1));
  EXPECT_NE(platform::ToUtf8(CheckTipCells(*tip, *level)).find("no colour"), std::string::npos);
  tip->TilesAreToBeShow = 0;
  EXPECT_EQ(platform::ToUtf8(CheckTipCells(*tip, *level)), "");
}

TEST_F(TipOnScreenTest, TheHelpPopUpShowsOnePageAndAMissingPageNone) {
  Ref<TMiniTutorialPopUp> help = MiniTutorialPopUp();
  ASSERT_TRUE(help);
  EXPECT_EQ(help->Id, 123123);
  help->SetupNow();
  for (int i = 0; i < TMiniTutorialPopUp::kPages; ++i) ASSERT_TRUE(help->Lessons[static_cast<size_t>(i)]) << i;
  help->SetLesson(3);
  for (int i = 0; i < TMiniTutorialPopUp::kPages; ++i)
    EXPECT_EQ(help->Lessons[static_cast<size_t>(i)]->isEnabled, i == 3 ? 1 : 0) << i;
  EXPECT_EQ(help->CurrLessonInd, 3);
  ClearRecentReports();
  help->SetLesson(6);
  for (int i = 0; i < TMiniTutorialPopUp::kPages; ++i) EXPECT_EQ(help->Lessons[static_cast<size_t>(i)]->isEnabled, 0);
  EXPECT_FALSE(RecentReports().empty());
  help->SetLesson(-1);
  // A hook below the game finds it by name and picks the page through the type registry.
  EXPECT_EQ(FindScreenByName(u"MiniTutorial").Get(), help.Get());
  const MethodInfo* setLesson = help->GetClass()->FindMethod(u"SetLesson");
  ASSERT_TRUE(setLesson);
  setLesson->Invoke(help.Get(), {platform::Value(5)});
  EXPECT_EQ(help->Lessons[5]->isEnabled, 1);
  EXPECT_EQ(help->Lessons[0]->isEnabled, 0);
}

// The six help pages at full size, a picture of each when QT_SCREENSHOT_DIR names a folder.
class HelpPicturesTest : public TutorialFixture {
protected:
  HelpPicturesTest() { displayWidth_ = 1920; }
};

TEST_F(HelpPicturesTest, EveryHelpPageAtFullSize) {
  const char* out = std::getenv("QT_SCREENSHOT_DIR");
  if (!out) GTEST_SKIP() << "QT_SCREENSHOT_DIR is not set";
  StartTutorialLevel(1);
  Ref<TMiniTutorialPopUp> help = MiniTutorialPopUp();
  help->SetupNow();
  for (int i = 0; i < TMiniTutorialPopUp::kPages; ++i) {
    help->SetLesson(i);
    ShowPopUp(help);
    Frames(50);
    platform::SaveJpeg(platform::ReadPixels(),
                       platform::FromUtf8(std::string(out) + "/help-" + std::to_string(i) + ".jpg"), 90);
    game->HideAllPopUps();
    Frames(2);
  }
}

}  // namespace
// A tips file short of lines (or missing) leaves those tips' boxes empty and names the file and
// the lines it lacks; the shipped file gives every tip its text.
TEST_F(TipOnScreenTest, TipsWithoutTextNameTheirFileAndLines) {
  const auto warning = [] {
    for (const ReportLine& line : RecentReports())
      if (line.kind == ReportKind::Warning && platform::ToUtf8(line.text).find("TutorialTips.txt") != std::string::npos)
        return platform::ToUtf8(line.text);
    return std::string();
  };
  const String shipped = LocalFolder;
  LocalFolder = platform::FromUtf8(dir_.Path().string()) + u"/Local/";
  dir_.Write("Local/txt/TutorialTips.txt", "one\ntwo\n\nfour\n");
  platform::ForgetFolderCache();
  ClearRecentReports();
  SetupTutorialTips();
  const std::string said = warning();
  EXPECT_NE(said.find("line 3, 5, 6"), std::string::npos) << said;
  EXPECT_NE(said.find(", 23;"), std::string::npos) << said;
  LocalFolder = shipped;
  platform::ForgetFolderCache();
  ClearRecentReports();
  SetupTutorialTips();
  EXPECT_EQ(warning(), "");
}

}  // namespace tutorialtest
