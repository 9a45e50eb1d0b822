/*
 * Drives the awards pop-up. Setup loads the award table, looks up the four text styles and caches
 * the widgets of 32 slots, where a slot stands for the award whose id is its index plus one. Every
 * update then fades the pages toward CurrPage and matches the slots' styles, medals and locks to
 * the current profile's awards. A click only changes CurrPage or hides the pop-up, and the fade
 * follows in later updates.
 */
#include "game/awards/AwardsScreen.h"

#include <algorithm>

#include "engine/core/appcore/ScreenBinding.h"
#include "engine/core/system/AppError.h"
#include "engine/core/system/AppTime.h"
#include "game/awards/Awards.h"
#include "gamebase/profiles/Profile.h"

QT_REGISTER_CLASS(TAwardsScreen, TPopUp) {
  c.Field("ButtonOK", &TAwardsScreen::ButtonOK);
  c.Field("ButtonPrev", &TAwardsScreen::ButtonPrev);
  c.Field("ButtonNext", &TAwardsScreen::ButtonNext);
  c.Field("CurrPage", &TAwardsScreen::CurrPage);
}

using platform::IntToString;

namespace {

// Alpha gained or lost per update at a frame factor of 1, so a full fade takes 20 such updates.
constexpr float kFadeStep = 0.05f;

// The profile keeps award ids as text, so the number is converted before the search. Without a
// profile nothing counts as given and the slots show as locked.
bool Given(int id) {
  const Ref<TProfile> profile = CurrentProfile;
  return profile && std::find(profile->Awards.begin(), profile->Awards.end(), IntToString(id)) != profile->Awards.end();
}

// Acts only when the state differs, so the per-frame calls from OnUpdate do not enable or disable
// an object again and again.
void ShowIf(const Ref<TGameObject>& object, bool on) {
  if (!object || (object->isEnabled != 0) == on) return;
  if (on)
    object->Enable();
  else
    object->Disable();
}

bool Clicked(const Ref<TGameObject>& clicked, const Ref<TGameObject>& button) {
  return button && clicked.Get() == button.Get();
}

}  // namespace

AwardStyles& GetAwardStyles() {
  static AwardStyles styles;
  return styles;
}

void TAwardsScreen::OnSetup() {
  // Has to come before the slots are filled, since FindAward below searches the list this builds.
  LoadAwards();
  AwardStyles& styles = GetAwardStyles();
  styles.TitleNotAchieved = TextClassOrDefault(u"AwardTitle_NotAchieved");
  styles.TitleAchieved = TextClassOrDefault(u"AwardTitle_Achieved");
  styles.DescrNotAchieved = TextClassOrDefault(u"AwardDescr_NotAchieved");
  styles.DescrAchieved = TextClassOrDefault(u"AwardDescr_Achieved");
  // The way out of the pop-up.
  ButtonOK = BindScreenObject<TUILightButton>(*this, u"Button_Ok");
  ButtonPrev = Cast<TUILightButton>(FindGameObject(u"Prev"));
  ButtonNext = Cast<TUILightButton>(FindGameObject(u"Next"));
  for (int i = 0; i < kPages; ++i) {
    const Ref<TGameObject> page = FindGameObject(u"Page" + IntToString(i));
    Page[static_cast<size_t>(i)] = page;
    for (int j = 0; j < kPerPage; ++j) {
      // Page 2, place 3 gives slot 2 * 4 + 3 = 11, which holds the award with id 12.
      const size_t slot = static_cast<size_t>(i * kPerPage + j);
      const Ref<TGameObject> holder = page ? page->FindGameObject(u"Award-" + IntToString(j)) : Ref<TGameObject>();
      SlotTitle[slot] = holder ? Cast<TUILabel>(holder->FindGameObject(u"Title")) : Ref<TUILabel>();
      SlotDescr[slot] = holder ? Cast<TUITextBox>(holder->FindGameObject(u"Descr")) : Ref<TUITextBox>();
      SlotMedal[slot] = holder ? holder->FindGameObject(u"Medal") : Ref<TGameObject>();
      SlotLock[slot] = holder ? holder->FindGameObject(u"Locked") : Ref<TGameObject>();
      const int id = static_cast<int>(slot) + 1;
      const Ref<TAward> award = FindAward(id);
      // A missing award leaves its slot blank rather than showing the screen file's sample text.
      if (!award) AppWarning(u"No award with the id " + IntToString(id) + u"; its place on the awards pages stays empty.");
      if (SlotTitle[slot]) SlotTitle[slot]->SetText(award ? award->Name : String());
      if (SlotDescr[slot]) SlotDescr[slot]->SetText(award ? award->Descr : String());
    }
  }
}

void TAwardsScreen::OnPrepare() {
  // Pages take their final alpha at once, without a fade. CurrPage is not reset here, so the page
  // last chosen is the one shown.
  for (int i = 0; i < kPages; ++i)
    if (const Ref<TGameObject>& page = Page[static_cast<size_t>(i)]) page->RGB->a = i == CurrPage ? 1.0f : 0.0f;
}

void TAwardsScreen::OnUpdate() {
  const float step = kFadeStep * FrameFactor();
  for (int i = 0; i < kPages; ++i) {
    const Ref<TGameObject>& page = Page[static_cast<size_t>(i)];
    if (!page) continue;
    float& a = page->RGB->a;
    // The old page fades out while the new one fades in; the clamps keep alpha within 0 to 1.
    a = i == CurrPage ? std::min(1.0f, a + step) : std::max(0.0f, a - step);
  }
  const AwardStyles& styles = GetAwardStyles();
  for (size_t slot = 0; slot < SlotTitle.size(); ++slot) {
    const bool given = Given(static_cast<int>(slot) + 1);
    // Set only on a change: a new style lays the text out again.
    const Ref<TTextClass>& title = given ? styles.TitleAchieved : styles.TitleNotAchieved;
    const Ref<TTextClass>& descr = given ? styles.DescrAchieved : styles.DescrNotAchieved;
    if (SlotTitle[slot] && SlotTitle[slot]->Class != title) SlotTitle[slot]->SetClass(title);
    if (SlotDescr[slot] && SlotDescr[slot]->Class != descr) SlotDescr[slot]->SetClass(descr);
    ShowIf(SlotMedal[slot], given);
    ShowIf(SlotLock[slot], !given);
  }
}

void TAwardsScreen::OnInterface() {
  const Ref<TGameObject> clicked = GetClickedUI();
  if (!clicked) return;
  if (Clicked(clicked, ButtonOK)) {
    HidePopUp(RefTo(this));
  } else if (Clicked(clicked, ButtonPrev)) {
    // Adding kPages first keeps the remainder from going negative: from page 0, (0 + 8 - 1) % 8 =
    // 7, the last page.
    CurrPage = (CurrPage + kPages - 1) % kPages;
  } else if (Clicked(clicked, ButtonNext)) {
    CurrPage = (CurrPage + 1) % kPages;
  }
}

Ref<TAwardsScreen>& AwardsScreenPopUp() {
  static Ref<TAwardsScreen> awards;
  return awards;
}

Ref<TAwardsScreen> CreateAwardsScreen() {
  AwardsScreenPopUp() = New<TAwardsScreen>();
  AwardsScreenPopUp()->Init(2345234, u"Awards");
  return AwardsScreenPopUp();
}
