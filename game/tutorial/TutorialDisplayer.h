#pragma once
// The tutorial on the play screen: one tip at a time in a panel with the traveller's picture,
// the tip's objects over the board, and the gate that lets only the cells the tip names be
// played (uncovered with the hand, or hit with the hammer on a hammer tip).
#include <array>
#include <functional>

#include "engine/core/objects/GameObject.h"
#include "engine/presentation/objects/Primitive.h"
#include "engine/presentation/text/TextClass.h"
#include "engine/presentation/ui/UIImage.h"
#include "engine/presentation/ui/UIText.h"
#include "game/tutorial/TutorialTip.h"

class TDurezezLevel;
class TDurezezTile;

class TTutorialDisplayer : public TGameObject {
  QT_CLASS(TTutorialDisplayer);
  Ref<TUIImage> CharImage;
  Ref<TUITextBox> Text;
  Ref<TAppPrimitive> Bar;
  Ref<TTutorialTip> CurrTip;
  float ShowA = 0;
  float dShowA = 0;
  // Set when a lesson names cells the level does not have: the tutorial then stands aside for
  // the rest of the level rather than lock the board.
  int isLevelRefused = 0;

  virtual void DrawTileLighter(TDurezezTile& tile);
  virtual void UpdateCurrTip();
  virtual void ClearTutorial();
  virtual void StartTip(const Ref<TTutorialTip>& tip);
  virtual void HideTip();
  virtual void UpdatePositions();
  virtual int isTileAvailable_SHOW(int color, int row, int col);
  virtual int isTileAvailable_BRAKE(int color, int row, int col);
  // The level is won: the tip still showing hides (once), whatever its own end test says.
  virtual void OnLevelWon();

  void OnDraw() override;
  void OnUpdate() override;
  void OnSetup() override;
  void OnPrepare() override;

private:
  // The gate's common part: 1 when the tutorial stands aside, -1 when the tip must answer.
  int GateOpen();
};

// The five tutorial text styles "Tutorial-Text-0" to "Tutorial-Text-4", largest first.
std::array<Ref<TTextClass>, 5>& TutorialTextStyles();

// The style a tip's text keeps and the panel height that holds it: the first style whose text
// height is at most barHeight - 20, else the last style with the panel grown to its height + 20.
struct TutorialTextFit {
  int style = 0;
  float barHeight = 0;
};
TutorialTextFit FitTutorialText(int styles, float barHeight, const std::function<float(int style)>& textHeight);

// Why the tip cannot be shown over the level (a cell outside the board, a cell to uncover that
// holds no colour, a cell for the hammer that does); empty when it fits.
String CheckTipCells(TTutorialTip& tip, TDurezezLevel& level);

// The traveller picture of the current profile (Null without one).
Ref<TAppImage> TutorialCharImage();
