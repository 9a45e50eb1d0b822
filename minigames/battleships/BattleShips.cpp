/*
 * Runs a game of battleships between the player, who fires at board 0, and the computer, which
 * fires at board 1. OnUpdate steps the rules through State: placing, the draw for the first turn,
 * alternating turns and the end. Fire sends a shot to a cannon, whose ball hits the target cell on
 * landing; the cell tells its ship, and the ball, once faded, has the cells around sunk ships
 * marked. Turns wait for the ball, and the end waits for the lines growing across sunk ships. Ball
 * and lines advance in Draw, so drawing also drives the game.
 */
#include "minigames/battleships/BattleShips.h"

#include "engine/core/appcore/MainLoop.h"
#include "engine/core/datafiles/Folders.h"
#include "engine/core/objects/Factory.h"
#include "engine/core/system/AppTime.h"
#include "engine/core/system/Mouse.h"
#include "engine/core/utils/Maths.h"
#include "engine/presentation/components/Animator.h"
#include "engine/presentation/sound/SoundManager.h"
#include "minigames/battleships/PutShips.h"
#include "platform/Clock.h"
#include "platform/Draw.h"
#include "platform/Input.h"
#include "platform/Random.h"

QT_REGISTER_CLASS(TBSField, Object) {
  c.Field("x", &TBSField::x);
  c.Field("y", &TBSField::y);
  c.Field("r", &TBSField::r);
  c.Field("c", &TBSField::c);
  c.Field("isHit", &TBSField::isHit);
}
QT_REGISTER_CLASS(TBSPlayField, Object) {
  c.Field("isEnabled", &TBSPlayField::isEnabled);
  c.Field("DrawX", &TBSPlayField::DrawX);
  c.Field("DrawY", &TBSPlayField::DrawY);
}
QT_REGISTER_CLASS(TBSShip, Object) {
  c.Field("Player", &TBSShip::Player);
  c.Field("Size", &TBSShip::Size);
  c.Field("isPlaced", &TBSShip::isPlaced);
  c.Field("isDestroyed", &TBSShip::isDestroyed);
  c.Field("isPionowo", &TBSShip::isPionowo);
  c.Field("Hits", &TBSShip::Hits);
}
QT_REGISTER_CLASS(TBSCannonball, Object) {
  c.Field("per", &TBSCannonball::per);
  c.Field("Alpha", &TBSCannonball::Alpha);
  c.Field("State", &TBSCannonball::State);
}
QT_REGISTER_CLASS(TBSCannon, TGameObject) {
  c.Field("Barrel", &TBSCannon::Barrel);
  c.Field("FirePoint", &TBSCannon::FirePoint);
}
QT_REGISTER_CLASS(TBattleShipGame, TGameObject) {
  c.Field("State", &TBattleShipGame::State);
  c.Field("Moves", &TBattleShipGame::Moves);
}
QT_REGISTER_CLASS(TBattleShips, TMiniGameBase) {
  c.Field("Game", &TBattleShips::Game);
  c.Field("MovesLabel", &TBattleShips::MovesLabel);
}

namespace {

// The developer's key D shows the computer's fleet.
constexpr int kKeyShowFleet = 68;
// A random placement gives up on a ship after this long, then the preset layout is used.
constexpr int64_t kGameRandomLimitMs = 2000;
// A replaced clock may stand still (tests); so many tries end a placement as well.
constexpr int kMaxTries = 200000;
// Milliseconds the computer waits before the first shot of its turn and again after each shot.
constexpr int64_t kEnemyPause = 1500;
constexpr int kCaptionMs = 750;
// Indexed by side, as the fleets, cannons and cross lines are: 0 is the board the player shoots
// at, 1 the one the computer shoots at.
constexpr std::array<int, 2> kBoardX = {320, 1000};
constexpr int kBoardY = 330;
constexpr std::array<int, 2> kDockX = {64, 1664};

struct PresetShip {
  int r, c, v;
};
// Entry k places ship k of the fleet as row, column and 1 for vertical, so the order must follow
// kBSFleet. {2, 6, 1} starts at row 2, column 6 and runs down.
constexpr std::array<PresetShip, kBSFleetCount> kPreset = {{{0, 0, 1},
                                                            {2, 6, 1},
                                                            {0, 3, 0},
                                                            {0, 9, 1},
                                                            {4, 9, 1},
                                                            {9, 1, 0},
                                                            {3, 3, 1},
                                                            {5, 3, 1},
                                                            {7, 1, 1},
                                                            {6, 6, 1}}};

// A negative index would turn into a huge one here, so a row, column or side must be checked
// before it gets this far.
size_t Z(int i) { return static_cast<size_t>(i); }

bool OnBoard(int r, int c) { return r >= 0 && r < kBSRows && c >= 0 && c < kBSCols; }

// A cell is carried in a TDim with the row in x and the column in y, the reverse of the screen's
// sense. Row and Col read it back, and code should go through them.
Ref<TDim> Cell(int r, int c) {
  Ref<TDim> d = New<TDim>();
  d->x = static_cast<float>(r);
  d->y = static_cast<float>(c);
  return d;
}
int Row(const Ref<TDim>& d) { return static_cast<int>(d->x); }
int Col(const Ref<TDim>& d) { return static_cast<int>(d->y); }

int64_t Now() { return AppTime(); }

void PlayAnim(const Ref<TGameObject>& obj, int index, int ms) {
  if (!obj) return;
  if (const Ref<TAppAnimator> animator = AnimatorOf(*obj)) animator->PlayAnimInd(index, ms, 0);
}

}  // namespace

// One set of images shared by the cells, ships and cannonballs; it stays empty until the screen's
// OnSetup loads them.
BattleShipsImages& GetBattleShipsImages() {
  static BattleShipsImages images;
  return images;
}

// The last argument is the repeat interval, 40 ms here against the 75 ms of GameSounds.
void BattleShipsSounds::Play(int id) {
  PlaySound(FindGlobalSoundById(id), 1.0f, 1.0f, 1.0f, 0, 0, 1.0f, 40);
}

// ---- Cells

void TBSField::Free() { Ship = nullptr; }

void TBSField::Clear() {
  Ship = nullptr;
  isHit = 0;
}

// The colour is shared drawing state: it goes back to white at the end, or the hit mark drawn next
// would be tinted as well.
void TBSField::DrawShipPart() {
  if (Ship && Ship->Player == 0)
    platform::SetColor(255, 0, 0);
  else
    platform::SetColor(0, 255, 0);
  DrawAppImage(GetBattleShipsImages().Ship, GetMidX(), GetMidY());
  platform::SetColor(255, 255, 255);
}

void TBSField::DrawHit() { DrawAppImage(GetBattleShipsImages().Hit, GetMidX(), GetMidY()); }

void TBSField::DrawPoint() { DrawAppImage(GetBattleShipsImages().Point, GetMidX(), GetMidY()); }

// Shot water shows a point and a shot ship part shows under its hit mark, whatever showShips says.
// An unshot ship part appears only with showShips, which is what keeps the computer's fleet
// hidden.
void TBSField::Draw(int showShips) {
  if (isHit && !Ship) {
    DrawPoint();
  } else if (isHit) {
    DrawShipPart();
    DrawHit();
  } else if (Ship && showShips) {
    DrawShipPart();
  }
}

// Does not check for an earlier shot: a second call on the same cell would add to the ship's Hits
// again and sink it too soon. The callers therefore pick cells whose isHit is still 0.
void TBSField::Hit() {
  isHit = 1;
  if (Ship) Ship->OnHit(r, c);
}

void TBSField::SetPosition(int boardX, int boardY, int row, int col) {
  r = row;
  c = col;
  x = boardX + col * kBSCell;
  y = boardY + row * kBSCell;
}

float TBSField::GetMidX() const { return static_cast<float>(x) + kBSCell * 0.5f; }
float TBSField::GetMidY() const { return static_cast<float>(y) + kBSCell * 0.5f; }
int TBSField::isHover() const { return Mouse::InRect(x, y, kBSCell, kBSCell); }

// ---- Boards

TBSPlayField::TBSPlayField() {
  // The cells know their row and column from here on, but their pixel positions only after
  // SetPosition.
  for (int r = 0; r < kBSRows; ++r)
    for (int c = 0; c < kBSCols; ++c) {
      Ref<TBSField> f = New<TBSField>();
      f->r = r;
      f->c = c;
      Fields[Z(r)][Z(c)] = f;
    }
}

// Null outside the board, which lets the scans of neighbouring cells run over the edge without
// range checks of their own.
Ref<TBSField> TBSPlayField::At(int row, int col) const {
  return OnBoard(row, col) ? Fields[Z(row)][Z(col)] : Ref<TBSField>();
}

void TBSPlayField::Clear() {
  for (auto& row : Fields)
    for (auto& f : row)
      if (f) f->Clear();
}

// Moves the ships over rather than sharing them: the other board loses its ship references at the
// end. The isHit marks of both boards stay as they were.
void TBSPlayField::CopyFrom(const Ref<TBSPlayField>& other) {
  if (!other) return;
  for (int r = 0; r < kBSRows; ++r)
    for (int c = 0; c < kBSCols; ++c)
      if (Fields[Z(r)][Z(c)] && other->Fields[Z(r)][Z(c)]) Fields[Z(r)][Z(c)]->Ship = other->Fields[Z(r)][Z(c)]->Ship;
  other->Free();
}

void TBSPlayField::Enable() { isEnabled = 1; }
void TBSPlayField::Disable() { isEnabled = 0; }

void TBSPlayField::Free() {
  for (auto& row : Fields)
    for (auto& f : row)
      if (f) f->Free();
}

void TBSPlayField::Draw(int showShips) {
  if (!isEnabled) return;
  ResetMiniDrawState();
  const Ref<TAppImage>& back = GetBattleShipsImages().Field;
  if (back) {
    // Drawn from its top-left corner whatever its handle.
    DrawAppImage(back, static_cast<float>(DrawX + back->GetHandleX()), static_cast<float>(DrawY + back->GetHandleY()));
  }
  for (auto& row : Fields)
    for (auto& f : row)
      if (f) f->Draw(showShips);
}

// Also moves each cell, since hover tests and drawing use the cell's own pixels. Row 2, column 3
// lands at x + 3 * kBSCell, y + 2 * kBSCell.
void TBSPlayField::SetPosition(int x, int y) {
  DrawX = x;
  DrawY = y;
  for (int r = 0; r < kBSRows; ++r)
    for (int c = 0; c < kBSCols; ++c) Fields[Z(r)][Z(c)]->SetPosition(x, y, r, c);
}

// Skips cells already shot, so the player cannot aim at one twice and a ship's hits are not
// counted double.
Ref<TBSField> TBSPlayField::GetHoverField() {
  for (auto& row : Fields)
    for (auto& f : row)
      if (f && !f->isHit && f->isHover()) return f;
  return nullptr;
}

int TBSPlayField::isShipHitAt(int row, int col) {
  const Ref<TBSField> f = At(row, col);
  return f && f->isHit && f->Ship ? 1 : 0;
}

// Rules out cells diagonal to a hit ship part, since ships are straight and are kept from touching
// even at corners. A hit ship part at (4, 4) excludes (3, 3), (3, 5), (5, 3) and (5, 5); the four
// cells beside it stay open, as the ship may go on there.
int TBSPlayField::isFieldGoodForFire(int row, int col) {
  const Ref<TBSField> f = At(row, col);
  if (!f || f->isHit) return 0;
  for (int dr : {-1, 1})
    for (int dc : {-1, 1})
      if (isShipHitAt(row + dr, col + dc)) return 0;
  return 1;
}

// ---- Ships

void TBSShip::Free() { Line = nullptr; }

void TBSShip::InitSize(int size) { Size = size; }

// The cells run down from the start when isPionowo is set, else to the right; nothing is clipped
// to the board. Size 3 from (2, 5) gives (2, 5), (3, 5), (4, 5) when vertical.
std::vector<std::pair<int, int>> TBSShip::CellsFrom(int row, int col) const {
  std::vector<std::pair<int, int>> cells;
  for (int i = 0; i < Size; ++i) cells.emplace_back(isPionowo ? row + i : row, isPionowo ? col : col + i);
  return cells;
}

// Draws the ship at its dock beside the boards, horizontal whatever its placement; the parts on
// the board are drawn by the cells.
void TBSShip::Draw() {
  ResetMiniDrawState();
  if (Player == 0)
    platform::SetColor(255, 0, 0);
  else
    platform::SetColor(0, 255, 0);
  for (int i = 0; i < Size; ++i)
    DrawAppImage(GetBattleShipsImages().Ship, static_cast<float>(BaseX + i * kBSCell), static_cast<float>(BaseY));
  if (isDestroyed && Line) {
    // The line starts disabled with sx 0 from PrepareLines. At a frame factor of 1 it takes about
    // 100 draws to reach full length, and AreLinesCrossed holds back the end of the game until
    // then.
    Line->Enable();
    float sx = Line->TFR->sx + 0.01f * FrameFactor();
    if (sx > 1) sx = 1;
    Line->TFR->sx = sx;
  }
  platform::SetColor(255, 255, 255);
}

// Draws at xx, yy, the top-left corner in pixels; half a cell is added because the ship image is
// centred on its handle.
void TBSShip::DrawHover() {
  platform::SetColor(0, 255, 0);
  for (int i = 0; i < Size; ++i) {
    const int cx = isPionowo ? xx : xx + i * kBSCell;
    const int cy = isPionowo ? yy + i * kBSCell : yy;
    DrawAppImage(GetBattleShipsImages().Ship, cx + kBSCell * 0.5f, cy + kBSCell * 0.5f);
  }
  platform::SetColor(255, 255, 255);
}

// Writes the ship into the board's cells without checking for room or overlap, so the caller tests
// the place first. Cells off the board are skipped. With no board, only the orientation, start
// cell, size in pixels and isPlaced are set, and xx and yy keep their values.
void TBSShip::PutToField(int row, int col, int vertical, const Ref<TBSPlayField>& board) {
  isPionowo = vertical;
  sr = row;
  sc = col;
  if (board) {
    xx = board->DrawX + col * kBSCell;
    yy = board->DrawY + row * kBSCell;
    // CellsFrom reads isPionowo, so the orientation has to be stored before this loop.
    for (const auto& [r, c] : CellsFrom(row, col))
      if (const Ref<TBSField> f = board->At(r, c)) f->Ship = RefTo(this);
  }
  isPlaced = 1;
  ww = vertical ? kBSCell : kBSCell * Size;
  hh = vertical ? kBSCell * Size : kBSCell;
}

void TBSShip::OnHit(int, int) {
  ++Hits;
  // A ship of size 3 sinks on its third hit. The isDestroyed test keeps the sinking sound to one
  // play.
  if (Hits == Size && !isDestroyed) {
    isDestroyed = 1;
    BattleShipsSounds::Play(BattleShipsSounds::kSunk);
  }
}

Ref<TBSShip> CreateShip(int player, int size, int dockX, int dockY) {
  Ref<TBSShip> ship = New<TBSShip>();
  ship->Player = player;
  ship->InitSize(size);
  ship->BaseX = dockX;
  ship->BaseY = dockY;
  return ship;
}

// ---- Cannons and cannonballs

void TBSCannonball::Update_Wait() {
  if (Now() >= WaitTime) State = 1;
}

void TBSCannonball::Update_Fly() {
  // The exact comparison works because per is clamped to 1 below. The ball is drawn once on the
  // target, and the next update lands the shot.
  if (per == 1) {
    State = 2;
    if (Target) {
      Target->Hit();
      // Hit leaves the cell's Ship in place, so it can still be read here. A sinking shot plays
      // the hit sound as well as the sunk sound from OnHit.
      BattleShipsSounds::Play(Target->Ship ? BattleShipsSounds::kHit : BattleShipsSounds::kSplash);
    }
    return;
  }
  per += 0.05f * FrameFactor();
  if (per > 1) per = 1;
  x = CubicBezier(x1, x2, mx1, mx2, per);
  y = CubicBezier(y1, y2, my1, my2, per);
  // Fades the ball in over the first tenth of the flight: per 0.05 gives an Alpha of 0.5.
  Alpha = per >= 0.1f ? 1.0f : per / 0.1f;
}

void TBSCannonball::Update_Hole() {
  // Alpha is clamped to 0 below, so the hole gets one last update at exactly 0 and is then
  // destroyed. Starting from 1 at a frame factor of 1, the fade takes about ten updates.
  if (Alpha == 0) {
    Destroy();
    return;
  }
  Alpha -= 0.1f * FrameFactor();
  if (Alpha < 0) Alpha = 0;
}

void TBSCannonball::Update() {
  switch (State) {
    case 0: Update_Wait(); break;
    case 1: Update_Fly(); break;
    default: Update_Hole(); break;
  }
}

void TBSCannonball::Draw() {
  // Destroy clears the cannon's reference to this ball, which may be the last one; keep holds the
  // object alive until Draw has finished reading its members.
  const Ref<TBSCannonball> keep = RefTo(this);
  Update();
  if (!Parent) return;  // destroyed by this update
  ResetMiniDrawState();
  platform::SetAlpha(Alpha);
  const BattleShipsImages& images = GetBattleShipsImages();
  if (State == 1)
    DrawAppImage(images.Ball, x, y);
  else if (State == 2)
    DrawAppImage(images.Hole, x, y);
  ResetMiniDrawState();
}

void TBSCannonball::Destroy() {
  TBSCannon* cannon = Parent;
  Parent = nullptr;
  Target = nullptr;
  // This frees the turn: isAnyCannonBall holds both sides back while the cannon has a ball. The
  // cells round a sunk ship are marked in the same call, before the next shot is chosen.
  if (cannon) cannon->CannonBall = nullptr;
  if (const Ref<TBattleShips>& screen = BattleShipsScreen())
    if (screen->Game) screen->Game->CleanDestroyedShips();
}

void TBSCannon::OnSetup() {
  Barrel = FindGameObject(u"Barrel");
  FirePoint = FindGameObject(u"FirePoint");
}

void TBSCannon::OnDraw() {
  if (CannonBall) CannonBall->Draw();
}

// Drops a ball in flight without landing it, so its shot hits nothing and no cells are marked.
void TBSCannon::OnFree() {
  if (CannonBall) CannonBall->Parent = nullptr;
  CannonBall = nullptr;
}

void TBSCannon::Fire(float tx, float ty, const Ref<TBSField>& target) {
  PlayAnim(Barrel, 0, 500);
  Ref<TBSCannonball> ball = New<TBSCannonball>();
  ball->x1 = FirePoint ? FirePoint->x : x;
  ball->y1 = FirePoint ? FirePoint->y : y;
  ball->x2 = tx;
  ball->y2 = ty;
  // The two middle points bend the path: the ball leaves level and comes in vertically. From (100,
  // 900) to (500, 500) they are (300, 900) and (500, 700).
  ball->mx1 = ball->x1 + (ball->x2 - ball->x1) / 2;
  ball->my1 = ball->y1;
  ball->mx2 = ball->x2;
  ball->my2 = ball->y1 + (ball->y2 - ball->y1) / 2;
  ball->x = ball->x1;
  ball->y = ball->y1;
  // The ball stays undrawn in state 0 for these 200 ms, while the barrel's animation has already
  // started.
  ball->WaitTime = Now() + 200;
  ball->State = 0;
  ball->Parent = this;
  ball->Target = target;
  // The old ball is cut off from the cannon first; its Destroy would otherwise clear CannonBall
  // and take the new ball with it.
  if (CannonBall) CannonBall->Parent = nullptr;
  CannonBall = ball;
  BattleShipsSounds::Play(BattleShipsSounds::kFire);
}

// ---- The rules

void TBattleShipGame::FreeShips() {
  for (auto& fleet : Ships) {
    for (const Ref<TBSShip>& ship : fleet)
      if (ship) ship->Free();
    fleet.clear();
  }
}

// Empties the boards' cells before letting the boards go, and drops HoverField, which would
// otherwise keep a cell of the old board alive.
void TBattleShipGame::FreeGame() {
  for (Ref<TBSPlayField>& board : Fields) {
    if (board) board->Free();
    board = nullptr;
  }
  HoverField = nullptr;
  FreeShips();
}

void TBattleShipGame::OnSetup() { OnPrepare(); }

// Serves setup and every later preparation: freeing first makes it repeatable, with no ships or
// marks carried over.
void TBattleShipGame::OnPrepare() {
  FreeGame();
  NewGame();
}

void TBattleShipGame::OnFree() { FreeGame(); }

// Builds both boards but only the fleet of side 0; Ships[1] stays empty, and AreShipsDestroyed
// counts an empty fleet as not sunk. Each ship of side 0 gets the cross line with its own index.
void TBattleShipGame::NewGame() {
  for (int side = 0; side < 2; ++side) {
    Fields[Z(side)] = New<TBSPlayField>();
    Fields[Z(side)]->SetPosition(kBoardX[Z(side)], kBoardY);
    Ships[Z(side)].clear();
  }
  const Ref<TBattleShips>& screen = BattleShipsScreen();
  for (int k = 0; k < kBSFleetCount; ++k) {
    Ref<TBSShip> ship = CreateShip(0, kBSFleet[Z(k)], kDockX[0], 200 + 64 * (k + 1));
    if (screen) ship->Line = screen->Lines[0][Z(k)];
    Ships[0].push_back(ship);
  }
  RandomizeShips(0);
  State = kPlacing;
  Moves = 0;
}

int TBattleShipGame::isPositionValid(int row, int col) { return OnBoard(row, col) ? 1 : 0; }

Ref<TBSField> TBattleShipGame::GetFieldValid(int row, int col, int side) {
  if (side < 0 || side > 1 || !Fields[Z(side)]) return nullptr;
  return Fields[Z(side)]->At(row, col);
}

// Checks the cell and its eight neighbours, which keeps a gap of one cell between ships, corners
// included. Neighbours off the board count as free, so at (0, 0) only four cells matter.
int TBattleShipGame::isFieldFree(int row, int col, int side) {
  for (int dr = -1; dr <= 1; ++dr)
    for (int dc = -1; dc <= 1; ++dc) {
      const Ref<TBSField> f = GetFieldValid(row + dr, col + dc, side);
      if (f && f->Ship) return 0;
    }
  return 1;
}

int TBattleShipGame::isShipPositionOk(int row, int col, int vertical, int size, int side) {
  for (int i = 0; i < size; ++i) {
    const int r = vertical ? row + i : row, c = vertical ? col : col + i;
    if (!isPositionValid(r, c) || !isFieldFree(r, c, side)) return 0;
  }
  return 1;
}

// Draws an orientation and a start cell until one fits, and gives up on the time limit or the
// number of tries. On false the ship is not placed, but ships placed earlier remain on the board.
bool TBattleShipGame::RandomizeShipPosition(const Ref<TBSShip>& ship, int side) {
  const int64_t start = platform::Millisecs();
  for (int tries = 0; tries < kMaxTries; ++tries) {
    const int v = platform::Rand(0, 1);
    const int r = platform::Rand(0, BSLastStartRow(ship->Size, v));
    const int c = platform::Rand(0, BSLastStartCol(ship->Size, v));
    if (platform::Millisecs() - start > kGameRandomLimitMs) return false;
    if (isShipPositionOk(r, c, v, ship->Size, side)) {
      ship->PutToField(r, c, v, Fields[Z(side)]);
      return true;
    }
  }
  return false;
}

void TBattleShipGame::SetPreRandom(int side) {
  for (int k = 0; k < kBSFleetCount && k < static_cast<int>(Ships[Z(side)].size()); ++k)
    Ships[Z(side)][Z(k)]->PutToField(kPreset[Z(k)].r, kPreset[Z(k)].c, kPreset[Z(k)].v, Fields[Z(side)]);
}

void TBattleShipGame::RandomizeShips(int side) {
  for (const Ref<TBSShip>& ship : Ships[Z(side)]) {
    if (RandomizeShipPosition(ship, side)) continue;
    // The ships already placed at random must leave the board first, as the preset places the
    // whole fleet again and would mix with them.
    Fields[Z(side)]->Clear();
    SetPreRandom(side);
    return;
  }
}

void TBattleShipGame::DrawFields() {
  // The key works only while the CheatsOn hook is set and returns true. Board 1 shows its ships
  // regardless.
  const int cheat = GetMiniGamesSeams().CheatsOn && GetMiniGamesSeams().CheatsOn() && platform::KeyDown(kKeyShowFleet);
  if (Fields[0]) Fields[0]->Draw(cheat ? 1 : 0);
  if (Fields[1]) Fields[1]->Draw(1);
}

void TBattleShipGame::DrawShips() {
  for (auto& fleet : Ships)
    for (const Ref<TBSShip>& ship : fleet)
      if (ship) ship->Draw();
  ResetMiniDrawState();
}

void TBattleShipGame::DrawHover() {
  if (State != kPlayer || !HoverField) return;
  platform::SetColor(0, 0, 0);
  platform::SetAlpha(0.5f);
  const Ref<TAppImage>& single = GetBattleShipsImages().Single;
  // Adding the handle cancels the image's own offset, so its top-left corner falls on the cell's
  // corner.
  if (single)
    DrawAppImage(single, static_cast<float>(HoverField->x + single->GetHandleX()),
                 static_cast<float>(HoverField->y + single->GetHandleY()));
  platform::SetAlpha(1);
  platform::SetColor(255, 255, 255);
}

void TBattleShipGame::OnDraw() {
  DrawFields();
  DrawHover();
  DrawShips();
}

void TBattleShipGame::Update_Begin() {
  // While the screen fades in, the fade is the current screen: a pop-up opened now would be lost
  // with it, and the game would start without the player's fleet.
  const Ref<TBattleShips>& screen = BattleShipsScreen();
  if (screen && GetCurrentScreen().Get() != screen.Get()) return;
  // State moves on before the pop-up opens, so a later update does not open it again. With no
  // pop-up the game goes straight on to the draw for the first turn.
  State = kDrawFirst;
  if (const Ref<TBattleShips_PutShips>& put = BattleShipsPutShipsPopUp()) ShowPopUp(put);
}

void TBattleShipGame::Update_Start() {
  const Ref<TBattleShips>& screen = BattleShipsScreen();
  // The number drawn is used as the State itself, so 1 and 2 must stay the values of the two turn
  // states.
  State = platform::Rand(1, 2);
  Moves = kBSShotsPerTurn;
  const int caption = State == kEnemy ? 0 : 1;
  if (State == kEnemy) MoveTime = Now() + kEnemyPause;
  if (screen && screen->PlayerCaption[Z(caption)]) {
    screen->PlayerCaption[Z(caption)]->Enable();
    screen->ShowPlayerCaption(caption);
  }
}

void TBattleShipGame::Update_Player() {
  // Cleared first so that no cell stays highlighted while a ball is in the air or the game is
  // ending.
  HoverField = nullptr;
  const Ref<TBattleShips>& screen = BattleShipsScreen();
  if (screen && screen->isAnyCannonBall()) return;
  // No turn once a fleet is sunk: the end waits only for the crossing lines.
  if (AreShipsDestroyed(0) || AreShipsDestroyed(1)) return;
  if (Fields[0]) HoverField = Fields[0]->GetHoverField();
  // Reached only after the ball is gone, so the last shot has landed and faded before the turn
  // passes.
  if (Moves == 0) {
    SwitchPlayer();
    return;
  }
  if (HoverField && Mouse::Hit(1)) Fire(HoverField, 0);
}

void TBattleShipGame::Update_Enemy() {
  const Ref<TBattleShips>& screen = BattleShipsScreen();
  if (screen && screen->isAnyCannonBall()) return;
  // The pause and the ball must both be over. MoveTime is set again after each shot, which spaces
  // the shots of one turn.
  if (Now() <= MoveTime) return;
  if (AreShipsDestroyed(0) || AreShipsDestroyed(1)) return;
  if (Moves == 0) {
    SwitchPlayer();
    return;
  }
  MakeMove();
  MoveTime = Now() + kEnemyPause;
}

void TBattleShipGame::OnUpdate() {
  CheckGameOver();
  switch (State) {
    case kPlacing: Update_Begin(); break;
    case kDrawFirst: Update_Start(); break;
    case kPlayer: Update_Player(); break;
    case kEnemy: Update_Enemy(); break;
    default: break;
  }
}

// An empty fleet is not a sunk one; without this test a side with no ships yet would lose at once.
int TBattleShipGame::AreShipsDestroyed(int side) {
  if (Ships[Z(side)].empty()) return 0;
  for (const Ref<TBSShip>& ship : Ships[Z(side)])
    if (!ship->isDestroyed) return 0;
  return 1;
}

// A missing screen or line counts as crossed, so the game can still end without them.
int TBattleShipGame::AreLinesCrossed(int side) {
  const Ref<TBattleShips>& screen = BattleShipsScreen();
  if (!screen) return 1;
  for (const Ref<TGameObject>& line : screen->Lines[Z(side)])
    if (line && line->TFR->sx < 1) return 0;
  return 1;
}

int TBattleShipGame::isAnyShipToBeDestroyed(int side) { return AreShipsDestroyed(side) ? 0 : 1; }

void TBattleShipGame::CheckGameOver() {
  // Once the end is shown the game is over: the reward is paid once.
  if (State == kOver || State == kPlacing) return;
  if (AreShipsDestroyed(0) && AreLinesCrossed(0)) {
    // State changes before the pop-up opens, so the next update cannot win or lose a second time.
    State = kOver;
    Win();
  } else if (AreShipsDestroyed(1) && AreLinesCrossed(1)) {
    State = kOver;
    Lose();
  }
}

int TBattleShipGame::isPositionNotHit(int side, int row, int col) {
  const Ref<TBSField> f = GetFieldValid(row, col, side);
  return f && !f->isHit ? 1 : 0;
}

// Looks at the real ships, hit or not, and is 0 for an empty cell or one off the board.
int TBattleShipGame::isAnyShipAtPositionButNotThisShip(int side, int row, int col, const Ref<TBSShip>& ship) {
  const Ref<TBSField> f = GetFieldValid(row, col, side);
  return f && f->Ship && f->Ship.Get() != ship.Get() ? 1 : 0;
}

int TBattleShipGame::isPositionCloseToOtherShip(int side, int row, int col, const Ref<TBSShip>& ship) {
  for (int dr = -1; dr <= 1; ++dr)
    for (int dc = -1; dc <= 1; ++dc)
      if (isAnyShipAtPositionButNotThisShip(side, row + dr, col + dc, ship)) return 1;
  return 0;
}

int TBattleShipGame::isPositionDimOnList(int row, int col, const std::vector<Ref<TDim>>& list) {
  for (const Ref<TDim>& d : list)
    if (Row(d) == row && Col(d) == col) return 1;
  return 0;
}

void TBattleShipGame::Fire(const Ref<TBSField>& field, int side) {
  if (!field) return;
  // The shot is spent when fired, not when it lands; the turn still waits for the ball before it
  // sees Moves at 0.
  --Moves;
  const Ref<TBattleShips>& screen = BattleShipsScreen();
  if (screen && screen->PlayerCannon[Z(side)])
    screen->PlayerCannon[Z(side)]->Fire(field->GetMidX(), field->GetMidY(), field);
  else
    field->Hit();  // no cannon to fly from: the shot lands at once
}

Ref<TDim> TBattleShipGame::GetFirstHitPoint(int side, const Ref<TBSShip>& ship) {
  for (int r = 0; r < kBSRows; ++r)
    for (int c = 0; c < kBSCols; ++c) {
      const Ref<TBSField> f = GetFieldValid(r, c, side);
      if (f && f->isHit && f->Ship.Get() == ship.Get()) return Cell(r, c);
    }
  return nullptr;
}

std::vector<Ref<TDim>> TBattleShipGame::GetDimsOfHits(int side, const Ref<TBSShip>& ship) {
  std::vector<Ref<TDim>> hits;
  for (int r = 0; r < kBSRows; ++r)
    for (int c = 0; c < kBSCols; ++c) {
      const Ref<TBSField> f = GetFieldValid(r, c, side);
      if (f && f->isHit && f->Ship.Get() == ship.Get()) hits.push_back(Cell(r, c));
    }
  return hits;
}

// With one hit the direction is unknown, so the four cells beside it are candidates. Cells
// touching another ship are dropped, even where that ship has not been hit, because no part of
// this ship can lie there. The list may come out empty.
void TBattleShipGame::AddPotentialPoints_Single(int side, const Ref<TBSShip>& ship, std::vector<Ref<TDim>>& list) {
  const Ref<TDim> first = GetFirstHitPoint(side, ship);
  if (!first) return;
  static constexpr int kAround[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
  for (const auto& d : kAround) {
    const int r = Row(first) + d[0], c = Col(first) + d[1];
    if (isPositionValid(r, c) && isPositionNotHit(side, r, c) && !isPositionCloseToOtherShip(side, r, c, ship))
      list.push_back(Cell(r, c));
  }
}

// Adds the cells above and below each hit, except those that are hits themselves. Hits at (3, 5)
// and (4, 5) give (2, 5) and (5, 5). Cells already shot as water can still be in the list;
// AroundCandidates removes them.
void TBattleShipGame::AddPotentialPoints_Vertical(int side, const Ref<TBSShip>& ship, std::vector<Ref<TDim>>& list) {
  const std::vector<Ref<TDim>> hits = GetDimsOfHits(side, ship);
  for (const Ref<TDim>& h : hits)
    for (int dr : {-1, 1}) {
      const int r = Row(h) + dr, c = Col(h);
      if (isPositionValid(r, c) && !isPositionDimOnList(r, c, hits)) list.push_back(Cell(r, c));
    }
}

void TBattleShipGame::AddPotentialPoints_Horizontal(int side, const Ref<TBSShip>& ship, std::vector<Ref<TDim>>& list) {
  const std::vector<Ref<TDim>> hits = GetDimsOfHits(side, ship);
  for (const Ref<TDim>& h : hits)
    for (int dc : {-1, 1}) {
      const int r = Row(h), c = Col(h) + dc;
      if (isPositionValid(r, c) && !isPositionDimOnList(r, c, hits)) list.push_back(Cell(r, c));
    }
}

namespace {

// The candidates of the aim around a damaged ship, less those already shot.
std::vector<Ref<TDim>> AroundCandidates(TBattleShipGame& game, const Ref<TBSShip>& ship) {
  std::vector<Ref<TDim>> list;
  // From the second hit on, the aim follows the ship's real orientation, so it tries only the two
  // ends of the line.
  if (ship->Hits == 1)
    game.AddPotentialPoints_Single(1, ship, list);
  else if (ship->isPionowo)
    game.AddPotentialPoints_Vertical(1, ship, list);
  else
    game.AddPotentialPoints_Horizontal(1, ship, list);
  std::erase_if(list, [&](const Ref<TDim>& d) { return !game.isPositionNotHit(1, Row(d), Col(d)); });
  return list;
}

// Takes the first in fleet order, so one damaged ship is finished before another is aimed at.
Ref<TBSShip> FirstDamaged(const std::vector<Ref<TBSShip>>& fleet) {
  for (const Ref<TBSShip>& ship : fleet)
    if (ship->Hits > 0 && !ship->isDestroyed) return ship;
  return nullptr;
}

}  // namespace

// Lists the cells the computer would choose from, without firing: around a damaged ship first,
// then, if that gives none, every cell still good for fire. MakeMove follows the same order, so a
// change to one belongs in the other.
std::vector<Ref<TDim>> TBattleShipGame::EnemyCandidates() {
  if (const Ref<TBSShip> damaged = FirstDamaged(Ships[1])) {
    std::vector<Ref<TDim>> list = AroundCandidates(*this, damaged);
    if (!list.empty()) return list;
  }
  std::vector<Ref<TDim>> list;
  if (!Fields[1]) return list;
  for (int r = 0; r < kBSRows; ++r)
    for (int c = 0; c < kBSCols; ++c)
      if (Fields[1]->isFieldGoodForFire(r, c)) list.push_back(Cell(r, c));
  return list;
}

void TBattleShipGame::Enemy_ShootAroundTheShip(const Ref<TBSShip>& ship) {
  const std::vector<Ref<TDim>> list = AroundCandidates(*this, ship);
  if (list.empty()) {
    Enemy_MakeRandomMove();
    return;
  }
  // Rand includes both ends: with 4 cells it gives 1 to 4, hence indices 0 to 3. The list must not
  // be empty here.
  const Ref<TDim>& pick = list[Z(platform::Rand(1, static_cast<int>(list.size())) - 1)];
  Fire(GetFieldValid(Row(pick), Col(pick), 1), 1);
}

void TBattleShipGame::Enemy_MakeRandomMove() {
  std::vector<Ref<TDim>> list;
  if (Fields[1])
    for (int r = 0; r < kBSRows; ++r)
      for (int c = 0; c < kBSCols; ++c)
        if (Fields[1]->isFieldGoodForFire(r, c)) list.push_back(Cell(r, c));
  // No cell left to shoot: the computer passes its shot.
  if (list.empty()) {
    // Giving up all remaining shots lets Update_Enemy switch the turn; with Moves left above 0 the
    // computer would try again without end.
    Moves = 0;
    return;
  }
  const Ref<TDim>& pick = list[Z(platform::Rand(1, static_cast<int>(list.size())) - 1)];
  Fire(GetFieldValid(Row(pick), Col(pick), 1), 1);
}

void TBattleShipGame::MakeMove() {
  if (AreShipsDestroyed(0) || AreShipsDestroyed(1)) return;
  if (const Ref<TBSShip> damaged = FirstDamaged(Ships[1]))
    Enemy_ShootAroundTheShip(damaged);
  else
    Enemy_MakeRandomMove();
}

// Both captions are enabled because only the starting side's was enabled so far. Caption 0 belongs
// to the computer's turn and caption 1 to the player's, and one slides in as the other goes.
void TBattleShipGame::SwitchPlayer() {
  Moves = kBSShotsPerTurn;
  const Ref<TBattleShips>& screen = BattleShipsScreen();
  if (screen)
    for (const Ref<TGameObject>& caption : screen->PlayerCaption)
      if (caption) caption->Enable();
  if (State == kPlayer) {
    State = kEnemy;
    MoveTime = Now() + kEnemyPause;
    if (screen) {
      screen->ShowPlayerCaption(0);
      screen->HidePlayerCaption(1);
    }
  } else if (State == kEnemy) {
    State = kPlayer;
    if (screen) {
      screen->ShowPlayerCaption(1);
      screen->HidePlayerCaption(0);
    }
  }
}

// Marks the 3 by 3 cells around each part of a sunk ship as shot, since no other ship can be
// there. A one-cell ship at (0, 0) marks (0, 0), (0, 1), (1, 0) and (1, 1).
void TBattleShipGame::CleanDestroyedShips() {
  for (int side = 0; side < 2; ++side) {
    if (!Fields[Z(side)]) continue;
    for (int r = 0; r < kBSRows; ++r)
      for (int c = 0; c < kBSCols; ++c) {
        const Ref<TBSField> f = Fields[Z(side)]->At(r, c);
        if (!f || !f->Ship || !f->Ship->isDestroyed) continue;
        for (int dr = -1; dr <= 1; ++dr)
          for (int dc = -1; dc <= 1; ++dc)
            if (const Ref<TBSField> n = Fields[Z(side)]->At(r + dr, c + dc)) n->isHit = 1;
      }
  }
}

void TBattleShipGame::Win() {
  const Ref<TMiniSummary>& summary = MiniSummaryPopUp();
  if (!summary) return;
  summary->SetMiniGame(BattleShipsScreen(), u"Battleships");
  ShowPopUp(summary);
}

void TBattleShipGame::Lose() {
  const Ref<TMiniLose>& lose = MiniLosePopUp();
  if (!lose) return;
  lose->Source = BattleShipsScreen();
  ShowPopUp(lose);
}

// ---- The screen

void TBattleShips::OnSetup() {
  BattleShipsImages& images = GetBattleShipsImages();
  images.Field = LoadAppImage(BaseDir + u"Mini_Battleships/Field.png");
  images.Point = LoadAppImage(BaseDir + u"Mini_Battleships/Point.png");
  images.Ship = LoadAppImage(BaseDir + u"Mini_Battleships/Ship.png");
  images.Hit = LoadAppImage(BaseDir + u"Mini_Battleships/Hit.png");
  images.Single = LoadAppImage(BaseDir + u"Mini_Battleships/Single.png");
  images.Ball = LoadAppImage(BaseDir + u"Mini_BattleShips/Ball.png");
  images.Hole = LoadAppImage(BaseDir + u"Mini_BattleShips/Hole.png");
  // The first group is drawn at the middle of a cell or at the ball's position, so it needs
  // centred handles; the board and the hover frame are placed by their top-left corner.
  for (const Ref<TAppImage>* centred : {&images.Point, &images.Ship, &images.Hit, &images.Ball, &images.Hole})
    MidHandleAppImage(*centred);
  for (const Ref<TAppImage>* corner : {&images.Field, &images.Single}) SetAppImageHandle(*corner, 0, 0);

  Game = Cast<TBattleShipGame>(FindGameObject(u"Game"));
  PlayerCaption[0] = FindGameObject(u"Player0Turn");
  PlayerCaption[1] = FindGameObject(u"Player1Turn");
  PlayerCannon[0] = Cast<TBSCannon>(FindGameObject(u"Cannon1"));
  PlayerCannon[1] = Cast<TBSCannon>(FindGameObject(u"Cannon2"));
  MovesLabel = Cast<TUILabel>(FindGameObject(u"MovesValue"));
  for (int side = 0; side < 2; ++side) {
    // Lines are numbered from 1 in the screen's data and from 0 here: ship 0 of side 1 uses
    // "Line1" in "CrossLines1". A missing group leaves its entries null.
    const Ref<TGameObject> lines = FindGameObject(u"CrossLines" + platform::IntToString(side));
    for (int k = 0; k < kBSFleetCount; ++k)
      Lines[Z(side)][Z(k)] = lines ? lines->FindGameObject(u"Line" + platform::IntToString(k + 1)) : Ref<TGameObject>();
  }
  OnSetupGameBase();
}

void TBattleShips::PrepareLines() {
  for (auto& side : Lines)
    for (const Ref<TGameObject>& line : side)
      if (line) {
        // Length 0 matters as much as the hiding: a line left at 1 from an earlier game would
        // count as already crossed.
        line->Disable();
        line->TFR->sx = 0;
      }
}

void TBattleShips::PrepareCaptions() {
  for (const Ref<TGameObject>& caption : PlayerCaption)
    if (caption) caption->Disable();
}

void TBattleShips::PrepareFields() {
  // A disabled board is not drawn at all, so the player's board stays off the screen until
  // something enables it.
  if (Game && Game->Fields[1]) Game->Fields[1]->Disable();
}

void TBattleShips::OnPrepare() {
  PrepareLines();
  PrepareCaptions();
  PrepareFields();
  PrepareTime();
  // Holds the tutorial question back for a second after the screen is prepared.
  wt = AppTime() + 1000;
}

void TBattleShips::OnUpdate() {
  if (AppTime() > wt) AskTutorialOnce();
  UpdateLabels();
  UpdateTime();
}

void TBattleShips::UpdateLabels() {
  if (MovesLabel && Game) MovesLabel->SetText(platform::IntToString(Game->Moves));
}

void TBattleShips::ShowPlayerCaption(int index) { PlayAnim(PlayerCaption[Z(index)], 0, kCaptionMs); }

void TBattleShips::HidePlayerCaption(int index) { PlayAnim(PlayerCaption[Z(index)], 1, kCaptionMs); }

// A ball counts from the moment of firing, through its wait and flight, until its hole has faded.
int TBattleShips::isAnyCannonBall() {
  for (const Ref<TBSCannon>& cannon : PlayerCannon)
    if (cannon && cannon->CannonBall) return 1;
  return 0;
}

// ---- Start-up

Ref<TBattleShips>& BattleShipsScreen() {
  static Ref<TBattleShips> screen;
  return screen;
}

void RegisterBattleShipsClasses() {
  TBSField::StaticClass();
  TBSPlayField::StaticClass();
  TBSShip::StaticClass();
  TBSCannonball::StaticClass();
  TBSCannon::StaticClass();
  TBattleShipGame::StaticClass();
  TBattleShips::StaticClass();
  TBSFieldEditor::StaticClass();
  TBattleShips_PutShips::StaticClass();
}

// Covers only the three kinds of object registered as prototypes; the screen and the pop-up are
// created directly by the functions below.
void RegisterBattleShipsPrototypes() {
  RegisterPrototype(New<TBattleShipGame>());
  RegisterPrototype(New<TBSCannon>());
  RegisterPrototype(New<TBSFieldEditor>());
}

void CreateBattleShips() {
  // Stored before Init, so code that Init reaches already finds the screen through
  // BattleShipsScreen.
  BattleShipsScreen() = New<TBattleShips>();
  BattleShipsScreen()->Init(201, u"Mini_BattleShips");
}

void CreateBattleShipsPutShips() {
  BattleShipsPutShipsPopUp() = New<TBattleShips_PutShips>();
  BattleShipsPutShipsPopUp()->Init(150, u"Mini_BattleshipsPutShips");
}
