#pragma once
// One tip of the tutorial and what it draws over the board: pulsing tile highlights, arrows and
// the switching placements of runs with their guide arcs. A tip also says which cells may be
// played while it shows; the lessons derive from it.
#include <vector>

#include "engine/core/utils/KeyValues.h"
#include "engine/core/utils/TxtFile.h"
#include "engine/presentation/media/AppImage.h"
#include "platform/Rtti.h"
#include "platform/String.h"

class TDurezezLevel;
class TDurezezTile;
class TTutorialDisplayer;

// Something a tip draws while it shows; the base draws nothing.
class TTutorialObject : public Object {
  QT_CLASS(TTutorialObject);
  float Alpha = 0;  // the panel's alpha, set before each draw

  virtual void OnTipStart() {}
  virtual void OnTipHide() {}
  virtual void Draw() {}
  virtual void Update() {}
  // Back to the look it has before its tip first starts: a tip shown again (its level restarted)
  // shows as it did the first time, not as it was left.
  virtual void ResetLook() {}
};

// A cell the tip names (x = row, y = column): it may be played while the tip shows.
class TTutorialTile : public TTutorialObject {
  QT_CLASS(TTutorialTile);
  TTutorialTile();
  Ref<TDim> TilePos;

  int GetR() const;
  int GetC() const;
  // The cell of the selected colour layer is done.
  virtual int isDone();
  // Drawn while the board draws this cell.
  virtual void DrawTile() {}
};

// A green rectangle pulsing over its cell until the cell is done.
class TTutorialTileLighter : public TTutorialTile {
  QT_CLASS(TTutorialTileLighter);
  TTutorialTileLighter();
  Ref<TDim> Dim;
  float a = 0, dA = 0;
  float Pulse = 0, dPulse = 0;

  // "row, column".
  virtual String ToString();
  virtual void SetMyColor() {}

  void OnTipStart() override;
  void OnTipHide() override;
  void Draw() override;
  void ResetLook() override;
  void DrawTile() override;

protected:
  // The fill's alpha this frame and its colour.
  virtual float FillAlpha();
  virtual void FillColor(int& red, int& green, int& blue);
};

// A dark veil over its cell.
class TTutorialTileLighter2 : public TTutorialTileLighter {
  QT_CLASS(TTutorialTileLighter2);
  void SetMyColor() override;

protected:
  float FillAlpha() override;
  void FillColor(int& red, int& green, int& blue) override;
};

// A red veil over its cell: the cell the hammer is to hit.
class TTutorialTileLighter3 : public TTutorialTileLighter {
  QT_CLASS(TTutorialTileLighter3);
  void SetMyColor() override;

protected:
  float FillAlpha() override;
  void FillColor(int& red, int& green, int& blue) override;
};

// The arrow picture swinging 16 pixels back and forth along its direction.
class TTutorialArrow : public TTutorialObject {
  QT_CLASS(TTutorialArrow);
  int Rot = 0;
  int x = 0, y = 0;
  float Pulse = 0, dPulse = 1;

  void Draw() override;
  void ResetLook() override;
};

// A guide arc from (x1, y1) beside a clue number to (x2, y2) on the middle of its run, inside the
// run's row along its bottom edge (isAtDown 1, under the run) or its top edge (0, over it). Up to
// xBow it keeps level, past the numbers nearer the board; from there it bows Bow pixels into the
// row, deepest two thirds of the way.
class TTutorialWariantLine : public Object {
  QT_CLASS(TTutorialWariantLine);
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int isAtDown = 0;
  int xBow = 0, Bow = 0;

  virtual void Draw(float alpha);
};

class TTutorialWariantSwitcher;

// One possible placement of a line's runs: its cells lit green and its guide arcs.
class TTutorialSingleWariant : public Object {
  QT_CLASS(TTutorialSingleWariant);
  std::vector<Ref<TDim>> Dim;          // the cells' rectangles
  std::vector<Ref<TDim>> ForDoneDims;  // unused by the placement itself
  std::vector<Ref<TDim>> TilesDims;    // its cells (x = row, y = column)
  std::vector<Ref<TTutorialWariantLine>> Lines;
  float a = 0, dA = 0;
  float Pulse = 0, dPulse = 0;

  virtual void OnTipStart();
  virtual void Draw(TTutorialWariantSwitcher& switcher, float alpha);
};

// Shows its placements in turn, 1500 ms each; its must-be-done cells are the ones to play.
class TTutorialWariantSwitcher : public TTutorialObject {
  QT_CLASS(TTutorialWariantSwitcher);
  std::vector<Ref<TDurezezTile>> ForDone;
  std::vector<Ref<TDim>> ForDoneDims;
  std::vector<Ref<TTutorialSingleWariant>> Wariants;
  Ref<TTutorialSingleWariant> CurrWariant;
  int CurrWariantId = 0;
  int64_t NextWariant = 0;
  float a = 0, dA = 0;

  virtual int isDone();
  virtual int isTileAvailable(int color, int row, int col);
  // Entry i of ForDone is done (0 for an index outside it).
  virtual int isTileDone(int i);

  void OnTipStart() override;
  void OnTipHide() override;
  void Draw() override;
  void ResetLook() override;
};

// One tip: its text line, objects and the cells it lets the player play.
class TTutorialTip : public Object {
  QT_CLASS(TTutorialTip);
  int Id = 0;
  int Line = 0;  // the line of "TutorialTips.txt" that holds its text
  String Name;
  std::vector<Ref<TTutorialObject>> Objects;
  String Text;
  int WaitTime = 0;  // ms before the objects start
  int64_t Time = 0;  // application time at which the objects start; 0 when not waiting
  int TilesAreToBeShow = 1;  // 1 cells to uncover, 0 cells to hit with the hammer

  // The panel's centre y.
  virtual int GetY() { return 160; }
  virtual void Draw(float alpha);
  virtual int Check(TTutorialDisplayer&) { return 0; }
  virtual int CheckHide(TTutorialDisplayer&) { return 0; }
  virtual void LoadTxt(const Ref<TTxtFile>& file);
  virtual void StartNow();
  virtual void Start();
  virtual void Hide();
  virtual void OnStart() {}
  virtual void OnHide() {}
  virtual int isTileAvailable_SHOW(int color, int row, int col);
  virtual int isTileAvailable_BRAKE(int color, int row, int col);

  // One of its cell objects (highlights included) names the cell.
  int NamesTile(int row, int col);
  // Every cell object of the tip is done (true for a tip without any).
  int AllTilesDone();
  void Add(const Ref<TTutorialObject>& object) { Objects.push_back(object); }
};

// ---- Makers
Ref<TTutorialTileLighter> CreateTutorialTileLighter(int row, int col);
Ref<TTutorialTileLighter2> CreateTutorialTileLighter2(int row, int col);
Ref<TTutorialTileLighter3> CreateTutorialTileLighter3(int row, int col);
Ref<TTutorialTile> CreateTutorialTile(int row, int col);
Ref<TTutorialArrow> CreateTutorialArrow(int x, int y, int rotation);
// Without xBow and Bow a straight line.
Ref<TTutorialWariantLine> CreateTutorialWariantLine(int x1, int y1, int x2, int y2, int isAtDown, int xBow = 0,
                                                    int bow = 0);
// Cells as (row, column) pairs.
struct TutorialCell {
  int row = 0, col = 0;
};
Ref<TTutorialSingleWariant> CreateTutorialSingleWariant(const std::vector<TutorialCell>& cells,
                                                        const std::vector<Ref<TTutorialWariantLine>>& lines);
Ref<TTutorialWariantSwitcher> CreateTutorialWariantSwitcher(const std::vector<Ref<TTutorialSingleWariant>>& variants,
                                                            const std::vector<TutorialCell>& mustBeDone);

// ---- The board the tips talk about
// The level being played (the play screen's), Null without one.
Ref<TDurezezLevel> TutorialCurrLevel();
// The tile of that layer, Null outside the board or without a level.
Ref<TDurezezTile> TutorialTileAt(int layer, int row, int col);

// ---- The program-wide tip list and the arrow picture
std::vector<Ref<TTutorialTip>>& TutorialTips();
Ref<TAppImage>& TutorialArrowImage();
// The first tip with that Id, else Null.
Ref<TTutorialTip> FindTutorialTip(int id);
// The tips' ids in list order, separated by single spaces.
String TutorialTipIdsToString();
// The tips the text names by id (split at spaces; ids naming no tip are skipped).
std::vector<Ref<TTutorialTip>> TutorialTipsFromString(StringView text);
