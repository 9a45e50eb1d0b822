#pragma once
// The awards pop-up "Awards": every award on eight cross-fading pages of four, the earned ones
// in their own styles with their medal, the others locked, with Prev, Next and Ok.
#include <array>

#include "engine/presentation/text/TextClass.h"
#include "engine/presentation/ui/UIButton.h"
#include "engine/presentation/ui/UIText.h"
#include "gamebase/screens/PopUp.h"

// The pop-up "Awards", opened from the title.
class TAwardsScreen : public TPopUp {
  QT_CLASS(TAwardsScreen);

  static constexpr int kPages = 8, kPerPage = 4;

  Ref<TUILightButton> ButtonOK;
  Ref<TUILightButton> ButtonPrev;
  Ref<TUILightButton> ButtonNext;
  std::array<Ref<TGameObject>, kPages> Page;
  int CurrPage = 0;

  // The title and description widgets of the award slots, page by page (Null for a slot the
  // screen file lacks).
  std::array<Ref<TUILabel>, kPages * kPerPage> SlotTitle;
  std::array<Ref<TUITextBox>, kPages * kPerPage> SlotDescr;
  // Each slot's medal, shown once the award is earned, and the lock shown until then.
  std::array<Ref<TGameObject>, kPages * kPerPage> SlotMedal;
  std::array<Ref<TGameObject>, kPages * kPerPage> SlotLock;

  void OnSetup() override;
  void OnPrepare() override;
  void OnUpdate() override;
  void OnInterface() override;
};

// The four styles: "AwardTitle_NotAchieved", "AwardTitle_Achieved", "AwardDescr_NotAchieved" and
// "AwardDescr_Achieved".
struct AwardStyles {
  Ref<TTextClass> TitleNotAchieved, TitleAchieved, DescrNotAchieved, DescrAchieved;
};
AwardStyles& GetAwardStyles();

// The one awards pop-up, "Awards" with id 2345234. Start-up.
Ref<TAwardsScreen> CreateAwardsScreen();
// Null until CreateAwardsScreen.
Ref<TAwardsScreen>& AwardsScreenPopUp();
