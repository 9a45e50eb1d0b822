#pragma once
// The game's side of the mini-games: their classes, screens and pop-ups made at start-up, and the
// title's and the level summary's mini-game hooks filled with the mini-game frame.

// The frame's and every mini-game's classes, and their prototypes.
void RegisterMiniGameClasses();
void RegisterMiniGamePrototypes();
// Every mini-game screen and pop-up, in creation order.
void CreateMiniGameScreens();
// The title's chooser button, the summary's unlock offer and the cheats flag.
void ConnectMiniGames();
