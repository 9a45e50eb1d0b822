#pragma once
// The play screen's panels around the board: the colour picker, the tool picker, the level name
// and mistakes, the three stars, and the two plain panels of the hint and gold pictures. They read
// the play screen and its board logic and change the selected colour and tool.
#include <array>

#include "engine/core/objects/GameObject.h"
#include "engine/presentation/ui/UIImage.h"
#include "engine/presentation/ui/UIText.h"

class TDurezezLevel;

// One colour layer's button: its colour dot, the gear behind the selected one, the tick of a done
// colour, the lock of a layer the level lacks, and a hover glow.
class TColorButton : public TUIObject {
  QT_CLASS(TColorButton);
  TColorButton();

  Ref<TUIImage> ImageColor, ImageGear, ImageStandard, ImageTick, ImageLock, ImageHover;
  int InLevelIndex = 0;
  Ref<TRGB> CurrRGB;  // Null when the level has no such layer
  float OverA = 0;
  float dOverA = 0;
  int State_Done = 0;
  int State_Current = 0;
  int State_Available = 0;

  void OnSetup() override;
  void OnRegisterFields() override;
  void OnDraw() override;
  virtual void UpdateState();
  virtual void UpdateHover();
  void OnUpdate() override;
  void OnPrepare() override;
  virtual int iAmCurrent();
  virtual int iAmDone();
  virtual int iAmAvailable();
};

// The four colour buttons "Color0" to "Color3"; finishing a colour selects the next one.
class TColorsPanel : public TGameObject {
  QT_CLASS(TColorsPanel);
  std::array<Ref<TColorButton>, 4> ColorPanels{};
  int AreAllColorsDone = 0;

  void OnSetup() override;
  void OnUpdate() override;
  virtual void SwitchNextColor(int a);
  void OnPrepare() override;
};

// A tool of the tool picker: its highlight while selected and its hover glow.
class THandTool : public TGameObject {
  QT_CLASS(THandTool);
  Ref<TUIImage> Picked, Hover;
  int ToolIndex = 0;  // 0 hand, 1 hammer

  void OnSetup() override;
  void OnUpdate() override;
  void OnPrepare() override;
  // No line is held and none is being drawn.
  virtual int isNoAction();
};

class THand : public THandTool {
  QT_CLASS(THand);
};
class THammer : public THandTool {
  QT_CLASS(THammer);
};

// "Tool_Hand" and "Tool_Hammer".
class TToolsPanel : public TGameObject {
  QT_CLASS(TToolsPanel);
  std::array<Ref<THandTool>, 2> Tools{};

  void OnSetup() override;
};

// Panels whose look comes from their screen-file objects only.
class THintsPanel : public TGameObject {
  QT_CLASS(THintsPanel);
};
class TGoldPanel : public TGameObject {
  QT_CLASS(TGoldPanel);
};

// The level's name and the mistakes made of those allowed.
class TInfoPanel : public TGameObject {
  QT_CLASS(TInfoPanel);
  Ref<TUILabel> LevelLabel, MistakesLabel;
  int CurrMistakes = 0;

  void OnSetup() override;
  void OnUpdate() override;
  void OnPrepare() override;
  virtual String GetMistakesString();
};

// One of the three stars; a lost star falls away spinning.
class TGameStar : public TGameObject {
  QT_CLASS(TGameStar);
  TGameStar();

  int isDropping = 0;
  float ax = 0;  // horizontal speed, also the spin
  float ay = 0;  // vertical speed

  virtual void Drop();
  virtual void Show();
  void OnUpdate() override;
  void OnPrepare() override;
};

// "Star-1", "Star-2", "Star-3"; a mistake drops them in the order 3, 1, 2.
class TStarsPanel : public TGameObject {
  QT_CLASS(TStarsPanel);
  Ref<TUIImage> BarImg;
  std::array<Ref<TGameStar>, 3> Stars{};

  void OnSetup() override;
  // By the level's StarsLost before it is counted.
  virtual void DropStar(const Ref<TDurezezLevel>& level);
  void OnPrepare() override;
  // After the stars' own preparation (which shows every star) the stars the level has already
  // lost are hidden again, so a level continued with a star lost does not show three.
  void Prepare() override;
  virtual void CalculateTargetPer() {}
  virtual int GetDifStars() { return 0; }
  void OnDraw() override {}
  void OnUpdate() override {}
  // The stars already lost are hidden.
  virtual void OnSetLevel(const Ref<TDurezezLevel>& level);
};

// Makes the panel classes known to the type registry (game start-up).
void RegisterPanelClasses();
