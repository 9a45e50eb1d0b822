#pragma once
// What the play screen calls in pieces built elsewhere. Each hook does nothing (or answers the
// neutral value given beside it) while empty; the piece that owns the call fills it.
#include <functional>

#include "platform/Object.h"
#include "platform/String.h"

class TDurezezTile;
class TGameObject;

// One particle of the hint flight, emitted from the play screen's "Particles" emitter: it runs
// from (x1, y1) to (x2, y2) over life ms after delay ms, blending colour, alpha, scale and
// rotation from their first values to their second.
struct HintParticle {
  int image = 0;
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0, mx1 = 0, my1 = 0, mx2 = 0, my2 = 0;
  int r1 = 255, g1 = 255, b1 = 255, r2 = 255, g2 = 255, b2 = 255;
  float a1 = 1, a2 = 1, scale1 = 1, scale2 = 1, rot1 = 0, rot2 = 0;
  int blend = 4;  // light
  int delay = 0, life = 1000;
  int isAlphaBack = 0;
  int isUsingBothPoints = 1;
  int isLocked = 1;
};

struct MainGameSeams {
  // ---- Particles
  std::function<void(const Ref<TGameObject>& emitter, const HintParticle& particle)> EmitHintParticle;

  // ---- Pop-ups at the end of a level and from the menu button
  std::function<void()> ShowLosePopUp;
  std::function<void()> OpenSummaryPopUp;
  std::function<void()> ShowInGameMenu;

  // ---- Tutorial
  std::function<void()> SetupTutorialTips;
  std::function<void(const Ref<TGameObject>& displayer)> ClearTutorial;
  // May the hand (kind 0) or the hammer act on the cell now (1 while empty).
  std::function<int(const Ref<TGameObject>& displayer, int row, int col)> TutorialTileAvailable;
  std::function<void(const Ref<TGameObject>& displayer, TDurezezTile& tile)> DrawTutorialTileLighter;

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
