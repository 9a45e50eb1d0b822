/*
 * Runs the tutorial tips over the board, one at a time. While the game is being played, OnUpdate
 * takes the first tip whose Check passes, has CheckTipCells compare it with the level, and starts
 * it. StartTip and HideTip only set the target dShowA; OnDraw moves ShowA towards it, and
 * UpdateCurrTip drops the tip once both are 0, which lets the next one start. The two
 * isTileAvailable methods share GateOpen and ask the current tip only when it leaves the answer
 * open.
 */
#include "game/tutorial/TutorialDisplayer.h"

#include <algorithm>

#include "engine/core/datafiles/Folders.h"
#include "engine/core/system/AppError.h"
#include "engine/core/system/AppTime.h"
#include "game/durezez/DurezezLevel.h"
#include "game/durezez/DurezezTile.h"
#include "game/maingame/MainGame.h"
#include "gamebase/profiles/Profile.h"
#include "platform/Draw.h"

QT_REGISTER_CLASS(TTutorialDisplayer, TGameObject) {
  c.Field("CharImage", &TTutorialDisplayer::CharImage);
  c.Field("Text", &TTutorialDisplayer::Text);
  c.Field("Bar", &TTutorialDisplayer::Bar);
  c.Field("CurrTip", &TTutorialDisplayer::CurrTip);
  c.Field("ShowA", &TTutorialDisplayer::ShowA);
  c.Field("dShowA", &TTutorialDisplayer::dShowA);
}

namespace {

constexpr float kBarHeight = 160;

template <class T>
Ref<T> Child(TAppObj& root, StringView name) {
  return Cast<T>(root.FindGameObject(name));
}

// The object may be null, but one that is given must have its RGB.
void SetObjectAlpha(const Ref<TGameObject>& o, float alpha) {
  if (o) o->RGB->a = alpha;
}

String CellText(int row, int col) { return u"(" + platform::IntToString(row) + u", " + platform::IntToString(col) + u")"; }

}  // namespace

std::array<Ref<TTextClass>, 5>& TutorialTextStyles() {
  static std::array<Ref<TTextClass>, 5> styles;
  return styles;
}

// Styles are tried in order and the search stops at the first fit, so the last style measured is
// the one returned. With a bar of 160 the limit is 140: heights of 180, 150 and 130 give style 2
// and keep 160. If no style fits and the last measures 150, that style is returned with a bar of
// 170.
TutorialTextFit FitTutorialText(int styles, float barHeight, const std::function<float(int style)>& textHeight) {
  TutorialTextFit fit{0, barHeight};
  if (styles <= 0) return fit;
  float h = 0;
  for (int i = 0; i < styles; ++i) {
    h = textHeight(i);
    fit.style = i;
    if (h <= barHeight - 20) return fit;
  }
  fit.barHeight = h + 20;
  return fit;
}

String CheckTipCells(TTutorialTip& tip, TDurezezLevel& level) {
  auto inside = [&](int r, int c) { return r >= 0 && c >= 0 && r < level.Rows && c < level.Cols; };
  auto check = [&](int r, int c, int rule) -> String {
    // rule: 0 only on the board, 1 a colour cell, 2 an empty cell
    if (!inside(r, c)) return u"cell " + CellText(r, c) + u" is outside the board";
    // Asked only after the board test, so the level is never queried for a cell outside it. A
    // negative index means the cell holds no colour.
    const int colour = level.GetTileColorIndex(r, c);
    if (rule == 1 && colour < 0) return u"cell " + CellText(r, c) + u" holds no colour";
    if (rule == 2 && colour >= 0) return u"cell " + CellText(r, c) + u" is for the hammer but holds a colour";
    return String();
  };
  // A tip for the hand needs a colour in its cells, a tip for the hammer needs none: with
  // TilesAreToBeShow at 0, colour index -1 passes and index 0 is refused.
  const int playRule = tip.TilesAreToBeShow == 1 ? 1 : 2;
  for (const Ref<TTutorialObject>& o : tip.Objects) {
    if (Ref<TTutorialTile> t = Cast<TTutorialTile>(o)) {
      String why = check(t->GetR(), t->GetC(), Cast<TTutorialTileLighter2>(o) ? 0 : playRule);
      if (!why.empty()) return why;
    }
    if (Ref<TTutorialWariantSwitcher> s = Cast<TTutorialWariantSwitcher>(o)) {
      for (const Ref<TDim>& d : s->ForDoneDims) {
        String why = check(platform::FloatToInt(d->x), platform::FloatToInt(d->y), playRule);
        if (!why.empty()) return why;
      }
      // The variants are alternatives, so their cells need only lie on the board; the play rule is
      // applied to ForDoneDims above.
      for (const Ref<TTutorialSingleWariant>& v : s->Wariants)
        for (const Ref<TDim>& d : v->TilesDims) {
          String why = check(platform::FloatToInt(d->x), platform::FloatToInt(d->y), 0);
          if (!why.empty()) return why;
        }
    }
  }
  return String();
}

Ref<TAppImage> TutorialCharImage() {
  if (!CurrentProfile) return nullptr;
  if (Ref<TAppImage> image = CurrentProfile->GetCharImage()) return image;
  // Until the travellers' pictures are offered elsewhere, the name entry's own pictures serve.
  const int index = std::clamp(CurrentProfile->CurrChar, 0, 11);
  return LoadAppImage(BaseDir + u"EnterName/Char-" + platform::IntToString(index) + u".png");
}

void TTutorialDisplayer::OnSetup() {
  for (int i = 0; i < 5; ++i)
    TutorialTextStyles()[static_cast<size_t>(i)] =
        ClassManager::GetTextClass(u"Tutorial-Text-" + platform::IntToString(i));
  Text = Child<TUITextBox>(*this, u"Text");
  Bar = Child<TAppPrimitive>(*this, u"Bar");
  CharImage = Child<TUIImage>(*this, u"CharImage");
  // Matches the starting ShowA of 0, so nothing shows before a tip fades in.
  SetObjectAlpha(Text, 0);
  SetObjectAlpha(Bar, 0);
  SetObjectAlpha(CharImage, 0);
}

void TTutorialDisplayer::OnPrepare() {
  if (!CharImage) return;
  CharImage->SetImage(TutorialCharImage(), 0);
  CharImage->MidHandle();
}

void TTutorialDisplayer::OnUpdate() {
  const Ref<TMainGame>& game = MainGame();
  if (!game || game->State != TMainGame::kGame) return;
  if (CurrTip) {
    UpdateCurrTip();
    return;
  }
  if (isLevelRefused) return;
  // The order of the list matters: when several tips pass Check, the first one wins.
  for (const Ref<TTutorialTip>& tip : TutorialTips()) {
    if (!tip->Check(*this)) continue;
    if (Ref<TDurezezLevel> level = TutorialCurrLevel()) {
      // Tested before the tip starts, because a started tip closes the gate to cells it does not
      // allow, and one that does not fit could leave nothing to play.
      const String why = CheckTipCells(*tip, *level);
      if (!why.empty()) {
        AppWarning(u"Tutorial: the lesson " + tip->Name + u" does not fit tutorial level " +
                   platform::IntToString(CurrentProfile ? CurrentProfile->TutorialLevel : 0) + u": " + why +
                   u"; the board is left free");
        // Ends the search until ClearTutorial resets the flag, so the warning comes once and not
        // at every update.
        isLevelRefused = 1;
        return;
      }
    }
    StartTip(tip);
    return;
  }
}

void TTutorialDisplayer::UpdateCurrTip() {
  // The exact comparison with 0 works because OnDraw clamps ShowA to its target. A new tip also
  // has ShowA at 0, but its dShowA of 1 keeps it from being dropped.
  if (ShowA == 0 && dShowA == 0) {
    CurrTip = nullptr;
    return;
  }
  // A tip that is already fading out is not asked again, so its Hide is not repeated.
  if (dShowA != 0 && CurrTip->CheckHide(*this)) HideTip();
}

void TTutorialDisplayer::StartTip(const Ref<TTutorialTip>& tip) {
  CurrTip = tip;
  ShowA = 0;
  dShowA = 1;
  if (Bar) Bar->Dim->h = kBarHeight;
  if (Text) Text->SetText(tip->Text);
  tip->Start();
  if (Text) {
    std::array<Ref<TTextClass>, 5>& styles = TutorialTextStyles();
    // Each trial puts the style on the text box itself, since the height is read from there. A
    // style that was not found leaves the current class in place for the measurement.
    const TutorialTextFit fit = FitTutorialText(5, kBarHeight, [&](int i) {
      Text->SetClass(styles[static_cast<size_t>(i)] ? styles[static_cast<size_t>(i)] : Text->Class);
      return Text->GetHeight();
    });
    if (styles[static_cast<size_t>(fit.style)]) Text->SetClass(styles[static_cast<size_t>(fit.style)]);
    if (Bar) Bar->Dim->h = fit.barHeight;
  }
  // Comes last because the panel is centred by its final height.
  UpdatePositions();
}

void TTutorialDisplayer::UpdatePositions() {
  if (!CurrTip) return;
  const auto y = static_cast<float>(CurrTip->GetY());
  // The tip's Y is the middle of the panel: with Y 200 and height 160 the panel starts at 120, the
  // text stands at 208 and the picture at 200.
  if (Bar) Bar->Dim->y = y - Bar->Dim->h / 2;
  if (Text) Text->Dim->y = y + 8;
  if (CharImage) CharImage->Dim->y = (Text ? Text->Dim->y : y + 8) - 8;
}

void TTutorialDisplayer::HideTip() {
  if (CurrTip) CurrTip->Hide();
  // CurrTip stays set during the fade-out, so the tip still draws and still answers for the gate
  // until UpdateCurrTip lets it go.
  dShowA = 0;
}

void TTutorialDisplayer::OnLevelWon() {
  if (CurrTip && dShowA != 0) HideTip();
}

// Drops the tip at once, with no fade and without calling its Hide.
void TTutorialDisplayer::ClearTutorial() {
  ShowA = dShowA = 0;
  CurrTip = nullptr;
  isLevelRefused = 0;
}

void TTutorialDisplayer::OnDraw() {
  // A full fade takes 20 draws at a frame factor of 1. It advances here and not in OnUpdate, so it
  // goes on even when the game has left the playing state.
  const float step = 0.05f * FrameFactor();
  if (ShowA < dShowA)
    ShowA = std::min(dShowA, ShowA + step);
  else if (ShowA > dShowA)
    ShowA = std::max(dShowA, ShowA - step);
  SetObjectAlpha(Text, ShowA);
  SetObjectAlpha(CharImage, ShowA);
  SetObjectAlpha(Bar, ShowA * 0.65f);
  if (CurrTip) CurrTip->Draw(ShowA);
}

void TTutorialDisplayer::DrawTileLighter(TDurezezTile& tile) {
  if (!CurrTip) return;
  // The markers draw in the midst of the board's own drawing, so the state is saved and put back
  // for whatever the caller draws next.
  const platform::DrawState saved = platform::GetDrawState();
  for (const Ref<TTutorialObject>& o : CurrTip->Objects)
    if (Ref<TTutorialTile> t = Cast<TTutorialTile>(o))
      if (t->GetR() == tile.r && t->GetC() == tile.c) t->DrawTile();
  platform::SetAlpha(saved.alpha);
  platform::SetScale(saved.scaleX, saved.scaleY);
  platform::SetColor(saved.red, saved.green, saved.blue);
  platform::SetBlend(saved.blend);
  platform::SetRotation(saved.rotation);
}

int TTutorialDisplayer::GateOpen() {
  if (!isEnabled || !CurrentProfile || CurrentProfile->TutorialLevel == 0 || isLevelRefused) return 1;
  // Between two tips the board is closed, so the player cannot get ahead of the lesson.
  if (!CurrTip) return 0;
  return -1;
}

int TTutorialDisplayer::isTileAvailable_SHOW(int color, int row, int col) {
  const int open = GateOpen();
  // Only -1 reaches the tip, and GateOpen returns that only when CurrTip is set, so no null test
  // is needed here or in the hammer's version below.
  return open >= 0 ? open : CurrTip->isTileAvailable_SHOW(color, row, col);
}

int TTutorialDisplayer::isTileAvailable_BRAKE(int color, int row, int col) {
  const int open = GateOpen();
  return open >= 0 ? open : CurrTip->isTileAvailable_BRAKE(color, row, col);
}
