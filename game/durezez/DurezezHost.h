#pragma once
// What the board asks of the world around it: the play screen (coins, counter, the mistake
// reaction, the tutorial gate and highlights), the current profile (mode and statistics), the
// options (the right-mouse switch), the board displayers' fading and the game sounds. The play
// screen installs its own host; until then the default one stands in: it keeps the level's score,
// reads and counts into the current profile and plays the game sounds, and does nothing else.
#include <cstdint>

#include "platform/String.h"

class TDurezezTile;

// The fading of every tile's dot, cross and covered-cell pictures (1 at start); the tiles
// displayer moves it.
inline float TileOverlayAlpha = 1.0f;

class DurezezHost {
public:
  virtual ~DurezezHost() = default;

  // Tutorial gate: may the hand or the hammer act on the cell now.
  virtual int isTileAvailable_SHOW(int, int) { return 1; }
  virtual int isTileAvailable_BRAKE(int, int) { return 1; }
  // A rising coin caption at (x, y), starting after delay ms.
  virtual void AddCashCaption(int, int, int) {}
  // Gold earned on the board; the default adds it to the current level's Score.
  virtual void AddCash(int cash);
  // The play screen's Counter and CounterTime.
  virtual void SetCounter(int) {}
  virtual void SetCounterTime(int64_t) {}
  // A mistake was made (a star is lost).
  virtual void OnMistakeDone() {}
  // Drawn under a tile's covers: the tutorial's highlight of that tile.
  virtual void DrawTutorialTileLighter(TDurezezTile&) {}
  // Whether DrawTutorialTileLighter may draw anything now; when it cannot, the covers are drawn
  // only on the tiles that show one.
  virtual bool LightsTutorialTiles() { return true; }
  // The options' right-mouse switch ("RightMouseAvailable").
  virtual int isRightMouseAvailable() { return 0; }
  // The current profile: whether there is one, its Mode and TutorialLevel (0 without one).
  virtual int HasProfile();
  virtual int ProfileMode();
  virtual int ProfileTutorialLevel();
  // Statistic index of the profile (3 "TilesUncovered", 4 "TilesDoted", 5 "MistakesDone") + amount;
  // nothing without a profile or for an index outside its statistics.
  virtual void AddStatistic(int index, int amount);
  // A game sound by name ("Tile_Ok", "Tile_Wrong"); other names play nothing.
  virtual void PlaySound(StringView name);
  // The tiles displayer's fading value, multiplied into dots and covered cells.
  virtual float TileOverlayAlpha() { return ::TileOverlayAlpha; }
  // The play screen's vertical scale of the column band and horizontal scale of the row band.
  virtual float BackTopScaleY() { return 1.0f; }
  virtual float BackLeftScaleX() { return 1.0f; }
};

// Installs the host the board talks to (not owned); nullptr puts the default back.
void SetDurezezHost(DurezezHost* host);
DurezezHost& GetDurezezHost();
