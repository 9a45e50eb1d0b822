#pragma once
// The game's named sound effects, each a sound of the global sound list found by its id (so the
// data decides which file each is), and the choice of the level music.
#include "platform/Rtti.h"

class GameSounds : public Object {
  QT_CLASS(GameSounds);

  // The same effect does not start again within this many ms of its last start.
  static constexpr int kRepeatIntervalMs = 75;

  // Ids in "GlobalSounds.BlockFile".
  static constexpr int kPopUpShow = 1;
  static constexpr int kTileOkA = 2;
  static constexpr int kTileOkB = 3;
  static constexpr int kTileWrong = 4;
  static constexpr int kClick = 5;
  static constexpr int kHover = 6;
  static constexpr int kPicture = 7;
  static constexpr int kScene = 8;
  static constexpr int kUnlock = 9;
  // Ids in "GlobalMusics.BlockFile": the level musics are 1 to 3.
  static constexpr int kFirstLevelMusic = 1;
  static constexpr int kLastLevelMusic = 3;

  static void UI_Click();
  static void UI_Hover();
  // 2 or 3, drawn each time.
  static void Tile_Ok();
  static void PopUpShow();
  static void Tile_Wrong();
  static void PictureShow();
  static void SceneShow();
  static void Unlock();
  // A level music other than the last one chosen, started as the current music.
  static void PlayLevelMusic();
  // The id PlayLevelMusic chose last; 0 before the first choice.
  static int LastLevelMusic();
  // Forgets the last choice (tests).
  static void Reset();
};

// The widgets' click and hover hooks become UI_Click and UI_Hover.
void InstallGameSounds();
