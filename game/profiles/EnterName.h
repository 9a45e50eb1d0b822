#pragma once
// The name-entry pop-up "EnterName": a new player's name typed on the keyboard, upper-cased,
// and one of twelve traveller pictures picked with the Next and Prev buttons.
#include <array>
#include <functional>

#include "engine/presentation/ui/UIImage.h"
#include "gamebase/screens/PopUp.h"

// The name entry's tunable, "EnterName_MaxCharacters".
class EnterNameSettings : public TPopUp {
  QT_CLASS(EnterNameSettings);
  static inline int MaxCharacters = 12;

  void RegisterVariables() override;
};

// The name entry.
class TEnterName : public EnterNameSettings {
  QT_CLASS(TEnterName);
  static constexpr int kPictures = 12;
  static constexpr int kCursorBlinkMs = 500;

  Ref<TUILightButton> Button_Ok;
  Ref<TUIImage> Panel;
  Ref<TUILightButton> Button_Cancel;
  Ref<TUITextBox> Text;  // "Title"
  Ref<TUILabel> Entry;
  Ref<TUIImage> Cursor;
  std::array<Ref<TGameObject>, kPictures> Chars;    // "Picture-0" to "Picture-11"
  std::array<Ref<TUIImage>, kPictures> CharImage;   // the child "TUIImage" of each
  String TheEntryText;
  Ref<TUILightButton> Button_NExt;  // "Next"
  Ref<TUILightButton> Button_Prev;  // "Prev"
  int isCreatingNew = 0;
  int isCreatingFirst = 0;
  int64_t SwitchTime = 0;
  int Switch = 0;
  int CurrChar = 0;
  std::function<void()> OnYes;
  std::function<void()> OnNo;

  // The map has its own traveller pictures; nothing calls this.
  virtual Ref<TAppImage> GetCharImage(int index);
  // One typed character a frame: backspace, Enter, Escape, or a character for the name.
  virtual void UpdateEnter();
  virtual void UpdateCursor();
  virtual void UpdateButtons();
  virtual void UpdateCurrChar();
  virtual void GoOk();
  virtual void GoCancel();
  // 1 when another player already has the name (trimmed, without regard to case).
  virtual int isNameAllready();

  void OnDraw() override {}
  void OnUpdate() override;
  void OnSetup() override;
  void OnShowStart() override;
  void OnInterface() override;

  // Whether the character may be typed next: the name stays within its length, does not start
  // with a blank, and is still one the players' files store whole.
  bool CanAppend(char16_t c) const;
};

// Opens the name entry: an empty name creates a new player, another renames one. The Ok action
// runs only for a name that can be confirmed; Cancel only while there already is a player.
void ShowEnterName(StringView name, std::function<void()> ok, std::function<void()> cancel);

// The name entry, id 103, registered with the frame loop. Start-up.
void CreateEnterName();
// Null until CreateEnterName.
Ref<TEnterName>& EnterNamePopUp();
