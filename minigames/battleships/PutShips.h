#pragma once
// The fleet placement before every battleships game: the fleet starts in a random legal layout;
// ships are picked up by any cell, carried, turned and put down where the rules allow, either
// dragged with the button held or picked with a click and put with the next; a button throws a
// new layout and Ok hands the board to the game.
#include "engine/presentation/ui/UIButton.h"
#include "minigames/battleships/BattleShips.h"

// The placement board and the player's fleet on it.
class TBSFieldEditor : public TGameObject {
  QT_CLASS(TBSFieldEditor);

  Ref<TBSPlayField> PlayField;
  std::vector<Ref<TBSShip>> Ships;
  Ref<TBSShip> Hover;
  Ref<TBSShip> Holded;
  int HoldStartR = 0, HoldStartC = 0;
  int HoldRemR = 0, HoldRemC = 0;
  int NewR = 0, NewC = 0;
  int HoldDimR = 0, HoldDimC = 0;
  int isNewPositionOk = 1;  // 1 can be put down, 3 not
  int HoldRemV = 0;         // the ship's direction when it was picked up
  // The press that picked the ship up is still held: its release puts the ship down, or back
  // where it came from when it cannot lie there. A press let go before the pointer left the cell
  // it picked is a click: the ship stays carried until the next press puts it down.
  int isDragging = 0;
  int isDragMoved = 0;  // the held pointer has left the cell it picked the ship by

  virtual void PrepareShips();
  void OnPrepare() override;
  void OnFree() override;
  virtual int NewPositionFails();
  void OnUpdate() override;
  virtual void PutAtNewPosition();
  // The carried ship back on the cells and in the direction it was picked up from.
  virtual void PutBack();
  virtual void DrawHover();
  virtual void DrawHolded();
  void OnDraw() override;
  virtual void PickShip(const Ref<TBSShip>& ship);
  virtual int GetHoverR();
  virtual int GetHoverC();
  // A carried ship is first dropped where it was picked up, so none is ever on two places.
  virtual void RandomizeShips();
  virtual bool RandomizeShipPosition(const Ref<TBSShip>& ship);
  virtual int isShipPositionOk(int row, int col, int vertical, int size);
  virtual int isFieldFree(int row, int col);
  virtual int isPositionValid(int row, int col);
  virtual Ref<TBSField> GetFieldValid(int row, int col);
};

// The pop-up "Mini_BattleshipsPutShips".
class TBattleShips_PutShips : public TPopUp {
  QT_CLASS(TBattleShips_PutShips);

  Ref<TUIButton> ButtonResign;  // "ButtonBack": a new random layout
  Ref<TUIButton> ButtonOk;
  Ref<TBSFieldEditor> ShipsEditor;
  Ref<TUITextBox> Text;  // the panel's text: how to place, or why Ok waits
  Ref<TTextClass> TextClass;  // its style as the screen file gives it
  int isWaitingForShip = 0;  // Ok was pressed while a ship was carried

  void OnSetup() override;
  // The panel's text back to how to place once the carried ship is down.
  void OnUpdate() override;
  // The world places are worked out first: the editor lays its board at its own (the first
  // showing has none yet).
  void OnPrepare() override;
  void OnInterface() override;
  virtual void GoRandom();
  // While a ship is carried no battle starts (no ship off the board goes into play): the panel
  // says to put it down first.
  virtual void GoOk();
  // The panel's text: how to place (line 2 of the texts) or, while Ok waits, why (line 5).
  virtual void ShowPanelText(int waiting);
};

// Null until created.
Ref<TBattleShips_PutShips>& BattleShipsPutShipsPopUp();
