#pragma once
// The bases of the game's screens and animated pop-ups, and the one message and question pop-up.
// A pop-up shows and hides through animations 0 and 1 of its child "Center" and takes no input
// while either plays; the end of the hide closes it.
#include <deque>
#include <functional>

#include "engine/core/appcore/AppScreen.h"
#include "engine/presentation/ui/UIButton.h"
#include "engine/presentation/ui/UIText.h"

// The common base of the game's full screens.
class TGameScreen : public TAppScreen {
  QT_CLASS(TGameScreen);
};

// A pop-up shown and hidden through its "Center" child's key-frame animations.
class TPopUp : public TAppPopUp {
  QT_CLASS(TPopUp);

  Ref<TGameObject> Center;
  int isHiding = 0;
  int isShowing = 0;
  int ShowAnimTime = 500;
  int HideAnimTime = 500;

  void UpdateOwn() override;
  void OnStart() override;
  // OnInterface, only while no animation plays.
  void Interface() override;
  void OnShow() override;
  virtual void HideMe();
  virtual void OnShowStart() {}
  virtual void OnHideStart() {}
  virtual void OnInterface() {}
  virtual int isPopUpAnimating();

protected:
  // Center looked up as the descendant named "Center" that is a game object.
  void FindCenter();
  // Plays animation index of Center for ms; false, with a warning naming the pop-up, when there is
  // no Center or it has no animator (the animation then counts as ended).
  bool PlayCenterAnim(int index, int ms);
  // Whether the animation that plays has ended; a missing Center or animator counts as ended.
  bool CenterAnimEnded();
};

// The shared message and question pop-up: a text and an Ok and a Cancel button.
class TInfoPopUp : public TPopUp {
  QT_CLASS(TInfoPopUp);

  Ref<TUILightButton> Button_Ok;
  Ref<TUILightButton> Button_Cancel;
  Ref<TUITextBox> Text;
  // Where the screen file puts Ok beside Cancel; a message with Ok alone centres it under the pair.
  float OkX = 0, PairMiddle = 0;
  // The text's style as the screen file gives it; a long text takes a smaller one (see SetText).
  Ref<TTextClass> TextStyle;
  std::function<void()> OnYes;
  std::function<void()> OnNo;

  // Shows the text in the screen file's style, or, when that is too high to stay clear of the
  // buttons below it, in the first of the smaller styles "<style>-1", "<style>-2", ... that is
  // not (else the last of them), whose lines past that height are left out, the last shown ending
  // in "...". A word too wide for a line (a file's path) is cut into pieces that fit, as the text
  // widget cuts it.
  virtual void SetText(StringView text);
  // The action, then the hide.
  virtual void GoOk();
  virtual void GoCancel();

  void OnSetup() override;
  void OnInterface() override;
};

// Activates or deactivates a light button and shows which: an inactive one is drawn faded, since a
// light button otherwise looks the same whether it reacts or not.
void ShowButtonActive(const Ref<TUILightButton>& button, bool active);

// Opens the pop-up over the current screen (its OnShow runs).
void ShowPopUp(const Ref<TAppPopUp>& popup);
// Starts the pop-up's hide; it closes itself when the hide animation ends.
void HidePopUp(const Ref<TPopUp>& popup);
// The message or question pop-up with its text; a button shows only for an action given. The
// chosen action runs before the pop-up starts to hide.
void ShowInfo(StringView text, std::function<void()> ok, std::function<void()> cancel = nullptr);

// Something the player must learn of their files (a save that failed, a file left as it is): shown
// in the Info pop-up with Ok alone, one notice after another, as soon as a game screen is up and
// the pop-up is free. Said while the game loads or fades, it waits until then.
void ShowNotice(StringView text);
// The notices not shown yet, oldest first.
std::deque<String>& PendingNotices();
// Shows the oldest waiting notice when it can; run once a frame.
void UpdateNotices();

// The Info pop-up, id 105, registered with the frame loop, and the notices' frame function.
// Start-up.
void CreateInfoPopUp();
// Null until CreateInfoPopUp.
Ref<TInfoPopUp>& InfoPopUp();
