#pragma once
// The board behind the profile's level hooks: loading and saving a level file, letting a level
// go, and the stars lost and score the summary records.

// Fills the board's hooks of the profile seams (LoadLevel, SaveLevel, FreeLevel, LevelStarsLost,
// LevelScore). Game start-up.
void InstallDurezezProfileSeams();
