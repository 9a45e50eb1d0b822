#pragma once
// What the play screen calls in pieces built elsewhere. Each hook does nothing (or answers the
// neutral value given beside it) while empty; the piece that owns the call fills it.
#include <functional>

#include "platform/Object.h"

class TDurezezTile;
class TGameObject;

struct MainGameSeams {
  // ---- The in-game menu pop-up
  std::function<void()> ShowInGameMenu;

  // ---- Tutorial
  std::function<void()> SetupTutorialTips;
  std::function<void(const Ref<TGameObject>& displayer)> ClearTutorial;
  // The tutorial displayer's answers for (0, row, col): may the hand (Show) or the hammer (Brake)
  // act on the cell now (1 while empty).
  std::function<int(const Ref<TGameObject>& displayer, int row, int col)> TutorialTileAvailableShow;
  std::function<int(const Ref<TGameObject>& displayer, int row, int col)> TutorialTileAvailableBrake;
  std::function<void(const Ref<TGameObject>& displayer, TDurezezTile& tile)> DrawTutorialTileLighter;
  // The tool (1 hand, 2 hammer) tutorial level n starts with; 0 keeps the one picked (0 while empty).
  std::function<int(int tutorialLevel)> TutorialStartTool;
  // The level is won: the tip still showing goes with it.
  std::function<void(const Ref<TGameObject>& displayer)> TutorialLevelWon;

  // ---- Awards, the newsletter and the options
  std::function<void()> CheckGameAwards;
  std::function<void()> GiveNextAwaitingAward;
  std::function<void()> ShowNewsletterIfDue;
  // Gives the newsletter pop-up its reward hook; false while there is no such pop-up.
  std::function<bool(std::function<void()> reward)> SetNewsletterReward;
  // The options' "RightMouseAvailable" (0 while empty).
  std::function<int()> RightMouseAvailable;
};
MainGameSeams& GetMainGameSeams();
