/*
 * Places the player's traveller on the map, walks him from a won spot to the next, and runs the
 * lock, fade, hover and click of the mini-game spots. Both classes fetch their children in OnSetup
 * and read the current profile in OnPrepare, which decides how a visit starts; the per-frame
 * methods then only advance that state. The walk is driven by Per, the unlocking by State and
 * WaitTime together. A spot takes its clicks from the map screen's MouseLeftPressed and hands the
 * start of the game to the PlayMiniGame hook.
 */
#include "game/map/MapTraveler.h"

#include <algorithm>

#include "engine/core/appcore/MainLoop.h"
#include "engine/core/system/AppTime.h"
#include "engine/core/system/Mouse.h"
#include "engine/core/utils/Maths.h"
#include "engine/presentation/components/Animator.h"
#include "game/map/MapScreen.h"
#include "game/map/MapSeams.h"
#include "gamebase/profiles/Profile.h"
#include "gamebase/sound/GameSounds.h"

QT_REGISTER_CLASS(TMapTraveler, TGameObject) {
  c.Field("LevelDrawerObj", &TMapTraveler::LevelDrawerObj);
  c.Field("tx", &TMapTraveler::tx);
  c.Field("ty", &TMapTraveler::ty);
  c.Field("StartX", &TMapTraveler::StartX);
  c.Field("StartY", &TMapTraveler::StartY);
  c.Field("Per", &TMapTraveler::Per);
  c.Method("GetCharImage", &TMapTraveler::GetCharImage);
}
QT_REGISTER_CLASS(TBonusGameLevel, TGameObject) {
  c.Field("Lock", &TBonusGameLevel::Lock);
  c.Field("LockUpper", &TBonusGameLevel::LockUpper);
  c.Field("LockLower", &TBonusGameLevel::LockLower);
  c.Field("Button", &TBonusGameLevel::Button);
  c.Field("LockedText", &TBonusGameLevel::LockedText);
  c.Field("Title", &TBonusGameLevel::Title);
  c.Field("State", &TBonusGameLevel::State);
  c.Field("GameIndex", &TBonusGameLevel::GameIndex);
  c.Field("Hover", &TBonusGameLevel::Hover);
  c.Field("dHover", &TBonusGameLevel::dHover);
  c.Field("LockA", &TBonusGameLevel::LockA);
  c.Field("dLockA", &TBonusGameLevel::dLockA);
  c.Field("WaitTime", &TBonusGameLevel::WaitTime);
  c.Method("Play", &TBonusGameLevel::Play);
  c.Method("StartUnlocking", &TBonusGameLevel::StartUnlocking);
}

namespace {

constexpr float kWalkStep = 0.01f;
constexpr float kLockStep = 0.05f;
constexpr float kHoverStep = 0.025f;
constexpr int kUnlockAnimMs = 2000;
// A spot between these world heights is on screen, and its lock may be heard opening.
constexpr float kAudibleTop = 64.0f;
constexpr float kAudibleBottom = 1000.0f;

// Every occurrence of what in text replaced by with.
String ReplaceAll(String text, StringView what, StringView with) {
  // The search goes on behind the inserted text, so a replacement that itself contains the marker
  // cannot loop for ever. The marker must not be empty, since an empty one is found at every
  // position.
  for (size_t at = text.find(what); at != String::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}

// Null is accepted here and in the helpers below, so a child that was not found needs no check by
// the callers.
void SetEnabled(const Ref<TGameObject>& object, bool on) {
  if (!object) return;
  if (on)
    object->Enable();
  else
    object->Disable();
}

template <class T>
Ref<T> Child(TAppObj& parent, StringView name) {
  return Cast<T>(parent.FindObject(name));
}

void SetAlpha(const Ref<TGameObject>& object, float a) {
  if (object) object->RGB->a = a;
}

void StopAnimator(const Ref<TGameObject>& object) {
  if (!object) return;
  if (const Ref<TAppAnimator> animator = AnimatorOf(*object)) animator->Stop();
}

void PlayFirstAnim(const Ref<TGameObject>& object, int ms) {
  if (!object) return;
  if (const Ref<TAppAnimator> animator = AnimatorOf(*object)) animator->PlayAnimInd(0, ms, 0);
}

bool Animating(const Ref<TGameObject>& object) { return object && object->isAnimatingNow() != 0; }

const TMapScreen* MapOf(TAppObj& object) { return dynamic_cast<const TMapScreen*>(object.GetRootScreen()); }

}  // namespace

// ---- The traveller

void TMapTraveler::OnRegisterFields() { RegisterField(u"LevelDrawerObj"); }

void TMapTraveler::OnSetup() {
  // OnPrepare repeats this cast while the drawer is still Null, which covers a LevelDrawerObj
  // filled in after set-up.
  LevelDrawer = Cast<TMapLevelDrawer>(LevelDrawerObj);
  for (int i = 0; i < 12; ++i) {
    Pics[i] = Child<TGameObject>(*this, u"Pic-" + platform::IntToString(i));
    PicsImg[i] = Cast<TUIImage>(Pics[i]);
  }
}

void TMapTraveler::OnPrepare() {
  if (!LevelDrawer) LevelDrawer = Cast<TMapLevelDrawer>(LevelDrawerObj);
  const Ref<TProfile> profile = CurrentProfile;
  // Without a profile the condition fails for all twelve, so no picture is shown and the position
  // stays as it was.
  for (int i = 0; i < 12; ++i) SetEnabled(Pics[i], profile && profile->CurrChar == i);
  if (!profile) return;
  if (profile->Level == 0) profile->Level = 1;
  // The lookup takes the stage first, while isLevelPlayed below takes the level first; swapping
  // either pair still compiles.
  CurrLevel = LevelDrawer ? LevelDrawer->GetMapLevel(profile->Stage, profile->Level) : nullptr;
  // The walk is for the player who has just won the spot before this one; any other visit (the
  // first, a jump elsewhere, another player) places the traveller at once.
  const bool walks = LastLevel && CurrLevel && profile->GetNameId() == lastPlayer_ && CurrLevel->id == LastLevel->id + 1 &&
                     profile->isLevelPlayed(LastLevel->Level, LastLevel->Stage) != 0;
  // For example, with spot 7 remembered and played, a profile now at spot 8 gives a walk from 7 to
  // 8, while one at spot 9, or still at 7, is placed directly.
  if (walks) {
    StartX = LastLevel->x;
    StartY = LastLevel->y;
    tx = CurrLevel->x;
    ty = CurrLevel->y;
    Dim->x = static_cast<float>(StartX);
    Dim->y = static_cast<float>(StartY);
    Per = 0;
  } else {
    LastLevel = nullptr;
    Per = 1;
    if (CurrLevel) {
      Dim->x = static_cast<float>(CurrLevel->x);
      Dim->y = static_cast<float>(CurrLevel->y);
    }
  }
  // Remembered only after the decision above, which needs the old spot. A second preparation on
  // the same spot therefore finds no step of one and sets the traveller down there, even if his
  // walk was cut short.
  LastLevel = CurrLevel;
  lastPlayer_ = profile->GetNameId();
}

void TMapTraveler::OnUpdate() {
  if (Per >= 1.0f) return;
  // With a frame factor of 1 the walk takes about 100 updates. The cap makes the last one land on
  // Per = 1 exactly, after which the early return leaves Dim alone.
  Per = std::min(1.0f, Per + kWalkStep * FrameFactor());
  // Both axes use the same curve and the same Per, so the path is a straight line and only the
  // speed along it varies.
  Dim->x = CubicBezier(static_cast<float>(StartX), static_cast<float>(tx), static_cast<float>(StartX),
                       static_cast<float>(tx), Per);
  Dim->y = CubicBezier(static_cast<float>(StartY), static_cast<float>(ty), static_cast<float>(StartY),
                       static_cast<float>(ty), Per);
}

// Works for pictures that are not the player's current one as well, since it loads on demand and
// does not look at which is enabled.
Ref<TAppImage> TMapTraveler::GetCharImage(int index) {
  if (index < 0 || index >= 12 || !PicsImg[index]) return nullptr;
  const Ref<TUIImage>& widget = PicsImg[index];
  if (!widget->Image) widget->Reload();
  // Loading through the image (not only its texture) also gives it its size and handle.
  if (widget->Image && widget->Image->Texture && !widget->Image->HoldsTexture()) widget->Image->OnLoad();
  return widget->Image;
}

// ---- A mini-game's spot

void TBonusGameLevel::OnRegisterFields() { RegisterField(u"GameIndex"); }

void TBonusGameLevel::OnSetup() {
  Lock = Child<TGameObject>(*this, u"Lock");
  LockUpper = Child<TGameObject>(*this, u"UpperLock");
  LockLower = Child<TGameObject>(*this, u"LowerLock");
  Button = Child<TUIButton>(*this, u"Button");
  Image[0] = Child<TUIImage>(*this, u"LockedImage");
  Image[1] = Child<TUIImage>(*this, u"Normal");
  Image[2] = Child<TUIImage>(*this, u"Hover");
  LockedText = Child<TUILabel>(*this, u"Locked");
  Title = Child<TUILabel>(*this, u"Title");
  if (TAppObj* screen = GetRootScreen()) {
    // Text 2 of the screen is the locked caption and the names follow from 3, so game 0 is called
    // by text 3 and game 5 by text 8.
    if (Title) Title->SetText(screen->GetTxt(GameIndex + 3));
  }
  ShowLockedText();
}

// The locked caption tells what opens the game: its line may name the price ("#VALUE#") and the
// game ("#NAME#"), as the purchase question does. The price is read again at every preparation,
// since the console may change it.
void TBonusGameLevel::ShowLockedText() {
  TAppObj* screen = GetRootScreen();
  if (!LockedText || !screen) return;
  const auto& price = GetMapSeams().MiniGamePrice;
  // The price goes in before the name, so a marker that happened to stand in a game's name would
  // not be taken for the price.
  const String text = ReplaceAll(screen->GetTxt(2), u"#VALUE#", platform::IntToString(price ? price(GameIndex) : 0));
  LockedText->SetText(ReplaceAll(text, u"#NAME#", screen->GetTxt(GameIndex + 3)));
}

int TBonusGameLevel::isToBeUnlockedNow() {
  if (!CurrentProfile || GameIndex < 0 || GameIndex >= kMiniGamesCount) return 0;
  // The bought flag must be exactly 1 here, whereas OnPrepare takes any nonzero value as open;
  // another nonzero value opens the spot without the animation.
  return CurrentProfile->MiniGamesUnlocked[GameIndex] == 1 && CurrentProfile->MiniGamesUnlockAnimShowed[GameIndex] == 0
             ? 1
             : 0;
}

void TBonusGameLevel::OnPrepare() {
  ShowLockedText();
  State = 0;
  WaitTime = 0;
  Hover = dHover = 0;
  // A visit may have ended in the middle of an unlocking, so the lock halves are halted before the
  // new state is chosen.
  StopAnimator(LockUpper);
  StopAnimator(LockLower);
  if (!CurrentProfile) return;
  // This case comes first because the profile already counts the game as unlocked: the test below
  // would remove the lock at once and nothing would be seen opening.
  if (isToBeUnlockedNow()) {
    SetEnabled(Lock, true);
    StartUnlocking(1000);
    return;
  }
  const bool open = GameIndex >= 0 && GameIndex < kMiniGamesCount && CurrentProfile->MiniGamesUnlocked[GameIndex] != 0;
  SetEnabled(Lock, !open);
  SetEnabled(Button, !open);
  // Current and target value are set together, so a spot appears locked or open at once instead of
  // fading on arrival.
  LockA = dLockA = open ? 0.0f : 1.0f;
}

// Marks the animation as shown when it is scheduled, not when it ends. A player who leaves during
// it finds the spot simply open next time. At time 5000 a delay of 1000 gives a WaitTime of 6000.
void TBonusGameLevel::StartUnlocking(int delay) {
  // 0 means no wait is pending, so a wait of none still counts from a set time.
  WaitTime = std::max(1, static_cast<int>(AppTime()) + delay);
  SetEnabled(Button, false);
  State = 1;
  if (CurrentProfile && GameIndex >= 0 && GameIndex < kMiniGamesCount)
    CurrentProfile->MiniGamesUnlockAnimShowed[GameIndex] = 1;
}

void TBonusGameLevel::OnDraw() {
  // The lock's enabled state is the one source of the fade: disabling Lock starts it. At LockA
  // 0.25 the locked picture and caption have alpha 0.25, the title and normal picture 0.75.
  dLockA = Lock && Lock->isEnabled ? 1.0f : 0.0f;
  LockA = Approach(LockA, dLockA, kLockStep);
  SetAlpha(LockedText, LockA);
  SetAlpha(Image[0], LockA);
  SetAlpha(Title, 1.0f - LockA);
  SetAlpha(Image[1], 1.0f - LockA);
  SetAlpha(Image[2], Hover * 0.25f);
  if (State != 1) return;
  // First phase: nothing moves until the set time, then both halves start and WaitTime becomes 0.
  // Returning here leaves the test for the end to a later draw.
  if (WaitTime != 0) {
    if (AppTime() < WaitTime) return;
    PlayFirstAnim(LockUpper, kUnlockAnimMs);
    PlayFirstAnim(LockLower, kUnlockAnimMs);
    WaitTime = 0;
    if (y >= kAudibleTop && y <= kAudibleBottom) GameSounds::Unlock();
    return;
  }
  // Second phase: the lock goes only when neither half is moving. A missing half counts as
  // finished, so it cannot hold the spot locked.
  if (!Animating(LockUpper) && !Animating(LockLower)) {
    SetEnabled(Lock, false);
    SetEnabled(Button, false);
    State = 0;
  }
}

void TBonusGameLevel::OnUpdate() {
  // Hover moves toward the target found by the previous update; the target is then cleared, so it
  // must be earned again in this one.
  Hover = Approach(Hover, dHover, kHoverStep);
  dHover = 0;
  if (Lock && Lock->isEnabled) {
    Hover = 0;
    return;
  }
  // The area reaches 128 to the left and 106 above the spot: at (500, 400) it starts at (372, 294)
  // and measures 256 by 210.
  dHover = Mouse::InRect(static_cast<int>(x) - 128, static_cast<int>(y) - 106, 256, 210) ? 1.0f : 0.0f;
  const TMapScreen* map = MapOf(*this);
  // The map's flag excludes presses that became a vertical drag, so scrolling over an open spot
  // does not start its game.
  if (dHover == 1.0f && map && map->MouseLeftPressed == 1) Play();
}

void TBonusGameLevel::Play() {
  const Ref<TMapScreen>& map = MapScreen();
  if (GetMapSeams().PlayMiniGame) GetMapSeams().PlayMiniGame(GameIndex, map);
}
