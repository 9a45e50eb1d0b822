#pragma once
// The board's picture sizes and the screen room a level may take. The board pictures are drawn at
// these sizes (MakeBoardArt), the level build picks a size from them (MakeLevels) and the checker
// proves a level's clues fit with them (LevelChecker); keep the three in step through this file.

namespace levels {

// Pixel width (and height) of the tile pictures of each tile size.
inline constexpr int kTilePixels[7] = {24, 30, 36, 44, 52, 62, 72};
// Pixel size (square) of the clue-number pictures of each number size.
inline constexpr int kNumberPixels[6] = {18, 22, 27, 33, 40, 48};
inline constexpr int kTileSizes = 7;
inline constexpr int kNumberSizes = 6;
inline constexpr int kMaxClue = 25;
inline constexpr int kMaxLine = 25;
inline constexpr int kMaxLayers = 4;

// Gap before the first cell and after every fifth, and the clue spacing factor, as the board's
// settings have them.
inline constexpr int kGroupGap = 2;
inline constexpr float kNumberSpacing = 1.3f;

// The number size drawn with a tile size: one step smaller, so a clue sits inside a cell's pitch.
constexpr int NumberSizeFor(int tileSize) { return tileSize > 0 ? tileSize - 1 : 0; }

// The part of the 1920 x 1080 screen left for the board and its clues: the colour, tool, hint and
// star panels stand right of it.
inline constexpr int kAreaLeft = 40;
inline constexpr int kAreaTop = 40;
inline constexpr int kAreaRight = 1480;
inline constexpr int kAreaBottom = 1040;

}  // namespace levels
