#pragma once
// What the world map calls in pieces built elsewhere (the mini-game frame and the diary). Each hook
// does nothing (or answers the neutral value given beside it) while empty; the piece that owns the
// call fills it.
#include <functional>

#include "platform/Object.h"

class TAppScreen;

struct MapSeams {
  // A mini-game's unlock price, from the chooser's price table (0 while empty).
  std::function<int(int game)> MiniGamePrice;
  // The chooser's BackTo := the map screen, then the change to mini-game game's screen.
  std::function<void(int game, const Ref<TAppScreen>& map)> PlayMiniGame;
  // The diary's GoToScreen := the map screen, before the map changes to the diary.
  std::function<void(const Ref<TAppScreen>& map)> SetDiaryGoToScreen;
  // The diary's miniature of a level by spot id (Null while empty); the map keeps it, undrawn.
  std::function<Ref<Object>(int id)> LevelMiniature;
};
MapSeams& GetMapSeams();
