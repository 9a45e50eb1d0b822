// The level checker: sound levels pass, and each way a level can be unfit to ship is caught with
// its reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "levels/BoardLayout.h"
#include "levels/LevelCheck.h"

namespace {

constexpr int kPalette = 16;

// A level from rows of digits (palette numbers, 0 empty), at the largest tile size, centred.
levels::Level Make(const std::vector<std::string>& rows, std::vector<int> colors) {
  levels::Level level;
  level.rows = static_cast<int>(rows.size());
  level.cols = static_cast<int>(rows[0].size());
  level.colors = std::move(colors);
  for (const std::string& row : rows)
    for (char ch : row) level.cells.push_back(ch - '0');
  level.tileSize = 2;
  level.numberSize = levels::NumberSizeFor(level.tileSize);
  levels::CentreOnScreen(level);
  return level;
}

std::string Joined(const std::vector<std::string>& problems) {
  std::string out;
  for (const std::string& p : problems) out += p + "\n";
  return out;
}

// Unique, but only by line logic when what one colour learns counts for the other: colour 1's
// layer alone is not solvable from its own clues.
const std::vector<std::string> kSharedKnowledge = {"01210", "12222", "20101", "20221", "01202"};

TEST(LevelCheck, SoundLevelsPass) {
  EXPECT_TRUE(levels::CheckLevel(Make({"01010", "11111", "11111", "01110", "00100"}, {1}), kPalette).empty());
  const std::vector<std::string> problems = levels::CheckLevel(Make(kSharedKnowledge, {1, 2}), kPalette);
  EXPECT_TRUE(problems.empty()) << Joined(problems);
}

TEST(LevelCheck, ColoursShareWhatTheyLearn) {
  const levels::Level level = Make(kSharedKnowledge, {1, 2});
  EXPECT_TRUE(levels::SolveByLines(level).finished);
  levels::Level alone = level;
  alone.colors = {1};
  for (int& cell : alone.cells)
    if (cell != 1) cell = 0;
  EXPECT_FALSE(levels::SolveByLines(alone).finished);
}

struct Broken {
  const char* what;
  std::vector<std::string> rows;
  std::vector<int> colors;
  const char* reason;
  int palette = kPalette;
};

TEST(LevelCheck, BrokenLevelsFailWithTheirReason) {
  const std::vector<Broken> table = {
      {"two solutions", {"10", "01"}, {1}, "two or more solutions"},
      {"a guess needed", {"00111", "10000", "00011", "01100", "11100"}, {1}, "needs a guess"},
      {"a line too long", {std::string(26, '1')}, {1}, "longer than 25 cells"},
      {"a cell of a colour not in Colors", {"12", "11"}, {1}, "which \"Colors\" does not name"},
      {"a colour past the palette", {"9"}, {9}, "colour 9 is not in the palette", 8},
      {"five colours", {"12345"}, {1, 2, 3, 4, 5}, "5 colours, not 1 to 4"},
      {"a colour without a cell", {"11", "11"}, {1, 2}, "colour 2 has no cell"},
  };
  for (const Broken& b : table) {
    const levels::Level level = Make(b.rows, b.colors);
    const std::vector<std::string> problems = levels::CheckLevel(level, b.palette);
    ASSERT_FALSE(problems.empty()) << b.what;
    EXPECT_NE(Joined(problems).find(b.reason), std::string::npos) << b.what << ":\n" << Joined(problems);
  }
}

TEST(LevelCheck, CluesMustFitTheScreenAtTheLevelsSizes) {
  // A 25-cell line of alternating cells has 13 clues: at the largest tile size they reach off the
  // board's room; at the smallest they fit.
  std::vector<std::string> rows(25, std::string(25, '0'));
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 25; ++c) rows[r][c] = (r + c) % 2 == 0 ? '1' : '0';
  levels::Level level = Make(rows, {1});
  level.tileSize = 6;
  level.numberSize = 5;
  levels::CentreOnScreen(level);
  std::vector<std::string> problems = levels::CheckLevel(level, kPalette);
  EXPECT_NE(Joined(problems).find("outside the board's room"), std::string::npos) << Joined(problems);

  level.tileSize = 0;
  level.numberSize = 0;
  levels::CentreOnScreen(level);
  const levels::Extent e = levels::BoardExtent(level);
  EXPECT_GE(e.left, levels::kAreaLeft);
  EXPECT_GE(e.top, levels::kAreaTop);
  EXPECT_LE(e.right, levels::kAreaRight);
  EXPECT_LE(e.bottom, levels::kAreaBottom);

  // A sound level moved off the screen fails on its place alone.
  levels::Level moved = Make({"111", "101", "111"}, {1});
  moved.x = 1800;
  problems = levels::CheckLevel(moved, kPalette);
  ASSERT_EQ(problems.size(), 1u) << Joined(problems);
  EXPECT_NE(problems[0].find("outside the board's room"), std::string::npos);
}

TEST(LevelCheck, ExtentFollowsTheBoardsLayout) {
  // 10 x 10 at (100, 50) with 36-pixel tiles: gaps of 2 before cell 0 and after cell 4; the
  // nearest clue half a tile off the board, each further one 1.3 x the number picture beyond.
  levels::Level level = Make(std::vector<std::string>(10, "1010101010"), {1});
  level.x = 100;
  level.y = 50;
  const levels::Extent e = levels::BoardExtent(level);
  EXPECT_EQ(e.right, 100 + 2 * 2 + 9 * 36 + 36);
  EXPECT_EQ(e.bottom, 50 + 2 * 2 + 9 * 36 + 36);
  const int step = static_cast<int>(1.3f * levels::kNumberPixels[1]);
  EXPECT_EQ(e.left, 102 - 18 - 4 * step - levels::kNumberPixels[1] / 2);  // five clues a row
  EXPECT_EQ(e.top, 52 - 18 - 0 * step - levels::kNumberPixels[1] / 2);    // one clue a column
}

TEST(LevelFile, WrittenTextReadsBack) {
  levels::Level level = Make(kSharedKnowledge, {2, 1});
  std::vector<std::string> problems;
  levels::Level back;
  ASSERT_TRUE(levels::ParseLevelFile(levels::LevelFileText(level), back, problems)) << Joined(problems);
  EXPECT_EQ(back.colors, level.colors);
  EXPECT_EQ(back.cells, level.cells);
  EXPECT_EQ(back.rows, 5);
  EXPECT_EQ(back.cols, 5);
  EXPECT_EQ(back.x, level.x);
  EXPECT_EQ(back.y, level.y);
  EXPECT_EQ(back.tileSize, level.tileSize);
  EXPECT_EQ(back.maxMistakes, 5);
  EXPECT_NE(levels::LevelFileText(level).find("Colors = \"2 1 \""), std::string::npos);
}

TEST(LevelFile, MalformedTextIsRefusedWithItsReason) {
  const std::string good = levels::LevelFileText(Make({"11", "10"}, {1}));
  auto without = [&](const std::string& line, const std::string& with = "") {
    std::string text = good;
    const size_t at = text.find(line);
    return text.replace(at, text.find('\n', at) - at, with);
  };
  struct Case {
    std::string text;
    const char* reason;
  };
  const std::vector<Case> table = {
      {without("\tDims"), "\"Dims\" value 0 is missing"},
      {without("\tDims", "\tDims = 0, 2"), "is not a board"},
      {without("\tRow1 = "), "\"Row1\" is missing"},
      {without("\tRow1 = ", "\tRow1 = \"1\""), "has 1 cells, not 2"},
      {without("\tColors", "\tColors = \"1 x \""), "is not a number"},
      {without("Rows{"), "not an entry of a block"},
  };
  for (const Case& c : table) {
    levels::Level level;
    std::vector<std::string> problems;
    EXPECT_FALSE(levels::ParseLevelFile(c.text, level, problems)) << c.reason;
    EXPECT_NE(Joined(problems).find(c.reason), std::string::npos) << c.reason << ":\n" << Joined(problems);
  }
}

}  // namespace
