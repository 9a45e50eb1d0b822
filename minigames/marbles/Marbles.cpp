/*
 * Runs a marble game on a grid: the player picks a marble, sends it along a free route to an empty
 * cell, and five or more of one colour in a row or column vanish for points. The screen loads the
 * images and forwards its Next button; the game object owns cells, marbles and score. An update
 * does one thing at a time, first shrinking, then moving, then clicks, while drawing a marble
 * advances its growing and pulsing. A finished move goes to CheckMatch, which either starts a
 * removal or calls MoveMade for new marbles, and that ends the game when too few cells are free. A
 * cell and its marble point at each other, so both links must change together.
 */
#include "minigames/marbles/Marbles.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "engine/core/appcore/MainLoop.h"
#include "engine/core/datafiles/Folders.h"
#include "engine/core/objects/Factory.h"
#include "engine/core/system/AppTime.h"
#include "engine/core/system/Mouse.h"
#include "platform/Draw.h"
#include "platform/Input.h"
#include "platform/Random.h"

QT_REGISTER_CLASS(TKulka, Object) {
  c.Field("id", &TKulka::id);
  c.Field("ScaleX", &TKulka::ScaleX);
  c.Field("ShowPer", &TKulka::ShowPer);
  c.Field("isDestroying", &TKulka::isDestroying);
}
QT_REGISTER_CLASS(TKulkiField, Object) {
  c.Field("Kulka", &TKulkiField::Kulka);
  c.Field("r", &TKulkiField::r);
  c.Field("c", &TKulkiField::c);
  c.Field("Astar", &TKulkiField::Astar);
}
QT_REGISTER_CLASS(TMovingKulka, Object) {
  c.Field("Kulka", &TMovingKulka::Kulka);
  c.Field("MovePer", &TMovingKulka::MovePer);
}
QT_REGISTER_CLASS(TSuperKulkiNext, TGameObject) {}
QT_REGISTER_CLASS(TSuperKulkiGame, TGameObject) {
  c.Field("Picked", &TSuperKulkiGame::Picked);
  c.Field("MovingKulka", &TSuperKulkiGame::MovingKulka);
  c.Field("Score", &TSuperKulkiGame::Score);
  c.Field("Matched", &TSuperKulkiGame::Matched);
}
QT_REGISTER_CLASS(TMiniSuperKulki, TMiniScoreGame) {
  c.Field("Game", &TMiniSuperKulki::Game);
  c.Field("ButtonNext", &TMiniSuperKulki::ButtonNext);
}

namespace {

// With the developer cheats on, holding D stops new marbles.
constexpr int kKeyNoNewMarbles = 68;
// Animation progress per unit of frame factor: at a factor of 1, a change from 0 to 1 takes about
// 20 frames.
constexpr float kStep = 0.05f;
constexpr float kDegToRad = 3.14159265358979f / 180.0f;

// Converts to an array index. A negative value would wrap to a huge one, so check the range before
// calling.
size_t Z(int i) { return static_cast<size_t>(i); }

// Moves v toward target by step without overshooting.
float Toward(float v, float target, float step) {
  if (v < target) return std::min(target, v + step);
  if (v > target) return std::max(target, v - step);
  return v;
}

// Row and column offsets: left, up, right, down. Diagonals are missing, so a marble cannot slip
// between two that touch at a corner. The order also decides between equally short routes.
constexpr std::array<std::pair<int, int>, 4> kNeighbours = {{{0, -1}, {-1, 0}, {0, 1}, {1, 0}}};

}  // namespace

// Shared by all marbles and indexed by a marble's id; the entries are empty until the screen's
// OnSetup loads them.
std::array<Ref<TAppImage>, kKulkiColours>& KulkiImages() {
  static std::array<Ref<TAppImage>, kKulkiColours> images;
  return images;
}

// ---- Marbles

Ref<TKulka> CreateKulka() {
  Ref<TKulka> k = New<TKulka>();
  k->id = platform::Rand(0, kKulkiColours - 1);
  return k;
}

// Drops only the link to the cell and leaves the cell as it is, unlike Destroy, which also empties
// it.
void TKulka::Free() { Tile = nullptr; }

// The clamp at 0 makes the exact comparison below reliable. Once the size is 0 the marble leaves
// its cell, and the game's UpdateDestroying then recognises it by its null Tile.
void TKulka::UpdateDestroying() {
  ScaleX = std::max(0.0f, ScaleX - kStep * FrameFactor());
  ScaleY = ScaleX;
  if (ScaleX == 0) Destroy();
}

void TKulka::Destroy() {
  // The cell may hold the last other reference; without this one, emptying the cell could delete
  // the marble while the method still runs.
  const Ref<TKulka> keep = RefTo(this);
  if (Tile && Tile->Kulka.Get() == this) Tile->Kulka = nullptr;
  Tile = nullptr;
}

// Chooses one of three sizes: pulsing while picked, full once shown, otherwise growing in. A
// marble under removal is left alone, because UpdateDestroying then owns its scale.
void TKulka::Update(const TKulka* hover, const TKulka* picked) {
  if (isDestroying) return;
  const float step = kStep * FrameFactor();
  dHoverPer = hover == this ? 1.0f : 0.0f;
  HoverPer = Toward(HoverPer, dHoverPer, step);
  if (picked == this) {
    // ClickTile sets both values to 0, so the first update after a pick turns the target to 1
    // here. Later turns happen just below, when the progress reaches its target.
    if (PickedPer == dPickedPer) dPickedPer = dPickedPer == 0 ? 1.0f : 0.0f;
    const float next = Toward(PickedPer, dPickedPer, step);
    PickedPer = next;
    if (PickedPer == dPickedPer) dPickedPer = dPickedPer == 0 ? 1.0f : 0.0f;
    // Swings between 1.05 and 0.95: progress 0 gives cos 0 and 1.05, 0.5 gives cos 180 and 0.95,
    // and 1 gives 1.05 again.
    ScaleX = 1 + std::cos(360.0f * (1 - PickedPer) * kDegToRad) * 0.05f;
  } else if (ShowPer >= 1) {
    ScaleX = 1;
  } else {
    ShowPer += step;
    if (ShowPer >= 1) {
      // Fully grown counts as arrived, so lines are looked for now. ShowPer is already 1, so this
      // runs once per marble; the 1 passed on says that finding no line must not bring more
      // marbles.
      ShowPer = 1;
      if (Tile && Tile->Game) Tile->Game->CheckMatch(Tile->r, Tile->c, 1);
    }
    ScaleX = std::sin(90.0f * ShowPer * kDegToRad);
  }
  ScaleY = ScaleX;
}

void TKulka::Draw(const TKulka* hover, const TKulka* picked, float px, float py) {
  const Ref<TKulka> keep = RefTo(this);
  // Animation advances with drawing, not with the game's update. This call can reach CheckMatch
  // and start a removal, which is why the marble holds a reference to itself above.
  Update(hover, picked);
  if (id < 0 || id >= kKulkiColours) return;
  const Ref<TAppImage>& image = KulkiImages()[Z(id)];
  ResetMiniDrawState();
  platform::SetScale(ScaleX, ScaleY);
  DrawAppImage(image, px, py);
  if (HoverPer != 0) {
    platform::SetBlend(platform::kLightBlend);
    platform::SetAlpha(std::sin(90.0f * HoverPer * kDegToRad) * 0.3f);
    DrawAppImage(image, px, py);
  }
  ResetMiniDrawState();
}

// Skips Update, so an announced marble does not start growing until it lies on the board and is
// drawn there.
void TKulka::DrawAsNext(float px, float py) {
  if (id < 0 || id >= kKulkiColours) return;
  ResetMiniDrawState();
  DrawAppImage(KulkiImages()[Z(id)], px, py);
}

// ---- Cells

void TKulkiField::Free() {
  if (Kulka) Kulka->Free();
  Kulka = nullptr;
  Game = nullptr;
}

// Sets both links but does not clear a cell the marble lay in before; the caller must have taken
// it out first.
void TKulkiField::PutKulka(const Ref<TKulka>& kulka) {
  Kulka = kulka;
  if (kulka) kulka->Tile = this;
}

void TKulkiField::Draw(const TKulka* hover, const TKulka* picked) {
  if (const Ref<TKulka> k = Kulka) k->Draw(hover, picked, static_cast<float>(x), static_cast<float>(y));
}

int TKulkiField::isHover() const {
  // The cell's x and y are its centre, matching the images, whose handle is set to their middle.
  return Mouse::InRect(x - kKulkiCell / 2, y - kKulkiCell / 2, kKulkiCell - 1, kKulkiCell - 1);
}

// ---- A marble on its way

Ref<TMovingKulka> CreateMovingKulka(const Ref<TKulka>& kulka, std::vector<Ref<TKulkiField>> way,
                                    const Ref<TKulkiField>& target, TSuperKulkiGame* game) {
  Ref<TMovingKulka> m = New<TMovingKulka>();
  m->Kulka = kulka;
  m->Game = game;
  m->Target = target;
  // Lifts the marble off the board for the trip: its cell becomes free at once, and the board no
  // longer draws it, so the moving object's Draw has to.
  if (kulka && kulka->Tile) {
    m->Last = RefTo(kulka->Tile);
    kulka->Tile->Kulka = nullptr;
    kulka->Tile = nullptr;
  }
  // Without a cell to start from, the first cell of the way serves as the start and is not
  // travelled to.
  if (!way.empty() && !m->Last) {
    m->Last = way.front();
    way.erase(way.begin());
  }
  m->Way = std::move(way);
  if (m->Last) {
    m->x = static_cast<float>(m->Last->x);
    m->y = static_cast<float>(m->Last->y);
  }
  return m;
}

void TMovingKulka::Free() {
  Kulka = nullptr;
  Game = nullptr;
  Target = WayPoint = Last = nullptr;
  Way.clear();
}

void TMovingKulka::GetNextWayPoint() {
  if (Way.empty()) {
    Destroy();
    return;
  }
  WayPoint = Way.front();
  Way.erase(Way.begin());
  MovePer = 0;
}

void TMovingKulka::Update() {
  const Ref<TMovingKulka> keep = RefTo(this);
  if (!WayPoint) {
    GetNextWayPoint();
    // An empty way makes GetNextWayPoint call Destroy, which clears Game; nothing of this trip may
    // be advanced after that.
    if (!Game) return;  // arrived
  } else if (MovePer != 0) {
    Last = WayPoint;
    WayPoint = nullptr;
  }
  MovePer = std::min(1.0f, MovePer + 0.02f * FrameFactor());
}

void TMovingKulka::Draw() {
  if (!Last || !Kulka) return;
  x = static_cast<float>(Last->x);
  y = static_cast<float>(Last->y);
  if (WayPoint) {
    x += (static_cast<float>(WayPoint->x) - x) * MovePer;
    y += (static_cast<float>(WayPoint->y) - y) * MovePer;
  }
  if (Kulka->id < 0 || Kulka->id >= kKulkiColours) return;
  ResetMiniDrawState();
  platform::SetScale(Kulka->ScaleX, Kulka->ScaleY);
  DrawAppImage(KulkiImages()[Z(Kulka->id)], x, y);
  ResetMiniDrawState();
}

void TMovingKulka::Destroy() {
  const Ref<TMovingKulka> keep = RefTo(this);
  // Game and Target are copied first because Free clears them, and the marble is put down before
  // Free drops it.
  TSuperKulkiGame* game = Game;
  const Ref<TKulkiField> target = Target;
  if (target) target->PutKulka(Kulka);
  Free();
  if (!game) return;
  // The trip must be cleared before CheckMatch, which may place new marbles or end the game. The 0
  // marks a player's move: without a line, new marbles follow.
  game->MovingKulka = nullptr;
  game->Picked = nullptr;
  if (target) game->CheckMatch(target->r, target->c, 0);
}

// ---- The announced marbles

void TSuperKulkiNext::OnDraw() {
  const Ref<TMiniSuperKulki>& screen = MiniSuperKulkiScreen();
  if (!screen || !screen->Game) return;
  // Here x and y are the top left corner, so each marble is shifted half a cell to its centre; the
  // second one lies one and a half cells to the right.
  for (int i = 0; i < kKulkiNext; ++i)
    if (const Ref<TKulka>& k = screen->Game->NextKulki[Z(i)])
      k->DrawAsNext(x + kKulkiCell / 2 + static_cast<float>(i * kKulkiCell), y + kKulkiCell / 2);
}

// ---- The rules

void TSuperKulkiGame::FreeGame() {
  for (auto& row : Tile)
    for (auto& f : row)
      if (f) f->Free();
  for (auto& k : NextKulki)
    if (k) k->Free();
  NextKulki = {};
  // A travelling marble lies in no cell, so the loop over the cells has not reached it.
  if (MovingKulka) {
    if (MovingKulka->Kulka) MovingKulka->Kulka->Free();
    MovingKulka->Free();
  }
  MovingKulka = nullptr;
  for (auto& k : DestroyingBalls) k->Free();
  DestroyingBalls.clear();
  Hover = nullptr;
  HoverKulka = nullptr;
  Picked = nullptr;
}

void TSuperKulkiGame::OnFree() { FreeGame(); }

// Derives each cell's centre from the game object's own position, with column along x and row
// along y. The idle update repeats it, so the cells follow the object if it moves.
void TSuperKulkiGame::PlaceTiles() {
  for (int i = 0; i < kKulkiRows; ++i)
    for (int j = 0; j < kKulkiCols; ++j) {
      TKulkiField& f = *Tile[Z(i)][Z(j)];
      f.x = static_cast<int>(x + static_cast<float>(j * kKulkiCell));
      f.y = static_cast<int>(y + static_cast<float>(i * kKulkiCell));
      f.r = i;
      f.c = j;
    }
}

void TSuperKulkiGame::NewKulkiGame() {
  for (int i = 0; i < kKulkiRows; ++i)
    for (int j = 0; j < kKulkiCols; ++j) {
      Tile[Z(i)][Z(j)] = New<TKulkiField>();
      Tile[Z(i)][Z(j)]->Game = this;
    }
  PlaceTiles();
  // Draws random cells until enough empty ones were found; a taken cell is simply drawn again.
  // kKulkiStart must not exceed the number of cells, or the loop would never end.
  for (int placed = 0; placed < kKulkiStart;) {
    const Ref<TKulkiField>& f = Tile[Z(platform::Rand(0, kKulkiRows - 1))][Z(platform::Rand(0, kKulkiCols - 1))];
    if (f->Kulka) continue;
    f->PutKulka(CreateKulka());
    ++placed;
  }
  CreateNextBalls();
  DestroyingBalls.clear();
  Matched = 0;
  Score = 0;
  isOver = 0;
}

void TSuperKulkiGame::OnPrepare() {
  // The old board's links are cut before new cells replace it, so every preparation starts a fresh
  // game.
  FreeGame();
  NewKulkiGame();
}

void TSuperKulkiGame::CreateNextBalls() {
  for (auto& k : NextKulki) k = CreateKulka();
}

void TSuperKulkiGame::ClickTile(const Ref<TKulkiField>& cell) {
  if (!cell) return;
  if (cell->Kulka) {
    // Clicking another marble moves the pick to it, and clicking the same one restarts its pulse.
    // An empty cell matters only while something is picked.
    if (Picked) Picked->PickedPer = 0;
    Picked = cell->Kulka;
    Picked->PickedPer = 0;
    Picked->dPickedPer = 0;
  } else if (Picked) {
    MoveTo(cell);
  }
}

void TSuperKulkiGame::MoveTo(const Ref<TKulkiField>& cell) {
  if (!Picked || !Picked->Tile) return;
  const Ref<TKulkiField> from = RefTo(Picked->Tile);
  std::vector<Ref<TKulkiField>> way = FindWay(from, cell);
  // With no free route the click does nothing and the marble stays picked, so the player can try
  // another cell.
  if (way.empty()) return;
  // The pulse may have stopped at any size, and the moving object draws with this scale for the
  // whole trip.
  Picked->ScaleX = Picked->ScaleY = 1;
  MovingKulka = CreateMovingKulka(Picked, std::move(way), cell, this);
}

void TSuperKulkiGame::OnDraw() {
  // These pointers are only compared with each marble, so it does no harm when a match found
  // during drawing clears Picked.
  const TKulka* hover = HoverKulka.Get();
  const TKulka* picked = Picked.Get();
  for (int i = 0; i < kKulkiRows; ++i)
    for (int j = 0; j < kKulkiCols; ++j)
      if (const Ref<TKulkiField> f = Tile[Z(i)][Z(j)]) f->Draw(hover, picked);
  if (const Ref<TMovingKulka> m = MovingKulka) m->Draw();
}

void TSuperKulkiGame::UpdateDestroying() {
  const std::vector<Ref<TKulka>> list = DestroyingBalls;
  for (const Ref<TKulka>& k : list) k->UpdateDestroying();
  std::erase_if(DestroyingBalls, [](const Ref<TKulka>& k) { return k->Tile == nullptr; });
}

void TSuperKulkiGame::OnUpdate() {
  // Cleared before the early returns, so nothing is highlighted or clickable while marbles shrink
  // or travel.
  Hover = nullptr;
  HoverKulka = nullptr;
  if (!Tile[0][0]) return;
  // Removal comes before movement and input, so no click or trip advances until the last marble of
  // a line is gone.
  if (!DestroyingBalls.empty()) {
    UpdateDestroying();
    return;
  }
  if (MovingKulka) {
    const Ref<TMovingKulka> m = MovingKulka;
    m->Update();
    return;
  }
  PlaceTiles();
  for (auto& row : Tile)
    for (auto& f : row)
      if (f->isHover()) Hover = f;
  if (Hover) HoverKulka = Hover->Kulka;
  if (Hover && !isOver && Mouse::Hit(1)) ClickTile(Hover);
}

// ---- The route search, breadth-first from the target

namespace {
// Shared by the search steps; FindWay empties it afterwards so that it keeps no cells alive.
std::deque<Ref<TKulkiField>>& Queue() {
  static std::deque<Ref<TKulkiField>> queue;
  return queue;
}
}  // namespace

void TSuperKulkiGame::AStar_Clear(const Ref<TKulkiField>& from, const Ref<TKulkiField>& to) {
  Queue().clear();
  for (auto& row : Tile)
    for (auto& f : row) f->Astar = 0;
  to->Astar = 1;
  // Labels are distances from the target, starting at 1; 0 means not reached. The start's -1
  // counts as not reached too, so the search can still label it.
  from->Astar = -1;
  Queue().push_back(to);
}

void TSuperKulkiGame::AStar_AddField(const Ref<TKulkiField>& cell, int dr, int dc, const Ref<TKulkiField>& from) {
  const Ref<TKulkiField> n = GetFieldByPos(cell, dr, dc);
  // Marbles block the way, except the one on the start cell, which is the marble to be moved. A
  // cell labelled already has its shortest distance and is not queued again.
  if (!n || (n->Kulka && n != from) || n->Astar >= 1) return;
  n->Astar = cell->Astar + 1;
  Queue().push_back(n);
}

// Cells leave the queue in order of distance, so when the start comes up its label is the
// shortest. An empty queue means that marbles wall it off.
bool TSuperKulkiGame::AStar_Fill(const Ref<TKulkiField>& from) {
  while (!Queue().empty()) {
    const Ref<TKulkiField> p = Queue().front();
    Queue().pop_front();
    if (p == from) return true;
    for (const auto& [dr, dc] : kNeighbours) AStar_AddField(p, dr, dc, from);
  }
  return false;
}

std::vector<Ref<TKulkiField>> TSuperKulkiGame::AStar_MakeRoute(const Ref<TKulkiField>& from) {
  // Walks downhill from the start to the target. If the start is labelled 4, the route takes cells
  // labelled 3, 2 and 1: three cells, without the start and with the target last.
  std::vector<Ref<TKulkiField>> route;
  Ref<TKulkiField> cur = from;
  int curStep = from->Astar;
  for (;;) {
    Ref<TKulkiField> best;
    for (const auto& [dr, dc] : kNeighbours) {
      const Ref<TKulkiField> n = GetFieldByPos(cur, dr, dc);
      if (!n || n->Astar <= 0 || n == from) continue;
      if (n->Astar == 1) {
        best = n;
        break;
      }
      // Only smaller labels qualify, so each step gets nearer and the loop must end. On a tie the
      // first in neighbour order wins.
      if (n->Astar < curStep && (!best || n->Astar < best->Astar)) best = n;
    }
    if (!best) return {};  // cannot happen on a filled search
    route.push_back(best);
    if (best->Astar == 1) return route;
    cur = best;
    curStep = best->Astar;
  }
}

std::vector<Ref<TKulkiField>> TSuperKulkiGame::FindWay(const Ref<TKulkiField>& from, const Ref<TKulkiField>& to) {
  if (!from || !to || from == to) return {};
  AStar_Clear(from, to);
  const bool found = AStar_Fill(from);
  Queue().clear();
  if (!found) return {};
  return AStar_MakeRoute(from);
}

Ref<TKulkiField> TSuperKulkiGame::GetFieldByPos(const Ref<TKulkiField>& cell, int dr, int dc) {
  if (!cell || !isPosValid(cell->r + dr, cell->c + dc)) return nullptr;
  return Tile[Z(cell->r + dr)][Z(cell->c + dc)];
}

int TSuperKulkiGame::isPosValid(int row, int col) {
  return row >= 0 && row < kKulkiRows && col >= 0 && col < kKulkiCols ? 1 : 0;
}

// ---- Lines

int TSuperKulkiGame::isMatch(const Ref<TKulkiField>& cell, const Ref<TKulka>& kulka) {
  return cell && cell->Kulka && kulka && cell->Kulka->id == kulka->id ? 1 : 0;
}

namespace {
void Walk(TSuperKulkiGame& g, const Ref<TKulka>& k, int dr, int dc, std::vector<Ref<TKulka>>& list) {
  // Collects equal marbles in one direction until an edge, an empty cell or another colour. The
  // starting marble itself is not added.
  if (!k || !k->Tile) return;
  Ref<TKulkiField> f = g.GetFieldByPos(RefTo(k->Tile), dr, dc);
  while (g.isMatch(f, k)) {
    list.push_back(f->Kulka);
    f = g.GetFieldByPos(f, dr, dc);
  }
}
}  // namespace

void TSuperKulkiGame::GetAllMatched_Up(const Ref<TKulka>& k, std::vector<Ref<TKulka>>& l) { Walk(*this, k, -1, 0, l); }
void TSuperKulkiGame::GetAllMatched_Down(const Ref<TKulka>& k, std::vector<Ref<TKulka>>& l) { Walk(*this, k, 1, 0, l); }
void TSuperKulkiGame::GetAllMatched_Left(const Ref<TKulka>& k, std::vector<Ref<TKulka>>& l) { Walk(*this, k, 0, -1, l); }
void TSuperKulkiGame::GetAllMatched_Right(const Ref<TKulka>& k, std::vector<Ref<TKulka>>& l) { Walk(*this, k, 0, 1, l); }

// Looks for lines through one cell. isNew is 0 after a player's move and 1 for a marble that has
// just grown in; only the former brings new marbles when no line is found.
void TSuperKulkiGame::CheckMatch(int row, int col, int isNew) {
  if (!isPosValid(row, col) || !Tile[Z(row)][Z(col)]) return;
  const Ref<TKulka> m = Tile[Z(row)][Z(col)]->Kulka;
  if (!m) return;
  std::vector<Ref<TKulka>> result;
  std::vector<Ref<TKulka>> line;
  GetAllMatched_Up(m, line);
  GetAllMatched_Down(m, line);
  // The marble itself is not in the list, so four others are needed for a line of five: three
  // above and one below are enough. Column and row are judged separately, so two in each make
  // nothing.
  if (line.size() > 3) result.insert(result.end(), line.begin(), line.end());
  line.clear();
  GetAllMatched_Left(m, line);
  GetAllMatched_Right(m, line);
  if (line.size() > 3) result.insert(result.end(), line.begin(), line.end());
  if (result.empty() && isNew == 0) {
    MoveMade();
    return;
  }
  if (result.size() < 4) return;
  // Added once, even when it belongs to both lines. A single line of five gives 5 matched and 25
  // points; a column and a row of five crossing here give 9 and 81.
  result.push_back(m);
  const int n = static_cast<int>(result.size());
  // A line made while others shrink joins the running removal; a marble already in it stays once.
  for (const Ref<TKulka>& k : result) {
    if (std::find(DestroyingBalls.begin(), DestroyingBalls.end(), k) != DestroyingBalls.end()) continue;
    k->isDestroying = 1;
    DestroyingBalls.push_back(k);
  }
  // A marble that grows in can complete a line containing the picked one, which must not be sent
  // on a move while it shrinks.
  if (Picked && Picked->isDestroying) Picked = nullptr;
  Matched += n;
  Score += n * n;
}

std::vector<Ref<TKulkiField>> TSuperKulkiGame::CountFreeTiles() {
  std::vector<Ref<TKulkiField>> free;
  for (auto& row : Tile)
    for (auto& f : row)
      if (f && !f->Kulka) free.push_back(f);
  return free;
}

void TSuperKulkiGame::MoveMade() {
  if (isOver) return;
  // Leaves before the free cells are counted, so holding the key also keeps the game from ending.
  if (GetMiniGamesSeams().CheatsOn && GetMiniGamesSeams().CheatsOn() && platform::KeyDown(kKeyNoNewMarbles)) return;
  std::vector<Ref<TKulkiField>> free = CountFreeTiles();
  // All announced marbles must fit. If exactly enough cells are free they fill the board, and the
  // game goes on until a later call finds too few.
  if (free.size() < static_cast<size_t>(kKulkiNext)) {
    Lose();
    return;
  }
  for (Ref<TKulka>& k : NextKulki) {
    const size_t at = Z(platform::Rand(0, static_cast<int>(free.size()) - 1));
    // The chosen cell leaves the list, so two marbles cannot land on one cell. The size check
    // above keeps the list from running empty during the loop.
    free[at]->PutKulka(k);
    free.erase(free.begin() + static_cast<std::ptrdiff_t>(at));
  }
  // Only after the placing, since the loop above still needs the marbles that were announced.
  CreateNextBalls();
}

void TSuperKulkiGame::NextPressed() {
  if (isIdle()) MoveMade();
}

void TSuperKulkiGame::Lose() {
  // Set first: from here on clicks on the board and further calls of MoveMade have no effect, even
  // if there is no summary to show.
  isOver = 1;
  Picked = nullptr;
  const Ref<TMiniSummary>& summary = MiniSummaryPopUp();
  if (!summary) return;
  summary->SetMiniGame(MiniSuperKulkiScreen(), u"Balls");
  ShowPopUp(summary);
}

// ---- The screen

void TMiniSuperKulki::OnSetup() {
  for (int i = 0; i < kKulkiColours; ++i) {
    Ref<TAppImage>& image = KulkiImages()[Z(i)];
    image = LoadAppImage(BaseDir + u"Mini_Balls/Sphere-" + platform::IntToString(i) + u".png");
    // Cells give their centre as the drawing position, and scaling has to work around the middle
    // of the image.
    MidHandleAppImage(image);
  }
  Game = Cast<TSuperKulkiGame>(FindGameObject(u"Game"));
  ButtonNext = Cast<TUILightButton>(FindGameObject(u"ButtonNext"));
  OnSetupScoreGame();
}

void TMiniSuperKulki::Interface() {
  const Ref<TGameObject> clicked = GetClickedUI();
  // The Next button is handled here and ends the step; other clicks go to the base for Menu,
  // Replay and Help.
  if (clicked && ButtonNext && clicked.Get() == ButtonNext.Get()) {
    if (Game) Game->NextPressed();
    return;
  }
  TMiniGameBase::Interface();
}

// One gold per marble removed. The score, which grows with the square of the line, does not affect
// the pay.
int TMiniSuperKulki::Reward() { return Game ? Game->Matched : 0; }

// ---- Start-up

Ref<TMiniSuperKulki>& MiniSuperKulkiScreen() {
  static Ref<TMiniSuperKulki> screen;
  return screen;
}

void RegisterMarblesClasses() {
  TKulka::StaticClass();
  TKulkiField::StaticClass();
  TMovingKulka::StaticClass();
  TSuperKulkiNext::StaticClass();
  TSuperKulkiGame::StaticClass();
  TMiniSuperKulki::StaticClass();
}

void RegisterMarblesPrototypes() {
  RegisterPrototype(New<TSuperKulkiGame>());
  RegisterPrototype(New<TSuperKulkiNext>());
}

void CreateMiniSuperKulki() {
  MiniSuperKulkiScreen() = New<TMiniSuperKulki>();
  // The name must equal the entry for this game in kMiniGameScreens, because a screen is found by
  // its name.
  MiniSuperKulkiScreen()->Init(202, u"Mini_Balls");
}
