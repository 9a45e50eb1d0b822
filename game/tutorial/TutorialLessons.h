#pragma once
// The 23 lessons of the four tutorial levels, one class each. A lesson shows at its tutorial
// level and step (and, for two of them, with the tool named), names the cells that may be
// played, and ends when those are done or its own condition holds.
#include "game/tutorial/TutorialTip.h"

// What every lesson shares: its tutorial level and step, the tool it waits for (0 either, 1 the
// hand, 2 the hammer), and the objects' cells and variants as the gate and the end test.
class TTutorialLesson : public TTutorialTip {
  QT_CLASS(TTutorialLesson);
  int LessonLevel = 0;
  int LessonState = 0;
  int LessonHand = 0;

  int Check(TTutorialDisplayer& displayer) override;
  int CheckHide(TTutorialDisplayer& displayer) override;
  int isTileAvailable_SHOW(int color, int row, int col) override;
  int isTileAvailable_BRAKE(int color, int row, int col) override;

protected:
  void Setup(int level, int state, int line);
  // The cells the lesson lets be played: its cell objects and its variants' must-be-done cells.
  virtual int AllowsCell(int row, int col);
};

#define QT_LESSON(Name)    \
  class Name : public TTutorialLesson { \
    QT_CLASS(Name);        \
    Name();                \
  }

// Level 1: the staircase, one line at a time.
QT_LESSON(TLesson_1_FirstFive_Horizontal);
QT_LESSON(TLesson_1_FirstFive_Vertical);
QT_LESSON(TLesson_1_FirstFour_Horizontal);
QT_LESSON(TLesson_1_FirstFour_Vertical);
QT_LESSON(TLesson_1_LastTile);
// Level 2: runs that leave one way to place them.
QT_LESSON(TLesson_2_Three_And_One);
QT_LESSON(TLesson_2_Two_and_Two);
QT_LESSON(TLesson_2_Ones);
// Level 3: the cell every placement shares, and the hammer.
QT_LESSON(TLesson_3_HorizontalThree);
QT_LESSON(TLesson_3_DestroyBefore3);

class TLesson_3_ChangeToolBack : public TTutorialLesson {
  QT_CLASS(TLesson_3_ChangeToolBack);
  TLesson_3_ChangeToolBack();
  int CheckHide(TTutorialDisplayer& displayer) override;
  // Only its objects hide: the step stays, so the lesson after it follows at the same step.
  void Hide() override;

protected:
  int AllowsCell(int, int) override { return 0; }
};

QT_LESSON(TLesson_3_ShowThree);
QT_LESSON(TLesson_3_Use2and1);
QT_LESSON(TLesson_3_Vertical3);
QT_LESSON(TLesson_3_Last);

// Level 4: colours. Its panels stand higher, above the larger board.
class TLesson_4 : public TTutorialLesson {
  QT_CLASS(TLesson_4);
  int GetY() override { return 90; }
};

class TLesson_4_YellowTiles : public TLesson_4 {
  QT_CLASS(TLesson_4_YellowTiles);
  TLesson_4_YellowTiles();
  int CheckHide(TTutorialDisplayer& displayer) override;
  void OnHide() override;

protected:
  int AllowsCell(int row, int col) override { return row >= col ? 1 : 0; }
};

class TLesson_4_CloudsColor : public TLesson_4 {
  QT_CLASS(TLesson_4_CloudsColor);
  TLesson_4_CloudsColor();
};

class TLesson_4_ColorChangeToBlue : public TLesson_4 {
  QT_CLASS(TLesson_4_ColorChangeToBlue);
  TLesson_4_ColorChangeToBlue();
  int CheckHide(TTutorialDisplayer& displayer) override;
  void OnStart() override;

protected:
  int AllowsCell(int, int) override { return 0; }
};

class TLesson_4_MakeBlueTiles5 : public TLesson_4 {
  QT_CLASS(TLesson_4_MakeBlueTiles5);
  TLesson_4_MakeBlueTiles5();
  void OnStart() override;
};

class TLesson_4_Blue8 : public TLesson_4 {
  QT_CLASS(TLesson_4_Blue8);
  TLesson_4_Blue8();
};

class TLesson_4_DeleteOneTile : public TLesson_4 {
  QT_CLASS(TLesson_4_DeleteOneTile);
  TLesson_4_DeleteOneTile();
};

class TLesson_4_RestBlue : public TLesson_4 {
  QT_CLASS(TLesson_4_RestBlue);
  TLesson_4_RestBlue();
  int CheckHide(TTutorialDisplayer& displayer) override;
  void OnStart() override;
  void OnHide() override;

protected:
  int AllowsCell(int row, int col) override;
};

class TLesson_4_TheLastWhiteTiles : public TLesson_4 {
  QT_CLASS(TLesson_4_TheLastWhiteTiles);
  TLesson_4_TheLastWhiteTiles();
  int CheckHide(TTutorialDisplayer& displayer) override;

protected:
  int AllowsCell(int row, int col) override;
};

// Creates the 23 lessons in order into the tip list, reads their texts from the language's
// "TutorialTips.txt" and loads the arrow picture. A second call starts the list afresh.
void SetupTutorialTips();
// The tool tutorial level n starts with: the one its first lesson's cells are played with (1 the
// hand, 2 the hammer); 0 when no lesson of the list opens that level.
int LessonStartTool(int tutorialLevel);
// Makes the tutorial's classes known to the type registry.
void RegisterTutorialLessonClasses();
