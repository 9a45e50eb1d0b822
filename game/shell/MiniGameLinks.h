#pragma once
// The game's side of the mini-games: their classes, screens and pop-ups made at start-up, the
// title's, the level summary's and the map's mini-game hooks filled with the mini-game frame, and
// the map's hooks into the diary.

// The frame's and every mini-game's classes, and their prototypes.
void RegisterMiniGameClasses();
void RegisterMiniGamePrototypes();
// Every mini-game screen and pop-up, in creation order.
void CreateMiniGameScreens();
// The title's chooser button, the summary's unlock offer, the cheats flag and the help pop-up.
void ConnectMiniGames();
// The map's mini-game spots (price, start with the way back) and its diary hooks.
void ConnectMapSeams();
