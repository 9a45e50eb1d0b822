#include "game/tutorial/TutorialLessons.h"

#include <algorithm>

#include "engine/core/datafiles/Folders.h"
#include "engine/core/system/AppError.h"
#include "game/durezez/DurezezLevel.h"
#include "game/durezez/DurezezLogic.h"
#include "game/durezez/DurezezSettings.h"
#include "game/durezez/DurezezTile.h"
#include "game/maingame/MainGame.h"
#include "game/tutorial/TutorialDisplayer.h"
#include "gamebase/profiles/Profile.h"

QT_REGISTER_CLASS(TTutorialLesson, TTutorialTip) {
  c.Field("LessonLevel", &TTutorialLesson::LessonLevel);
  c.Field("LessonState", &TTutorialLesson::LessonState);
  c.Field("LessonHand", &TTutorialLesson::LessonHand);
}
QT_REGISTER_CLASS(TLesson_1_FirstFive_Horizontal, TTutorialLesson) {}
QT_REGISTER_CLASS(TLesson_1_FirstFive_Vertical, TTutorialLesson) {}
QT_REGISTER_CLASS(TLesson_1_FirstFour_Horizontal, TTutorialLesson) {}
QT_REGISTER_CLASS(TLesson_1_FirstFour_Vertical, TTutorialLesson) {}
QT_REGISTER_CLASS(TLesson_1_LastTile, TTutorialLesson) {}
QT_REGISTER_CLASS(TLesson_2_Three_And_One, TTutorialLesson) {}
QT_REGISTER_CLASS(TLesson_2_Two_and_Two, TTutorialLesson) {}
QT_REGISTER_CLASS(TLesson_2_Ones, TTutorialLesson) {}
QT_REGISTER_CLASS(TLesson_3_HorizontalThree, TTutorialLesson) {}
QT_REGISTER_CLASS(TLesson_3_DestroyBefore3, TTutorialLesson) {}
QT_REGISTER_CLASS(TLesson_3_ChangeToolBack, TTutorialLesson) {}
QT_REGISTER_CLASS(TLesson_3_ShowThree, TTutorialLesson) {}
QT_REGISTER_CLASS(TLesson_3_Use2and1, TTutorialLesson) {}
QT_REGISTER_CLASS(TLesson_3_Vertical3, TTutorialLesson) {}
QT_REGISTER_CLASS(TLesson_3_Last, TTutorialLesson) {}
QT_REGISTER_CLASS(TLesson_4, TTutorialLesson) {}
QT_REGISTER_CLASS(TLesson_4_YellowTiles, TLesson_4) {}
QT_REGISTER_CLASS(TLesson_4_CloudsColor, TLesson_4) {}
QT_REGISTER_CLASS(TLesson_4_ColorChangeToBlue, TLesson_4) {}
QT_REGISTER_CLASS(TLesson_4_MakeBlueTiles5, TLesson_4) {}
QT_REGISTER_CLASS(TLesson_4_Blue8, TLesson_4) {}
QT_REGISTER_CLASS(TLesson_4_DeleteOneTile, TLesson_4) {}
QT_REGISTER_CLASS(TLesson_4_RestBlue, TLesson_4) {}
QT_REGISTER_CLASS(TLesson_4_TheLastWhiteTiles, TLesson_4) {}

namespace {

// Where our play screen shows what the lessons point at. The first three tutorial boards stand
// at (714, 388) or (714, 424) with 72-pixel tiles two pixels in, so a column's centre is
// 752 + 72 x column and a row's 426 (level 1) or 462 (levels 2 and 3) + 72 x row; a row's clue
// numbers stand at 680, 618 and 556 from the board outwards. The tools stand at (1638, 545)
// (hand) and (1782, 545) (hammer), 120 pixels square, and the blue colour of the last level at
// (1754, 372): the arrows point at them slantwise from below, clear of the panels' titles and
// of the hint button. A column's clue stands between the tip's panel (down to y 240) and the
// first board (from 388), too little room for a straight arrow and its swing: the arrow comes
// at it slantwise from the empty corner left of it.
constexpr int kCol[5] = {752, 824, 896, 968, 1040};
constexpr int kRow2and3[5] = {462, 534, 606, 678, 750};
constexpr int kClue[3] = {680, 618, 556};  // the last, next-to-last and third-from-last number
// A guide arc stays inside its row, 36 pixels either side of the row's middle. A clue number's
// picture (48 pixels) leaves a margin of 12 along either edge of its row: there an arc passes the
// numbers nearer the board, level and 7 pixels in, its rim clear of the row beside it and of the
// numbers. It leaves from just past its own number's picture and bows into the row over the
// board, the longer the deeper, but clear of the row's middle.
constexpr int kRowHalf = 36;
constexpr int kPastClue = 28;
constexpr int kBoardLeft = 716;
constexpr int kMargin = 7;
constexpr float kBowPerPixel = 0.14f;
constexpr int kBowMin = 6, kBowMax = 16;
constexpr int kTop = 0, kBottom = 1;  // the edge an arc runs along, as its isAtDown says
constexpr int kUpLeft = 225, kUpRight = 315;
struct Spot {
  int x, y;
};
constexpr Spot kHammerArrow = {1842, 605}, kHandArrow = {1578, 605}, kBlueArrow = {1814, 432};
constexpr int kDownRight = 45;
// The slanted arrow's middle, up and left of a first-board column's clue: its tip reaches the
// clue's corner at the end of its swing and its tail stays below the tip's panel.
constexpr int kColumnArrowDx = -60, kColumnArrowY = 299;

int ProfileLevel() { return CurrentProfile ? CurrentProfile->TutorialLevel : 0; }
int ProfileState() { return CurrentProfile ? CurrentProfile->TutorialState : 0; }
int CurrHand() {
  const Ref<TDurezezLogic>& logic = GetCurrentDurezezLogic();
  return logic ? logic->CurrHand : 0;
}
int ColorDone(int layer) { return MainGame() ? MainGame()->isColorDone(layer) : IsLevelColorDone(layer); }
int CurrentColor() {
  if (MainGame()) return MainGame()->GetCurrentInColorIndex();
  Ref<TDurezezLevel> level = TutorialCurrLevel();
  return level ? level->CurrColor : 0;
}
void SelectColor(int layer) {
  if (const Ref<TDurezezLogic>& logic = GetCurrentDurezezLogic()) logic->SetCurrColorByIndex(layer);
}
void LockColours(bool lock) {
  if (!MainGame()) return;
  if (lock)
    MainGame()->LockColorChanging();
  else
    MainGame()->UnLockColorChanging();
}
int CellOfLayer(int layer, int row, int col) {
  Ref<TDurezezTile> t = TutorialTileAt(layer, row, col);
  return t && t->isColor() ? 1 : 0;
}

using Line = Ref<TTutorialWariantLine>;
// A guide arc from a clue number of the row to the middle of its run, along the row's top or
// bottom edge. The margin past the numbers holds one arc, so of the arcs that pass numbers nearer
// the board no two run along the same edge; the last number's arc bows from where it leaves.
Line Arc(int clue, int runCentre, int row, int edge) {
  const int y = kRow2and3[row] + (edge == kTop ? kMargin - kRowHalf : kRowHalf - kMargin);
  const int x = clue + kPastClue, from = clue == kClue[0] ? x : kBoardLeft;
  const int bow = std::clamp(static_cast<int>(kBowPerPixel * static_cast<float>(runCentre - from)), kBowMin, kBowMax);
  return CreateTutorialWariantLine(x, y, runCentre, y, edge, from, bow);
}
// An arc from the last number that shares its edge with a shorter one passing the numbers: it
// leaves deeper in the row (fromDepth pixels in), clear of that one's bow, and comes up to toDepth
// on its run with a bow of its own.
Line InnerArc(int runCentre, int row, int edge, int fromDepth, int toDepth, int bow) {
  auto at = [&](int depth) { return kRow2and3[row] + (edge == kTop ? depth - kRowHalf : kRowHalf - depth); };
  const int x = kClue[0] + kPastClue;
  return CreateTutorialWariantLine(x, at(fromDepth), runCentre, at(toDepth), edge, x, bow);
}

void Lighters(TTutorialTip& tip, std::initializer_list<TutorialCell> cells) {
  for (const TutorialCell& c : cells) tip.Add(CreateTutorialTileLighter(c.row, c.col));
}

}  // namespace

// ---- The common lesson

void TTutorialLesson::Setup(int level, int state, int line) {
  LessonLevel = level;
  LessonState = state;
  Line = line;
  Id = line;
  Name = GetClass()->Name();
}

int TTutorialLesson::Check(TTutorialDisplayer&) {
  if (ProfileLevel() != LessonLevel || ProfileState() != LessonState) return 0;
  return LessonHand == 0 || CurrHand() == LessonHand ? 1 : 0;
}

int TTutorialLesson::CheckHide(TTutorialDisplayer&) {
  for (const Ref<TTutorialObject>& o : Objects)
    if (Ref<TTutorialWariantSwitcher> s = Cast<TTutorialWariantSwitcher>(o))
      if (!s->isDone()) return 0;
  return AllTilesDone();
}

int TTutorialLesson::AllowsCell(int row, int col) {
  if (NamesTile(row, col)) return 1;
  for (const Ref<TTutorialObject>& o : Objects)
    if (Ref<TTutorialWariantSwitcher> s = Cast<TTutorialWariantSwitcher>(o))
      if (s->isTileAvailable(0, row, col)) return 1;
  return 0;
}

int TTutorialLesson::isTileAvailable_SHOW(int, int row, int col) {
  return TilesAreToBeShow == 1 ? AllowsCell(row, col) : 0;
}

int TTutorialLesson::isTileAvailable_BRAKE(int, int row, int col) {
  return TilesAreToBeShow == 0 ? AllowsCell(row, col) : 0;
}

// ---- Level 1

TLesson_1_FirstFive_Horizontal::TLesson_1_FirstFive_Horizontal() {
  Setup(1, 1, 1);
  Lighters(*this, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}});
  Add(CreateTutorialArrow(590, 426, 0));
  WaitTime = 1000;
}

TLesson_1_FirstFive_Vertical::TLesson_1_FirstFive_Vertical() {
  Setup(1, 2, 2);
  Lighters(*this, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}});
  Add(CreateTutorialArrow(kCol[0] + kColumnArrowDx, kColumnArrowY, kDownRight));
}

TLesson_1_FirstFour_Horizontal::TLesson_1_FirstFour_Horizontal() {
  Setup(1, 3, 3);
  Lighters(*this, {{1, 0}, {1, 1}, {1, 2}, {1, 3}});
  Add(CreateTutorialArrow(590, 498, 0));
}

TLesson_1_FirstFour_Vertical::TLesson_1_FirstFour_Vertical() {
  Setup(1, 4, 4);
  Lighters(*this, {{0, 1}, {1, 1}, {2, 1}, {3, 1}});
  Add(CreateTutorialArrow(kCol[1] + kColumnArrowDx, kColumnArrowY, kDownRight));
}

TLesson_1_LastTile::TLesson_1_LastTile() {
  Setup(1, 5, 5);
  Add(CreateTutorialTile(2, 2));
}

// ---- Level 2

TLesson_2_Three_And_One::TLesson_2_Three_And_One() {
  Setup(2, 1, 6);
  const int row = 4;
  const std::vector<TutorialCell> cells = {{4, 0}, {4, 1}, {4, 2}, {4, 4}};
  Add(CreateTutorialWariantSwitcher(
      {CreateTutorialSingleWariant(cells, {Arc(kClue[1], kCol[1], row, kBottom), Arc(kClue[0], kCol[4], row, kTop)})},
      cells));
  WaitTime = 1000;
}

TLesson_2_Two_and_Two::TLesson_2_Two_and_Two() {
  Setup(2, 2, 7);
  const int row = 3;
  const std::vector<TutorialCell> cells = {{3, 0}, {3, 1}, {3, 3}, {3, 4}};
  Add(CreateTutorialWariantSwitcher(
      {CreateTutorialSingleWariant(cells, {Arc(kClue[1], (kCol[0] + kCol[1]) / 2, row, kBottom),
                                           Arc(kClue[0], (kCol[3] + kCol[4]) / 2, row, kTop)})},
      cells));
}

TLesson_2_Ones::TLesson_2_Ones() {
  Setup(2, 3, 8);
  const int row = 2;
  const std::vector<TutorialCell> cells = {{2, 0}, {2, 2}, {2, 4}};
  Add(CreateTutorialWariantSwitcher(
      {CreateTutorialSingleWariant(cells, {Arc(kClue[2], kCol[0], row, kTop), Arc(kClue[1], kCol[2], row, kBottom),
                                           InnerArc(kCol[4], row, kTop, 22, 14, 5)})},
      cells));
}

// ---- Level 3

TLesson_3_HorizontalThree::TLesson_3_HorizontalThree() {
  Setup(3, 1, 9);
  const int row = 1;
  const int pair01 = (kCol[0] + kCol[1]) / 2, pair12 = (kCol[1] + kCol[2]) / 2;
  Add(CreateTutorialWariantSwitcher(
      {CreateTutorialSingleWariant({{1, 0}, {1, 1}, {1, 3}},
                                   {Arc(kClue[1], pair01, row, kTop), Arc(kClue[0], kCol[3], row, kBottom)}),
       CreateTutorialSingleWariant({{1, 1}, {1, 2}, {1, 4}},
                                   {Arc(kClue[1], pair12, row, kTop), Arc(kClue[0], kCol[4], row, kBottom)}),
       CreateTutorialSingleWariant({{1, 0}, {1, 1}, {1, 4}},
                                   {Arc(kClue[1], pair01, row, kTop), Arc(kClue[0], kCol[4], row, kBottom)})},
      {{1, 1}}));
  Add(CreateTutorialTileLighter2(1, 1));
}

TLesson_3_DestroyBefore3::TLesson_3_DestroyBefore3() {
  Setup(3, 2, 10);
  TilesAreToBeShow = 0;
  Add(CreateTutorialTileLighter3(2, 0));
  Add(CreateTutorialArrow(kHammerArrow.x, kHammerArrow.y, kUpLeft));
}

TLesson_3_ChangeToolBack::TLesson_3_ChangeToolBack() {
  Setup(3, 3, 11);
  LessonHand = 2;
  Add(CreateTutorialArrow(kHandArrow.x, kHandArrow.y, kUpRight));
}

int TLesson_3_ChangeToolBack::CheckHide(TTutorialDisplayer&) { return CurrHand() == 1 ? 1 : 0; }

void TLesson_3_ChangeToolBack::Hide() {
  for (const Ref<TTutorialObject>& o : Objects) o->OnTipHide();
}

TLesson_3_ShowThree::TLesson_3_ShowThree() {
  Setup(3, 3, 12);
  LessonHand = 1;
  Lighters(*this, {{2, 2}, {2, 3}, {2, 4}});
}

TLesson_3_Use2and1::TLesson_3_Use2and1() {
  Setup(3, 4, 13);
  Lighters(*this, {{1, 0}, {1, 1}, {1, 3}});
}

TLesson_3_Vertical3::TLesson_3_Vertical3() {
  Setup(3, 5, 14);
  Lighters(*this, {{2, 2}, {3, 2}, {4, 2}});
}

TLesson_3_Last::TLesson_3_Last() {
  Setup(3, 6, 15);
  Lighters(*this, {{0, 3}});
}

// ---- Level 4

TLesson_4_YellowTiles::TLesson_4_YellowTiles() { Setup(4, 1, 16); }
int TLesson_4_YellowTiles::CheckHide(TTutorialDisplayer&) { return ColorDone(0); }
void TLesson_4_YellowTiles::OnHide() { SelectColor(1); }

TLesson_4_CloudsColor::TLesson_4_CloudsColor() {
  Setup(4, 2, 17);
  Lighters(*this, {{0, 8}, {0, 7}, {0, 6}, {1, 8}, {1, 7}, {1, 6}, {2, 8}, {2, 7}, {2, 6}});
}

TLesson_4_ColorChangeToBlue::TLesson_4_ColorChangeToBlue() {
  Setup(4, 3, 18);
  Add(CreateTutorialArrow(kBlueArrow.x, kBlueArrow.y, kUpLeft));
}
int TLesson_4_ColorChangeToBlue::CheckHide(TTutorialDisplayer&) { return CurrentColor() == 2 ? 1 : 0; }
void TLesson_4_ColorChangeToBlue::OnStart() { LockColours(false); }

TLesson_4_MakeBlueTiles5::TLesson_4_MakeBlueTiles5() {
  Setup(4, 4, 19);
  Lighters(*this, {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}});
}
void TLesson_4_MakeBlueTiles5::OnStart() { LockColours(true); }

TLesson_4_Blue8::TLesson_4_Blue8() {
  Setup(4, 5, 20);
  Lighters(*this, {{1, 9}, {2, 9}, {3, 9}, {4, 9}, {5, 9}, {6, 9}, {7, 9}, {8, 9}});
}

TLesson_4_DeleteOneTile::TLesson_4_DeleteOneTile() {
  Setup(4, 6, 21);
  TilesAreToBeShow = 0;
  Add(CreateTutorialTileLighter3(1, 5));
  Add(CreateTutorialArrow(kHammerArrow.x, kHammerArrow.y, kUpLeft));
}

TLesson_4_RestBlue::TLesson_4_RestBlue() { Setup(4, 7, 22); }
int TLesson_4_RestBlue::CheckHide(TTutorialDisplayer&) { return ColorDone(2); }
void TLesson_4_RestBlue::OnStart() { LockColours(true); }
void TLesson_4_RestBlue::OnHide() { SelectColor(1); }
int TLesson_4_RestBlue::AllowsCell(int row, int col) { return CellOfLayer(2, row, col); }

TLesson_4_TheLastWhiteTiles::TLesson_4_TheLastWhiteTiles() { Setup(4, 8, 23); }
int TLesson_4_TheLastWhiteTiles::CheckHide(TTutorialDisplayer&) { return ColorDone(1); }
int TLesson_4_TheLastWhiteTiles::AllowsCell(int row, int col) { return CellOfLayer(1, row, col); }

// ---- The list

void SetupTutorialTips() {
  std::vector<Ref<TTutorialTip>>& tips = TutorialTips();
  tips.clear();
  const std::vector<Ref<TTutorialTip>> lessons = {
      New<TLesson_1_FirstFive_Horizontal>(), New<TLesson_1_FirstFive_Vertical>(),
      New<TLesson_1_FirstFour_Horizontal>(), New<TLesson_1_FirstFour_Vertical>(),
      New<TLesson_1_LastTile>(),             New<TLesson_2_Three_And_One>(),
      New<TLesson_2_Two_and_Two>(),          New<TLesson_2_Ones>(),
      New<TLesson_3_HorizontalThree>(),      New<TLesson_3_DestroyBefore3>(),
      New<TLesson_3_ChangeToolBack>(),       New<TLesson_3_ShowThree>(),
      New<TLesson_3_Use2and1>(),             New<TLesson_3_Vertical3>(),
      New<TLesson_3_Last>(),                 New<TLesson_4_YellowTiles>(),
      New<TLesson_4_CloudsColor>(),          New<TLesson_4_ColorChangeToBlue>(),
      New<TLesson_4_MakeBlueTiles5>(),       New<TLesson_4_Blue8>(),
      New<TLesson_4_DeleteOneTile>(),        New<TLesson_4_RestBlue>(),
      New<TLesson_4_TheLastWhiteTiles>()};
  for (const Ref<TTutorialTip>& t : lessons) tips.push_back(t);
  const String url = LocalFolder + u"txt/TutorialTips.txt";
  const Ref<TTxtFile> file = LoadTxtFile(url);
  String missing;
  for (const Ref<TTutorialTip>& t : tips) {
    t->LoadTxt(file);
    if (platform::Trim(t->Text).empty()) missing += (missing.empty() ? u"" : u", ") + platform::IntToString(t->Line);
  }
  // The lessons still play, with their tips' boxes empty; whoever ships the file learns which.
  if (!missing.empty())
    AppWarning(u"Tutorial tips '" + url + u"' have no text on line " + missing + u"; those tips show none.");
  TutorialArrowImage() = LoadAppImage(BaseDir + u"MainGame/Arrow.png", 2);
  MidHandleAppImage(TutorialArrowImage());
}

int LessonStartTool(int tutorialLevel) {
  for (const Ref<TTutorialTip>& tip : TutorialTips())
    if (Ref<TTutorialLesson> lesson = Cast<TTutorialLesson>(tip))
      if (lesson->LessonLevel == tutorialLevel && lesson->LessonState == 1) return lesson->TilesAreToBeShow == 0 ? 2 : 1;
  return 0;
}

void RegisterTutorialLessonClasses() {
  TTutorialObject::StaticClass();
  TTutorialTile::StaticClass();
  TTutorialTileLighter::StaticClass();
  TTutorialTileLighter2::StaticClass();
  TTutorialTileLighter3::StaticClass();
  TTutorialArrow::StaticClass();
  TTutorialWariantLine::StaticClass();
  TTutorialSingleWariant::StaticClass();
  TTutorialWariantSwitcher::StaticClass();
  TTutorialTip::StaticClass();
  TTutorialLesson::StaticClass();
  TLesson_1_FirstFive_Horizontal::StaticClass();
  TLesson_1_FirstFive_Vertical::StaticClass();
  TLesson_1_FirstFour_Horizontal::StaticClass();
  TLesson_1_FirstFour_Vertical::StaticClass();
  TLesson_1_LastTile::StaticClass();
  TLesson_2_Three_And_One::StaticClass();
  TLesson_2_Two_and_Two::StaticClass();
  TLesson_2_Ones::StaticClass();
  TLesson_3_HorizontalThree::StaticClass();
  TLesson_3_DestroyBefore3::StaticClass();
  TLesson_3_ChangeToolBack::StaticClass();
  TLesson_3_ShowThree::StaticClass();
  TLesson_3_Use2and1::StaticClass();
  TLesson_3_Vertical3::StaticClass();
  TLesson_3_Last::StaticClass();
  TLesson_4::StaticClass();
  TLesson_4_YellowTiles::StaticClass();
  TLesson_4_CloudsColor::StaticClass();
  TLesson_4_ColorChangeToBlue::StaticClass();
  TLesson_4_MakeBlueTiles5::StaticClass();
  TLesson_4_Blue8::StaticClass();
  TLesson_4_DeleteOneTile::StaticClass();
  TLesson_4_RestBlue::StaticClass();
  TLesson_4_TheLastWhiteTiles::StaticClass();
}
