// The displayer's gate, its text fitting and tip timeline, the guide arc's drawing, and the
// lessons' cells against the shipped tutorial levels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "game/durezez/DurezezNumber.h"
#include "game/tutorial/TutorialFixture.h"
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
  bool refused = false;    // the level was found not to fit the lessons
  bool noProfile = false;  // no player is current
};

TEST(TutorialGate, EachToolGetsItsOwnAnswer) {
  const GateCase cases[] = {
      {"outside the tutorial", 0, true, 1, 3, 3, 1, 1},
      {"displayer disabled", 2, false, 0, 3, 3, 1, 1},
      {"between two tips", 2, true, 0, 1, 2, 0, 0},
      {"hand tip, its cell", 2, true, 1, 1, 2, 1, 0},
      {"hand tip, another cell", 2, true, 1, 2, 1, 0, 0},
      {"hand tip, its row, another column", 2, true, 1, 1, 3, 0, 0},
      {"hand tip, its column, another row", 2, true, 1, 2, 2, 0, 0},
      {"hammer tip, its cell", 2, true, 2, 1, 2, 0, 1},
      {"hammer tip, another cell", 2, true, 2, 0, 0, 0, 0},
      {"hammer tip, its row, another column", 2, true, 2, 1, 1, 0, 0},
      {"hammer tip, its column, another row", 2, true, 2, 0, 2, 0, 0},
      {"hammer reminder", 3, true, 3, 2, 0, 0, 0},
      {"a level the lessons do not fit", 2, true, 1, 3, 3, 1, 1, true},
      {"no player", 2, true, 1, 3, 3, 1, 1, false, true},
  };
  for (const GateCase& k : cases) {
    CurrentProfile = New<TProfile>();
    CurrentProfile->TutorialLevel = k.tutorialLevel;
    Ref<TTutorialDisplayer> d = New<TTutorialDisplayer>();
    if (!k.enabled) d->Disable();
    d->isLevelRefused = k.refused ? 1 : 0;
    if (k.tip == 1 || k.tip == 2) {
      Ref<TTutorialTip> tip = New<TTutorialTip>();
      tip->TilesAreToBeShow = k.tip == 1 ? 1 : 0;
      tip->Add(CreateTutorialTileLighter(1, 2));
      d->CurrTip = tip;
    } else if (k.tip == 3) {
      d->CurrTip = New<TLesson_3_ChangeToolBack>();
    }
    if (k.noProfile) CurrentProfile = nullptr;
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
  // Along a row's bottom edge: level up to x 160, then bowing 20 pixels up into its row.
  Ref<TTutorialWariantLine> line = CreateTutorialWariantLine(100, 500, 250, 500, 1, 160, 20);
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
    EXPECT_FLOAT_EQ(first.args[0], 100);
    EXPECT_FLOAT_EQ(first.args[1], 500);
    for (int k = 0; k < 50; ++k) {
      const platform::DrawCall& c = lines[static_cast<size_t>(pass * 50 + k)];
      if (c.args[2] <= 160.01f) {
        EXPECT_NEAR(c.args[3], 500, 0.01) << "segment " << k << " leaves the margin early";
      }
      EXPECT_LE(c.args[3], 500 + 0.01) << "segment " << k << " bends out of its row";
    }
    // Deepest two thirds of the way from where it bows.
    const platform::DrawCall& deepest = lines[static_cast<size_t>(pass * 50 + 39)];
    EXPECT_NEAR(deepest.args[2], 220, 0.01);
    EXPECT_NEAR(deepest.args[3], 480, 0.01);
    const platform::DrawCall& last = lines[static_cast<size_t>(pass * 50 + 49)];
    EXPECT_NEAR(last.args[2], 250, 0.01);
    EXPECT_NEAR(last.args[3], 500, 0.01);
  }
  const SegmentCase envelope[] = {{1, 0.8f * 0.1f * 0.95f}, {5, 0.8f * 0.5f * 0.95f}, {25, 0.8f * 0.95f},
                                  {40, 0.8f * 0.95f},       {45, 0.8f * 0.5f * 0.95f}, {50, 0.0f}};
  for (const SegmentCase& k : envelope) {
    EXPECT_NEAR(lines[static_cast<size_t>(k.index - 1)].state.alpha, k.alpha, 1e-4) << "segment " << k.index;
    EXPECT_NEAR(lines[static_cast<size_t>(50 + k.index - 1)].state.alpha, k.alpha, 1e-4) << "segment " << k.index;
  }
  EXPECT_EQ(platform::GetLineWidth(), 1.0f);

  // Along a top edge it bows down; with its bow from the start it is deepest two thirds of the
  // whole way; without a bow it runs straight to its second end, whatever its height.
  struct ShapeCase {
    const char* what;
    int y2, isAtDown, xBow, bow;
    int segment;  // 1 to 50: the segment whose end is checked
    float x, y;   // that end
    float furthest;  // the y furthest from 500
  };
  const ShapeCase shapes[] = {
      {"along a top edge", 500, 0, 160, 20, 40, 220, 520, 520},
      {"bowing from the start", 500, 0, 0, 12, 33, 199, 512, 512},
      {"straight", 530, 1, 0, 0, 25, 175, 515, 530},
      {"level all the way", 530, 1, 250, 20, 50, 250, 500, 500},
  };
  for (const ShapeCase& k : shapes) {
    SCOPED_TRACE(k.what);
    line = CreateTutorialWariantLine(100, 500, 250, k.y2, k.isAtDown, k.xBow, k.bow);
    rec.Clear();
    line->Draw(1.0f);
    std::vector<platform::DrawCall> drawn;
    for (const platform::DrawCall& c : rec.Calls())
      if (c.op == platform::DrawOp::Line) drawn.push_back(c);
    ASSERT_EQ(drawn.size(), 100u);
    const platform::DrawCall& end = drawn[static_cast<size_t>(k.segment - 1)];
    EXPECT_NEAR(end.args[2], k.x, 0.01);
    EXPECT_NEAR(end.args[3], k.y, 0.01);
    float furthest = 500;
    for (const platform::DrawCall& c : drawn)
      if (std::fabs(c.args[3] - 500) > std::fabs(furthest - 500)) furthest = c.args[3];
    EXPECT_NEAR(furthest, k.furthest, 0.01);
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

// A stretch of a drawn arc: a point on one of its segments and half that segment's width.
struct ArcDisc {
  float x, y, r;
};
struct Box {
  float x0, y0, x1, y1;
};

// The disc reaches into the box.
bool Touches(const ArcDisc& d, const Box& b) {
  const float cx = std::clamp(d.x, b.x0, b.x1), cy = std::clamp(d.y, b.y0, b.y1);
  return std::hypot(d.x - cx, d.y - cy) < d.r;
}

// The arc as drawn, five points a segment, each with its rim.
std::vector<ArcDisc> DrawnArc(TTutorialWariantLine& line) {
  platform::DrawRecorder rec;
  line.Draw(1.0f);
  std::vector<ArcDisc> out;
  for (const platform::DrawCall& c : rec.Calls())
    if (c.op == platform::DrawOp::Line)
      for (const float f : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f})
        out.push_back({c.args[0] + (c.args[2] - c.args[0]) * f, c.args[1] + (c.args[3] - c.args[1]) * f,
                       c.state.lineWidth / 2});
  return out;
}

std::string Where(const ArcDisc& d) { return "(" + std::to_string(d.x) + ", " + std::to_string(d.y) + ")"; }

// Every guide arc of every tip on its shipped board, its points as drawn with their rims: each runs
// inside the row (or column) its placement lights, along that line's edge and off its middle,
// clear of the tiles of every other line and of every clue number; it leaves from just past a
// number of the line and ends on the middle of the run of lit tiles that number stands for, the
// runs in the numbers' order; and two arcs of one placement never touch.
TEST_F(TipOnScreenTest, EveryGuideArcRunsInsideItsLitLineClearOfTheOtherLinesAndOfTheClues) {
  int arcs = 0, tipsWithArcs = 0;
  for (const Ref<TTutorialTip>& tip : TutorialTips()) {
    const Ref<TTutorialLesson> lesson = Cast<TTutorialLesson>(tip);
    ASSERT_TRUE(lesson);
    std::vector<Ref<TTutorialSingleWariant>> variants;
    for (const Ref<TTutorialObject>& o : tip->Objects)
      if (const Ref<TTutorialWariantSwitcher> s = Cast<TTutorialWariantSwitcher>(o))
        variants.insert(variants.end(), s->Wariants.begin(), s->Wariants.end());
    bool hasLines = false;
    for (const Ref<TTutorialSingleWariant>& v : variants) hasLines = hasLines || !v->Lines.empty();
    if (!hasLines) continue;
    ++tipsWithArcs;
    SCOPED_TRACE(platform::ToUtf8(tip->Name));
    StartTutorialLevel(lesson->LessonLevel);
    if (HasFatalFailure()) return;
    const float size = static_cast<float>(level->TileAt(0, 0, 0)->Width());
    auto tileBox = [&](int r, int c) {
      const Ref<TDurezezTile> t = level->TileAt(0, r, c);
      return Box{t->x, t->y, t->x + size, t->y + size};
    };
    // Every clue number's picture where the board has laid it out, and its value.
    struct Clue {
      Box box;
      int value;
      bool isRow;
      int line;
    };
    std::vector<Clue> clues;
    for (const bool isRow : {true, false})
      for (const auto& layer : isRow ? level->LeftNumbers : level->TopNumbers)
        for (const Ref<TDurezezNumberLine>& numbers : layer)
          if (numbers)
            for (Ref<TDurezezNumber> n : numbers->Numbers) {
              ASSERT_TRUE(n->Image);
              const float x0 = static_cast<float>(n->x - n->Image->GetHandleX());
              const float y0 = static_cast<float>(n->y - n->Image->GetHandleY());
              clues.push_back({{x0, y0, x0 + static_cast<float>(AppImageWidth(n->Image)),
                                y0 + static_cast<float>(AppImageHeight(n->Image))},
                               n->NumIndex, isRow != 0, numbers->rc});
            }
    ASSERT_FALSE(clues.empty());
    for (size_t vi = 0; vi < variants.size(); ++vi) {
      const Ref<TTutorialSingleWariant>& v = variants[vi];
      SCOPED_TRACE("placement " + std::to_string(vi));
      ASSERT_FALSE(v->TilesDims.empty());
      // The lit line: a row when the lit cells share one, else a column.
      const int r0 = platform::FloatToInt(v->TilesDims[0]->x), c0 = platform::FloatToInt(v->TilesDims[0]->y);
      bool isRow = true, isCol = true;
      std::vector<int> lit;  // along the line
      for (const Ref<TDim>& cell : v->TilesDims) {
        isRow = isRow && platform::FloatToInt(cell->x) == r0;
        isCol = isCol && platform::FloatToInt(cell->y) == c0;
      }
      ASSERT_TRUE(isRow || isCol) << "the lit cells are not on one line";
      // One lit cell is both: its arcs' direction tells.
      if (isRow && isCol && !v->Lines.empty())
        isRow = std::abs(v->Lines[0]->x2 - v->Lines[0]->x1) >= std::abs(v->Lines[0]->y2 - v->Lines[0]->y1);
      const int line = isRow ? r0 : c0;
      for (const Ref<TDim>& cell : v->TilesDims) lit.push_back(platform::FloatToInt(isRow ? cell->y : cell->x));
      std::sort(lit.begin(), lit.end());
      const Box band = tileBox(isRow ? line : 0, isRow ? 0 : line);
      const float lo = isRow ? band.y0 : band.x0, hi = lo + size, middle = lo + size / 2;
      // The runs of lit cells along the line, each its middle and length.
      std::vector<std::pair<float, int>> runs;
      for (size_t i = 0; i < lit.size(); ++i) {
        size_t j = i;
        while (j + 1 < lit.size() && lit[j + 1] == lit[j] + 1) ++j;
        const Box first = tileBox(isRow ? line : lit[i], isRow ? lit[i] : line);
        const Box last = tileBox(isRow ? line : lit[j], isRow ? lit[j] : line);
        runs.emplace_back(isRow ? (first.x0 + last.x1) / 2 : (first.y0 + last.y1) / 2, static_cast<int>(j - i + 1));
        i = j;
      }
      ASSERT_EQ(v->Lines.size(), runs.size()) << "not one arc a run";
      std::vector<std::vector<ArcDisc>> drawn;
      for (const Ref<TTutorialWariantLine>& arc : v->Lines) {
        ++arcs;
        const std::vector<ArcDisc> discs = DrawnArc(*arc);
        ASSERT_FALSE(discs.empty());
        std::string fault;
        for (const ArcDisc& d : discs) {
          if (!fault.empty()) break;
          const float across = isRow ? d.y : d.x;
          if (across - d.r < lo || across + d.r > hi) {
            fault = "leaves its line at " + Where(d);
          } else if (std::fabs(across - middle) - d.r < 8) {
            fault = "runs through its line's middle at " + Where(d);
          }
          for (int r = 0; r < level->Rows && fault.empty(); ++r)
            for (int c = 0; c < level->Cols && fault.empty(); ++c)
              if ((isRow ? r : c) != line && Touches(d, tileBox(r, c)))
                fault = "crosses tile (" + std::to_string(r) + ", " + std::to_string(c) + ") at " + Where(d);
          for (const Clue& k : clues)
            if (fault.empty() && Touches(d, k.box)) fault = "crosses a clue number at " + Where(d);
        }
        EXPECT_EQ(fault, "") << "the arc from " << arc->x1 << ", " << arc->y1;
        drawn.push_back(discs);
      }
      // Farthest number first: the arcs in the order of their numbers, each from just past its
      // number to the middle of a run of that many lit tiles, the runs in order.
      std::vector<size_t> order(v->Lines.size());
      for (size_t i = 0; i < order.size(); ++i) order[i] = i;
      std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return isRow ? drawn[a].front().x < drawn[b].front().x : drawn[a].front().y < drawn[b].front().y;
      });
      for (size_t k = 0; k < order.size(); ++k) {
        const std::vector<ArcDisc>& d = drawn[order[k]];
        const Clue* from = nullptr;
        for (const Clue& c : clues) {
          const float past = isRow ? d.front().x - c.box.x1 : d.front().y - c.box.y1;
          if (c.isRow == isRow && c.line == line && past >= 0 && past <= 8) from = &c;
        }
        ASSERT_TRUE(from) << "arc " << k << " does not leave from just past a number of its line";
        EXPECT_EQ(from->value, runs[k].second) << "arc " << k << " leaves from a number that is not its run's";
        EXPECT_NEAR(isRow ? d.back().x : d.back().y, runs[k].first, 1.0f)
            << "arc " << k << " ends off its run's middle";
      }
      for (size_t a = 0; a < drawn.size(); ++a)
        for (size_t b = a + 1; b < drawn.size(); ++b) {
          float closest = 1e9f, reach = 0;
          for (const ArcDisc& p : drawn[a])
            for (const ArcDisc& q : drawn[b])
              if (std::hypot(p.x - q.x, p.y - q.y) - p.r - q.r < closest - reach)
                closest = std::hypot(p.x - q.x, p.y - q.y), reach = p.r + q.r;
          EXPECT_GE(closest, reach) << "arcs " << a << " and " << b << " touch";
        }
    }
    game->HideAllPopUps();
  }
  EXPECT_GE(tipsWithArcs, 4);
  EXPECT_GT(arcs, 0);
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
  ClearRecentReports();
  help->SetLesson(-1);
  for (int i = 0; i < TMiniTutorialPopUp::kPages; ++i) EXPECT_EQ(help->Lessons[static_cast<size_t>(i)]->isEnabled, 0);
  EXPECT_FALSE(RecentReports().empty());
  // The first page and the last are pages like the others.
  help->SetLesson(0);
  for (int i = 0; i < TMiniTutorialPopUp::kPages; ++i)
    EXPECT_EQ(help->Lessons[static_cast<size_t>(i)]->isEnabled, i == 0 ? 1 : 0) << i;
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
