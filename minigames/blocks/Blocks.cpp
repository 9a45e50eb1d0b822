/*
 * Runs a falling-block puzzle: shapes read from a data file drop one at a time into a grid of
 * tiles, full rows fade out and the rows above come down. The screen's set-up loads pictures and
 * shapes, then the game object works through a fixed order on each update: loss test, closing of
 * empty rows, tile fading, player control, timed fall. A landing block writes its colour number
 * into the tiles, where 0 means empty, and the previewed block takes its place. While a row fades,
 * the current block neither moves nor falls. Blocks ask the game object whether a cell is free and
 * keep no record of the grid themselves.
 */
#include "minigames/blocks/Blocks.h"

#include <algorithm>

#include "engine/core/appcore/MainLoop.h"
#include "engine/core/datafiles/Folders.h"
#include "engine/core/objects/Factory.h"
#include "engine/core/system/AppError.h"
#include "engine/core/system/AppTime.h"
#include "engine/core/system/Mouse.h"
#include "platform/Draw.h"
#include "platform/Input.h"
#include "platform/Random.h"

QT_REGISTER_CLASS(TTetrisBlock, Object) {
  c.Field("Size", &TTetrisBlock::Size);
  c.Field("r", &TTetrisBlock::r);
  c.Field("c", &TTetrisBlock::c);
  c.Field("id", &TTetrisBlock::id);
}
QT_REGISTER_CLASS(TTetrisTile, Object) {
  c.Field("r", &TTetrisTile::r);
  c.Field("c", &TTetrisTile::c);
  c.Field("id", &TTetrisTile::id);
  c.Field("Alpha", &TTetrisTile::Alpha);
}
QT_REGISTER_CLASS(TTetrisNext, TGameObject) {}
QT_REGISTER_CLASS(TTetrisGame, TGameObject) {
  c.Field("CurrBlock", &TTetrisGame::CurrBlock);
  c.Field("NextBlock", &TTetrisGame::NextBlock);
  c.Field("LinesRemoved", &TTetrisGame::LinesRemoved);
  c.Field("Score", &TTetrisGame::Score);
  c.Field("isStoped", &TTetrisGame::isStoped);
}
QT_REGISTER_CLASS(TMiniTetris, TMiniScoreGame) {
  c.Field("Game", &TMiniTetris::Game);
}

namespace {

constexpr int kKeyLeft = 37, kKeyRight = 39, kKeyDown = 40, kKeySpace = 32;

size_t Z(int i) { return static_cast<size_t>(i); }

// Null until the screen exists and its set-up has found the game object, so callers must test the
// result.
TTetrisGame* GameOf() {
  const Ref<TMiniTetris>& screen = MiniTetrisScreen();
  return screen && screen->Game ? screen->Game.Get() : nullptr;
}

}  // namespace

// ---- Shapes

std::vector<TTBPrefab> ReadTetrisPrefabs(const Ref<TBlockFile>& root) {
  std::vector<TTBPrefab> list;
  if (!root) return list;
  int number = 0;
  for (const Ref<TBlockFile>& b : GetChildBlocks(root, u"block")) {
    // Counts every block of the file for the warnings, while p.index counts the kept shapes: when
    // shape 2 of 3 is left out, shape 3 gets index 1.
    ++number;
    const int n = b->GetBlock(u"Size")->GetInt(0);
    // Tested before the matrix is made: Z would turn a negative size into an enormous one.
    if (n < 1 || n > kTetrisMaxSize) {
      AppWarning(u"Blocks.dat: shape " + platform::IntToString(number) + u" has Size " + platform::IntToString(n) +
                 u", not 1 to 10; left out");
      continue;
    }
    auto arr = std::make_shared<TetrisMatrix>(Z(n), std::vector<int>(Z(n), 0));
    int filled = 0;
    for (int k = 0; k < n; ++k) {
      const Ref<TBlockFile> row = b->GetBlock(u"row" + platform::IntToString(k + 1));
      for (int j = 0; j < n; ++j) {
        (*arr)[Z(k)][Z(j)] = row->GetInt(j);
        if ((*arr)[Z(k)][Z(j)] != 0) ++filled;
      }
    }
    // A shape without cells would pass every CheckMove, so it would fall for ever and the next
    // block would never come.
    if (filled == 0) {
      AppWarning(u"Blocks.dat: shape " + platform::IntToString(number) + u" fills no cell; left out");
      continue;
    }
    TTBPrefab p;
    p.arr = std::move(arr);
    p.size = n;
    p.Color = b->GetBlock(u"Color")->GetInt(0);
    const Ref<TBlockFile> next = b->GetBlock(u"NextPos");
    // The preview adds these offsets, so the sign is turned here: 30 in the file moves the preview
    // 30 pixels to the left.
    p.NextAddX = -next->GetInt(0);
    p.NextAddY = -next->GetInt(1);
    p.index = static_cast<int>(list.size());
    list.push_back(std::move(p));
  }
  return list;
}

std::vector<TTBPrefab> ReadTetrisPrefabs(std::string_view bytes) {
  return ReadTetrisPrefabs(ParseBlockBytes(bytes, u"Blocks"));
}

std::vector<TTBPrefab>& TetrisPrefabs() {
  static std::vector<TTBPrefab> list;
  return list;
}

TetrisImages& GetTetrisImages() {
  static TetrisImages images;
  return images;
}

bool TTetrisBlock::SetupBlocks() {
  // Replaces the whole list. Blocks already made keep their shape, since they hold the matrix
  // themselves and not a place in the list.
  TetrisPrefabs() = ReadTetrisPrefabs(LoadBlockFile(BaseDir + u"Mini_Blocks/Blocks.dat"));
  return !TetrisPrefabs().empty();
}

Ref<TTetrisBlock> CreateTetrisBlock() {
  const std::vector<TTBPrefab>& list = TetrisPrefabs();
  // Without shapes there is no block, so CurrBlock and NextBlock can be null and their users test
  // for it.
  if (list.empty()) return nullptr;
  const TTBPrefab& p = list[Z(platform::Rand(0, static_cast<int>(list.size()) - 1))];
  Ref<TTetrisBlock> b = New<TTetrisBlock>();
  // The matrix is shared with the prefab, not copied, so it must not be changed through a block.
  // Rotate builds a new one for this reason.
  b->Arr = p.arr;
  b->Size = p.size;
  b->id = p.Color;
  b->NextAddX = p.NextAddX;
  b->NextAddY = p.NextAddY;
  b->TheIndex = p.index;
  b->r = 0;
  // Whole-number halves centre the shape: a shape of 3 starts 1 column left of the middle column,
  // a shape of 4 starts 2 left of it.
  b->c = kTetrisCols / 2 - p.size / 2;
  b->ResetTime();
  return b;
}

void TTetrisBlock::Free() { Arr = nullptr; }

void TTetrisBlock::ResetTime() { NextMoveTime = AppTime() + kTetrisStepMs; }

void TTetrisBlock::DrawAt(float px, float py) {
  // The given point is the centre of the matrix's top left cell, not its corner, because the tile
  // picture is drawn about its middle.
  for (int i = 0; i < Size; ++i)
    for (int j = 0; j < Size; ++j)
      if (Filled(i, j)) TTetrisTile::DrawAt(id, px + static_cast<float>(j * kTetrisCell), py + static_cast<float>(i * kTetrisCell));
}

void TTetrisBlock::Draw(TTetrisGame& game) {
  DrawAt(static_cast<float>(GetX(game) + kTetrisCell / 2), static_cast<float>(GetY(game) + kTetrisCell / 2));
}

int TTetrisBlock::GetX(TTetrisGame& game) { return static_cast<int>(game.x) + c * kTetrisCell; }
int TTetrisBlock::GetY(TTetrisGame& game) { return static_cast<int>(game.y) + r * kTetrisCell; }

int TTetrisBlock::CheckMove(TTetrisGame& game, int dr, int dc) {
  // Only filled cells are tested, so empty rows and columns of the matrix may hang over the edge
  // of the grid. The offsets are added to the present place; 0, 0 asks whether the block fits
  // where it is.
  for (int i = 0; i < Size; ++i)
    for (int j = 0; j < Size; ++j)
      if (Filled(i, j) && !game.isTileFree(r + i + dr, c + j + dc)) return 0;
  return 1;
}

int TTetrisBlock::CanDropDown(TTetrisGame& game) { return CheckMove(game, 1, 0); }

void TTetrisBlock::MoveLeft(TTetrisGame& game) {
  if (CheckMove(game, 0, -1)) --c;
}
void TTetrisBlock::MoveRight(TTetrisGame& game) {
  if (CheckMove(game, 0, 1)) ++c;
}
void TTetrisBlock::MoveDown(TTetrisGame& game) {
  if (CanDropDown(game)) ++r;
}

void TTetrisBlock::Rotate(TTetrisGame& game) {
  if (!Arr) return;
  // A quarter turn clockwise, built aside: cell (i, j) goes to (j, Size - 1 - i), so in a shape of
  // 3 the corner (0, 0) goes to (0, 2) and (0, 2) to (2, 2).
  auto turned = std::make_shared<TetrisMatrix>(Z(Size), std::vector<int>(Z(Size), 0));
  for (int i = 0; i < Size; ++i)
    for (int j = 0; j < Size; ++j) (*turned)[Z(j)][Z(Size - 1 - i)] = (*Arr)[Z(i)][Z(j)];
  // One blocked cell cancels the turn and leaves the block as it was; no shift to the side is
  // tried.
  for (int i = 0; i < Size; ++i)
    for (int j = 0; j < Size; ++j)
      if ((*turned)[Z(i)][Z(j)] != 0 && !game.isTileFree(r + i, c + j)) return;
  Arr = std::move(turned);
}

int TTetrisBlock::isHover(TTetrisGame& game) {
  // The empty cells of the matrix do not count, so a click on them turns nothing.
  for (int i = 0; i < Size; ++i)
    for (int j = 0; j < Size; ++j)
      if (Filled(i, j) && Mouse::InRect(GetX(game) + j * kTetrisCell, GetY(game) + i * kTetrisCell, kTetrisCell - 1,
                                        kTetrisCell - 1))
        return 1;
  return 0;
}

void TTetrisBlock::Update(TTetrisGame& game) {
  if (AppTime() <= NextMoveTime) return;
  // The next step is timed from now and not from when this one was due, so a long delay leads to a
  // single step instead of a burst.
  ResetTime();
  if (CanDropDown(game))
    ++r;
  else
    game.PutBlock();
}

// ---- Tiles

void TTetrisTile::GetMyColor(int colour) {
  switch (colour) {
    case 1: platform::SetColor(255, 0, 0); break;
    // Green, so that the two zigzag shapes (colours 1 and 2) are told apart.
    case 2: platform::SetColor(0, 220, 0); break;
    case 3: platform::SetColor(255, 255, 0); break;
    case 4: platform::SetColor(0, 0, 255); break;
    case 5: platform::SetColor(255, 0, 255); break;
    case 6: platform::SetColor(0, 255, 255); break;
    case 7: platform::SetColor(255, 255, 255); break;
    // Other numbers leave the draw colour as it was.
    default: break;
  }
}

void TTetrisTile::Update() {
  if (!isDestroying) return;
  // At a frame factor of 1 a tile is gone after about twenty updates.
  Alpha -= 0.05f * FrameFactor();
  if (Alpha < 0) {
    // The number is kept until the fade ends, so until then the cell counts as taken and its row
    // as not empty. Reset makes the tile opaque again for the next block that lands on it.
    id = 0;
    Reset();
  }
}

void TTetrisTile::Draw() {
  if (id == 0) return;
  ResetMiniDrawState();
  platform::SetAlpha(Alpha);
  DrawAt(id, static_cast<float>(x + kTetrisCell / 2), static_cast<float>(y + kTetrisCell / 2));
  ResetMiniDrawState();
}

void TTetrisTile::DrawAt(int colour, float px, float py) {
  GetMyColor(colour);
  DrawAppImage(GetTetrisImages().Tile, px, py);
  // Back to white, or the next picture drawn would be tinted too.
  platform::SetColor(255, 255, 255);
}

void TTetrisTile::Destroy() { isDestroying = 1; }

void TTetrisTile::Reset() {
  Alpha = 1;
  isDestroying = 0;
}

// ---- The preview

void TTetrisNext::OnDraw() {
  TTetrisGame* game = GameOf();
  if (!game || !game->NextBlock) return;
  ResetMiniDrawState();
  game->NextBlock->DrawAt(x + static_cast<float>(game->NextBlock->NextAddX), y + static_cast<float>(game->NextBlock->NextAddY));
  ResetMiniDrawState();
}

// ---- The rules

void TTetrisGame::FreeGame() {
  for (auto& row : Tile)
    for (auto& t : row)
      if (t) t->Free();
  // Leaves Tile[0][0] null, which is what OnDraw and OnUpdate test before they touch the grid.
  Tile = {};
  if (CurrBlock) CurrBlock->Free();
  if (NextBlock) NextBlock->Free();
  CurrBlock = NextBlock = nullptr;
}

void TTetrisGame::OnFree() { FreeGame(); }

void TTetrisGame::DrawBack() {
  const Ref<TAppImage>& back = GetTetrisImages().Back;
  if (!back) return;
  ResetMiniDrawState();
  for (auto& row : Tile)
    for (auto& t : row)
      if (t) DrawAppImage(back, static_cast<float>(t->x + back->GetHandleX()), static_cast<float>(t->y + back->GetHandleY()));
}

void TTetrisGame::DrawTiles() {
  for (auto& row : Tile)
    for (auto& t : row)
      if (t) t->Draw();
}

void TTetrisGame::DrawCurrBlock() {
  // The next block has already become the current one when a row starts to fade; it stays hidden
  // until OnUpdate lets it move.
  if (isDestroying() || !CurrBlock) return;
  ResetMiniDrawState();
  CurrBlock->Draw(*this);
  ResetMiniDrawState();
}

void TTetrisGame::OnDraw() {
  if (!Tile[0][0]) return;
  DrawBack();
  DrawTiles();
  DrawCurrBlock();
}

int TTetrisGame::isDestroying() {
  for (auto& row : Tile)
    for (auto& t : row)
      if (t && t->isDestroying) return 1;
  return 0;
}

void TTetrisGame::CountTilePosition(int row, int col) {
  TTetrisTile& t = *Tile[Z(row)][Z(col)];
  t.x = static_cast<int>(x + static_cast<float>(col * kTetrisCell));
  t.y = static_cast<int>(y + static_cast<float>(row * kTetrisCell));
}

void TTetrisGame::OnUpdate() {
  if (isStoped || !Tile[0][0]) return;
  // Tested first, so a landed tile in the top row ends the game before any row is closed up.
  if (CheckIfLose()) {
    if (const Ref<TMiniTetris>& screen = MiniTetrisScreen())
      screen->Lose();
    else
      StopGame();
    return;
  }
  // One pass is not enough for neighbouring empty rows, as the shift pulls an empty row into the
  // place just handled. With rows 8 and 9 empty, the first pass brings row 7 down to row 8 and the
  // second brings it to row 9.
  for (int pass = 0; pass < kTetrisRows; ++pass)
    for (int row = kTetrisRows - 1; row >= 0; --row) {
      bool empty = true;
      for (int col = 0; col < kTetrisCols && empty; ++col) empty = Tile[Z(row)][Z(col)]->id == 0;
      if (empty) MoveTilesAboveDown(row);
    }
  for (int row = 0; row < kTetrisRows; ++row)
    for (int col = 0; col < kTetrisCols; ++col) {
      // Worked out on every update, so the tiles follow the game object when it moves.
      CountTilePosition(row, col);
      Tile[Z(row)][Z(col)]->Update();
    }
  // Until the fade is over there is no control and no fall, so no block can land among rows about
  // to vanish.
  if (isDestroying()) return;
  // A shape that cannot appear ends the game rather than lie over landed tiles.
  if (CurrBlock && !CurrBlock->CheckMove(*this, 0, 0)) {
    if (const Ref<TMiniTetris>& screen = MiniTetrisScreen())
      screen->Lose();
    else
      StopGame();
    return;
  }
  ControlCurrentBlock();
  // Read again after the controls and held by a reference of its own, because landing replaces
  // CurrBlock while the block's Update is still running.
  if (const Ref<TTetrisBlock> b = CurrBlock) b->Update(*this);
}

void TTetrisGame::OnPrepare() {
  // Clears the old grid and blocks first, so each showing starts a fresh game with the counters at
  // zero.
  FreeGame();
  NewTetrisGame();
}

void TTetrisGame::PutBlock() {
  const Ref<TTetrisBlock> b = CurrBlock;
  if (!b) return;
  // Cells outside the grid or already taken are skipped, so landed tiles are never overwritten.
  for (int i = 0; i < b->Size; ++i)
    for (int j = 0; j < b->Size; ++j)
      if (b->Filled(i, j) && isTileFree(b->r + i, b->c + j)) {
        TTetrisTile& t = *Tile[Z(b->r + i)][Z(b->c + j)];
        t.id = b->id;
        t.Reset();
      }
  b->Free();
  CurrBlock = NextBlock;
  // The block's timer dates from when it was made for the preview. Without a restart it would be
  // overdue and drop a row at once.
  if (CurrBlock) CurrBlock->ResetTime();
  CheckLines();
  NextBlock = CreateTetrisBlock();
}

void TTetrisGame::CheckLines() {
  for (int row = kTetrisRows - 1; row >= 0; --row) {
    bool full = true;
    for (int col = 0; col < kTetrisCols && full; ++col) full = Tile[Z(row)][Z(col)]->id != 0;
    if (!full) continue;
    // The row only starts to fade here; OnUpdate closes the gap once its tiles are empty. Its
    // numbers last through the fade, so a second call in that time would count the row again. The
    // halt in OnUpdate prevents this.
    for (auto& t : Tile[Z(row)]) t->Destroy();
    ++LinesRemoved;
    Score += 10;
  }
}

int TTetrisGame::CheckIfLose() {
  for (auto& t : Tile[0])
    if (t->id != 0) return 1;
  return 0;
}

void TTetrisGame::MoveTilesAboveDown(int row) {
  // Goes upward so that each row is read before it is overwritten: for row 3, row 2 is copied to
  // 3, 1 to 2 and 0 to 1, then row 0 is emptied. Just the numbers move, as place and fade belong
  // to the tile.
  for (int k = row; k >= 1; --k)
    for (int col = 0; col < kTetrisCols; ++col) Tile[Z(k)][Z(col)]->id = Tile[Z(k - 1)][Z(col)]->id;
  for (auto& t : Tile[0]) t->id = 0;
}

int TTetrisGame::isTileFree(int row, int col) {
  // Everything outside counts as taken, above the top row too, so walls and floor stop a block by
  // the same test as landed tiles.
  if (row < 0 || row >= kTetrisRows || col < 0 || col >= kTetrisCols) return 0;
  return Tile[Z(row)][Z(col)] && Tile[Z(row)][Z(col)]->id == 0 ? 1 : 0;
}

void TTetrisGame::NewTetrisGame() {
  for (int row = 0; row < kTetrisRows; ++row)
    for (int col = 0; col < kTetrisCols; ++col) {
      Ref<TTetrisTile> t = New<TTetrisTile>();
      t->r = row;
      t->c = col;
      Tile[Z(row)][Z(col)] = t;
      // Reaches the tile through the grid, so the tile must be stored there first.
      CountTilePosition(row, col);
    }
  CurrBlock = CreateTetrisBlock();
  NextBlock = CreateTetrisBlock();
  isStoped = 0;
  LinesRemoved = 0;
  Score = 0;
}

int TTetrisGame::MouseClickedLeft() {
  // Measured from the edge of the whole matrix, empty columns included, and at any height.
  return CurrBlock && Mouse::Hit(1) && Mouse::x < CurrBlock->GetX(*this) ? 1 : 0;
}
int TTetrisGame::MouseClickedRight() {
  // The far edge depends on Size: for a shape of 3 the click must lie beyond its third column,
  // even when that column is empty.
  return CurrBlock && Mouse::Hit(1) && Mouse::x > CurrBlock->GetX(*this) + CurrBlock->Size * kTetrisCell ? 1 : 0;
}
int TTetrisGame::MouseClickedDown() {
  return CurrBlock && Mouse::Hit(1) && Mouse::y > CurrBlock->GetY(*this) + CurrBlock->Size * kTetrisCell ? 1 : 0;
}
int TTetrisGame::MouseClickedRotate() { return CurrBlock && Mouse::Hit(1) && CurrBlock->isHover(*this) ? 1 : 0; }

void TTetrisGame::ControlCurrentBlock() {
  if (!CurrBlock) return;
  // The pointer is read before any move, so one press beside and below does both.
  const int left = MouseClickedLeft(), right = MouseClickedRight(), down = MouseClickedDown(),
            rotate = MouseClickedRotate();
  // Each move is tested from where the one before left the block, so left and right together
  // cancel out unless one of them is blocked.
  if (platform::KeyHit(kKeyLeft) || left) CurrBlock->MoveLeft(*this);
  if (platform::KeyHit(kKeyRight) || right) CurrBlock->MoveRight(*this);
  if (platform::KeyHit(kKeyDown) || down) CurrBlock->MoveDown(*this);
  if (platform::KeyHit(kKeySpace) || rotate) CurrBlock->Rotate(*this);
}

// Stops the rules but not the drawing: OnDraw does not look at this flag, so the final grid stays
// visible.
void TTetrisGame::StopGame() { isStoped = 1; }

// ---- The screen

void TMiniTetris::OnSetup() {
  TetrisImages& images = GetTetrisImages();
  images.Back = LoadAppImage(BaseDir + u"Mini_Blocks/Tile.png");
  // The background is placed by its corner and the tile picture by its middle, which is why block
  // and tile drawing add half a cell.
  SetAppImageHandle(images.Back, 0, 0);
  images.Tile = LoadAppImage(BaseDir + u"Mini_Blocks/Block.png");
  MidHandleAppImage(images.Tile);
  if (!TTetrisBlock::SetupBlocks()) AppError(u"Mini_Blocks/Blocks.dat holds no shape: the falling blocks cannot start");
  Game = Cast<TTetrisGame>(FindGameObject(u"Game"));
  OnSetupScoreGame();
}

void TMiniTetris::OnUpdate() {
  // Without shapes there is no game: back where the game was chosen.
  if (TetrisPrefabs().empty()) {
    if (!Game || Game->isStoped) return;  // already on the way out
    Game->StopGame();
    const Ref<TPickMiniGames>& chooser = PickMiniGamesPopUp();
    if (chooser && chooser->BackTo) {
      GoMenu();
    } else if (const Ref<TAppScreen> title = FindScreenByName(u"Title")) {
      // Straight back under the chooser the game was picked from.
      ChangeScreenInstantly(title);
      ShowMiniGamesChooser();
    }
    return;
  }
  TMiniScoreGame::OnUpdate();
}

void TMiniTetris::Lose() {
  // The stopped flag also makes a loss count once, so the summary is not shown a second time.
  if (!Game || Game->isStoped) return;
  Game->StopGame();
  const Ref<TMiniSummary>& summary = MiniSummaryPopUp();
  if (!summary) return;
  summary->SetMiniGame(MiniTetrisScreen(), u"Tetris");
  ShowPopUp(summary);
}

// Counts lines, not Score: 7 removed lines give 14 here while Score stands at 70.
int TMiniTetris::Reward() { return Game ? 2 * Game->LinesRemoved : 0; }

// ---- Start-up

Ref<TMiniTetris>& MiniTetrisScreen() {
  static Ref<TMiniTetris> screen;
  return screen;
}

void RegisterBlocksClasses() {
  TTetrisBlock::StaticClass();
  TTetrisTile::StaticClass();
  TTetrisNext::StaticClass();
  TTetrisGame::StaticClass();
  TMiniTetris::StaticClass();
}

void RegisterBlocksPrototypes() {
  RegisterPrototype(New<TTetrisGame>());
  RegisterPrototype(New<TTetrisNext>());
}

void CreateMiniTetris() {
  // Stored before Init, so that code reached from there finds the screen through MiniTetrisScreen.
  MiniTetrisScreen() = New<TMiniTetris>();
  MiniTetrisScreen()->Init(203, u"Mini_Blocks");
}
