// The board's shipped data read through the engine's block reader: the palette, the picture sets
// the board probes, and the tutorial levels the lessons point into.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/core/datafiles/BlockFile.h"
#include "engine/core/utils/TextUtils.h"
#include "platform/Files.h"
#include "platform/ImageDecode.h"
#include "support/BuildPaths.h"

namespace fs = std::filesystem;
using platform::FromUtf8;

namespace {

const fs::path kBoardData = fs::path(testsupport::DataFolder()) / "MainGame";

Ref<TBlockFile> Shipped(const std::string& file) { return LoadBlockFile(FromUtf8((kBoardData / file).string())); }

using Cell = std::pair<int, int>;

// A level's grid of palette numbers and its layers' palette numbers.
struct Board {
  int rows = 0, cols = 0;
  // The position in this list is the layer number and the value is the palette number.
  std::vector<int> colors;
  std::vector<std::vector<int>> cells;

  // The layer a cell belongs to; -1 for an empty cell.
  int Layer(int r, int c) const {
    // The indices are not checked against the grid, so a test asserts the board's size before it
    // asks for cells.
    const int p = cells[static_cast<size_t>(r)][static_cast<size_t>(c)];
    // With colors {7, 3}, a cell holding 3 is in layer 1. If a palette number were listed twice,
    // the first position would win.
    for (size_t i = 0; i < colors.size(); ++i)
      if (colors[i] == p) return static_cast<int>(i);
    // Reached for 0 and equally for a palette number the level does not list.
    return -1;
  }
};

// Reads the size, the colour list and the rows from separate entries of the level file, so the row
// widths are compared with the stated size here.
Board Tutorial(int n) {
  const Ref<TBlockFile> root = Shipped("Levels/Tutorial-Level-" + std::to_string(n) + ".ml");
  Board b;
  b.rows = BlockGetInt(root, u"Data::Dims", 0);
  b.cols = BlockGetInt(root, u"Data::Dims", 1);
  // std::stoi throws on a piece without digits, so blanks at the ends are trimmed before the
  // split.
  for (const String& piece : SplitToArray(platform::Trim(BlockGetString(root, u"Data::Colors")), u" "))
    b.colors.push_back(std::stoi(platform::ToUtf8(piece)));
  for (int r = 0; r < b.rows; ++r) {
    b.cells.emplace_back();
    const String row = BlockGetString(root, u"Rows::Row" + FromUtf8(std::to_string(r)));
    for (const String& piece : SplitToArray(row, u" "))
      b.cells.back().push_back(std::stoi(platform::ToUtf8(piece)));
    // ASSERT macros need a function returning void, so a row of the wrong width is recorded as a
    // failure and the board is still returned.
    EXPECT_EQ(static_cast<int>(b.cells.back().size()), b.cols) << "tutorial " << n << " row " << r;
  }
  return b;
}

// Both corners are included, row by row: Span(0, 6, 2, 8) gives nine cells. Corners in reverse
// order give none.
std::vector<Cell> Span(int r0, int c0, int r1, int c1) {
  std::vector<Cell> out;
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) out.emplace_back(r, c);
  return out;
}

TEST(BoardData, PaletteHoldsDistinctColoursWithDarkOnes) {
  const Ref<TBlockFile> root = Shipped("DurezezData/RGBS.txt");
  // The file states its own count, and its entries are numbered from 1, unlike the rows of a
  // level, which start at 0.
  const int count = BlockGetInt(root, u"RGBS::i");
  ASSERT_GE(count, 8);
  std::set<std::tuple<int, int, int>> seen;
  int dark = 0;
  for (int k = 1; k <= count; ++k) {
    const String entry = u"RGBS::RGB" + FromUtf8(std::to_string(k));
    ASSERT_TRUE(BlockExists(root, entry)) << k;
    const int r = BlockGetInt(root, entry, 0), g = BlockGetInt(root, entry, 1), b = BlockGetInt(root, entry, 2);
    for (int v : {r, g, b}) EXPECT_TRUE(v >= 0 && v <= 255) << k;
    // The insertion reports false when the same three channels were already seen under an earlier
    // number.
    EXPECT_TRUE(seen.emplace(r, g, b).second) << "colour " << k << " repeats";
    // All three channels must be below 60: 59, 59, 59 counts as dark, 60, 0, 0 does not.
    if (r < 60 && g < 60 && b < 60) ++dark;  // drawn with the dark number set
  }
  EXPECT_GE(dark, 2);
}

TEST(BoardData, EveryPictureTheBoardLoadsIsThere) {
  int lastTile = 0;
  for (int k = 0; k < 7; ++k) {
    for (const char* kind : {"Tile", "Empty", "Dot", "X"}) {
      const std::string name = "DurezezData/Set-0-" + std::string(kind) + "-" + std::to_string(k) + ".png";
      const platform::Pixmap picture = platform::LoadImageFile(FromUtf8((kBoardData / name).string()));
      // Ends the whole test at the first picture that does not load, before its size is compared.
      ASSERT_FALSE(picture.Empty()) << name;
      EXPECT_EQ(picture.width, picture.height) << name;
    }
    // The tile sizes grow with their index; the board takes its pixel sizes from these widths.
    const std::string tile = "DurezezData/Set-0-Tile-" + std::to_string(k) + ".png";
    const int width = platform::LoadImageFile(FromUtf8((kBoardData / tile).string())).width;
    // Strictly wider than the size before; starting from 0, the first tile needs at least one
    // pixel.
    EXPECT_GT(width, lastTile) << k;
    lastTile = width;
  }
  // The probe names of the set counters, as the board asks for them.
  for (const char* probe :
       {"Set-0-Tile-0.png", "Set-0-Num-0-0.png", "Set-0-Dot-0.png", "Set-0-x-0.png", "Set-0-Empty-0.png"})
    EXPECT_EQ(platform::FileType(FromUtf8((kBoardData / "DurezezData" / probe).string())), platform::FILETYPE_FILE)
        << probe;
  // Numbers come in six sizes, one fewer than the tiles. With values 0 to 25 in two sets that
  // makes 6 x 26 x 2 = 312 files.
  for (int z = 0; z < 6; ++z) {
    for (int v = 0; v <= 25; ++v)
      for (const char* set : {"Set-0-Num-", "Dark_Set-0-Num-"}) {
        const std::string name =
            "DurezezData/" + std::string(set) + std::to_string(z) + "-" + std::to_string(v) + ".png";
        EXPECT_EQ(platform::FileType(FromUtf8((kBoardData / name).string())), platform::FILETYPE_FILE) << name;
      }
    for (int wide = 0; wide < 2; ++wide) {
      const std::string name = "DurezezData/Cross-" + std::to_string(z) + "-" + std::to_string(wide) + ".png";
      EXPECT_EQ(platform::FileType(FromUtf8((kBoardData / name).string())), platform::FILETYPE_FILE) << name;
    }
  }
  // Only the side that gives each border its thickness is fixed: the height of the top strip and
  // the width of the left one.
  EXPECT_EQ(platform::LoadImageFile(FromUtf8((kBoardData / "GameElements/White-Back-Top.png").string())).height, 128);
  EXPECT_EQ(platform::LoadImageFile(FromUtf8((kBoardData / "GameElements/White-Back-Left.png").string())).width, 128);
}

TEST(BoardData, EveryStageHasFiveLevels) {
  for (int stage = 1; stage <= 20; ++stage)
    for (int level = 1; level <= 5; ++level) {
      const std::string name = "Levels/Level-" + std::to_string(stage) + "-" + std::to_string(level) + ".ml";
      const Ref<TBlockFile> root = Shipped(name);
      // EXPECT keeps going, so one run names every level out of bounds among the 100. The first
      // dimension is the row count and the second the column count, as in Tutorial.
      EXPECT_GE(BlockGetInt(root, u"Data::Dims", 0), 5) << name;
      EXPECT_LE(BlockGetInt(root, u"Data::Dims", 1), 25) << name;
    }
}

// The cells the hand tips of the first three tutorial levels point at.
TEST(BoardData, TutorialTipsPointAtColourCells) {
  // The empty first list lets the tutorial number, which starts at 1, serve as the index. Each
  // cell is row, then column.
  const std::vector<std::vector<Cell>> tips = {
      {},
      {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {1, 1}, {1, 2}, {1, 3}, {2, 1}, {3, 1},
       {2, 2}},
      {{4, 0}, {4, 1}, {4, 2}, {4, 4}, {3, 0}, {3, 1}, {3, 3}, {3, 4}, {2, 0}, {2, 2}, {2, 4}},
      {{1, 1}, {2, 2}, {2, 3}, {2, 4}, {1, 0}, {1, 3}, {3, 2}, {4, 2}, {0, 3}},
  };
  for (int n = 1; n <= 3; ++n) {
    const Board b = Tutorial(n);
    // The tips reach row 4 and column 4, so five by five is what keeps the unchecked lookups in
    // Layer inside the grid.
    ASSERT_GE(b.rows, 5) << n;
    ASSERT_GE(b.cols, 5) << n;
    for (const Cell& cell : tips[static_cast<size_t>(n)])
      EXPECT_GE(b.Layer(cell.first, cell.second), 0)
          << "tutorial " << n << " cell " << cell.first << ", " << cell.second;
  }
  const Board third = Tutorial(3);
  // This cell must belong to no layer at all; a cell of any listed colour would fail.
  EXPECT_EQ(third.Layer(2, 0), -1) << "the hammer lesson strikes (2, 0)";
  // The lesson on row 1 shows its clue's three placements: 2 then 1 in five cells.
  EXPECT_EQ(third.cells[1], (std::vector<int>{third.colors[0], third.colors[0], 0, third.colors[0], 0}));
}

TEST(BoardData, TutorialFourHasTheColoursItsLessonsTeach) {
  const Board b = Tutorial(4);
  // The cells named below reach row 8 and column 9, and the layers reach 2, hence nine rows, ten
  // columns and three colours.
  ASSERT_GE(b.rows, 9);
  ASSERT_GE(b.cols, 10);
  ASSERT_GE(b.colors.size(), 3u);
  // Layer 0 may lie on the diagonal or below it: (3, 3) is allowed, (3, 4) is not. Cells of other
  // layers and empty cells pass anywhere.
  for (int r = 0; r < b.rows; ++r)
    for (int c = 0; c < b.cols; ++c)
      EXPECT_TRUE(b.Layer(r, c) != 0 || r >= c) << "colour 0 above the diagonal at " << r << ", " << c;
  for (const Cell& cell : Span(0, 6, 2, 8))
    EXPECT_EQ(b.Layer(cell.first, cell.second), 1) << cell.first << ", " << cell.second;
  // An angle of 13 cells: five along the top row, then eight down column 9 from row 1 to row 8.
  std::vector<Cell> blue = Span(0, 1, 0, 5);
  for (const Cell& cell : Span(1, 9, 8, 9)) blue.push_back(cell);
  for (const Cell& cell : blue) EXPECT_EQ(b.Layer(cell.first, cell.second), 2) << cell.first << ", " << cell.second;
  // The cell sits right under the end of the top strip at (0, 5). It may be empty or of another
  // colour, just not layer 2.
  EXPECT_NE(b.Layer(1, 5), 2) << "the hammer lesson strikes (1, 5)";
}

}  // namespace
