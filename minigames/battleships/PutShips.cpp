/*
 * Lets the player arrange the fleet before a battle and hands the finished board to the game. The
 * editor lays out a new board and ten ships each time it is prepared. From then on its update has
 * two modes: with nothing carried it looks for a ship under the pointer, with a ship carried it
 * follows the pointer and tests the place beneath. A picked ship leaves the board's cells first,
 * so they hold just the ships it must keep clear of. The ship objects are shared with the game's
 * own fleet list from the start; the board goes over when Ok is pressed with no ship in hand.
 */
#include "minigames/battleships/PutShips.h"

#include <cmath>

#include "engine/core/appcore/ScreenBinding.h"
#include "engine/core/system/Mouse.h"
#include "engine/presentation/text/TextClass.h"
#include "platform/Clock.h"
#include "platform/Draw.h"
#include "platform/Input.h"
#include "platform/Random.h"

QT_REGISTER_CLASS(TBSFieldEditor, TGameObject) {
  c.Field("HoldStartR", &TBSFieldEditor::HoldStartR);
  c.Field("HoldStartC", &TBSFieldEditor::HoldStartC);
  c.Field("NewR", &TBSFieldEditor::NewR);
  c.Field("NewC", &TBSFieldEditor::NewC);
  c.Field("isNewPositionOk", &TBSFieldEditor::isNewPositionOk);
}
QT_REGISTER_CLASS(TBattleShips_PutShips, TPopUp) {
  c.Field("ButtonResign", &TBattleShips_PutShips::ButtonResign);
  c.Field("ButtonOk", &TBattleShips_PutShips::ButtonOk);
  c.Field("ShipsEditor", &TBattleShips_PutShips::ShipsEditor);
}

namespace {

// A random layout gives up on a ship after this long, then the preset layout is used.
constexpr int64_t kEditorRandomLimitMs = 1000;
// A replaced clock may stand still (tests); so many tries end a layout as well.
constexpr int kMaxTries = 200000;
constexpr int kKeySpace = 32;
// Start row, start column and direction (1 vertical) of each ship, in the order of kBSFleet. No
// two ships touch, even by a corner: the first covers rows 0 to 3 of column 0, the third columns 3
// to 5 of row 0. A change of the fleet needs a new layout here, because RandomizeShips puts these
// places down without testing them.
constexpr std::array<int, kBSFleetCount> kPresetR = {0, 2, 0, 0, 4, 9, 3, 5, 7, 6};
constexpr std::array<int, kBSFleetCount> kPresetC = {0, 6, 3, 9, 9, 1, 3, 3, 1, 6};
constexpr std::array<int, kBSFleetCount> kPresetV = {1, 1, 0, 1, 1, 0, 1, 1, 1, 1};

size_t Z(int i) { return static_cast<size_t>(i); }

// Rounds toward zero: with cells of 60 pixels, 130 gives 2, -70 gives -1, and -30 gives 0 just as
// 30 does.
int TruncDiv(float a, int b) { return static_cast<int>(std::trunc(a / static_cast<float>(b))); }

}  // namespace

// ---- The editor

void TBSFieldEditor::OnPrepare() {
  // The board of the last placement was freed by CopyFrom in GoOk, so each showing needs a new
  // one. Its pixel place is taken from x and y here and not refreshed in OnUpdate.
  PlayField = New<TBSPlayField>();
  PlayField->SetPosition(static_cast<int>(std::trunc(x)), static_cast<int>(std::trunc(y)));
  Hover = nullptr;
  Holded = nullptr;
  PrepareShips();
}

void TBSFieldEditor::OnFree() {
  if (PlayField) PlayField->Free();
  PlayField = nullptr;
  Ships.clear();
  Hover = Holded = nullptr;
}

void TBSFieldEditor::PrepareShips() {
  Ships.clear();
  // The docks run down one column, 64 pixels apart: the first ship gets y 264, the tenth 840.
  for (int k = 0; k < kBSFleetCount; ++k) Ships.push_back(CreateShip(1, kBSFleet[Z(k)], 1664, 200 + 64 * (k + 1)));
  if (const Ref<TBattleShips>& screen = BattleShipsScreen()) {
    for (int k = 0; k < kBSFleetCount; ++k) Ships[Z(k)]->Line = screen->Lines[1][Z(k)];
    // The game's side-1 fleet is this very list.
    if (screen->Game) screen->Game->Ships[1] = Ships;
  }
  RandomizeShips();
}

int TBSFieldEditor::isPositionValid(int row, int col) {
  return row >= 0 && row < kBSRows && col >= 0 && col < kBSCols ? 1 : 0;
}

Ref<TBSField> TBSFieldEditor::GetFieldValid(int row, int col) {
  return PlayField ? PlayField->At(row, col) : Ref<TBSField>();
}

int TBSFieldEditor::isFieldFree(int row, int col) {
  // The cell and its eight neighbours must be empty, which keeps ships from touching even by a
  // corner. Neighbours off the board come back Null and count as free, so a ship may lie along the
  // edge.
  for (int dr = -1; dr <= 1; ++dr)
    for (int dc = -1; dc <= 1; ++dc) {
      const Ref<TBSField> f = GetFieldValid(row + dr, col + dc);
      if (f && f->Ship) return 0;
    }
  return 1;
}

int TBSFieldEditor::isShipPositionOk(int row, int col, int vertical, int size) {
  for (int i = 0; i < size; ++i) {
    const int r = vertical ? row + i : row, c = vertical ? col : col + i;
    // The range test is needed as well: isFieldFree passes a cell off the board when no ship is
    // near it.
    if (!isPositionValid(r, c) || !isFieldFree(r, c)) return 0;
  }
  return 1;
}

bool TBSFieldEditor::RandomizeShipPosition(const Ref<TBSShip>& ship) {
  // Both limits count for this one ship, not for the whole layout. A ship of 4 drawn vertical
  // starts in rows 0 to 6 and columns 0 to 9. When the tries run out the board is left as it was.
  const int64_t start = platform::Millisecs();
  for (int tries = 0; tries < kMaxTries; ++tries) {
    const int v = platform::Rand(0, 1);
    const int r = platform::Rand(0, BSLastStartRow(ship->Size, v));
    const int c = platform::Rand(0, BSLastStartCol(ship->Size, v));
    if (platform::Millisecs() - start > kEditorRandomLimitMs) return false;
    if (isShipPositionOk(r, c, v, ship->Size)) {
      ship->PutToField(r, c, v, PlayField);
      return true;
    }
  }
  return false;
}

void TBSFieldEditor::RandomizeShips() {
  if (!PlayField) return;
  Holded = nullptr;
  PlayField->Clear();
  for (const Ref<TBSShip>& ship : Ships) {
    if (RandomizeShipPosition(ship)) continue;
    // One ship without a place gives up the whole layout. The ships already put down are cleared
    // too, since the preset places could run into them.
    PlayField->Clear();
    for (int k = 0; k < kBSFleetCount && k < static_cast<int>(Ships.size()); ++k)
      Ships[Z(k)]->PutToField(kPresetR[Z(k)], kPresetC[Z(k)], kPresetV[Z(k)], PlayField);
    return;
  }
}

int TBSFieldEditor::GetHoverR() { return PlayField ? TruncDiv(static_cast<float>(Mouse::y - PlayField->DrawY), kBSCell) : 0; }
int TBSFieldEditor::GetHoverC() { return PlayField ? TruncDiv(static_cast<float>(Mouse::x - PlayField->DrawX), kBSCell) : 0; }

int TBSFieldEditor::NewPositionFails() {
  // With nothing carried there is nothing to put down, so that counts as a failure. Otherwise the
  // ship is tested in its present direction, turned or not.
  if (!Holded) return 1;
  for (const auto& [r, c] : Holded->CellsFrom(NewR, NewC)) {
    if (!isPositionValid(r, c)) return 1;
    for (int dr = -1; dr <= 1; ++dr)
      for (int dc = -1; dc <= 1; ++dc) {
        const Ref<TBSField> f = GetFieldValid(r + dr, c + dc);
        if (f && f->Ship && f->Ship.Get() != Holded.Get()) return 1;
      }
  }
  return 0;
}

void TBSFieldEditor::PickShip(const Ref<TBSShip>& ship) {
  if (!PlayField) return;
  // Searches the whole board rather than trusting the ship's stored start cell and direction.
  for (auto& row : PlayField->Fields)
    for (auto& f : row)
      if (f && f->Ship.Get() == ship.Get()) f->Ship = nullptr;
}

void TBSFieldEditor::PutAtNewPosition() {
  // Makes no test of its own: the caller must have a carried ship and a place that
  // NewPositionFails has passed.
  Holded->PutToField(NewR, NewC, Holded->isPionowo, PlayField);
  Holded = nullptr;
  isDragging = 0;
}

void TBSFieldEditor::PutBack() {
  // The old place is still free, as no other ship can be moved while this one is carried.
  Holded->PutToField(HoldRemR, HoldRemC, HoldRemV, PlayField);
  Holded = nullptr;
  isDragging = 0;
}

void TBSFieldEditor::OnUpdate() {
  Hover = nullptr;
  if (!PlayField) return;
  if (Holded) {
    // The offsets lead from the cell under the pointer to the ship's start cell, so the ship keeps
    // its grip. A ship starting in row 2 and gripped in row 4 has HoldDimR -2; with the pointer in
    // row 7 it starts in row 5.
    NewR = GetHoverR() + HoldDimR;
    NewC = GetHoverC() + HoldDimC;
    isNewPositionOk = NewPositionFails() ? 3 : 1;
    if (isDragging) {
      // Stays set once the pointer has left, so a drag that returns to its first cell still ends
      // on release.
      if (GetHoverR() != HoldStartR || GetHoverC() != HoldStartC) isDragMoved = 1;
      if (!Mouse::Down(1)) {
        isDragging = 0;
        if (isDragMoved) {
          if (isNewPositionOk == 1)
            PutAtNewPosition();
          else
            PutBack();
          return;
        }
      }
    } else if (Mouse::Hit(1) && isNewPositionOk == 1) {
      PutAtNewPosition();
      return;
    }
    // Turning comes after the put-down branches because the test above judged the old direction.
    // The new one is tested in the next update, before the ship can be put down.
    if (Mouse::Hit(2) || platform::KeyHit(kKeySpace)) Holded->isPionowo = Holded->isPionowo ? 0 : 1;
    return;
  }
  for (const Ref<TBSShip>& ship : Ships)
    if (Mouse::InRect(ship->xx, ship->yy, ship->ww, ship->hh)) Hover = ship;
  if (Hover && Mouse::Hit(1)) {
    // Until the next update works out a place from the pointer, the ship is drawn where it lay.
    NewR = HoldRemR = Hover->sr;
    NewC = HoldRemC = Hover->sc;
    HoldRemV = Hover->isPionowo;
    HoldStartR = GetHoverR();
    HoldStartC = GetHoverC();
    HoldDimR = Hover->sr - HoldStartR;
    HoldDimC = Hover->sc - HoldStartC;
    Holded = Hover;
    // A press already let go within this frame is a click.
    isDragging = Mouse::Down(1) ? 1 : 0;
    isDragMoved = 0;
    PickShip(Holded);
  }
}

void TBSFieldEditor::DrawHover() {
  if (!Hover) return;
  platform::SetBlend(platform::kLightBlend);
  platform::SetAlpha(0.35f);
  Hover->DrawHover();
  // Alpha and blend hold for whatever is drawn next, so both are put back.
  platform::SetAlpha(1);
  platform::SetBlend(platform::kAlphaBlend);
}

void TBSFieldEditor::DrawHolded() {
  if (!Holded || !PlayField) return;
  if (isNewPositionOk == 1)
    platform::SetColor(255, 255, 0);
  else
    platform::SetColor(255, 0, 0);
  platform::SetAlpha(1);
  // Off the board too: the ship follows the pointer wherever it is carried.
  for (const auto& [r, c] : Holded->CellsFrom(NewR, NewC))
    DrawAppImage(GetBattleShipsImages().Ship, static_cast<float>(PlayField->DrawX + c * kBSCell + kBSCell / 2),
                 static_cast<float>(PlayField->DrawY + r * kBSCell + kBSCell / 2));
  platform::SetColor(255, 255, 255);
}

void TBSFieldEditor::OnDraw() {
  if (PlayField) PlayField->Draw(1);
  DrawHover();
  // The carried ship is on no cell of the board, so it is drawn separately, and last to lie above
  // the others.
  DrawHolded();
}

// ---- The pop-up

void TBattleShips_PutShips::OnSetup() {
  // The placement can be neither ended nor left without these.
  ButtonResign = BindScreenObject<TUIButton>(*this, u"ButtonBack");
  ButtonOk = BindScreenObject<TUIButton>(*this, u"ButtonOk");
  ShipsEditor = Cast<TBSFieldEditor>(FindGameObject(u"TBSFieldEditor"));
  Text = Cast<TUITextBox>(FindGameObject(u"Text"));
  // Remembered before the first switch to the warning style, so that ShowPanelText can return to
  // it.
  if (Text) TextClass = Text->Class;
}

void TBattleShips_PutShips::OnPrepare() {
  CalculateChildren();
  ShowPanelText(0);
}

void TBattleShips_PutShips::OnUpdate() {
  // Throwing a new layout also lets go of the carried ship, so it ends the wait just as putting
  // the ship down does.
  if (isWaitingForShip && !(ShipsEditor && ShipsEditor->Holded)) ShowPanelText(0);
}

void TBattleShips_PutShips::ShowPanelText(int waiting) {
  isWaitingForShip = waiting;
  if (!Text) return;
  // The reason Ok waits stands out in its own style, when the styles have it.
  const Ref<TTextClass> warning = ClassManager::GetTextClass(u"MiniWarning");
  if (waiting && warning)
    Text->SetClass(warning);
  else if (!waiting && TextClass)
    Text->SetClass(TextClass);
  Text->SetText(GetTxt(waiting ? 5 : 2));
}

void TBattleShips_PutShips::OnInterface() {
  const Ref<TGameObject> clicked = GetClickedUI();
  if (!clicked) return;
  if (ButtonResign && clicked.Get() == ButtonResign.Get())
    GoRandom();
  else if (ButtonOk && clicked.Get() == ButtonOk.Get())
    GoOk();
}

void TBattleShips_PutShips::GoRandom() {
  if (ShipsEditor) ShipsEditor->RandomizeShips();
}

void TBattleShips_PutShips::GoOk() {
  if (ShipsEditor && ShipsEditor->Holded) {
    ShowPanelText(1);
    return;
  }
  HidePopUp(RefTo(this));
  const Ref<TBattleShips>& screen = BattleShipsScreen();
  if (!screen || !screen->Game || !ShipsEditor) return;
  if (screen->Game->Fields[1]) {
    screen->Game->Fields[1]->Enable();
    // The game's Ships[1] already lists the same ship objects, so board and list agree without
    // copying a ship. The editor's board is used up by this call until OnPrepare makes another.
    screen->Game->Fields[1]->CopyFrom(ShipsEditor->PlayField);
  }
}

Ref<TBattleShips_PutShips>& BattleShipsPutShipsPopUp() {
  static Ref<TBattleShips_PutShips> popup;
  return popup;
}
