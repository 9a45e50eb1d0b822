#pragma once
// A mosaic level as the build tools see it: its grid of palette numbers, its colour layers and its
// placement, read from a readable source or from a shipped ".ml" file.
#include <string>
#include <vector>

namespace levels {

struct Level {
  std::string name;     // "Level-3-2" or "Tutorial-Level-1"
  std::string title;    // what the picture shows
  int rows = 0, cols = 0;
  std::vector<int> colors;  // palette number (1-based) of each layer, in layer order
  std::vector<int> cells;   // rows x cols palette numbers, 0 for an empty cell
  int tileSize = 0, numberSize = 0;
  int x = 0, y = 0;         // the board's top-left corner on the screen
  int maxMistakes = 5;
  bool placed = false;      // the source fixes the position (the tutorial lessons point at cells)

  int At(int r, int c) const { return cells[static_cast<size_t>(r) * cols + c]; }
  // The layer of a palette number; -1 when the level has no such colour.
  int LayerOf(int palette) const;
};

// The runs of a line of one layer: lengths in reading order (left to right, top to bottom).
std::vector<int> RowRuns(const Level& level, int row, int layer);
std::vector<int> ColumnRuns(const Level& level, int col, int layer);

// Reads a source file of levels. The form, one level after another:
//   Level 3-2 Title words      (or "Tutorial 1 Title words")
//   Legend # 7 o 3             (cell characters and their palette numbers, in layer order)
//   Place 714 388              (optional: the board's top-left corner, else it is centred)
//   ..##..                     (one line per row, one character per cell, "." empty)
// ended by a blank line or the next "Level"; lines starting with "//" are comments. Problems are
// appended as "file:line: what".
std::vector<Level> ReadLevelSources(const std::string& path, std::vector<std::string>& problems);

// The ".ml" text of a level (its "Data" and "Rows" blocks).
std::string LevelFileText(const Level& level);
// Reads ".ml" text back; problems name what is missing or malformed.
bool ParseLevelFile(const std::string& text, Level& level, std::vector<std::string>& problems);

// The palette's colour count from the text of "RGBS.txt" ("i" of block "RGBS"); -1 when unreadable.
int PaletteCount(const std::string& text);

bool ReadWholeFile(const std::string& path, std::string& text);

}  // namespace levels
