#pragma once
// The game's main program: the engine brought up, the game's classes, prototypes, screens and
// pop-ups made, the folders, title and seed set, and the logos started before the frame loop.
#include <array>
#include <vector>

#include "engine/core/utils/KeyValues.h"
#include "platform/String.h"

// 1 when "Cheats.txt" existed at start-up: the developer keys of the game screens work.
inline int CheatsEnabled = 0;

// The statistics of a profile by name, in the order of its stats.
const std::vector<String>& StatNames();
// Seconds for three, two and one stars ("StarTime3", "StarTime2", "StarTime1").
inline std::array<int, 3> StarTimes = {240, 240, 240};
// The colours of the minesweeper numbers 1 to 8: the classic blue, green, red, navy, maroon, teal,
// black and grey.
const std::vector<Ref<TRGB>>& MineSweeperColors();

// The game's classes made known to the type registry, in the game's order.
void RegisterGameClasses();
// The prototypes of the game's own classes for the factory, in start-up order.
void RegisterGamePrototypes();
// Every screen and pop-up of the game, in creation order.
void CreateGameScreens();
// The hooks between the game's parts.
void InstallGameSeams();
// The program-wide values, then the prototypes, the screens and pop-ups, and the hooks.
void CreateGameGlobals();
// The newsletter sign-up and the more-games panel: their hooks into the game, their set-up, and
// the panel's run before the game's own screens.
void StartBranding();
// Seeds the shared generator from the clock once at start-up. Our millisecond clock counts from
// the program's start, so the wall clock's milliseconds stand in for it: each run plays other
// random games.
void SeedFromClock();
// The program's entry into the game's own code: MainProgram.
void AppInit();
// The start-up sequence; ends in the frame loop. A second call does nothing.
void MainProgram();
