/*
 * Runs the show and hide animation of pop-ups, and the one shared message pop-up that fits its
 * text above its buttons and reports the answer through callbacks. OnShow and HideMe set the two
 * animation flags; UpdateOwn clears them when the animation on Center ends and, after a hide,
 * closes the pop-up. Clicks are handled only while neither flag is set. Notices wait in a queue
 * that UpdateNotices empties one at a time, so CreateInfoPopUp has to run before ShowInfo or any
 * queued notice can show.
 */
#include "gamebase/screens/PopUp.h"

#include <algorithm>
#include <cmath>

#include "engine/core/appcore/MainLoop.h"
#include "engine/core/appcore/ScreenBinding.h"
#include "engine/core/system/AppError.h"
#include "engine/presentation/components/Animator.h"
#include "engine/presentation/text/TextClass.h"
#include "gamebase/sound/GameSounds.h"
#include "platform/String.h"

QT_REGISTER_CLASS(TGameScreen, TAppScreen) {}
QT_REGISTER_CLASS(TPopUp, TAppPopUp) {
  c.Field("Center", &TPopUp::Center);
  c.Field("isHiding", &TPopUp::isHiding);
  c.Field("isShowing", &TPopUp::isShowing);
  c.Field("ShowAnimTime", &TPopUp::ShowAnimTime);
  c.Field("HideAnimTime", &TPopUp::HideAnimTime);
}
QT_REGISTER_CLASS(TInfoPopUp, TPopUp) {
  c.Field("Button_Ok", &TInfoPopUp::Button_Ok);
  c.Field("Button_Cancel", &TInfoPopUp::Button_Cancel);
  c.Field("Text", &TInfoPopUp::Text);
}

// ---- Pop-up base

void TPopUp::FindCenter() {
  Center = FindGameObject(u"Center");
  if (Center) Center->RGB->a = 1.0f;
}

bool TPopUp::PlayCenterAnim(int index, int ms) {
  const Ref<TAppAnimator> animator = Center ? AnimatorOf(*Center) : Ref<TAppAnimator>();
  if (!animator) {
    AppWarning(u"Pop-up '" + Name + u"' has no \"Center\" with an animator; it shows and hides without animation.");
    return false;
  }
  animator->PlayAnimInd(index, ms, 0);
  return true;
}

// A missing animator counts as ended, so a pop-up without one still leaves its showing or hiding
// state at the next UpdateOwn instead of ignoring clicks for good.
bool TPopUp::CenterAnimEnded() {
  const Ref<TAppAnimator> animator = Center ? AnimatorOf(*Center) : Ref<TAppAnimator>();
  return !animator || animator->isAnimEnd();
}

void TPopUp::OnStart() { FindCenter(); }

void TPopUp::OnShow() {
  GameSounds::PopUpShow();
  if (!Center) FindCenter();
  isHiding = 0;
  isShowing = 1;
  PlayCenterAnim(0, ShowAnimTime);
  if (Center) Center->RGB->a = 1.0f;
  OnShowStart();
  // So the first frame is drawn in place.
  Calculate();
}

// Only starts the hide; the pop-up stays open until UpdateOwn sees the animation end. Clearing
// isShowing lets a hide take over from a show still under way.
void TPopUp::HideMe() {
  isHiding = 1;
  isShowing = 0;
  PlayCenterAnim(1, HideAnimTime);
  OnHideStart();
}

void TPopUp::UpdateOwn() {
  if (isHiding) {
    if (CenterAnimEnded()) {
      isHiding = 0;
      ClosePopUp(RefTo(this));
    }
  } else if (isShowing) {
    if (CenterAnimEnded()) isShowing = 0;
  }
}

int TPopUp::isPopUpAnimating() { return isHiding || isShowing ? 1 : 0; }

void TPopUp::Interface() {
  // After GoOk or GoCancel has set isHiding, further clicks are dropped here, so one showing does
  // not run its callback twice.
  if (!isPopUpAnimating()) OnInterface();
}

// ---- Message pop-up

namespace {

// Between the text and the buttons below it.
constexpr float kTextMargin = 12;

}  // namespace

void TInfoPopUp::OnSetup() {
  Button_Ok = BindScreenObject<TUILightButton>(*this, u"Button_Ok");
  Button_Cancel = BindScreenObject<TUILightButton>(*this, u"Button_Cancel");
  Text = BindScreenObject<TUITextBox>(*this, u"Text");
  // SetText replaces Text->Class with smaller styles; starting again from this one keeps a long
  // message from shrinking the next.
  if (Text) TextStyle = Text->Class;
  if (Button_Ok && Button_Ok->Dim) {
    OkX = Button_Ok->Dim->x;
    PairMiddle = OkX + Button_Ok->Dim->w * 0.5f;
    if (Button_Cancel && Button_Cancel->Dim) PairMiddle = (OkX + Button_Cancel->Dim->x + Button_Cancel->Dim->w) * 0.5f;
  }
}

void TInfoPopUp::SetText(StringView text) {
  if (!Text || !Text->Dim) return;
  // Centred where the screen file puts it, the text stays above the buttons' tops.
  float room = 0;
  // The text grows both ways from its centre, so the gap down to the buttons counts twice: a
  // button top at 300 and a centre at 200 leave 2 * (300 - 200 - 12) = 176. Without an Ok button
  // room stays 0 and the text is not fitted.
  if (Button_Ok && Button_Ok->Dim) room = 2 * (Button_Ok->Dim->y - Text->Dim->y - kTextMargin);
  Ref<TTextClass> style = TextStyle;
  // Tries the style itself, then its name with "-1", "-2" and so on, until the text fits or no
  // such style is registered. On the break the text is still laid out in the last style found.
  for (int smaller = 1;; ++smaller) {
    Text->Class = style;
    ClassManager::SetTextClass(style);
    Text->SetText(text);
    if (!TextStyle || room <= 0 || Text->GetHeight() <= room) return;
    const Ref<TTextClass> next = ClassManager::GetTextClass(TextStyle->Name + u"-" + platform::IntToString(smaller));
    if (!next) break;
    style = next;
  }
  // Too high even in the smallest style: the lines that fit, the last of them ending in "...", so
  // nothing is drawn over the buttons or past the panel.
  const Ref<TTextBox>& box = Text->TextBox;
  if (!box || box->standardHeight <= 0) return;
  const size_t fit = static_cast<size_t>(std::max(1.0f, std::floor(room / box->standardHeight)));
  if (box->lines.size() <= fit) return;
  box->lines.resize(fit);
  const Ref<TWordLine>& last = box->lines.back();
  Ref<TWord> more = New<TWord>();
  more->t = u"...";
  last->AddWord(more);
  // Words go from the end until the mark fits beside the others.
  ClassManager::SetTextClass(box->Class);
  // The added mark has no measured width yet, so the words are measured before the line is summed.
  // The loop then removes the word just before the mark, and the mark itself always stays.
  for (const Ref<TWord>& word : last->words) word->width = static_cast<float>(ClassTextWidth(word->t));
  while (last->words.size() > 1 && last->CountWidth() > box->width) last->words.erase(last->words.end() - 2);
  // When only the mark is left the loop stops before counting, so the line's width is brought up
  // to date here for the box's own dimensions.
  last->CountWidth();
  box->CountMyDims();
}

void TInfoPopUp::OnInterface() {
  const Ref<TGameObject> clicked = GetClickedUI();
  if (!clicked) return;
  if (clicked.Get() == Button_Ok.Get())
    GoOk();
  else if (clicked.Get() == Button_Cancel.Get())
    GoCancel();
}

void TInfoPopUp::GoOk() {
  // Holds the pop-up through the callback, which may drop other references to it.
  const Ref<TInfoPopUp> keep = RefTo(this);
  if (OnYes) OnYes();
  HidePopUp(keep);
}

void TInfoPopUp::GoCancel() {
  const Ref<TInfoPopUp> keep = RefTo(this);
  if (OnNo) OnNo();
  HidePopUp(keep);
}

// ---- Module functions

void ShowPopUp(const Ref<TAppPopUp>& popup) {
  if (!popup) platform::ThrowNullObject();
  OpenPopUp(popup);
}

void HidePopUp(const Ref<TPopUp>& popup) {
  if (!popup) platform::ThrowNullObject();
  popup->HideMe();
}

Ref<TInfoPopUp>& InfoPopUp() {
  static Ref<TInfoPopUp> info;
  return info;
}

void ShowInfo(StringView text, std::function<void()> ok, std::function<void()> cancel) {
  const Ref<TInfoPopUp> info = InfoPopUp();
  if (!info) platform::ThrowNullObject();
  info->SetText(text);
  // Read before the moves below, after which ok and cancel no longer tell whether they held a
  // function. An empty callback disables its button.
  const bool hasOk = static_cast<bool>(ok), hasCancel = static_cast<bool>(cancel);
  info->OnYes = std::move(ok);
  info->OnNo = std::move(cancel);
  for (auto [button, on] : {std::pair{info->Button_Ok, hasOk}, std::pair{info->Button_Cancel, hasCancel}}) {
    if (!button) continue;
    if (on)
      button->Enable();
    else
      button->Disable();
  }
  // A lone Ok is centred where the pair stood: with Ok at 100 and Cancel at 200, both 80 wide,
  // PairMiddle is 190 and Ok moves to 150. With Cancel it returns to OkX.
  if (info->Button_Ok && info->Button_Ok->Dim)
    info->Button_Ok->Dim->x = hasCancel ? info->OkX : info->PairMiddle - info->Button_Ok->Dim->w * 0.5f;
  ShowPopUp(info);
}

void ShowButtonActive(const Ref<TUILightButton>& button, bool active) {
  if (!button) return;
  constexpr float kInactiveAlpha = 0.4f;
  if (active)
    button->Activate();
  else
    button->Deactivate();
  if (button->RGB) button->RGB->a = active ? 1.0f : kInactiveAlpha;
}

std::deque<String>& PendingNotices() {
  static std::deque<String> notices;
  return notices;
}

// Only queues the text, so it can be called before the message pop-up exists. Repeats are matched
// against waiting notices alone; one already shown can be queued again.
void ShowNotice(StringView text) {
  AppWarning(text);
  std::deque<String>& notices = PendingNotices();
  // One failure met at every save is said once.
  if (std::find(notices.begin(), notices.end(), text) == notices.end()) notices.emplace_back(text);
}

void UpdateNotices() {
  std::deque<String>& notices = PendingNotices();
  const Ref<TInfoPopUp>& info = InfoPopUp();
  // Before OnSetup has bound Text, SetText would return at once and the message would be lost, so
  // the queue is left untouched.
  if (notices.empty() || !info || !info->isSetupedAllready) return;
  // Not over the logo, the loading screen or a fade, where it would be gone before it is read.
  const Ref<TAppScreen> screen = GetCurrentScreen();
  if (!Cast<TGameScreen>(screen)) return;
  for (const Ref<TAppScreen>& s : MainLoop::Screens())
    if (s && s->isPopUp(info)) return;
  // A pop-up still showing or hiding would stand frozen half-way under the notice.
  if (const Ref<TPopUp> top = Cast<TPopUp>(GetCurrentPopUp()); top && top->isPopUpAnimating()) return;
  const String text = std::move(notices.front());
  notices.pop_front();
  // The callback does nothing but must not be empty, or Ok would be disabled and the notice could
  // not be dismissed with it.
  ShowInfo(text, [] {});
}

void CreateInfoPopUp() {
  InfoPopUp() = New<TInfoPopUp>();
  InfoPopUp()->Init(105, u"Info");
  AddUpdateFunction(UpdateNotices);
}
