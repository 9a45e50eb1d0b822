/*
 * Drives the controls beside the board: each update they compare the current level and board logic
 * with what they show, and clicks go back to the logic as a new colour or tool. Setup finds the
 * child pictures by name, preparation sets their starting look for the level, and updates then
 * fade, spin or move them. The colour panel also works without the mouse, moving the selection on
 * once the current colour is done. Colour changes obey the play screen's lock and tool changes its
 * state, while lost stars are driven by the level's count of them.
 */
#include "game/maingame/Panels.h"

#include "engine/core/system/AppTime.h"
#include "engine/core/system/Mouse.h"
#include "engine/core/utils/Maths.h"
#include "game/durezez/DurezezLevel.h"
#include "game/durezez/DurezezLogic.h"
#include "game/maingame/MainGame.h"
#include "gamebase/profiles/Profile.h"
#include "platform/Random.h"

QT_REGISTER_CLASS(TColorButton, TUIObject) {
  c.Field("ImageColor", &TColorButton::ImageColor);
  c.Field("ImageGear", &TColorButton::ImageGear);
  c.Field("ImageStandard", &TColorButton::ImageStandard);
  c.Field("ImageTick", &TColorButton::ImageTick);
  c.Field("ImageLock", &TColorButton::ImageLock);
  c.Field("ImageHover", &TColorButton::ImageHover);
  c.Field("InLevelIndex", &TColorButton::InLevelIndex);
  c.Field("OverA", &TColorButton::OverA);
  c.Field("dOverA", &TColorButton::dOverA);
  c.Field("State_Done", &TColorButton::State_Done);
  c.Field("State_Current", &TColorButton::State_Current);
  c.Field("State_Available", &TColorButton::State_Available);
}
QT_REGISTER_CLASS(TColorsPanel, TGameObject) { c.Field("AreAllColorsDone", &TColorsPanel::AreAllColorsDone); }
QT_REGISTER_CLASS(THandTool, TGameObject) {
  c.Field("Picked", &THandTool::Picked);
  c.Field("Hover", &THandTool::Hover);
  c.Field("ToolIndex", &THandTool::ToolIndex);
}
QT_REGISTER_CLASS(THand, THandTool) {}
QT_REGISTER_CLASS(THammer, THandTool) {}
QT_REGISTER_CLASS(TToolsPanel, TGameObject) {}
QT_REGISTER_CLASS(THintsPanel, TGameObject) {}
QT_REGISTER_CLASS(TGoldPanel, TGameObject) {}
QT_REGISTER_CLASS(TInfoPanel, TGameObject) {
  c.Field("LevelLabel", &TInfoPanel::LevelLabel);
  c.Field("MistakesLabel", &TInfoPanel::MistakesLabel);
  c.Field("CurrMistakes", &TInfoPanel::CurrMistakes);
}
QT_REGISTER_CLASS(TGameStar, TGameObject) {
  c.Field("isDropping", &TGameStar::isDropping);
  c.Field("ax", &TGameStar::ax);
  c.Field("ay", &TGameStar::ay);
}
QT_REGISTER_CLASS(TStarsPanel, TGameObject) { c.Field("BarImg", &TStarsPanel::BarImg); }

namespace {

constexpr float kFadeStep = 0.05f;

const Ref<TDurezezLevel>& CurrentLevel() { return GetCurrentDurezezLevel(); }

// Looks an object up by name and casts it to the wanted type. Callers treat the result as possibly
// null, so a panel lacking one of its pictures goes on working without it.
template <class T>
Ref<T> Child(TAppObj& parent, StringView name) {
  return Cast<T>(parent.FindObject(name));
}

void SetAlpha(const Ref<TUIImage>& image, float a) {
  if (image) image->RGB->a = a;
}
float AlphaOf(const Ref<TUIImage>& image) { return image ? image->RGB->a : 0.0f; }
void Show(const Ref<TGameObject>& object, bool on) {
  if (!object) return;
  if (on)
    object->Enable();
  else
    object->Disable();
}

// Before the play screen exists nothing counts as locked.
bool ColorChangingLocked() {
  const Ref<TMainGame>& game = MainGame();
  return game && game->isColorChangingLocked != 0;
}

}  // namespace

// ---- Colour buttons

TColorButton::TColorButton() { isHoverable = 1; }

void TColorButton::OnSetup() {
  ImageGear = Child<TUIImage>(*this, u"GearBack");
  ImageStandard = Child<TUIImage>(*this, u"StandardBack");
  ImageTick = Child<TUIImage>(*this, u"ColorTick");
  ImageColor = Child<TUIImage>(*this, u"ColorImage");
  ImageLock = Child<TUIImage>(*this, u"ColorLock");
  ImageHover = Child<TUIImage>(*this, u"Hover");
}

void TColorButton::OnRegisterFields() { RegisterField(u"InLevelIndex"); }

// CurrRGB doubles as the mark that the level has this layer, so it is cleared before the level is
// looked at. With three layers, the button of index 3 fails the test (3 < 4), shows its lock and
// keeps a null colour, which makes it unavailable to clicks and to the panel's switching.
void TColorButton::OnPrepare() {
  CurrRGB = nullptr;
  OverA = dOverA = 0;
  SetAlpha(ImageHover, 0);
  const Ref<TDurezezLevel>& level = CurrentLevel();
  if (!level || level->LayerCount() < InLevelIndex + 1) {
    Show(ImageLock, true);
    Show(ImageTick, false);
    return;
  }
  Show(ImageLock, false);
  CurrRGB = level->GetColorRGB(InLevelIndex);
  const bool done = iAmDone() != 0;
  Show(ImageTick, done);
  // A colour already done when the level opens shows its tick at full strength. Otherwise the tick
  // starts at 0, so that UpdateState can fade it in when the colour is finished.
  SetAlpha(ImageTick, done ? 1.0f : 0.0f);
  OnUpdate();
  CalculateChildren();
}

int TColorButton::iAmCurrent() {
  const Ref<TDurezezLevel>& level = CurrentLevel();
  return level && level->CurrColor == InLevelIndex ? 1 : 0;
}

int TColorButton::iAmDone() {
  const Ref<TDurezezLevel>& level = CurrentLevel();
  return level && level->isColorDone(InLevelIndex) ? 1 : 0;
}

int TColorButton::iAmAvailable() { return CurrRGB && !iAmDone() ? 1 : 0; }

// The dot takes the layer's colour, or white at quarter strength when there is no such layer.
// Position and Index are handed back as they were, so only the colour and alpha change.
void TColorButton::OnDraw() {
  if (!ImageColor) return;
  if (CurrRGB) {
    ImageColor->RGB->SetData(CurrRGB->r, CurrRGB->g, CurrRGB->b, 1.0f, ImageColor->RGB->position,
                             ImageColor->RGB->Index);
  } else {
    ImageColor->RGB->SetData(255, 255, 255, 0.25f, ImageColor->RGB->position, ImageColor->RGB->Index);
  }
}

void TColorButton::UpdateState() {
  const float f = FrameFactor();
  if (iAmCurrent()) {
    State_Current = 1;
    Show(ImageStandard, false);
    Show(ImageGear, true);
    if (ImageGear) {
      float& rot = ImageGear->TFR->Rotation;
      rot += 1.0f * f;
      // Keeps the angle small during a long level: 360.5 becomes 0.5, which looks the same.
      if (rot > 360) rot -= 360;
    }
  } else {
    State_Current = 0;
    Show(ImageStandard, true);
    Show(ImageGear, false);
  }
  if (iAmDone()) {
    State_Done = 1;
    Show(ImageTick, true);
    if (ImageTick) ImageTick->RGB->a = Approach(ImageTick->RGB->a, 1.0f, kFadeStep, f);
  } else {
    State_Done = 0;
    Show(ImageTick, false);
  }
}

// dOverA is the target and OverA the faded value following it. The target is 1 only over a colour
// that could be picked now: present, not done and not already current. The glow peaks at an alpha
// of 0.3.
void TColorButton::UpdateHover() {
  dOverA = isObjectOver() && iAmAvailable() && !iAmCurrent() ? 1.0f : 0.0f;
  OverA = Approach(OverA, dOverA, kFadeStep, FrameFactor());
  SetAlpha(ImageHover, 0.3f * OverA);
}

void TColorButton::OnUpdate() {
  UpdateState();
  UpdateHover();
  // The click tests the target dOverA, which UpdateHover has just set, and not the faded OverA. A
  // click therefore counts at once, even while the glow is still coming up.
  if (dOverA != 0 && Mouse::Hit(1) && !ColorChangingLocked()) {
    if (const Ref<TDurezezLogic>& logic = GetCurrentDurezezLogic()) logic->SetCurrColorByIndex(InLevelIndex);
  }
}

// ---- Colour panel

void TColorsPanel::OnSetup() {
  for (int i = 0; i < 4; ++i)
    ColorPanels[i] = Child<TColorButton>(*this, u"Color" + platform::IntToString(i));
}

void TColorsPanel::OnPrepare() { AreAllColorsDone = 0; }

// The first pass must finish before the second, because SwitchNextColor gives up when
// AreAllColorsDone is set. Buttons without a colour are passed over in both. A switch refused by
// the lock is tried again at each update, as the current colour is still done.
void TColorsPanel::OnUpdate() {
  AreAllColorsDone = 1;
  for (const Ref<TColorButton>& b : ColorPanels)
    if (b && b->CurrRGB && !b->iAmDone()) AreAllColorsDone = 0;
  for (int i = 0; i < 4; ++i) {
    const Ref<TColorButton>& b = ColorPanels[i];
    if (b && b->CurrRGB && b->iAmCurrent() && b->iAmDone()) SwitchNextColor(i + 1);
  }
}

// Selects the next unfinished colour, searching from button a upwards and then from the start.
void TColorsPanel::SwitchNextColor(int a) {
  if (ColorChangingLocked() || AreAllColorsDone) return;
  const Ref<TDurezezLogic>& logic = GetCurrentDurezezLogic();
  if (!logic) return;
  if (a >= 4) a = 0;
  const bool fourth = ColorPanels[3] && ColorPanels[3]->CurrRGB;
  // Puts the last colour behind the earlier ones. With three colours, finishing button 1 gives a =
  // 2, which restarts at 0, so button 2 is taken only if button 0 is done. With four, finishing
  // button 2 gives a = 3 and restarts in the same way.
  if (!fourth && a == 2) a = 0;
  if (fourth && a == 3) a = 0;
  auto open = [&](int i) { return ColorPanels[i] && ColorPanels[i]->CurrRGB && !ColorPanels[i]->iAmDone(); };
  for (int i = a; i < 4; ++i)
    if (open(i)) {
      logic->SetCurrColorByIndex(ColorPanels[i]->InLevelIndex);
      return;
    }
  for (int i = 0; i < 4; ++i)
    if (open(i)) {
      logic->SetCurrColorByIndex(ColorPanels[i]->InLevelIndex);
      return;
    }
}

// ---- Tools

void THandTool::OnSetup() {
  Hover = Child<TUIImage>(*this, u"Hover");
  Picked = Child<TUIImage>(*this, u"Picked");
}

// Without board logic there is no line to disturb, so this answers 1.
int THandTool::isNoAction() {
  const Ref<TDurezezLogic>& logic = GetCurrentDurezezLogic();
  return !logic || (logic->isHolded == 0 && logic->HoldedList.IsEmpty()) ? 1 : 0;
}

void THandTool::OnPrepare() {
  SetAlpha(Hover, 0);
  const Ref<TDurezezLogic>& logic = GetCurrentDurezezLogic();
  // CurrHand counts from 1 and ToolIndex from 0: the hand is 0 here and 1 in the logic, the hammer
  // 1 and 2.
  SetAlpha(Picked, logic && logic->CurrHand == ToolIndex + 1 ? 1.0f : 0.0f);
}

void THandTool::OnUpdate() {
  const float f = FrameFactor();
  const Ref<TDurezezLogic>& logic = GetCurrentDurezezLogic();
  const bool selected = logic && logic->CurrHand == ToolIndex + 1;
  const bool idle = isNoAction() != 0;
  // The highlight also fades out while a line is held or drawn, although the tool stays selected,
  // and returns once the board is idle.
  if (Picked) Picked->RGB->a = Approach(AlphaOf(Picked), selected && idle ? 1.0f : 0.0f, kFadeStep, f);
  const Ref<TMainGame>& game = MainGame();
  const bool playing = game && game->State == TMainGame::kGame;
  // The same test gates the glow and the click, so a tool can be changed only during play, with no
  // line in progress.
  if (isObjectOver() && playing && idle && !selected) {
    if (Hover) Hover->RGB->a = Approach(AlphaOf(Hover), 1.0f, kFadeStep, f);
    if (Mouse::Hit(1) && logic) logic->SetCurrHand(ToolIndex + 1);
  } else if (Hover) {
    Hover->RGB->a = Approach(AlphaOf(Hover), 0.0f, kFadeStep, f);
  }
}

void TToolsPanel::OnSetup() {
  Tools[0] = Child<THandTool>(*this, u"Tool_Hand");
  Tools[1] = Child<THandTool>(*this, u"Tool_Hammer");
  // ToolIndex defaults to 0, so without this step the hammer would act as a second hand.
  for (int i = 0; i < 2; ++i)
    if (Tools[i]) Tools[i]->ToolIndex = i;
}

// ---- Info panel

void TInfoPanel::OnSetup() {
  LevelLabel = Child<TUILabel>(*this, u"LevelLabel");
  // This label is searched for from the root, not among the panel's own children.
  if (TAppObj* root = GetRoot()) MistakesLabel = Cast<TUILabel>(root->FindObject(u"MistakesLabel"));
}

// With 3 mistakes of 5 the text begins "3/5". With 6 of 5 it is text 15 with its first "#VALUE#"
// replaced by 5, or the plain count again if that text is empty. A limit of 0 never counts as
// passed.
String TInfoPanel::GetMistakesString() {
  const Ref<TDurezezLevel>& level = CurrentLevel();
  const int mistakes = level ? level->Mistakes : 0, most = level ? level->MaxMistakes : 0;
  TAppObj* root = GetRoot();
  if (most > 0 && mistakes > most) {
    // "6/5" would read as a miscount beside the lose pop-up: the panel says the limit was passed.
    String text = root ? root->GetTxt(15) : String();
    const String mark = u"#VALUE#";
    if (const size_t at = text.find(mark); at != String::npos) text.replace(at, mark.size(), platform::IntToString(most));
    if (!text.empty()) return text;
  }
  return platform::IntToString(mistakes) + u"/" + platform::IntToString(most) + u" " + (root ? root->GetTxt(3) : String());
}

void TInfoPanel::OnPrepare() {
  TAppObj* root = GetRoot();
  const int stage = CurrentProfile ? CurrentProfile->Stage : 0, level = CurrentProfile ? CurrentProfile->Level : 0;
  const int tutorial = CurrentProfile ? CurrentProfile->TutorialLevel : 0;
  if (LevelLabel) {
    // A tutorial board is no stage level: it is headed with its lesson number.
    if (tutorial != 0)
      LevelLabel->SetText((root ? root->GetTxt(13) : String()) + u" " + platform::IntToString(tutorial));
    else
      LevelLabel->SetText((root ? root->GetTxt(1) : String()) + u" " + platform::IntToString(stage) + u" - " +
                          platform::IntToString(level));
  }
  if (MistakesLabel) MistakesLabel->SetText(GetMistakesString());
  // Remembers the count just shown, so OnUpdate rebuilds the text only when the level's count
  // changes.
  CurrMistakes = CurrentLevel() ? CurrentLevel()->Mistakes : 0;
}

void TInfoPanel::OnUpdate() {
  const Ref<TDurezezLevel>& level = CurrentLevel();
  if (!level || level->Mistakes == CurrMistakes) return;
  CurrMistakes = level->Mistakes;
  if (MistakesLabel) MistakesLabel->SetText(GetMistakesString());
}

// ---- Stars

TGameStar::TGameStar() {
  ax = platform::Rnd(-3.0f, 3.0f);
  ay = 1.0f;
}

// Puts the star back at its resting place, upright and still, undoing an earlier fall. OnPrepare
// leaves position and rotation alone, so a fallen star relies on this call to return.
void TGameStar::Show() {
  Dim->x = Dim->y = 0;
  TFR->Rotation = 0;
  Enable();
  isDropping = 0;
}

void TGameStar::OnPrepare() {
  Enable();
  isDropping = 0;
}

void TGameStar::Drop() {
  isDropping = 1;
  ax = platform::Rnd(-3.0f, 3.0f);
  ay = 2.0f;
}

// The downward speed grows by 0.3 per unit of frame time while the sideways speed stays constant.
// From Drop's 2.0, with a factor of 1, the star moves down 2.0, then 2.3, then 2.6.
void TGameStar::OnUpdate() {
  if (!isDropping) return;
  const float f = FrameFactor();
  Dim->x += ax * f;
  Dim->y += ay * f;
  ay += 0.3f * f;
  TFR->Rotation += ax * f;
  if (ay > 1200) Disable();
}

void TStarsPanel::OnSetup() {
  for (int i = 0; i < 3; ++i) Stars[i] = Child<TGameStar>(*this, u"Star-" + platform::IntToString(i + 1));
}

void TStarsPanel::OnPrepare() {}

void TStarsPanel::Prepare() {
  TGameObject::Prepare();
  OnSetLevel(CurrentLevel());
}

void TStarsPanel::DropStar(const Ref<TDurezezLevel>& level) {
  if (!level) return;
  static const int kOrder[3] = {2, 0, 1};  // "Star-3", "Star-1", "Star-2"
  // Keeps the index inside kOrder: once three stars are lost there is none left to drop.
  if (level->StarsLost < 0 || level->StarsLost > 2) return;
  if (const Ref<TGameStar>& star = Stars[kOrder[level->StarsLost]]) star->Drop();
}

void TStarsPanel::OnSetLevel(const Ref<TDurezezLevel>& level) {
  if (!level) return;
  auto show = [&](int i) {
    if (Stars[i]) Stars[i]->Show();
  };
  auto hide = [&](int i) {
    if (Stars[i]) Stars[i]->Disable();
  };
  // The hidden stars must match DropStar's order: index 2 goes first, then 0, then 1. With two
  // lost, only the star at index 1 remains. Any other count leaves the stars as they are.
  switch (level->StarsLost) {
    case 0:
      show(0), show(1), show(2);
      break;
    case 1:
      show(0), show(1), hide(2);
      break;
    case 2:
      show(1), hide(0), hide(2);
      break;
    case 3:
      hide(0), hide(1), hide(2);
      break;
    default:
      break;
  }
}

// Holds one call for each class registered above, so a new panel class needs its line here too.
void RegisterPanelClasses() {
  TColorButton::StaticClass();
  TColorsPanel::StaticClass();
  THandTool::StaticClass();
  THand::StaticClass();
  THammer::StaticClass();
  TToolsPanel::StaticClass();
  THintsPanel::StaticClass();
  TGoldPanel::StaticClass();
  TInfoPanel::StaticClass();
  TGameStar::StaticClass();
  TStarsPanel::StaticClass();
}
