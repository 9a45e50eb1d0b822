/*
 * Runs a minesweeper field inside a mini-game screen. Preparing the field builds the tiles, lays
 * the mines and then counts neighbours, in that order, since each step reads what the one before
 * it wrote. While the game is active, an update finds the tile under the mouse, tests for a win
 * and then takes a click, which either ends the game on a mine or floods outwards from the tile.
 * Drawing matters to the rules too, because it sets the pixel positions the mouse test reads.
 */
#include "minigames/minesweeper/MineSweeper.h"

#include <algorithm>
#include <array>

#include "engine/core/appcore/MainLoop.h"
#include "engine/core/datafiles/Folders.h"
#include "engine/core/objects/Factory.h"
#include "engine/core/system/AppTime.h"
#include "engine/core/system/Mouse.h"
#include "platform/Draw.h"
#include "platform/Input.h"
#include "platform/Random.h"

QT_REGISTER_CLASS(TMSTile, Object) {
  c.Field("r", &TMSTile::r);
  c.Field("c", &TMSTile::c);
  c.Field("x", &TMSTile::x);
  c.Field("y", &TMSTile::y);
  c.Field("Counter", &TMSTile::Counter);
  c.Field("isMine", &TMSTile::isMine);
  c.Field("isUncovered", &TMSTile::isUncovered);
  c.Field("isError", &TMSTile::isError);
  c.Field("isFlaged", &TMSTile::isFlaged);
  c.Field("Over", &TMSTile::Over);
}
QT_REGISTER_CLASS(TMineSweeperGame, TGameObject) {
  c.Field("Rows", &TMineSweeperGame::Rows);
  c.Field("Cols", &TMineSweeperGame::Cols);
  c.Field("Mines", &TMineSweeperGame::Mines);
  c.Field("TileSize", &TMineSweeperGame::TileSize);
  c.Field("MarkedMines", &TMineSweeperGame::MarkedMines);
  c.Field("Moves", &TMineSweeperGame::Moves);
  c.Field("isGameActive", &TMineSweeperGame::isGameActive);
}
QT_REGISTER_CLASS(TMiniMineSweeper, TMiniGameBase) {
  c.Field("Game", &TMiniMineSweeper::Game);
  c.Field("MinesLabel", &TMiniMineSweeper::MinesLabel);
  c.Field("TimeLabel", &TMiniMineSweeper::TimeLabel);
  c.Field("MovesLabel", &TMiniMineSweeper::MovesLabel);
}

namespace {

// The developer's key D shows the whole field.
constexpr int kKeyShowField = 68;
constexpr int kNumbers = 8;
// The flood's neighbour order (row step, column step).
constexpr std::array<std::pair<int, int>, 8> kAround = {
    {{-1, -1}, {-1, 0}, {-1, 1}, {1, -1}, {1, 0}, {1, 1}, {0, -1}, {0, 1}}};

size_t Z(int i) { return static_cast<size_t>(i); }

void DrawCentred(const Ref<TAppImage>& image, const TMSTile& t) {
  if (image) DrawAppImage(image, static_cast<float>(t.CenterX), static_cast<float>(t.CenterY));
}

}  // namespace

MineSweeperImages& GetMineSweeperImages() {
  static MineSweeperImages images;
  return images;
}

MineSweeperSeams& GetMineSweeperSeams() {
  static MineSweeperSeams seams;
  return seams;
}

// ---- Tiles

void TMSTile::DrawData() {
  // Worked out afresh at each draw, so the tiles follow the field when it moves. With the field at
  // (100, 50) and a tile size of 48, row 2, column 3 gives x = 244, y = 146 and the centre (268,
  // 170).
  const float gx = Game ? Game->x : 0.0f;
  const float gy = Game ? Game->y : 0.0f;
  const int size = Game ? Game->TileSize : 48;
  x = static_cast<int>(gx + static_cast<float>(c * size));
  y = static_cast<int>(gy + static_cast<float>(r * size));
  CenterX = x + size / 2;
  CenterY = y + size / 2;
  // Over moves by 0.05 per unit of frame factor, about 20 steps from dark to full glow; min and
  // max stop it exactly on the target.
  const float step = 0.05f * FrameFactor();
  if (Over < dOver)
    Over = std::min(dOver, Over + step);
  else if (Over > dOver)
    Over = std::max(dOver, Over - step);
}

void TMSTile::DrawTile() {
  const MineSweeperImages& images = GetMineSweeperImages();
  if (isError)
    platform::SetColor(255, 0, 0);
  else
    platform::SetColor(255, 255, 255);
  const Ref<TAppImage>& image = isUncovered ? images.Uncovered : images.Covered;
  if (!image) return;
  DrawAppImage(image, static_cast<float>(x), static_cast<float>(y));
  // The glow is a second copy in light blending, at most a third of full strength. Alpha and blend
  // are put back for whatever is drawn next.
  if (Over != 0) {
    platform::SetColor(255, 255, 255);
    platform::SetBlend(platform::kLightBlend);
    platform::SetAlpha(Over * 0.33f);
    DrawAppImage(image, static_cast<float>(x), static_cast<float>(y));
    platform::SetAlpha(1);
    platform::SetBlend(platform::kAlphaBlend);
  }
  platform::SetColor(255, 255, 255);
}

// Draws what lies under the tile: its number or its mine. InitNumbers leaves Counter at 0 on a
// mine, so the two do not meet on one tile.
void TMSTile::DrawCovered() {
  const MineSweeperImages& images = GetMineSweeperImages();
  if (Counter > 0 && Counter <= kNumbers && Z(Counter) <= images.Numbers.size()) {
    const MineSweeperSeams& seams = GetMineSweeperSeams();
    if (seams.NumberColors) {
      const std::vector<Ref<TRGB>>& colors = seams.NumberColors();
      if (Z(Counter) <= colors.size() && colors[Z(Counter - 1)]) SetColorRGB(colors[Z(Counter - 1)]);
    }
    DrawCentred(images.Numbers[Z(Counter - 1)], *this);
    platform::SetColor(255, 255, 255);
  }
  if (isMine) DrawCentred(images.Mine, *this);
}

void TMSTile::Draw() {
  DrawData();
  DrawTile();
  const MiniGamesSeams& seams = GetMiniGamesSeams();
  if (seams.CheatsOn && seams.CheatsOn() && platform::KeyDown(kKeyShowField)) DrawCovered();
  if (isUncovered)
    DrawCovered();
  else if (isFlaged)
    DrawCentred(GetMineSweeperImages().Flag, *this);
}

// Tests the rectangle at x, y as the last DrawData left it. The covered picture gives the size;
// the tile size replaces a width or height it cannot supply.
int TMSTile::isHover() {
  const Ref<TAppImage>& covered = GetMineSweeperImages().Covered;
  const int size = Game ? Game->TileSize : 48;
  const int w = covered && AppImageWidth(covered) > 0 ? AppImageWidth(covered) : size;
  const int h = covered && AppImageHeight(covered) > 0 ? AppImageHeight(covered) : size;
  return Mouse::InRect(x, y, w, h);
}

void TMSTile::Free() { Game = nullptr; }

// ---- The field

void TMineSweeperGame::FreeTab() {
  // Each tile's plain pointer to the field is cleared first, so a tile still held elsewhere falls
  // back to its defaults instead of reading a field that is gone.
  for (auto& row : Tile)
    for (const Ref<TMSTile>& t : row)
      if (t) t->Free();
  Tile.clear();
}

void TMineSweeperGame::FreeGame() {
  Over = nullptr;
  FreeTab();
}

void TMineSweeperGame::OnFree() { FreeGame(); }

Ref<TMSTile> TMineSweeperGame::At(int row, int col) const {
  if (row < 0 || col < 0 || Z(row) >= Tile.size() || Z(col) >= Tile[Z(row)].size()) return nullptr;
  return Tile[Z(row)][Z(col)];
}

void TMineSweeperGame::InitNewTileArray() {
  FreeTab();
  Tile.assign(Z(Rows), {});
  for (int i = 0; i < Rows; ++i)
    for (int j = 0; j < Cols; ++j) {
      Ref<TMSTile> t = New<TMSTile>();
      t->r = i;
      t->c = j;
      t->Game = this;
      Tile[Z(i)].push_back(t);
    }
}

// Needs the tiles to exist already: on an empty array At gives null and the draw below would
// repeat without end.
void TMineSweeperGame::InitMines() {
  MarkedMines = 0;
  Moves = 0;
  // Never more mines than tiles, so the draw below always ends.
  const int count = std::min(Mines, Rows * Cols);
  for (int k = 0; k < count; ++k) {
    Ref<TMSTile> t;
    do {
      t = At(platform::Rand(0, Rows - 1), platform::Rand(0, Cols - 1));
    } while (!t || t->isMine);
    t->isMine = 1;
  }
}

// Cells off the field count as no mine, so border tiles need no special case: a corner adds up its
// three real neighbours.
int TMineSweeperGame::isMineAt(int row, int col) {
  const Ref<TMSTile> t = At(row, col);
  return t && t->isMine ? 1 : 0;
}

void TMineSweeperGame::InitNumbers() {
  for (auto& row : Tile)
    for (const Ref<TMSTile>& t : row) {
      t->Counter = 0;
      if (t->isMine) continue;
      for (const auto& [dr, dc] : kAround) t->Counter += isMineAt(t->r + dr, t->c + dc);
    }
}

void TMineSweeperGame::NewMineSweeperGame() {
  InitNewTileArray();
  InitMines();
  InitNumbers();
}

// Cells outside the field are skipped, and a cell named twice still makes one mine. The Mines
// setting plays no part here and keeps its value.
void TMineSweeperGame::NewGameWithMines(const std::vector<std::pair<int, int>>& mines) {
  FreeGame();
  isGameActive = 1;
  InitNewTileArray();
  MarkedMines = 0;
  Moves = 0;
  for (const auto& [r, c] : mines)
    if (const Ref<TMSTile> t = At(r, c)) t->isMine = 1;
  InitNumbers();
}

void TMineSweeperGame::OnPrepare() {
  FreeGame();
  isGameActive = 1;
  NewMineSweeperGame();
}

int TMineSweeperGame::CountFlags() {
  int n = 0;
  for (auto& row : Tile)
    for (const Ref<TMSTile>& t : row) n += t->isFlaged;
  return n;
}

// A covered mine counts only with its flag on, so uncovering every other tile is not enough. With
// 225 tiles and 36 mines, the field is won at 189 uncovered tiles and 36 flagged mines.
int TMineSweeperGame::isWon() {
  if (Tile.empty()) return 0;
  for (auto& row : Tile)
    for (const Ref<TMSTile>& t : row)
      if (!t->isUncovered && !(t->isMine && t->isFlaged)) return 0;
  return 1;
}

void TMineSweeperGame::UpdateGame() {
  // isTemp has to be cleared before UpdateOver starts a flood. If two tiles both report the mouse,
  // the later one in row order wins.
  for (auto& row : Tile)
    for (const Ref<TMSTile>& t : row) {
      t->isTemp = 0;
      if (t->isHover()) Over = t;
    }
  // Tested before this update's click, so a finishing move is noticed in the next update.
  if (isWon()) Win();
}

void TMineSweeperGame::UpdateOver() {
  if (Over && Over->isUncovered) Over = nullptr;
  for (auto& row : Tile)
    for (const Ref<TMSTile>& t : row) t->dOver = t.Get() == Over.Get() ? 1.0f : 0.0f;
  if (!Over || !isGameActive) return;
  if (Mouse::Hit(1))
    MakeMove(Over);
  else if (Mouse::Hit(2))
    Over->isFlaged = Over->isFlaged ? 0 : 1;
}

void TMineSweeperGame::OnUpdate() {
  Over = nullptr;
  MarkedMines = CountFlags();
  if (!isGameActive) return;
  UpdateGame();
  UpdateOver();
}

void TMineSweeperGame::AddAround(const Ref<TMSTile>& tile, std::vector<Ref<TMSTile>>& list, int dr, int dc) {
  if (const Ref<TMSTile> t = At(tile->r + dr, tile->c + dc)) list.push_back(t);
}

void TMineSweeperGame::MakeMove(const Ref<TMSTile>& tile) {
  if (!tile) return;
  ++Moves;
  // A mine's Counter is 0 as well, so without this test it would spread like an empty tile.
  if (tile->isMine) {
    MakeError(tile);
    return;
  }
  std::vector<Ref<TMSTile>> list = {tile};
  size_t next = 0;
  // The list is read by index and the tile copied out, because AddAround appends to the list and
  // may move its storage. A tile can be queued by several neighbours; isTemp lets it spread once,
  // so the loop ends. A tile that spreads has no mine around it, so the flood never uncovers one.
  while (next < list.size()) {
    const Ref<TMSTile> p = list[next++];
    p->isUncovered = 1;
    // A flag the flood uncovers is taken off, so the flag count stays true.
    p->isFlaged = 0;
    if (p->Counter == 0 && !p->isTemp) {
      for (const auto& [dr, dc] : kAround) AddAround(p, list, dr, dc);
      p->isTemp = 1;
    }
  }
  MarkedMines = CountFlags();
}

void TMineSweeperGame::MakeError(const Ref<TMSTile>& tile) {
  // Marks the clicked mine to be drawn in red among the others, which are all uncovered below.
  // Clearing isGameActive keeps OnUpdate from testing for a win afterwards.
  tile->isError = 1;
  isGameActive = 0;
  for (auto& row : Tile)
    for (const Ref<TMSTile>& t : row)
      if (t->isMine) t->isUncovered = 1;
  Lose();
}

void TMineSweeperGame::Win() {
  // Cleared before the pop-up is looked for, so the win is handled once even when there is no
  // summary to show.
  isGameActive = 0;
  const Ref<TMiniSummary>& summary = MiniSummaryPopUp();
  if (!summary) return;
  summary->SetMiniGame(MineSweeperScreen(), u"Minesweeper");
  ShowPopUp(summary);
}

void TMineSweeperGame::Lose() {
  const Ref<TMiniLose>& lose = MiniLosePopUp();
  if (!lose) return;
  lose->Source = MineSweeperScreen();
  ShowPopUp(lose);
}

void TMineSweeperGame::OnDraw() {
  for (auto& row : Tile)
    for (const Ref<TMSTile>& t : row) t->Draw();
}

// ---- The screen

void TMiniMineSweeper::OnSetup() {
  Game = Cast<TMineSweeperGame>(FindGameObject(u"Game"));
  MineSweeperImages& images = GetMineSweeperImages();
  images.Covered = LoadAppImage(BaseDir + u"Mini_Mines/Tile-0.png");
  images.Uncovered = LoadAppImage(BaseDir + u"Mini_Mines/Tile-1.png");
  images.Mine = LoadAppImage(BaseDir + u"Mini_Mines/Mine.png");
  images.Flag = LoadAppImage(BaseDir + u"Mini_Mines/Flag.png");
  images.Numbers.clear();
  for (int k = 1; k <= kNumbers; ++k)
    images.Numbers.push_back(
        LoadAppImage(BaseDir + u"Mini_Mines/Num-" + platform::IntToString(k) + u".png"));
  // Tiles are placed by their top-left corner, as x and y give it; the other pictures are drawn at
  // the tile's centre and need a middle handle.
  for (const Ref<TAppImage>* corner : {&images.Covered, &images.Uncovered}) SetAppImageHandle(*corner, 0, 0);
  MidHandleAppImage(images.Mine);
  MidHandleAppImage(images.Flag);
  for (const Ref<TAppImage>& n : images.Numbers) MidHandleAppImage(n);
  MinesLabel = Cast<TUILabel>(FindGameObject(u"Label_Score"));
  TimeLabel = Cast<TUILabel>(FindGameObject(u"Label_Time"));
  MovesLabel = Cast<TUILabel>(FindGameObject(u"Label_Matched"));
  OnSetupGameBase();
}

void TMiniMineSweeper::OnPrepare() {
  PrepareTime();
  if (TimeLabel) TimeLabel->SetText(GetTimeString());
  if (MinesLabel) MinesLabel->SetText(u"0");
  if (MovesLabel) MovesLabel->SetText(u"0");
}

void TMiniMineSweeper::OnUpdate() {
  AskTutorialOnce();
  UpdateTime();
  UpdateLabels();
}

void TMiniMineSweeper::UpdateLabels() {
  if (TimeLabel) TimeLabel->SetText(GetTimeString());
  if (!Game) return;
  if (MinesLabel) MinesLabel->SetText(platform::IntToString(Game->MarkedMines));
  if (MovesLabel) MovesLabel->SetText(platform::IntToString(Game->Moves));
}

// ---- Start-up

Ref<TMiniMineSweeper>& MineSweeperScreen() {
  static Ref<TMiniMineSweeper> screen;
  return screen;
}

void RegisterMineSweeperClasses() {
  TMSTile::StaticClass();
  TMineSweeperGame::StaticClass();
  TMiniMineSweeper::StaticClass();
}

void RegisterMineSweeperPrototypes() { RegisterPrototype(New<TMineSweeperGame>()); }

// The screen is stored before Init runs, so code reached from there already finds it through
// MineSweeperScreen().
void CreateMiniMineSweeper() {
  MineSweeperScreen() = New<TMiniMineSweeper>();
  MineSweeperScreen()->Init(205, u"Mini_Mines");
}
