/*
 * Plays a swap puzzle: a picture is cut into equal pieces, the pieces are exchanged in pairs, and
 * the player swaps two at a time until each is home. The picker passes its choice to the screen,
 * which loads the pieces and hands them to the game object. Two clicks there start a flight that
 * blocks other input until it lands and marks the pieces that are home. Once all are put, the full
 * picture fades in, a delay passes and the summary opens. The screen opens the picker whenever it
 * has no pieces and no pop-up is showing.
 */
#include "minigames/puzzles/Puzzles.h"

#include <algorithm>
#include <cmath>

#include "engine/core/appcore/MainLoop.h"
#include "engine/core/appcore/ScreenBinding.h"
#include "engine/core/datafiles/Folders.h"
#include "engine/core/objects/Factory.h"
#include "engine/core/system/AppError.h"
#include "engine/core/system/AppTime.h"
#include "engine/core/system/DeltaTime.h"
#include "engine/core/system/Mouse.h"
#include "engine/core/utils/Maths.h"
#include "platform/Draw.h"
#include "platform/Random.h"

QT_REGISTER_CLASS(TSinglePuzzle, Object) {
  c.Field("Width", &TSinglePuzzle::Width);
  c.Field("Height", &TSinglePuzzle::Height);
  c.Field("SourceX", &TSinglePuzzle::SourceX);
  c.Field("SourceY", &TSinglePuzzle::SourceY);
  c.Field("isPut", &TSinglePuzzle::isPut);
  c.Field("isEnabled", &TSinglePuzzle::isEnabled);
  c.Field("DrawX", &TSinglePuzzle::DrawX);
  c.Field("DrawY", &TSinglePuzzle::DrawY);
  c.Field("RealC", &TSinglePuzzle::RealC);
  c.Field("RealR", &TSinglePuzzle::RealR);
  c.Field("CurrC", &TSinglePuzzle::CurrC);
  c.Field("CurrR", &TSinglePuzzle::CurrR);
  c.Field("HoverA", &TSinglePuzzle::HoverA);
}
QT_REGISTER_CLASS(TPuzzleSet, Object) {}
QT_REGISTER_CLASS(TPuzzlePair, Object) {
  c.Field("per", &TPuzzlePair::per);
  c.Field("perSpeed", &TPuzzlePair::perSpeed);
}
QT_REGISTER_CLASS(TPuzzleGameObject, TGameObject) {
  c.Field("State", &TPuzzleGameObject::State);
  c.Field("StatePer", &TPuzzleGameObject::StatePer);
}
QT_REGISTER_CLASS(TMiniPickPuzzles, TPopUp) {
  c.Field("ButtonOK", &TMiniPickPuzzles::ButtonOK);
  c.Field("PickedSet", &TMiniPickPuzzles::PickedSet);
}
QT_REGISTER_CLASS(TMiniPuzzles, TMiniGameBase) {
  c.Field("PuzzleSet", &TMiniPuzzles::PuzzleSet);
  c.Field("PuzzleGame", &TMiniPuzzles::PuzzleGame);
}

namespace {

constexpr float kHoverStep = 0.05f;
constexpr float kFadeStep = 0.01f;
constexpr int kSummaryDelay = 2000;
constexpr float kShadowOffset = 8.0f;
constexpr float kPi = 3.14159265358979f;

float F(int n) { return static_cast<float>(n); }
size_t Z(int i) { return static_cast<size_t>(i); }

// Draws a raised edge, light at the top and left. The lines run through the last pixel inside the
// box: left 10 and width 80 end at 89.
void Bevel(int left, int top, int w, int h) {
  const float l = F(left), t = F(top), r = F(left + w - 1), b = F(top + h - 1);
  platform::SetColor(255, 255, 255);
  platform::DrawLine(l, t, r, t);
  platform::DrawLine(l, t, l, b);
  platform::SetColor(0, 0, 0);
  platform::DrawLine(r, t, r, b);
  platform::DrawLine(l, b, r, b);
  platform::SetColor(255, 255, 255);
}

}  // namespace

// ---- One piece

void TSinglePuzzle::Free() { Image = nullptr; }

// Derives the centre from the current cell; CurrC and CurrR count from 1. With StartX 100, Width
// 80 and CurrC 3, DrawX is 100 + 40 + 160 = 300. It has to run again whenever the cell changes.
void TSinglePuzzle::Place() {
  DrawX = StartX + Width / 2 + (CurrC - 1) * Width;
  DrawY = StartY + Height / 2 + (CurrR - 1) * Height;
}

// Cuts the piece's own rectangle out of the shared picture without scaling it; half the size as
// handle makes px, py the centre.
void TSinglePuzzle::DrawMyImage(float px, float py) {
  DrawAppImageRect(Image, px, py, F(Width), F(Height), F(SourceX), F(SourceY), F(Width), F(Height), Width / 2,
                   Height / 2);
}

void TSinglePuzzle::Draw() {
  Place();
  // A disabled piece is in flight and is drawn by its pair; its cell stays empty meanwhile.
  if (!isEnabled) return;
  platform::SetScale(1, 1);
  platform::SetAlpha(1);
  if (isPut)
    platform::SetColor(255, 255, 255);
  else
    platform::SetColor(180, 180, 180);
  DrawMyImage(F(DrawX), F(DrawY));
  if (HoverA != 0) {
    platform::SetColor(255, 255, 255);
    platform::SetBlend(platform::kLightBlend);
    platform::SetAlpha(HoverA * 0.4f);
    DrawMyImage(F(DrawX), F(DrawY));
  }
  platform::SetBlend(platform::kAlphaBlend);
  platform::SetColor(255, 255, 255);
  platform::SetAlpha(isPut ? 1.0f : 0.5f);
  if (!isPut) Bevel(DrawX - Width / 2, DrawY - Height / 2, Width, Height);
  platform::SetAlpha(1);
}

void TSinglePuzzle::DrawPicked() {
  // A flying piece is not in its place, so neither is its frame.
  if (!isEnabled) return;
  const float l = F(DrawX - Width / 2 - 2), t = F(DrawY - Height / 2 - 2);
  const float w = F(Width + 4), h = F(Height + 4);
  platform::SetAlpha(1);
  platform::SetBlend(platform::kAlphaBlend);
  platform::SetColor(255, 0, 0);
  platform::DrawRect(l, t, w, 2);
  platform::DrawRect(l, t + h - 2, w, 2);
  platform::DrawRect(l, t, 2, h);
  platform::DrawRect(l + w - 2, t, 2, h);
  platform::SetColor(255, 255, 255);
}

void TSinglePuzzle::Update() {
  if (isPut) {
    HoverA = dHoverA = 0;
    return;
  }
  HoverA = Approach(HoverA, dHoverA, kHoverStep);
}

// A piece that is put never reports the mouse, so it can neither be picked nor be swapped away
// again. PutCheck relies on this, as it sets isPut but does not clear it.
int TSinglePuzzle::isOver() {
  if (isPut) {
    HoverA = dHoverA = 0;
    return 0;
  }
  return Mouse::InRect(StartX + (CurrC - 1) * Width, StartY + (CurrR - 1) * Height, Width, Height);
}

void TSinglePuzzle::PutCheck() {
  if (CurrC == RealC && CurrR == RealR) isPut = 1;
}

// ---- The pieces of one picture

void TPuzzleSet::Free() {
  for (const Ref<TSinglePuzzle>& piece : Puzzles) piece->Free();
  Puzzles.clear();
  Image = nullptr;
}

void TPuzzleSet::Load(StringView url, int rows, int columns) {
  Free();
  // Set before anything can fail, so every early return leaves a reason for the warning in
  // SetPuzzleSet. A failed load leaves Puzzles empty, and that is what the caller tests.
  Problem = u"does not read as a picture";
  Image = LoadAppImage(url);
  if (!Image || rows < 1 || columns < 1) return;
  MidHandleAppImage(Image);
  const int pw = AppImageWidth(Image, 1), ph = AppImageHeight(Image, 1);
  if (pw > kPuzzlePictureWidth || ph > kPuzzlePictureHeight) {
    Problem = u"is " + platform::IntToString(pw) + u" x " + platform::IntToString(ph) + u", larger than the board's " +
              platform::IntToString(kPuzzlePictureWidth) + u" x " + platform::IntToString(kPuzzlePictureHeight);
    Image = nullptr;
    return;
  }
  // Whole-number division: a picture 1000 wide in 6 columns gives pieces of 166, and the last 4
  // pixels belong to no piece.
  const int w = pw / columns, h = ph / rows;
  if (w < 1 || h < 1) return;
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= columns; ++j) {
      Ref<TSinglePuzzle> piece = New<TSinglePuzzle>();
      piece->Image = Image;
      piece->Width = w;
      piece->Height = h;
      piece->SourceX = w * (j - 1);
      piece->SourceY = h * (i - 1);
      piece->RealR = piece->CurrR = i;
      piece->RealC = piece->CurrC = j;
      // Taken from the whole picture's size, so a piece at home lies over its own part of the
      // backdrop, which DrawBack centres on the same point.
      piece->StartX = kPuzzleBoardCentreX - pw / 2;
      piece->StartY = kPuzzleBoardCentreY - ph / 2;
      piece->Place();
      Puzzles.push_back(piece);
    }
  Randomize();
}

// Shuffles by swapping separate pairs. Load calls it while every piece is at home, so the two of a
// pair start on each other's place and neither is put.
void TPuzzleSet::Randomize() {
  std::vector<Ref<TSinglePuzzle>> left = Puzzles;
  // Removes a random piece from the copy, so no piece lands in two pairs. Two are taken in each of
  // size / 2 rounds, so the copy is never empty here.
  auto take = [&left] {
    const size_t k = Z(platform::Rand(0, static_cast<int>(left.size()) - 1));
    Ref<TSinglePuzzle> piece = left[k];
    left.erase(left.begin() + static_cast<std::ptrdiff_t>(k));
    return piece;
  };
  for (size_t n = Puzzles.size() / 2; n > 0; --n) {
    const Ref<TSinglePuzzle> a = take();
    const Ref<TSinglePuzzle> b = take();
    std::swap(a->CurrR, b->CurrR);
    std::swap(a->CurrC, b->CurrC);
  }
  for (const Ref<TSinglePuzzle>& piece : Puzzles) {
    piece->isPut = 0;
    piece->Place();
  }
}

int TPuzzleSet::AllPut() {
  // Without this a set with no pieces would count as finished.
  if (Puzzles.empty()) return 0;
  for (const Ref<TSinglePuzzle>& piece : Puzzles)
    if (!piece->isPut) return 0;
  return 1;
}

// ---- A swap in flight

void TPuzzlePair::Start() {
  for (const Ref<TSinglePuzzle>& piece : p) piece->Place();
  for (size_t k = 0; k < 2; ++k) {
    const TSinglePuzzle& from = *p[k];
    const TSinglePuzzle& to = *p[1 - k];
    x1[k] = F(from.DrawX);
    y1[k] = F(from.DrawY);
    x2[k] = F(to.DrawX);
    y2[k] = F(to.DrawY);
    // The first control point lies half-way across at height 0 and the second on the goal, so both
    // pieces swing up towards the top of the screen before they settle. For a flight from x = 100
    // to 300, mx1 is 200.
    mx1[k] = x1[k] + (x2[k] - x1[k]) / 2;
    my1[k] = 0;
    mx2[k] = x2[k];
    my2[k] = y2[k];
    x[k] = x1[k];
    y[k] = y1[k];
  }
  per = 0;
}

int TPuzzlePair::Update() {
  // The exact test works because min below clamps per to 1. Landing waits for the update after per
  // reaches 1, so the end position can be drawn first.
  if (per == 1) {
    Put();
    Free();
    return 1;
  }
  per = std::min(1.0f, per + perSpeed * FrameFactor());
  for (size_t k = 0; k < 2; ++k) {
    x[k] = CubicBezier(x1[k], x2[k], mx1[k], mx2[k], per);
    y[k] = CubicBezier(y1[k], y2[k], my1[k], my2[k], per);
  }
  return 0;
}

// The cells are swapped only on landing. PutCheck must follow the swap, since it compares the new
// cell with the home cell.
void TPuzzlePair::Put() {
  std::swap(p[0]->CurrR, p[1]->CurrR);
  std::swap(p[0]->CurrC, p[1]->CurrC);
  for (const Ref<TSinglePuzzle>& piece : p) {
    piece->PutCheck();
    piece->Place();
  }
}

void TPuzzlePair::Free() {
  for (const Ref<TSinglePuzzle>& piece : p)
    if (piece) piece->isEnabled = 1;
}

void TPuzzlePair::Draw() {
  // The shadow's distance follows half a sine wave: 0 at the start, 8 at per 0.5 and about 0 again
  // on landing, as if the piece were lifted and set down.
  const float d = std::sin(180.0f * per * kPi / 180.0f) * kShadowOffset;
  platform::SetBlend(platform::kAlphaBlend);
  platform::SetScale(1, 1);
  for (size_t k = 0; k < 2; ++k) {
    platform::SetColor(0, 0, 0);
    platform::SetAlpha(0.5f);
    p[k]->DrawMyImage(x[k] + d, y[k] + d);
    platform::SetColor(255, 255, 255);
    platform::SetAlpha(1);
    p[k]->DrawMyImage(x[k], y[k]);
  }
}

// ---- The rules

void TPuzzleGameObject::SetPuzzleSet(const Ref<TPuzzleSet>& set) {
  // A new set, or null to let go, also clears whatever belonged to the old one: the hover, the
  // pick, the flight and the win timer.
  PuzzleSet = set;
  HoverPuzzle = PickedPuzzle = nullptr;
  Pair = nullptr;
  State = kPlaying;
  StatePer = 0;
  WinTime = 0;
}

void TPuzzleGameObject::OnFree() { SetPuzzleSet(nullptr); }

void TPuzzleGameObject::MakePair(const Ref<TSinglePuzzle>& a, const Ref<TSinglePuzzle>& b) {
  Pair = New<TPuzzlePair>();
  Pair->p = {a, b};
  a->isEnabled = b->isEnabled = 0;
  Pair->Start();
}

// A first click picks, a click on the same piece lets go, and a click on another starts the swap.
// PickedPuzzle stays set during the flight; OnUpdate clears it on landing.
void TPuzzleGameObject::ClickPuzzle(const Ref<TSinglePuzzle>& piece) {
  if (!piece) return;
  if (!PickedPuzzle)
    PickedPuzzle = piece;
  else if (PickedPuzzle.Get() == piece.Get())
    PickedPuzzle = nullptr;
  else
    MakePair(PickedPuzzle, piece);
}

void TPuzzleGameObject::UpdateWin() {
  // WinTime 0 means the delay has not begun. State becomes kDone before the summary opens, so this
  // is not reached twice.
  if (WinTime != 0 && AppTime() >= WinTime) {
    WinTime = 0;
    State = kDone;
    if (const Ref<TMiniPuzzles>& screen = PuzzlesScreen()) screen->ShowSummary();
    return;
  }
  StatePer += kFadeStep * FrameFactor();
  // During the delay each update passes 1 again and is cut back; the test of WinTime keeps the
  // delay from being restarted.
  if (StatePer > 1) {
    StatePer = 1;
    if (WinTime == 0) WinTime = AppTime() + kSummaryDelay;
  }
}

void TPuzzleGameObject::OnUpdate() {
  if (State == kWinning) {
    UpdateWin();
    return;
  }
  // A finished picture takes no more clicks and is not won again.
  if (State == kDone) return;
  // While a swap is in the air nothing else runs: no hover, no click, no test for the win. A win
  // by the last swap is therefore seen in the update after landing.
  if (Pair) {
    if (Pair->Update()) {
      Pair = nullptr;
      PickedPuzzle = nullptr;
    }
    return;
  }
  if (!PuzzleSet) return;
  HoverPuzzle = nullptr;
  for (const Ref<TSinglePuzzle>& piece : PuzzleSet->Puzzles) {
    if (piece->isOver()) {
      piece->dHoverA = 1;
      HoverPuzzle = piece;
    } else {
      piece->dHoverA = 0;
    }
    piece->Update();
  }
  if (PuzzleSet->AllPut()) {
    if (const Ref<TMiniPuzzles>& screen = PuzzlesScreen())
      screen->Win();
    else
      State = kWinning;
  }
  if (HoverPuzzle && Mouse::Hit(1)) ClickPuzzle(HoverPuzzle);
}

void TPuzzleGameObject::DrawBack() {
  if (!PuzzleSet || !PuzzleSet->Image) return;
  platform::SetColor(255, 255, 255);
  platform::SetRotation(0);
  platform::SetScale(1, 1);
  platform::SetBlend(platform::kAlphaBlend);
  platform::SetAlpha(0.5f);
  DrawAppImage(PuzzleSet->Image, F(kPuzzleBoardCentreX), F(kPuzzleBoardCentreY));
  if (StatePer != 0) {
    platform::SetAlpha(StatePer);
    DrawAppImage(PuzzleSet->Image, F(kPuzzleBoardCentreX), F(kPuzzleBoardCentreY));
  }
  platform::SetAlpha(1);
}

void TPuzzleGameObject::DrawPuzzles() {
  for (const Ref<TSinglePuzzle>& piece : PuzzleSet->Puzzles) piece->Draw();
  // The frame goes over the pieces drawn after the picked one, so it shows on all four sides.
  if (PickedPuzzle) PickedPuzzle->DrawPicked();
  if (Pair) Pair->Draw();
}

void TPuzzleGameObject::OnDraw() {
  if (!PuzzleSet) return;
  DrawBack();
  DrawPuzzles();
  platform::SetColor(255, 255, 255);
  platform::SetAlpha(1);
  platform::SetBlend(platform::kAlphaBlend);
}

// ---- The picker

void TMiniPickPuzzles::OnSetup() {
  // Looks for buttons Set0, Set1 and so on, each with a child PICKED as its mark. A missing button
  // or mark stays null and is skipped later.
  for (int i = 0; i < kPuzzleSets; ++i) {
    const Ref<TUIButton> button = Cast<TUIButton>(FindGameObject(u"Set" + platform::IntToString(i)));
    Sets[Z(i)] = button;
    PickedSets[Z(i)] = button ? button->FindGameObject(u"PICKED") : Ref<TGameObject>();
  }
  // The way out of the picker.
  ButtonOK = BindScreenObject<TUILightButton>(*this, u"Button_Back");
}

void TMiniPickPuzzles::OnPrepare() {
  PickedSet = 0;
  OnUpdate();
}

void TMiniPickPuzzles::OnUpdate() {
  for (int i = 0; i < kPuzzleSets; ++i) {
    const Ref<TGameObject>& mark = PickedSets[Z(i)];
    if (!mark) continue;
    if (i == PickedSet)
      mark->Enable();
    else
      mark->Disable();
  }
}

void TMiniPickPuzzles::OnInterface() {
  const Ref<TGameObject> clicked = GetClickedUI();
  if (!clicked) return;
  for (int i = 0; i < kPuzzleSets; ++i)
    if (Sets[Z(i)] && clicked.Get() == Sets[Z(i)].Get()) {
      PickedSet = i;
      OnUpdate();
      return;
    }
  if (ButtonOK && clicked.Get() == ButtonOK.Get()) GoOk();
}

// When the picture cannot be used the screen is left without pieces, and its OnUpdate opens this
// picker again once no pop-up is showing.
void TMiniPickPuzzles::GoOk() {
  if (const Ref<TMiniPuzzles>& screen = PuzzlesScreen()) screen->SetPuzzleSet(PickedSet, kPuzzleRows, kPuzzleColumns);
  // The picture took a while to load; that time is no frame of play.
  ResetDeltaTime();
  HidePopUp(RefTo(this));
}

// ---- The screen

void TMiniPuzzles::OnSetup() {
  PuzzleGame = Cast<TPuzzleGameObject>(FindGameObject(u"PuzzleGame"));
  LabelTime = Cast<TUILabel>(FindGameObject(u"Label_Time"));
  OnSetupGameBase();
}

void TMiniPuzzles::UpdateLabels() {
  if (LabelTime) LabelTime->SetText(GetTimeString());
}

void TMiniPuzzles::DropPuzzleSet() {
  if (PuzzleSet) PuzzleSet->Free();
  PuzzleSet = nullptr;
  // The game object holds its own references to the set and to pieces of it, so it has to let go
  // as well.
  if (PuzzleGame) PuzzleGame->SetPuzzleSet(nullptr);
}

void TMiniPuzzles::OnPrepare() {
  DropPuzzleSet();
  Unusable.fill(false);
  // The clock reads nought until a picture is chosen.
  PrepareTime();
  UpdateLabels();
}

namespace {

// Back where the game was chosen: the screen it was offered from, or the title's chooser.
void BackToWhereChosen() {
  const Ref<TPickMiniGames>& chooser = PickMiniGamesPopUp();
  if (chooser && chooser->BackTo) {
    TMiniGameBase::GoMenu();
  } else if (const Ref<TAppScreen> title = FindScreenByName(u"Title")) {
    ChangeScreenInstantly(title);
    ShowMiniGamesChooser();
  }
}

}  // namespace

// The old pieces are dropped before loading, and the game object receives the new set only once it
// has proved usable; until then it holds none. The clock is reset last, so it counts from the
// chosen picture.
void TMiniPuzzles::SetPuzzleSet(int n, int rows, int columns) {
  DropPuzzleSet();
  PuzzleSet = New<TPuzzleSet>();
  const String url = BaseDir + u"Mini_Puzzles/Puzzle" + platform::IntToString(n) + u".jpg";
  PuzzleSet->Load(url, rows, columns);
  if (PuzzleSet->Puzzles.empty()) {
    // A picture that cannot be used gives no game: the player picks another, once told.
    AppWarning(u"Puzzle picture '" + url + u"' " + PuzzleSet->Problem + u"; another is picked instead.");
    DropPuzzleSet();
    if (n >= 0 && n < kPuzzleSets) Unusable[static_cast<size_t>(n)] = true;
    // With none left to pick the picker would come back for ever: the player goes back to where
    // the game was chosen, to pick another game.
    const bool noneLeft = std::all_of(Unusable.begin(), Unusable.end(), [](bool u) { return u; });
    ShowInfo(txtPictureUnusable, noneLeft ? std::function<void()>(BackToWhereChosen) : std::function<void()>([] {}));
    return;
  }
  if (PuzzleGame) PuzzleGame->SetPuzzleSet(PuzzleSet);
  PrepareTime();
  UpdateLabels();
}

void TMiniPuzzles::OnUpdate() {
  AskTutorialOnce();
  UpdateTime();
  UpdateLabels();
  // The question of the first visit comes first; the picker opens once it has gone.
  if (!PuzzleSet && !isPopUpShowed())
    if (const Ref<TMiniPickPuzzles>& picker = PickPuzzlesPopUp()) ShowPopUp(picker);
}

// Only starts the fade. UpdateWin of the game object carries it on and calls ShowSummary after the
// delay.
void TMiniPuzzles::Win() {
  if (PuzzleGame) PuzzleGame->State = TPuzzleGameObject::kWinning;
}

void TMiniPuzzles::ShowSummary() {
  const Ref<TMiniSummary>& summary = MiniSummaryPopUp();
  if (!summary) return;
  summary->SetMiniGame(RefTo(this), u"Puzzles");
  ShowPopUp(summary);
}

// ---- Start-up

Ref<TMiniPuzzles>& PuzzlesScreen() {
  static Ref<TMiniPuzzles> screen;
  return screen;
}

Ref<TMiniPickPuzzles>& PickPuzzlesPopUp() {
  static Ref<TMiniPickPuzzles> popup;
  return popup;
}

void RegisterPuzzlesClasses() {
  TSinglePuzzle::StaticClass();
  TPuzzleSet::StaticClass();
  TPuzzlePair::StaticClass();
  TPuzzleGameObject::StaticClass();
  TMiniPickPuzzles::StaticClass();
  TMiniPuzzles::StaticClass();
}

void RegisterPuzzlesPrototypes() { RegisterPrototype(New<TPuzzleGameObject>()); }

// The screen is stored before Init, so PuzzlesScreen() already finds it while Init runs.
void CreateMiniPuzzles() {
  PuzzlesScreen() = New<TMiniPuzzles>();
  PuzzlesScreen()->Init(205, u"Mini_Puzzles");
}

void CreateMiniPickPuzzles() {
  PickPuzzlesPopUp() = New<TMiniPickPuzzles>();
  PickPuzzlesPopUp()->Init(1001, u"Mini_PuzzlesPick");
}
