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
#include "platform/Clock.h"
#include "platform/DrawRecorder.h"
#include "platform/Input.h"
#include "ProfileFixture.h"

namespace profiletest {

class PlayersFixture : public ProfileFixture {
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
    PopUpsFolder = U(QT_DATA_FOLDER) + u"/";
    LocalFolder = PopUpsFolder + u"Local/en/";
    platform::SetMillisecsSource([this] { return now_; });
    ClockSkipPause();
    AppTime();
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
    platform::SetMillisecsSource({});
    ClockSkipPause();
    PopUpsFolder = folders_[0];
    LocalFolder = folders_[1];
    AutoSaveScreensTextFiles = autoSaveTexts_;
    ProfileFixture::TearDown();
  }

  // One 17 ms frame: update, draw (recorded), input, with the pointer so.
  void Frame(float x = 0, float y = 0, bool down = false, int hit = 0) {
    now_ += 17;
    AppTime();
    Mouse::x = static_cast<int>(x);
    Mouse::y = static_cast<int>(y);
    Mouse::down[1] = down ? 1 : 0;
    Mouse::hit[1] = hit;
    MainLoop::Update();
    platform::DrawRecorder rec;
    MainLoop::Draw();
    MainLoop::Interface();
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
    Frame(x, y, true, 1);
    Frame(x, y, false);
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
  int64_t now_ = 10000;

private:
  std::vector<String> folders_;
  int autoSaveTexts_ = 0;
};

}  // namespace profiletest
