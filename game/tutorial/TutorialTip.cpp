/*
 * Runs one tutorial tip and animates what it shows over the board. Starting a tip resets its
 * objects, then starts them at once or after a wait that the tip's drawing watches; each draw
 * passes the panel's alpha on before the objects move and paint. Hiding sends the fades toward
 * zero and moves the profile's tutorial step on. Highlights split their work: drawing the tip
 * advances the fade and pulse, while the board's tile drawing paints the rectangle. Cells are
 * stored as row and column, and are judged on the level's current colour layer each time they are
 * asked about.
 */
#include "game/tutorial/TutorialTip.h"

#include <algorithm>
#include <cmath>

#include "engine/core/system/AppTime.h"
#include "game/durezez/DurezezLevel.h"
#include "game/durezez/DurezezSettings.h"
#include "game/durezez/DurezezTile.h"
#include "game/maingame/MainGame.h"
#include "gamebase/profiles/Profile.h"
#include "platform/Draw.h"

QT_REGISTER_CLASS(TTutorialObject, Object) { c.Field("Alpha", &TTutorialObject::Alpha); }
QT_REGISTER_CLASS(TTutorialTile, TTutorialObject) {}
QT_REGISTER_CLASS(TTutorialTileLighter, TTutorialTile) {
  c.Field("a", &TTutorialTileLighter::a);
  c.Field("dA", &TTutorialTileLighter::dA);
  c.Field("Pulse", &TTutorialTileLighter::Pulse);
  c.Field("dPulse", &TTutorialTileLighter::dPulse);
}
QT_REGISTER_CLASS(TTutorialTileLighter2, TTutorialTileLighter) {}
QT_REGISTER_CLASS(TTutorialTileLighter3, TTutorialTileLighter) {}
QT_REGISTER_CLASS(TTutorialArrow, TTutorialObject) {
  c.Field("Rot", &TTutorialArrow::Rot);
  c.Field("x", &TTutorialArrow::x);
  c.Field("y", &TTutorialArrow::y);
}
QT_REGISTER_CLASS(TTutorialWariantLine, Object) {
  c.Field("x1", &TTutorialWariantLine::x1);
  c.Field("y1", &TTutorialWariantLine::y1);
  c.Field("x2", &TTutorialWariantLine::x2);
  c.Field("y2", &TTutorialWariantLine::y2);
  c.Field("isAtDown", &TTutorialWariantLine::isAtDown);
  c.Field("xBow", &TTutorialWariantLine::xBow);
  c.Field("Bow", &TTutorialWariantLine::Bow);
}
QT_REGISTER_CLASS(TTutorialSingleWariant, Object) {
  c.Field("a", &TTutorialSingleWariant::a);
  c.Field("dA", &TTutorialSingleWariant::dA);
}
QT_REGISTER_CLASS(TTutorialWariantSwitcher, TTutorialObject) {
  c.Field("CurrWariantId", &TTutorialWariantSwitcher::CurrWariantId);
}
QT_REGISTER_CLASS(TTutorialTip, Object) {
  c.Field("Id", &TTutorialTip::Id);
  c.Field("Line", &TTutorialTip::Line);
  c.Field("Name", &TTutorialTip::Name);
  c.Field("Text", &TTutorialTip::Text);
  c.Field("WaitTime", &TTutorialTip::WaitTime);
  c.Field("TilesAreToBeShow", &TTutorialTip::TilesAreToBeShow);
}

namespace {

constexpr float kDeg = 3.14159265358979f / 180.0f;
// The core is half as wide as the rim, which leaves 1.75 of dark edge on either side of the light
// line.
constexpr float kArcRimWidth = 7, kArcCoreWidth = 3.5f, kArcAlpha = 0.95f;

// value moves toward target by step without passing it.
void Approach(float& value, float target, float step) {
  // The clamp lands exactly on target, and PulseOn's equality test relies on that: 0.98 with a
  // step of 0.05 becomes 1, not 1.03.
  if (value < target)
    value = std::min(target, value + step);
  else if (value > target)
    value = std::max(target, value - step);
}

// A pulse that runs between 0 and 1, turning back at each end.
void PulseOn(float& pulse, float& target, float step) {
  // After ResetLook a highlight has pulse and target both 0, so the first call turns the target to
  // 1 and the pulse starts to rise. With a step of 0.05 one way takes about 20 calls.
  if (pulse == target) target = target == 0.0f ? 1.0f : 0.0f;
  Approach(pulse, target, step);
}

Ref<TDim> CellDim(int row, int col) {
  Ref<TDim> d = New<TDim>();
  // x and y are board indexes here, unlike the rectangles from CellRect, which hold drawing
  // coordinates.
  d->x = static_cast<float>(row);
  d->y = static_cast<float>(col);
  return d;
}

// The rectangle of the cell on layer 0; an empty one outside the board.
Ref<TDim> CellRect(int row, int col) {
  Ref<TDim> d = New<TDim>();
  if (Ref<TDurezezTile> t = TutorialTileAt(0, row, col)) {
    // The width serves for both sides. Layer 0 supplies only the position; whether the cell is
    // done is judged on the current layer by CellDone.
    const auto w = static_cast<float>(t->Width());
    d->SetData(t->x, t->y, w, w);
  }
  return d;
}

int CurrLayer() {
  Ref<TDurezezLevel> level = TutorialCurrLevel();
  return level ? level->CurrColor : 0;
}

int CellDone(int row, int col) {
  Ref<TDurezezTile> t = TutorialTileAt(CurrLayer(), row, col);
  // A cell without a tile counts as not done, so a tip that names a cell outside the board cannot
  // pass AllTilesDone.
  return t && t->isDone() ? 1 : 0;
}

void FillRect(const Ref<TDim>& d, int red, int green, int blue, float alpha) {
  // CellRect gives an empty rectangle for a cell outside the board, and this test drops it before
  // any drawing state is touched.
  if (!d || d->w <= 0) return;
  platform::SetBlend(platform::kAlphaBlend);
  platform::SetAlpha(alpha);
  platform::SetColor(red, green, blue);
  platform::SetScale(1, 1);
  platform::SetRotation(0);
  platform::DrawRect(d->x, d->y, d->w, d->h);
}

}  // namespace

// ---- The board

Ref<TDurezezLevel> TutorialCurrLevel() {
  // The play screen's level comes first. The fallback may leave no level at all, which
  // TutorialTileAt and CurrLayer both check for.
  if (MainGame() && MainGame()->Level) return MainGame()->Level;
  return GetCurrentDurezezLevel();
}

Ref<TDurezezTile> TutorialTileAt(int layer, int row, int col) {
  Ref<TDurezezLevel> level = TutorialCurrLevel();
  return level ? level->TileAt(layer, row, col) : nullptr;
}

// ---- Cells and highlights

TTutorialTile::TTutorialTile() : TilePos(New<TDim>()) {}
int TTutorialTile::GetR() const { return platform::FloatToInt(TilePos->x); }
int TTutorialTile::GetC() const { return platform::FloatToInt(TilePos->y); }
int TTutorialTile::isDone() { return CellDone(GetR(), GetC()); }

TTutorialTileLighter::TTutorialTileLighter() : Dim(New<TDim>()) {}

String TTutorialTileLighter::ToString() {
  return platform::IntToString(GetR()) + u", " + platform::IntToString(GetC());
}

void TTutorialTileLighter::OnTipStart() {
  // The rectangle is taken once, at the start of the tip, so the tiles must have their places by
  // then; a tile moved later does not take its highlight along.
  Dim = CellRect(GetR(), GetC());
  a = 0;
  dA = 1;
}

// Only the target changes here. The fade itself needs further Draw calls to bring a down to 0.
void TTutorialTileLighter::OnTipHide() { dA = 0; }

void TTutorialTileLighter::ResetLook() { a = dA = Pulse = dPulse = 0; }

void TTutorialTileLighter::Draw() {
  const float step = 0.05f * FrameFactor();
  PulseOn(Pulse, dPulse, step);
  // A done cell fades out even while the tip stays up. Draw never raises dA again, so the
  // highlight does not come back by itself if the cell is undone.
  if (isDone()) dA = 0;
  Approach(a, dA, step);
}

// With a and Alpha both 1 the fill runs from 0.2 at Pulse 0 to 0.5 at Pulse 1. Both terms carry a
// factor a, so a highlight that has not started yet is invisible.
float TTutorialTileLighter::FillAlpha() { return 0.3f * std::sin(90.0f * Pulse * kDeg) * a + a * 0.2f * Alpha; }

void TTutorialTileLighter::FillColor(int& red, int& green, int& blue) { red = 0, green = 255, blue = 0; }

void TTutorialTileLighter::DrawTile() {
  int red = 0, green = 0, blue = 0;
  FillColor(red, green, blue);
  FillRect(Dim, red, green, blue, FillAlpha());
}

void TTutorialTileLighter2::SetMyColor() {}
// A steady veil, at most half opaque: Pulse is left out, but the inherited Draw still fades a in
// and out.
float TTutorialTileLighter2::FillAlpha() { return 0.5f * Alpha * a; }
void TTutorialTileLighter2::FillColor(int& red, int& green, int& blue) { red = green = blue = 0; }
void TTutorialTileLighter3::SetMyColor() {}
float TTutorialTileLighter3::FillAlpha() { return 0.5f * Alpha * a; }
void TTutorialTileLighter3::FillColor(int& red, int& green, int& blue) { red = 255, green = 0, blue = 0; }

// ---- Arrow

void TTutorialArrow::ResetLook() {
  Pulse = 0;
  dPulse = 1;
}

void TTutorialArrow::Draw() {
  // The pulse advances before the picture is tested for, so it keeps running while no arrow
  // picture is loaded.
  PulseOn(Pulse, dPulse, 0.02f * FrameFactor());
  const Ref<TAppImage>& arrow = TutorialArrowImage();
  if (!arrow) return;
  // The cosine turns Pulse 0 to 1 into a swing from 1 to -1, slowing at both ends. At Rot 0 the
  // arrow goes from 16 pixels right of x, through x, to 16 left of it, while its height scale goes
  // from 1 through 0.9 to 0.8.
  const float swing = std::cos(180.0f * Pulse * kDeg);
  platform::SetBlend(platform::kAlphaBlend);
  platform::SetAlpha(Alpha);
  platform::SetRotation(static_cast<float>(Rot));
  platform::SetScale(1.0f, 0.9f + 0.1f * swing);
  platform::SetColor(255, 255, 255);
  const float rot = static_cast<float>(Rot) * kDeg;
  DrawAppImage(arrow, static_cast<float>(x) + swing * std::cos(rot) * 16.0f,
               static_cast<float>(y) + swing * std::sin(rot) * 16.0f);
  // Rotation and scale are drawing state that outlasts this call, so they are put back for
  // whatever is drawn next.
  platform::SetRotation(0);
  platform::SetScale(1, 1);
}

// ---- Guide arcs and placements

void TTutorialWariantLine::Draw(float alpha) {
  const float fx1 = static_cast<float>(x1), fx2 = static_cast<float>(x2);
  const float fy1 = static_cast<float>(y1), fy2 = static_cast<float>(y2);
  // y grows downward, so an arc on the bottom edge must bend by a negative amount to go into its
  // row.
  const float inward = static_cast<float>(isAtDown == 1 ? -Bow : Bow);
  // The share of the way it keeps level: past the numbers the margin leaves no room to bend.
  const float level = fx2 != fx1 ? std::clamp((static_cast<float>(xBow) - fx1) / (fx2 - fx1), 0.0f, 1.0f) : 0.0f;
  auto px = [&](float t) { return fx1 + (fx2 - fx1) * t; };
  // Then it leaves its row's edge without a kink and swings deepest two thirds of the way, coming
  // back onto its run.
  auto py = [&](float t) {
    // The second test also keeps the division below from dividing by zero when the level part
    // fills the whole way. With x1 = 100, x2 = 200 and xBow = 140, level is 0.4, so t = 0.8 gives
    // u = 2/3, the deepest point.
    if (t <= level || level >= 1.0f) return fy1;
    const float u = (t - level) / (1.0f - level);
    // 6.75 scales the curve so that its peak is exactly Bow: at u = 2/3, 6.75 * 4/9 * 1/3 = 1. The
    // bow term is 0 at both ends, so the arc still ends on (x2, y2).
    return fy1 + (fy2 - fy1) * u + inward * 6.75f * u * u * (1.0f - u);
  };
  platform::SetBlend(platform::kAlphaBlend);
  platform::SetRotation(0);
  platform::SetScale(1, 1);
  // A dark rim under a light core, wide and nearly opaque: over the light covered tiles and the
  // dark clue corner alike it reads as a drawn guide, not as a scratch on the board.
  for (int pass = 0; pass < 2; ++pass) {
    // The rim must go first, or it would cover the core.
    if (pass == 0) {
      platform::SetColor(0, 0, 0);
      platform::SetLineWidth(kArcRimWidth);
    } else {
      platform::SetColor(255, 255, 255);
      platform::SetLineWidth(kArcCoreWidth);
    }
    for (int i = 1; i <= 50; ++i) {
      // Both ends come from the same formula, so neighbouring segments of the 50 meet without a
      // gap.
      const float t = static_cast<float>(i) * 0.02f, t0 = static_cast<float>(i - 1) * 0.02f;
      // The arc fades in over its first fifth and out over its last: t = 0.1 and t = 0.9 both give
      // about 0.5, and the final segment is fully transparent.
      float envelope = 1.0f;
      if (t < 0.2f)
        envelope = t / 0.2f;
      else if (t > 0.8f)
        envelope = 1.0f - (t - 0.8f) / 0.2f;
      platform::SetAlpha(alpha * envelope * kArcAlpha);
      platform::DrawLine(px(t0), py(t0), px(t), py(t));
    }
  }
  // Back to width 1, so lines drawn later do not inherit the core's width.
  platform::SetLineWidth(1);
}

void TTutorialSingleWariant::OnTipStart() {
  // Cleared first because a tip can start again; the rectangles keep the order of TilesDims.
  Dim.clear();
  for (const Ref<TDim>& cell : TilesDims)
    Dim.push_back(CellRect(platform::FloatToInt(cell->x), platform::FloatToInt(cell->y)));
  a = 0;
  dA = 1;
}

// The switcher draws only its current placement, so a and Pulse stand still while another one
// shows. A placement fades in the first time and later returns at the strength it had reached.
void TTutorialSingleWariant::Draw(TTutorialWariantSwitcher& switcher, float alpha) {
  const float step = 0.05f * FrameFactor();
  PulseOn(Pulse, dPulse, step);
  Approach(a, dA, step);
  const float fill = 0.3f * std::sin(90.0f * Pulse * kDeg) * a + a * 0.2f * alpha;
  for (size_t i = 0; i < Dim.size(); ++i)
    if (!switcher.isTileDone(static_cast<int>(i))) FillRect(Dim[i], 0, 255, 0, fill);
  for (const Ref<TTutorialWariantLine>& line : Lines) line->Draw(a * alpha);
}

int TTutorialWariantSwitcher::isDone() {
  // A switcher without must-be-done cells counts as done at once.
  for (size_t i = 0; i < ForDoneDims.size(); ++i)
    if (!isTileDone(static_cast<int>(i))) return 0;
  return 1;
}

int TTutorialWariantSwitcher::isTileAvailable(int, int row, int col) {
  for (const Ref<TDim>& cell : ForDoneDims)
    if (platform::FloatToInt(cell->x) == row && platform::FloatToInt(cell->y) == col) return 1;
  return 0;
}

int TTutorialWariantSwitcher::isTileDone(int i) {
  if (i < 0 || i >= static_cast<int>(ForDoneDims.size())) return 0;
  // Asked afresh, so a level set after the tip started is the one judged.
  const Ref<TDim>& cell = ForDoneDims[static_cast<size_t>(i)];
  return CellDone(platform::FloatToInt(cell->x), platform::FloatToInt(cell->y));
}

void TTutorialWariantSwitcher::OnTipStart() {
  // Emptied before refilling, or a restarted tip would list its tiles twice.
  ForDone.clear();
  for (const Ref<TDim>& cell : ForDoneDims)
    ForDone.push_back(TutorialTileAt(CurrLayer(), platform::FloatToInt(cell->x), platform::FloatToInt(cell->y)));
  CurrWariantId = 0;
  // Without placements this stays null and Draw paints nothing.
  CurrWariant = Wariants.empty() ? nullptr : Wariants[0];
  NextWariant = AppTime() + 1500;
  for (const Ref<TTutorialSingleWariant>& v : Wariants) v->OnTipStart();
  a = 0;
  dA = 1;
}

void TTutorialWariantSwitcher::OnTipHide() {
  dA = 0;
  // The target is set on each placement, not just the current one, because Draw may still switch
  // to the next during the fade.
  for (const Ref<TTutorialSingleWariant>& v : Wariants) v->dA = 0;
}

void TTutorialWariantSwitcher::ResetLook() {
  a = dA = 0;
  CurrWariantId = 0;
  CurrWariant = nullptr;
  for (const Ref<TTutorialSingleWariant>& v : Wariants) v->a = v->dA = v->Pulse = v->dPulse = 0;
}

void TTutorialWariantSwitcher::Draw() {
  const int64_t now = AppTime();
  if (now > NextWariant && !Wariants.empty()) {
    // Counting from now, not from the missed time, makes a long pause cost one switch instead of a
    // quick run through several.
    NextWariant = now + 1500;
    // The remainder wraps the index: with three placements, 2 is followed by 0.
    CurrWariantId = (CurrWariantId + 1) % static_cast<int>(Wariants.size());
    CurrWariant = Wariants[static_cast<size_t>(CurrWariantId)];
  }
  if (CurrWariant) CurrWariant->Draw(*this, Alpha);
}

// ---- The tip

void TTutorialTip::LoadTxt(const Ref<TTxtFile>& file) { Text = GetTxtLine(file, Line); }

void TTutorialTip::Start() {
  // While it waits its highlights are drawn already (with the board's tiles): dark, as the first
  // time, not lit as they were left when the level was restarted.
  for (const Ref<TTutorialObject>& o : Objects) o->ResetLook();
  // A WaitTime of 500 at application time 10000 sets Time to 10500, and the first Draw at or after
  // that starts the objects.
  if (WaitTime != 0)
    Time = AppTime() + WaitTime;
  else
    StartNow();
}

void TTutorialTip::StartNow() {
  for (const Ref<TTutorialObject>& o : Objects) o->OnTipStart();
  // The hook runs after the objects have started, so what it changes in them is not overwritten by
  // their OnTipStart.
  OnStart();
}

void TTutorialTip::Draw(float alpha) {
  if (Time != 0) {
    if (AppTime() < Time) return;
    // Cleared before starting, so the start happens once; the objects are then drawn in this same
    // call.
    Time = 0;
    StartNow();
  }
  for (const Ref<TTutorialObject>& o : Objects) {
    // Alpha has to be set before Update and Draw. Highlights also keep it for DrawTile, which
    // receives no alpha of its own.
    o->Alpha = alpha;
    o->Update();
    o->Draw();
  }
}

void TTutorialTip::Hide() {
  for (const Ref<TTutorialObject>& o : Objects) o->OnTipHide();
  // Each call moves the tutorial one step on, so a tip must be hidden once per showing. Without a
  // profile the step stays, but the fades and OnHide still run; OnHide already sees the new step.
  if (CurrentProfile) CurrentProfile->TutorialState += 1;
  OnHide();
}

int TTutorialTip::NamesTile(int row, int col) {
  // Arrows and switchers fail the cast, so a placement's cells are not found here.
  for (const Ref<TTutorialObject>& o : Objects)
    if (Ref<TTutorialTile> t = Cast<TTutorialTile>(o))
      if (t->GetR() == row && t->GetC() == col) return 1;
  return 0;
}

int TTutorialTip::AllTilesDone() {
  // Switchers are passed over too; their cells are judged by their own isDone.
  for (const Ref<TTutorialObject>& o : Objects)
    if (Ref<TTutorialTile> t = Cast<TTutorialTile>(o))
      if (!t->isDone()) return 0;
  return 1;
}

int TTutorialTip::isTileAvailable_SHOW(int, int row, int col) {
  // This and the hammer's gate below mirror each other: with TilesAreToBeShow at 1 a named cell
  // may be uncovered but not hit, at 0 the reverse. The colour argument plays no part in either.
  return TilesAreToBeShow == 0 ? 0 : NamesTile(row, col);
}

int TTutorialTip::isTileAvailable_BRAKE(int, int row, int col) {
  return TilesAreToBeShow == 1 ? 0 : NamesTile(row, col);
}

// ---- Makers

namespace {
// T must be creatable without arguments and have a TilePos, as TTutorialTile and the highlights
// derived from it do.
template <class T>
Ref<T> MakeTile(int row, int col) {
  Ref<T> t = New<T>();
  t->TilePos = CellDim(row, col);
  return t;
}
std::vector<Ref<TDim>> Cells(const std::vector<TutorialCell>& cells) {
  std::vector<Ref<TDim>> out;
  for (const TutorialCell& c : cells) out.push_back(CellDim(c.row, c.col));
  return out;
}
}  // namespace

Ref<TTutorialTileLighter> CreateTutorialTileLighter(int row, int col) { return MakeTile<TTutorialTileLighter>(row, col); }
Ref<TTutorialTileLighter2> CreateTutorialTileLighter2(int row, int col) {
  return MakeTile<TTutorialTileLighter2>(row, col);
}
Ref<TTutorialTileLighter3> CreateTutorialTileLighter3(int row, int col) {
  return MakeTile<TTutorialTileLighter3>(row, col);
}
Ref<TTutorialTile> CreateTutorialTile(int row, int col) { return MakeTile<TTutorialTile>(row, col); }

// The rotation is in degrees: 0 swings the arrow along x, 90 along y.
Ref<TTutorialArrow> CreateTutorialArrow(int x, int y, int rotation) {
  Ref<TTutorialArrow> a = New<TTutorialArrow>();
  a->x = x;
  a->y = y;
  a->Rot = rotation;
  return a;
}

Ref<TTutorialWariantLine> CreateTutorialWariantLine(int x1, int y1, int x2, int y2, int isAtDown, int xBow, int bow) {
  Ref<TTutorialWariantLine> l = New<TTutorialWariantLine>();
  l->x1 = x1, l->y1 = y1, l->x2 = x2, l->y2 = y2;
  l->isAtDown = isAtDown;
  l->xBow = xBow, l->Bow = bow;
  return l;
}

Ref<TTutorialSingleWariant> CreateTutorialSingleWariant(const std::vector<TutorialCell>& cells,
                                                        const std::vector<Ref<TTutorialWariantLine>>& lines) {
  // Only rows and columns are stored, so a placement can be built before any board exists; its
  // OnTipStart turns them into rectangles.
  Ref<TTutorialSingleWariant> v = New<TTutorialSingleWariant>();
  v->TilesDims = Cells(cells);
  v->Lines = lines;
  return v;
}

Ref<TTutorialWariantSwitcher> CreateTutorialWariantSwitcher(const std::vector<Ref<TTutorialSingleWariant>>& variants,
                                                            const std::vector<TutorialCell>& mustBeDone) {
  Ref<TTutorialWariantSwitcher> s = New<TTutorialWariantSwitcher>();
  s->Wariants = variants;
  s->ForDoneDims = Cells(mustBeDone);
  for (const Ref<TTutorialSingleWariant>& v : variants) v->ForDoneDims = s->ForDoneDims;
  return s;
}

// ---- The list

std::vector<Ref<TTutorialTip>>& TutorialTips() {
  // Created on the first call, so it is ready whenever other start-up code asks. Callers get the
  // list itself, and their changes show everywhere.
  static std::vector<Ref<TTutorialTip>> tips;
  return tips;
}

Ref<TAppImage>& TutorialArrowImage() {
  // Null until a picture is assigned through this reference; TTutorialArrow::Draw checks for that.
  static Ref<TAppImage> arrow;
  return arrow;
}

Ref<TTutorialTip> FindTutorialTip(int id) {
  for (const Ref<TTutorialTip>& t : TutorialTips())
    if (t->Id == id) return t;
  return nullptr;
}

String TutorialTipIdsToString() {
  String out;
  for (const Ref<TTutorialTip>& t : TutorialTips()) {
    // The space goes in only between ids, so 3, 7 and 12 give "3 7 12" and an empty list gives an
    // empty string, forms that TutorialTipsFromString can read back.
    if (!out.empty()) out += u" ";
    out += platform::IntToString(t->Id);
  }
  return out;
}

std::vector<Ref<TTutorialTip>> TutorialTipsFromString(StringView text) {
  std::vector<Ref<TTutorialTip>> out;
  size_t start = 0;
  // For "3 7" the pieces start at 0 and 2; start then becomes 4, past the size of 3, and the loop
  // ends. Empty text takes one pass with an empty piece.
  while (start <= text.size()) {
    size_t end = text.find(u' ', start);
    if (end == StringView::npos) end = text.size();
    const StringView piece = text.substr(start, end - start);
    // Doubled, leading or trailing spaces produce empty pieces, which are skipped. An id written
    // twice adds its tip twice.
    if (!piece.empty())
      if (Ref<TTutorialTip> t = FindTutorialTip(platform::ToInt(piece))) out.push_back(t);
    start = end + 1;
  }
  return out;
}
