// The displayer's gate, its text fitting and tip timeline, the guide arc's drawing, and the
// lessons' cells against the shipped tutorial levels.
#include <gtest/gtest.h>

#include "game/tutorial/TutorialFixture.h"
#include <cmath>
#include <cstdlib>

#include "platform/DrawRecorder.h"
#include "platform/ImageDecode.h"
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

TEST(TutorialArc, FiftySegmentsPerPassADarkRimUnderALightCoreUnderTheirAlphaEnvelope) {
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
    // Wide enough to read as a guide at any window size.
    EXPECT_EQ(first.state.lineWidth, pass == 0 ? 7.0f : 3.5f);
    EXPECT_EQ(first.state.red, pass == 0 ? 0 : 255);
    EXPECT_EQ(first.state.blue, pass == 0 ? 0 : 255);
    // From the first end, under the run (the arc is under it) 28 pixels at most for its 200 pixels,
    // highest two thirds of the way, to the second end at the first end's height (the second y is
    // not used).
    EXPECT_FLOAT_EQ(first.args[0], 100);
    EXPECT_FLOAT_EQ(first.args[1], 500);
    const platform::DrawCall& middle = lines[static_cast<size_t>(pass * 50 + 24)];
    EXPECT_NEAR(middle.args[2], 200, 0.01);
    EXPECT_NEAR(middle.args[3], 523.625, 0.01);
    float lowest = 0, at = 0;
    for (int k = 0; k < 50; ++k) {
      const platform::DrawCall& c = lines[static_cast<size_t>(pass * 50 + k)];
      EXPECT_GE(c.args[3], 500 - 0.01) << "segment " << k << " bends the wrong way";
      if (c.args[3] > lowest) lowest = c.args[3], at = c.args[2];
    }
    EXPECT_NEAR(lowest, 528, 0.05);
    EXPECT_NEAR(at, 233, 3);
    const platform::DrawCall& last = lines[static_cast<size_t>(pass * 50 + 49)];
    EXPECT_NEAR(last.args[2], 300, 0.01);
    EXPECT_NEAR(last.args[3], 500, 0.01);
  }
  const SegmentCase envelope[] = {{1, 0.8f * 0.1f * 0.95f}, {5, 0.8f * 0.5f * 0.95f}, {25, 0.8f * 0.95f},
                                  {40, 0.8f * 0.95f},       {45, 0.8f * 0.5f * 0.95f}, {50, 0.0f}};
  for (const SegmentCase& k : envelope) {
    EXPECT_NEAR(lines[static_cast<size_t>(k.index - 1)].state.alpha, k.alpha, 1e-4) << "segment " << k.index;
    EXPECT_NEAR(lines[static_cast<size_t>(50 + k.index - 1)].state.alpha, k.alpha, 1e-4) << "segment " << k.index;
  }
  EXPECT_EQ(platform::GetLineWidth(), 1.0f);

  // Over the run the arc bends up instead; a short arc still stands 12 pixels high, a long one
  // no more than 48.
  struct HeightCase {
    int x2;
    int isAtDown;
    float peak;  // the y furthest from the ends
  };
  for (const HeightCase& k : {HeightCase{300, 0, 472}, HeightCase{140, 0, 488}, HeightCase{900, 1, 548}}) {
    line->x2 = k.x2;
    line->isAtDown = k.isAtDown;
    rec.Clear();
    line->Draw(1.0f);
    float furthest = 500;
    for (const platform::DrawCall& c : rec.Calls())
      if (c.op == platform::DrawOp::Line && std::fabs(c.args[3] - 500) > std::fabs(furthest - 500)) furthest = c.args[3];
    EXPECT_NEAR(furthest, k.peak, 0.05) << "to " << k.x2;
  }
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

// Restarted, the level's first lesson shows as it did the first time, frame by frame: its
// highlights dark through the wait and then all fading in together, the arrow from the wait's end,
// not the highlights as they were left (the played one dark, the rest lit) and no arrow.
TEST_F(TipOnScreenTest, ALessonShownAgainAfterARestartLooksAsItDidTheFirstTime) {
  const Ref<platform::Image> arrow = TutorialArrowImage()->Texture->Img;
  // Each frame's look from the tip's start for 1.7 s: every highlight's strength and pulse, and
  // where the arrow is drawn, if it is.
  auto look = [&] {
    std::vector<std::string> frames;
    for (int n = 0; n < 100; ++n) {
      platform::DrawRecorder rec;
      Frame();
      std::string seen;
      for (const Ref<TTutorialObject>& o : displayer->CurrTip->Objects)
        if (Ref<TTutorialTileLighter> l = Cast<TTutorialTileLighter>(o))
          seen += std::to_string(l->a) + "/" + std::to_string(l->Pulse) + " ";
      for (const platform::DrawCall& c : rec.Calls())
        if (c.op == platform::DrawOp::Image && c.image == arrow)
          seen += "arrow at " + std::to_string(c.args[0]) + ", " + std::to_string(c.args[1]);
      frames.push_back(seen);
    }
    return frames;
  };
  StartTutorialLevel(1);
  Frame();
  ASSERT_EQ(CurrTipName(), "TLesson_1_FirstFive_Horizontal");
  const std::vector<std::string> first = look();
  ASSERT_NE(first.back().find("arrow"), std::string::npos);

  PlayCell(0, 0);
  Frames(30);
  ASSERT_EQ(Done(0, 0), 1);
  StartTutorialLevel(1);
  Frame();
  ASSERT_EQ(CurrTipName(), "TLesson_1_FirstFive_Horizontal");
  const std::vector<std::string> again = look();
  for (size_t n = 0; n < first.size(); ++n) EXPECT_EQ(again[n], first[n]) << "frame " << n << " after the start";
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

// The guide arcs of the placement lessons on their shipped boards: each runs along its row's
// edge, over it or under it as its lesson says, from beside the board (its clue numbers) to the
// middle of a run of its lit tiles, and never into the lit row itself.
TEST_F(TipOnScreenTest, EveryGuideArcRunsAlongItsRowsEdgeFromItsCluesToItsRun) {
  struct ArcCase {
    int lesson, level, row;
    int isAtDown;
  };
  for (const ArcCase& k : {ArcCase{6, 2, 4, 1}, ArcCase{7, 2, 3, 1}, ArcCase{8, 2, 2, 0}, ArcCase{9, 3, 1, 0}}) {
    SCOPED_TRACE(k.lesson);
    StartTutorialLevel(k.level);
    if (HasFatalFailure()) return;
    const Ref<TTutorialTip> tip = FindTutorialTip(k.lesson);
    ASSERT_TRUE(tip);
    Ref<TTutorialWariantSwitcher> switcher;
    for (const Ref<TTutorialObject>& o : tip->Objects)
      if (!switcher) switcher = Cast<TTutorialWariantSwitcher>(o);
    ASSERT_TRUE(switcher);
    const Ref<TDurezezTile> first = TutorialTileAt(0, k.row, 0);
    ASSERT_TRUE(first);
    const float top = first->y, bottom = first->y + static_cast<float>(first->Width());
    int arcs = 0;
    for (const Ref<TTutorialSingleWariant>& v : switcher->Wariants)
      for (const Ref<TTutorialWariantLine>& line : v->Lines) {
        ++arcs;
        EXPECT_EQ(line->isAtDown, k.isAtDown);
        EXPECT_LT(line->x1, level->CurrX) << "the arc does not leave from the clue numbers";
        bool onRun = false;
        for (const Ref<TDim>& cell : v->TilesDims) {
          const Ref<TDurezezTile> t = TutorialTileAt(0, platform::FloatToInt(cell->x), platform::FloatToInt(cell->y));
          ASSERT_TRUE(t);
          EXPECT_EQ(platform::FloatToInt(cell->x), k.row);
          if (line->x2 >= t->x && line->x2 <= t->x + static_cast<float>(t->Width()) + 1) onRun = true;
        }
        EXPECT_TRUE(onRun) << "the arc ends at " << line->x2 << ", off its run";
        platform::DrawRecorder rec;
        line->Draw(1.0f);
        for (const platform::DrawCall& c : rec.Calls()) {
          if (c.op != platform::DrawOp::Line) continue;
          for (const float y : {c.args[1], c.args[3]}) {
            if (k.isAtDown)
              EXPECT_GE(y, bottom - 4) << "the arc runs into its row";
            else
              EXPECT_LE(y, top + 4) << "the arc runs into its row";
          }
        }
      }
    EXPECT_GT(arcs, 0);
    game->HideAllPopUps();
  }
}

// Every arrow, through the whole of its swing, stays off its tip's panel, so it never stands on
// the tip's own text: each drawn pixel of the arrow's picture is followed as the arrow turns and
// swings.
TEST_F(TipOnScreenTest, NoArrowReachesItsTipsPanelAnywhereInItsSwing) {
  StartTutorialLevel(1);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(displayer->Bar);
  const platform::Pixmap picture = platform::LoadImageFile(BaseDir + u"MainGame/Arrow.png");
  ASSERT_FALSE(picture.pixels.empty());
  const float halfW = static_cast<float>(picture.width) / 2, halfH = static_cast<float>(picture.height) / 2;
  int arrows = 0;
  for (const Ref<TTutorialTip>& tip : TutorialTips())
    for (const Ref<TTutorialObject>& o : tip->Objects) {
      const Ref<TTutorialArrow> a = Cast<TTutorialArrow>(o);
      if (!a) continue;
      ++arrows;
      SCOPED_TRACE(platform::ToUtf8(tip->Name));
      displayer->StartTip(tip);
      const TDim& bar = *displayer->Bar->Dim;
      const float rot = static_cast<float>(a->Rot) * 3.14159265f / 180.0f;
      const float c = std::cos(rot), s = std::sin(rot);
      int onBar = 0;
      for (const float swing : {-16.0f, 0.0f, 16.0f})
        for (int py = 0; py < picture.height; ++py)
          for (int px = 0; px < picture.width; ++px) {
            if ((picture.pixels[static_cast<size_t>(py * picture.width + px)] >> 24) < 128) continue;
            const float lx = static_cast<float>(px) - halfW, ly = static_cast<float>(py) - halfH;
            const float x = static_cast<float>(a->x) + swing * c + lx * c - ly * s;
            const float y = static_cast<float>(a->y) + swing * s + lx * s + ly * c;
            if (x > bar.x && x < bar.x + bar.w && y > bar.y && y < bar.y + bar.h) ++onBar;
          }
      EXPECT_EQ(onBar, 0) << "pixels of the arrow stand on the panel";
    }
  EXPECT_GE(arrows, 8);
  displayer->ClearTutorial();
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

// The six help pages at full size: each drawn whole inside its panel, its picture, title and every
// word of its rules; a picture of each when QT_SCREENSHOT_DIR names a folder.
class HelpPicturesTest : public TutorialFixture {
protected:
  HelpPicturesTest() { displayWidth_ = 1920; }
};

TEST_F(HelpPicturesTest, EveryHelpPageAtFullSize) {
  const char* out = std::getenv("QT_SCREENSHOT_DIR");
  StartTutorialLevel(1);
  Ref<TMiniTutorialPopUp> help = MiniTutorialPopUp();
  help->SetupNow();
  const Ref<TUIImage> panel = Cast<TUIImage>(help->FindGameObject(u"Center"));
  ASSERT_TRUE(panel && panel->Image);
  const Ref<platform::Image> panelImg = panel->Image->Texture->Img;
  auto pictureOf = [&](int page) {
    const Ref<TUIImage> picture = Cast<TUIImage>(help->Lessons[static_cast<size_t>(page)]->FindGameObject(u"Picture"));
    return picture && picture->Image ? picture->Image->Texture->Img : Ref<platform::Image>();
  };
  // Text without its blanks and line breaks, as the text box may wrap it anywhere between words.
  auto squeezed = [](StringView text) {
    String s;
    for (char16_t ch : text)
      if (ch != u' ' && ch != u'\n') s += ch;
    return s;
  };
  for (int i = 0; i < TMiniTutorialPopUp::kPages; ++i) {
    SCOPED_TRACE(i);
    help->SetLesson(i);
    ShowPopUp(help);
    Frames(50);
    platform::DrawRecorder rec;
    Frame();
    // The panel's rectangle, from its picture drawn about its middle.
    const platform::DrawCall* back = nullptr;
    for (const platform::DrawCall& c : rec.Calls())
      if (c.op == platform::DrawOp::Image && c.image == panelImg) back = &c;
    ASSERT_TRUE(back) << "the panel is not drawn";
    const float left = back->args[0] + back->state.originX - static_cast<float>(panelImg->HandleX());
    const float top = back->args[1] + back->state.originY - static_cast<float>(panelImg->HandleY());
    const float right = left + static_cast<float>(panelImg->Width());
    const float bottom = top + static_cast<float>(panelImg->Height());
    EXPECT_GE(left, 0.0f);
    EXPECT_GE(top, 0.0f);
    EXPECT_LE(right, 1920.0f);
    EXPECT_LE(bottom, 1080.0f);
    // Everything drawn over the panel lies inside it; this page's picture is among it, no other's.
    String drawn;
    bool over = false, ownPicture = false;
    for (const platform::DrawCall& c : rec.Calls()) {
      if (&c == back) over = true;
      if (!over || &c == back) continue;
      float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
      if (c.op == platform::DrawOp::Text) {
        platform::SetFont(c.state.font);
        x0 = c.args[0] + c.state.originX;
        y0 = c.args[1] + c.state.originY;
        x1 = x0 + static_cast<float>(platform::TextWidth(c.text));
        y1 = y0 + static_cast<float>(platform::TextHeight(c.text));
        drawn += c.text;
      } else if (c.op == platform::DrawOp::Image) {
        for (int other = 0; other < TMiniTutorialPopUp::kPages; ++other)
          if (c.image == pictureOf(other)) {
            EXPECT_EQ(other, i) << "the picture of page " << other << " shows";
            ownPicture = ownPicture || other == i;
          }
        x0 = c.args[0] + c.state.originX - static_cast<float>(c.image->HandleX());
        y0 = c.args[1] + c.state.originY - static_cast<float>(c.image->HandleY());
        x1 = x0 + static_cast<float>(c.image->Width());
        y1 = y0 + static_cast<float>(c.image->Height());
      } else {
        continue;
      }
      EXPECT_GE(x0, left) << platform::ToUtf8(c.text);
      EXPECT_GE(y0, top) << platform::ToUtf8(c.text);
      EXPECT_LE(x1, right) << platform::ToUtf8(c.text);
      EXPECT_LE(y1, bottom) << platform::ToUtf8(c.text);
    }
    platform::SetFont(nullptr);
    EXPECT_TRUE(ownPicture) << "the page's picture is not drawn";
    // Its title and every word of its rules are drawn.
    const Ref<TGameObject>& page = help->Lessons[static_cast<size_t>(i)];
    const Ref<TUILabel> title = Cast<TUILabel>(page->FindGameObject(u"Title"));
    const Ref<TUITextBox> rules = Cast<TUITextBox>(page->FindGameObject(u"Rules"));
    ASSERT_TRUE(title && rules);
    EXPECT_FALSE(rules->CurrText.empty());
    EXPECT_NE(squeezed(drawn).find(squeezed(title->CurrText)), String::npos) << platform::ToUtf8(title->CurrText);
    EXPECT_NE(squeezed(drawn).find(squeezed(rules->CurrText)), String::npos) << platform::ToUtf8(rules->CurrText);
    if (out)
      platform::SaveJpeg(platform::ReadPixels(),
                         platform::FromUtf8(std::string(out) + "/help-" + std::to_string(i) + ".jpg"), 90);
    game->HideAllPopUps();
    Frames(2);
  }
}

TEST_F(TipOnScreenTest, TheHighlightsLeaveTheDrawStateAsTheyFoundIt) {
  StartTutorialLevel(1);
  while (displayer->CurrTip && displayer->CurrTip->Time != 0) Frame();
  Frames(30);
  ASSERT_EQ(CurrTipName(), "TLesson_1_FirstFive_Horizontal");
  platform::SetAlpha(0.4f);
  platform::SetScale(2, 3);
  platform::SetColor(10, 20, 30);
  platform::SetBlend(platform::kLightBlend);
  platform::SetRotation(45);
  const platform::DrawState before = platform::GetDrawState();
  platform::DrawRecorder rec;
  displayer->DrawTileLighter(*level->TileAt(0, 0, 2));
  ASSERT_FALSE(rec.Calls().empty()) << "the highlight of (0, 2) drew nothing";
  const platform::DrawState& after = platform::GetDrawState();
  EXPECT_EQ(after.alpha, before.alpha);
  EXPECT_EQ(after.scaleX, before.scaleX);
  EXPECT_EQ(after.scaleY, before.scaleY);
  EXPECT_EQ(after.red, before.red);
  EXPECT_EQ(after.green, before.green);
  EXPECT_EQ(after.blue, before.blue);
  EXPECT_EQ(after.blend, before.blend);
  EXPECT_EQ(after.rotation, before.rotation);
  platform::ResetDrawState();
}

TEST_F(TipOnScreenTest, ARowWithSeveralPlacementsShowsEachForASecondAndAHalf) {
  StartTutorialLevel(3);
  // The tip's start, as the player sees it come.
  for (int i = 0; i < 100 && CurrTipName() != "TLesson_3_HorizontalThree"; ++i) Frame();
  ASSERT_EQ(CurrTipName(), "TLesson_3_HorizontalThree");
  const int64_t started = now_;
  Ref<TTutorialWariantSwitcher> switcher;
  for (const Ref<TTutorialObject>& o : displayer->CurrTip->Objects)
    if (!switcher) switcher = Cast<TTutorialWariantSwitcher>(o);
  ASSERT_TRUE(switcher);
  ASSERT_EQ(switcher->Wariants.size(), 3u);
  EXPECT_EQ(switcher->CurrWariantId, 0);
  // Four switches: 1, 2, then round to 0 and 1 again, each a second and a half after the last.
  std::vector<int> order;
  std::vector<int64_t> at;
  int64_t last = started;
  for (int i = 0; i < 600 && order.size() < 4; ++i) {
    const int id = switcher->CurrWariantId;
    Frame();
    if (switcher->CurrWariantId != id) {
      order.push_back(switcher->CurrWariantId);
      at.push_back(now_ - last);
      last = now_;
    }
  }
  EXPECT_EQ(order, (std::vector<int>{1, 2, 0, 1}));
  for (const int64_t gap : at) {
    EXPECT_GE(gap, 1500 - 17);
    EXPECT_LE(gap, 1500 + 34);
  }
}

TEST_F(TipOnScreenTest, TheLastLevelsPanelStandsHigherThanTheOthers) {
  struct Case {
    int level;
    const char* lesson;
    float middle;
  };
  for (const Case& k : {Case{1, "TLesson_1_FirstFive_Horizontal", 160}, Case{4, "TLesson_4_YellowTiles", 90}}) {
    SCOPED_TRACE(k.lesson);
    StartTutorialLevel(k.level);
    ASSERT_TRUE(WaitForTip(k.lesson));
    EXPECT_EQ(displayer->Bar->Dim->y + displayer->Bar->Dim->h / 2, k.middle);
  }
}

TEST_F(TipOnScreenTest, APlayedHighlightFadesWhileTheOthersStayLit) {
  StartTutorialLevel(1);
  ASSERT_TRUE(WaitForTip("TLesson_1_FirstFive_Horizontal"));
  Frames(30);
  std::vector<Ref<TTutorialTileLighter>> lit;
  for (const Ref<TTutorialObject>& o : displayer->CurrTip->Objects)
    if (const Ref<TTutorialTileLighter> l = Cast<TTutorialTileLighter>(o)) lit.push_back(l);
  ASSERT_EQ(lit.size(), 5u);
  ASSERT_EQ(lit[0]->GetC(), 0);
  ClickTile(0, 0);
  Frames(30);
  EXPECT_EQ(lit[0]->a, 0.0f);
  for (size_t i = 1; i < lit.size(); ++i) EXPECT_EQ(lit[i]->a, 1.0f) << i;
}

TEST_F(TipOnScreenTest, APlayedCellOfAPlacementIsNoLongerLit) {
  StartTutorialLevel(2);
  ASSERT_TRUE(WaitForTip("TLesson_2_Three_And_One"));
  Frames(30);
  Ref<TTutorialWariantSwitcher> switcher;
  for (const Ref<TTutorialObject>& o : displayer->CurrTip->Objects)
    if (!switcher) switcher = Cast<TTutorialWariantSwitcher>(o);
  ASSERT_TRUE(switcher && switcher->CurrWariant);
  const std::vector<Ref<TDim>>& cells = switcher->CurrWariant->Dim;
  ASSERT_EQ(cells.size(), 4u);
  // Green fills drawn over each of the placement's cells in one frame.
  auto lit = [&] {
    platform::DrawRecorder rec;
    Frame();
    std::vector<int> n(cells.size(), 0);
    for (const platform::DrawCall& c : rec.Calls())
      if (c.op == platform::DrawOp::Rect && c.state.red == 0 && c.state.green == 255 && c.state.blue == 0)
        for (size_t i = 0; i < cells.size(); ++i)
          if (c.args == std::vector<float>{cells[i]->x, cells[i]->y, cells[i]->w, cells[i]->h}) ++n[i];
    return n;
  };
  EXPECT_EQ(lit(), (std::vector<int>{1, 1, 1, 1}));
  PlayCell(4, 0);
  Frames(2);
  EXPECT_EQ(lit(), (std::vector<int>{0, 1, 1, 1}));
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
