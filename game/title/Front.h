#pragma once
// The game's front at start-up: its classes, its prototypes, its screens and pop-ups, and the
// window's icon.

// The title's, the options', the menus' and the credits' classes made known to the type registry.
void RegisterFrontClasses();
// The options, the game-mode, continue and in-game menu pop-ups and the credits, in creation
// order.
void CreateFrontPopUps();
// The front's pop-ups, then the title.
void CreateFrontScreens();
// The title's player buttons open the profile manager and its name entry.
void ConnectFrontToProfiles();
// The play screen's menu button opens the in-game menu; it reads the options' right-mouse switch,
// and the options restart its music.
void ConnectFrontToPlayScreen();
// The window's icon: "Icon.png" of the application-data folder (a Linux executable carries no
// icon of its own). A missing or unreadable picture leaves the window as it is.
void SetGameIcon();
