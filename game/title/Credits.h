#pragma once
// The credits: the lines of a localised text file scrolling slowly upward, centred, each in one
// of three text styles chosen by its first character; any click closes the pop-up.
#include <array>
#include <vector>

#include "engine/presentation/text/TextClass.h"
#include "gamebase/screens/PopUp.h"

// One line of the credits.
class TCreditText : public Object {
  QT_CLASS(TCreditText);

  int ClassIndex = 0;  // which of the three styles
  String Text;
  float y = 0;
  float Height = 0;  // the vertical space the line takes

  // Centred on x with its top at y; the result is the line's height.
  virtual int Draw(float x, float y);
};

// The scrolling text, the child "Credits" of the pop-up.
class TCreditsObject : public TGameObject {
  QT_CLASS(TCreditsObject);

  // Where the text starts again: just below the virtual screen.
  static constexpr float kStartY = 1080.0f;

  std::vector<Ref<TCreditText>> Texts;
  int Height = 0;  // all lines together
  float CurrY = 0;

  void OnSetup() override;
  void OnPrepare() override;
  void OnUpdate() override;
  void OnDraw() override;
};

// The pop-up "Credits".
class TCredits : public TPopUp {
  QT_CLASS(TCredits);

  Ref<TCreditsObject> CreditsObject;
  int GoFinishGame = 0;

  void OnSetup() override;
  void OnInterface() override;
};

// The three styles of the credits' lines: "Credits-1", "Credits-2" and "Credits-3".
std::array<Ref<TTextClass>, 3>& CreditsTextClasses();

// The one credits pop-up, "Credits" with id 9889. Start-up.
Ref<TCredits> CreateCredits();
// Null until CreateCredits.
Ref<TCredits>& CreditsPopUp();
