#pragma once
// The tutorial's part of the game's start-up: its classes and the play screen's tutorial hooks.

// Makes the displayer, the tips, the 23 lessons and the help pop-up known to the type registry.
void RegisterTutorialClasses();
// Fills the play screen's tutorial hooks (tips, gate, highlights, clearing).
void InstallTutorialSeams();
// The hooks, then the mini-games' help pop-up.
void InstallTutorial();
