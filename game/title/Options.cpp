/*
 * Shows and changes the user settings, most of which live outside this class as globals that the
 * click handlers write directly. OnUpdate copies the settings back into the buttons and bars, so a
 * handler needs only to change a value and never touches the widgets. OnSetup binds the widgets
 * and then reads the stored switches, and this must come before SaveOptions, which refuses to
 * write until then. The Back button closes the pop-up and saves both options and profiles.
 */
#include "game/title/Options.h"

#include <algorithm>

#include "engine/core/appcore/MainLoop.h"
#include "engine/core/appcore/ScreenBinding.h"
#include "engine/core/datafiles/Folders.h"
#include "engine/core/datafiles/Settings.h"
#include "engine/core/system/Graphics.h"
#include "engine/core/system/Mouse.h"
#include "game/title/Credits.h"
#include "game/title/TitleScreen.h"
#include "gamebase/profiles/ProfilesFile.h"
#include "platform/Files.h"

QT_REGISTER_CLASS(TOptions, TPopUp) {
  c.Field("FullScreen_Tick", &TOptions::FullScreen_Tick);
  c.Field("Tutorial_Tick", &TOptions::Tutorial_Tick);
  c.Field("RightMouse_Tick", &TOptions::RightMouse_Tick);
  c.Field("Button_Music_Plus", &TOptions::Button_Music_Plus);
  c.Field("Button_Sound_Plus", &TOptions::Button_Sound_Plus);
  c.Field("Button_Music_Minus", &TOptions::Button_Music_Minus);
  c.Field("Button_Sound_Minus", &TOptions::Button_Sound_Minus);
  c.Field("Button_Credits", &TOptions::Button_Credits);
  c.Field("Button_Back", &TOptions::Button_Back);
  c.Field("SliderBar_Music", &TOptions::SliderBar_Music);
  c.Field("SliderBar_Sound", &TOptions::SliderBar_Sound);
  c.Field("MusicBar", &TOptions::MusicBar);
  c.Field("SoundBar", &TOptions::SoundBar);
  c.Field("isRightMouseAvailable", &TOptions::isRightMouseAvailable);
}

namespace {

// The two halves of a switch inside its group.
TOptions::Pair BindPair(TAppScreen& popup, StringView group) {
  TOptions::Pair pair;
  const Ref<TGameObject> g = BindScreenObject<TGameObject>(popup, group);
  pair[0] = BindScreenObject<TUILightButton>(popup, *g, u"Button_0");
  pair[1] = BindScreenObject<TUILightButton>(popup, *g, u"Button_1");
  return pair;
}

// Gives null when the group is absent, without looking for the name.
Ref<TGameObject> BindIn(TAppObj& popup, StringView group, StringView name) {
  const Ref<TGameObject> g = popup.FindGameObject(group);
  return g ? g->FindGameObject(name) : nullptr;
}

// "Button_1" shows while the switch is on, "Button_0" while it is off.
void ShowPair(const TOptions::Pair& pair, int on) {
  for (int i = 0; i < 2; ++i) {
    if (!pair[static_cast<size_t>(i)]) continue;
    // The test enables the half whose index matches the state: with on = 1, index 0 compares false
    // with true and is disabled, while index 1 is enabled. Any nonzero value counts as on.
    if ((i == 1) == (on != 0))
      pair[static_cast<size_t>(i)]->Enable();
    else
      pair[static_cast<size_t>(i)]->Disable();
  }
}

// Either half counts, since only the one now showing can be clicked and both mean "flip".
bool InPair(const Ref<TGameObject>& clicked, const TOptions::Pair& pair) {
  return clicked && (clicked.Get() == pair[0].Get() || clicked.Get() == pair[1].Get());
}

bool Is(const Ref<TGameObject>& clicked, const Ref<TUILightButton>& button) {
  return button && clicked.Get() == button.Get();
}

float Stepped(float volume, float step) { return std::clamp(volume + step, 0.0f, 1.0f); }

// Whether the pointer is on the bar (its place and its image's size, edges included).
bool OnBar(const Ref<TUIImage>& bar) {
  return bar && Mouse::InRect(platform::FloatToInt(bar->x), platform::FloatToInt(bar->y), UIImageWidth(bar),
                              UIImageHeight(bar));
}

}  // namespace

void TOptions::OnSetup() {
  Button_FullScreen = BindPair(*this, u"FullScreen");
  FullScreen_Tick = BindIn(*this, u"FullScreen", u"Tick");
  Button_Tutorial = BindPair(*this, u"Tutorial");
  Tutorial_Tick = BindIn(*this, u"Tutorial", u"Tick");
  Button_RightMouse = BindPair(*this, u"RightMouseButton");
  RightMouse_Tick = BindIn(*this, u"RightMouseButton", u"Tick");
  Button_Music_Plus = BindScreenObject<TUILightButton>(*this, u"MusicPlus");
  Button_Sound_Plus = BindScreenObject<TUILightButton>(*this, u"SoundPlus");
  Button_Music_Minus = BindScreenObject<TUILightButton>(*this, u"MusicMinus");
  Button_Sound_Minus = BindScreenObject<TUILightButton>(*this, u"SoundMinus");
  Button_MusicOn = BindPair(*this, u"Music");
  Button_SoundOn = BindPair(*this, u"Sound");
  Button_Credits = BindScreenObject<TUILightButton>(*this, u"Button_Credits");
  Button_Back = BindScreenObject<TUILightButton>(*this, u"Button_Back");
  // "Music" and "Sound" are also the groups that hold the on/off pairs bound above.
  SliderBar_Music = FindGameObject(u"Music");
  SliderBar_Sound = FindGameObject(u"Sound");
  MusicBar = BindScreenObject<TUIImage>(*this, u"MusicBar");
  SoundBar = BindScreenObject<TUIImage>(*this, u"SoundBar");

  // Only the switches are read here, not the volumes or the cursor. MusicOn and SoundOn are
  // reduced to 0 or 1.
  if (const Ref<TBlockFile> stored = Settings::CreateLoad()) {
    MusicOn = BlockGetInt(stored, u"MusicOn") != 0 ? 1 : 0;
    SoundOn = BlockGetInt(stored, u"SoundOn") != 0 ? 1 : 0;
    // A stored file without this entry leaves the right mouse on, the same as having no file.
    isRightMouseAvailable = stored->isBlock(u"RightMouseAvailable") ? BlockGetInt(stored, u"RightMouseAvailable") : 1;
  } else {
    MusicOn = 1;
    SoundOn = 1;
    isRightMouseAvailable = 1;
  }
  // Set on both paths, so a first run without a stored file can save too.
  isOptionsLoaded = 1;
}

void TOptions::OnUpdate() {
  UpdateOptionButtons();
  UpdateBars();
}

// Sizes the bars as the pop-up starts to show, without waiting for an update.
void TOptions::OnShowStart() { UpdateBars(); }

void TOptions::OnInterface() {
  Interface_Buttons();
  Interface_Bars();
}

void TOptions::UpdateOptionButtons() {
  ShowPair(Button_FullScreen, FullScreen);
  ShowPair(Button_Tutorial, CustomCursor);
  ShowPair(Button_MusicOn, MusicOn);
  ShowPair(Button_SoundOn, SoundOn);
  ShowPair(Button_RightMouse, isRightMouseAvailable);
}

void TOptions::UpdateBars() {
  // The width follows the volume: at 0.5 the rectangle is 169 * 0.5 = 84.5 wide, and the height
  // stays 28.
  if (MusicBar) MusicBar->SetRect(kBarWidth * MusicVolume, kBarHeight, 0, 0, kBarWidth * MusicVolume, kBarHeight);
  if (SoundBar) SoundBar->SetRect(kBarWidth * SoundVolume, kBarHeight, 0, 0, kBarWidth * SoundVolume, kBarHeight);
}

// One click leads to one action, as the branches exclude each other. The volume buttons write the
// globals directly because Stepped has already limited the value, while clicks on the bars go
// through the setters.
void TOptions::Interface_Buttons() {
  const Ref<TGameObject> clicked = GetClickedUI();
  if (!clicked) return;
  if (Is(clicked, Button_Back)) {
    HidePopUp(RefTo(this));
    SaveOptions();
    SaveProfiles();
  } else if (InPair(clicked, Button_FullScreen)) {
    ToggleFullScreen();
  } else if (InPair(clicked, Button_Tutorial)) {
    SwitchTutorial();
  } else if (InPair(clicked, Button_MusicOn)) {
    // The flag flips first, then the screen underneath is told to check its music. The title is
    // recognised by identity and the play screen by its name, and is reached through a hook that
    // may be unset; on other screens only the flag changes.
    ToggleMusicOn();
    const Ref<TAppScreen> current = GetCurrentScreen();
    if (current && current.Get() == TitleScreen().Get()) {
      TitleScreen()->CheckMusic();
    } else if (current && platform::EqualsNoCase(current->Name, u"MainGame")) {
      if (GetFrontSeams().PlayScreenCheckMusic) GetFrontSeams().PlayScreenCheckMusic();
    }
  } else if (InPair(clicked, Button_SoundOn)) {
    ToggleSoundOn();
  } else if (Is(clicked, Button_Credits)) {
    ShowPopUp(CreditsPopUp());
  } else if (InPair(clicked, Button_RightMouse)) {
    // The new value is in force at once through IsRightMouseAvailable, but reaches the file only
    // with SaveOptions.
    isRightMouseAvailable = isRightMouseAvailable ? 0 : 1;
  } else if (Is(clicked, Button_Sound_Plus)) {
    SoundVolume = Stepped(SoundVolume, kVolumeStep);
  } else if (Is(clicked, Button_Sound_Minus)) {
    SoundVolume = Stepped(SoundVolume, -kVolumeStep);
  } else if (Is(clicked, Button_Music_Plus)) {
    MusicVolume = Stepped(MusicVolume, kVolumeStep);
  } else if (Is(clicked, Button_Music_Minus)) {
    MusicVolume = Stepped(MusicVolume, -kVolumeStep);
  }
}

// The bars are tested by pointer position instead of GetClickedUI. The distance from the bar's
// left edge becomes the volume: 84 pixels in gives 84 / 169, about 0.5.
void TOptions::Interface_Bars() {
  if (!Mouse::Hit(1)) return;
  if (OnBar(MusicBar)) SetMusicVolume(static_cast<float>(Mouse::x - platform::FloatToInt(MusicBar->x)) / kBarWidth);
  if (OnBar(SoundBar)) SetSoundVolume(static_cast<float>(Mouse::x - platform::FloatToInt(SoundBar->x)) / kBarWidth);
}

void TOptions::SwitchTutorial() { CustomCursor = CustomCursor ? 0 : 1; }

void TOptions::SetMusicVolume(float value) {
  // SoundSafetyCheck takes no argument, so the new volume has to be stored before the call.
  MusicVolume = value;
  Settings::SoundSafetyCheck();
}

void TOptions::SetSoundVolume(float value) {
  SoundVolume = value;
  Settings::SoundSafetyCheck();
}

// Resets the volumes and the custom cursor only; full screen, the right mouse and the music and
// sound switches keep their values. The volumes come from the shipped settings file if there is
// one, else both become 0.7. Nothing is saved here.
void TOptions::SetDefault() {
  const String shipped = BaseDir + u"app/Settings.ini";
  if (platform::FileType(shipped) == platform::FILETYPE_FILE) {
    const Ref<TBlockFile> ini = LoadBlockFile(shipped);
    SoundVolume = BlockGetFloat(ini, u"SoundVolume");
    MusicVolume = BlockGetFloat(ini, u"MusicVolume");
  } else {
    SoundVolume = 0.7f;
    MusicVolume = 0.7f;
  }
  CustomCursor = 1;
}

void TOptions::SaveOptions() {
  if (!isOptionsLoaded || !Settings::IsSaveAllowed()) return;
  const Ref<TBlockFile> root = Settings::CreateSave();
  // These entry names must match the ones OnSetup reads, or a saved switch would not come back.
  BlockSetInt(root, u"MusicOn", MusicOn);
  BlockSetInt(root, u"SoundOn", SoundOn);
  BlockSetInt(root, u"RightMouseAvailable", isRightMouseAvailable);
  // Both outcomes are reported with the file's name, and the values in memory stay as they are
  // when writing fails.
  if (SaveBlockFile(root))
    ReportSaved(root->name);
  else
    ReportSaveFailure(root->name, u"The options file '" + root->name + u"' could not be written.");
}

Ref<TOptions>& OptionsPopUp() {
  static Ref<TOptions> options;
  return options;
}

Ref<TOptions> CreateOptions() {
  // From this line on IsRightMouseAvailable reads the member, which is 1 until OnSetup replaces it
  // with the stored value.
  OptionsPopUp() = New<TOptions>();
  OptionsPopUp()->Init(106, u"Options");
  return OptionsPopUp();
}

int IsRightMouseAvailable() { return OptionsPopUp() ? OptionsPopUp()->isRightMouseAvailable : 1; }
