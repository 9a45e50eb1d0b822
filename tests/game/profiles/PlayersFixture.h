#pragma once
// The shipped name entry, profile manager and message pop-ups over a plain screen, run frame by
// frame with a scripted clock, pointer and keyboard; the players' files in the temporary
// per-user folder of the profile fixture.
#include <SDL.h>

#include <cstring>
#include <string>

#include "engine/core/system/AppTime.h"
#include "engine/core/system/Mouse.h"
#include "engine/presentation/components/Animator.h"
#include "game/profiles/EnterName.h"
#include "game/profiles/ProfileManager.h"
#include "platform/Input.h"
#include "ProfileFixture.h"
#include "support/BuildPaths.h"
#include "support/FrameDriver.h"

namespace profiletest {

class PlayersFixture : public ProfileFixture, protected testsupport::FrameDriver {
protected:
  void SetUp() override {
    ProfileFixture::SetUp();
    TUITextBox::StaticClass();
    TUILabel::StaticClass();
    TUIButton::StaticClass();
    TUILightButton::StaticClass();
    TAppAnimator::StaticClass();
    InstallAnimatorComponent();
    folders_ = {PopUpsFolder, LocalFolder};
    autoSaveTexts_ = AutoSaveScreensTextFiles;
    AutoSaveScreensTextFiles = 0;  // the shipped folder is only read
    PopUpsFolder = U(testsupport::DataFolder()) + u"/";
    LocalFolder = PopUpsFolder + u"Local/en/";
    testsupport::ReplaceClock(now_);
    Mouse::ResetState();
    platform::FlushKeys();
    CreateInfoPopUp();
    CreateEnterName();
    CreateProfileManager();
    info = InfoPopUp();
    entry = EnterNamePopUp();
    manager = ProfileManagerPopUp();
    for (const Ref<TAppPopUp>& popup : {Ref<TAppPopUp>(info), Ref<TAppPopUp>(entry), Ref<TAppPopUp>(manager)})
      popup->Setup();
    back = New<TAppScreen>();
    back->Name = u"Back";
    MainLoop::SetCurrScreen(back);
  }
  void TearDown() override {
    InfoPopUp() = nullptr;
    EnterNamePopUp() = nullptr;
    ProfileManagerPopUp() = nullptr;
    Mouse::ResetState();
    platform::FlushKeys();
    testsupport::RestoreClock();
    PopUpsFolder = folders_[0];
    LocalFolder = folders_[1];
    AutoSaveScreensTextFiles = autoSaveTexts_;
    ProfileFixture::TearDown();
  }

  // Frames until no pop-up shows or hides (at most a few seconds' worth).
  void Settle() {
    for (int i = 0; i < 300 && Animating(); ++i) Frame();
  }
  bool Animating() const {
    for (const Ref<TPopUp>& p : {Ref<TPopUp>(info), Ref<TPopUp>(entry), Ref<TPopUp>(manager)})
      if (p->isPopUpAnimating()) return true;
    return false;
  }
  // A press and release in the middle of the widget, one frame more, then the pop-ups settle.
  void Click(const Ref<TGameObject>& widget) {
    ASSERT_TRUE(widget);
    const float x = widget->x + widget->Dim->w * widget->ScaleX * 0.5f;
    const float y = widget->y + widget->Dim->h * widget->ScaleY * 0.5f;
    FrameDriver::Click(static_cast<int>(x), static_cast<int>(y));
    Frame();
    Settle();
  }
  // Typed characters, as the keyboard queues them (8, 13 and 27 for Backspace, Enter, Escape),
  // one frame each.
  void Type(const String& text) {
    for (char16_t c : text) {
      SDL_Event e{};
      e.type = SDL_TEXTINPUT;
      const std::string utf8 = platform::ToUtf8(String(1, c));
      std::strncpy(e.text.text, utf8.c_str(), sizeof e.text.text - 1);
      platform::HandleEvent(e);
      Frame();
    }
  }
  bool Open(const Ref<TAppPopUp>& p) const { return back->isPopUp(p) != 0; }
  // A listed player with a saved file.
  Ref<TProfile> AddListed(const String& name) {
    Ref<TProfile> profile = New<TProfile>();
    profile->Name = name;
    ProfilesList.push_back(profile);
    EXPECT_TRUE(profile->Save());
    return profile;
  }

  Ref<TInfoPopUp> info;
  Ref<TEnterName> entry;
  Ref<TProfileManager> manager;
  Ref<TAppScreen> back;

private:
  std::vector<String> folders_;
  int autoSaveTexts_ = 0;
};

}  // namespace profiletest
