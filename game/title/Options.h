#pragma once
// The options pop-up: full screen, the custom cursor, the right mouse, music and sound with their
// volumes, and the credits. The values are the engine's user settings plus the game's own
// "RightMouseAvailable", saved when the pop-up closes and at the application's end.
#include <array>

#include "engine/presentation/ui/UIButton.h"
#include "engine/presentation/ui/UIImage.h"
#include "gamebase/screens/PopUp.h"

// The pop-up "Options". Each switch is a pair: "Button_0" shows while it is off, "Button_1"
// while it is on, and a click on either flips it.
class TOptions : public TPopUp {
  QT_CLASS(TOptions);

  // Width and height of a full volume bar's rectangle.
  static constexpr float kBarWidth = 169.0f;
  static constexpr float kBarHeight = 28.0f;
  static constexpr float kVolumeStep = 0.1f;

  using Pair = std::array<Ref<TUILightButton>, 2>;

  Pair Button_FullScreen;
  Ref<TGameObject> FullScreen_Tick;
  Pair Button_Tutorial;  // the custom cursor
  Ref<TGameObject> Tutorial_Tick;
  Pair Button_RightMouse;
  Ref<TGameObject> RightMouse_Tick;
  Ref<TUILightButton> Button_Music_Plus, Button_Sound_Plus;
  Ref<TUILightButton> Button_Music_Minus, Button_Sound_Minus;
  Pair Button_MusicOn, Button_SoundOn;
  Ref<TUILightButton> Button_Credits;
  Ref<TUILightButton> Button_Back;
  Ref<TGameObject> SliderBar_Music, SliderBar_Sound;
  Ref<TUIImage> MusicBar, SoundBar;
  int isRightMouseAvailable = 1;
  // Set once OnSetup has read the stored options: saving before would write the defaults over
  // them (a stored right-mouse switch that is off, for one).
  int isOptionsLoaded = 0;

  // "Settings.txt" of the per-user folder with the engine's options and the game's; nothing
  // before the options were read, nor over a stored file that could not be read.
  virtual void SaveOptions();
  virtual void UpdateOptionButtons();
  virtual void UpdateBars();
  virtual void Interface_Buttons();
  virtual void Interface_Bars();
  virtual void SwitchTutorial();
  virtual void SetMusicVolume(float value);
  virtual void SetSoundVolume(float value);
  virtual void SetDefault();

  void OnUpdate() override;
  void OnSetup() override;
  void OnShowStart() override;
  void OnInterface() override;
};

// The one options pop-up, "Options" with id 106. Start-up.
Ref<TOptions> CreateOptions();
// Null until CreateOptions.
Ref<TOptions>& OptionsPopUp();
// The right-mouse switch the board reads; 1 (its start value) before the options exist.
int IsRightMouseAvailable();
