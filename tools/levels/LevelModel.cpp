/*
 * Turns level text into Level records and back, and derives the clue runs from a level's cells.
 * ReadLevelSources walks a source file line by line, gathers the current level's legend and rows,
 * and builds the cells only when that level ends; it lists problems and carries on. LevelFileText
 * writes the block format that ParseLevelFile reads again through ParseBlocks, so their entry
 * names and value positions must change together. That format carries neither name nor title. The
 * block readers return false on bad input, with the reason added to the problem list.
 */
#include "LevelModel.h"

#include <cctype>
#include <fstream>
#include <map>
#include <sstream>

namespace levels {
namespace {

// Also strips the carriage return that a binary read leaves at a line's end. Text of nothing but
// spaces becomes empty.
std::string Trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

std::vector<std::string> Words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

bool ToInt(const std::string& s, int& v) {
  // Nine characters at most keep the value within a 32-bit int, so stoi cannot throw: the largest
  // is 999999999. On failure v keeps its old value, and a leading plus sign is refused.
  if (s.empty() || s.size() > 9) return false;
  size_t i = s[0] == '-' ? 1 : 0;
  if (i == s.size()) return false;
  for (size_t k = i; k < s.size(); ++k)
    if (!std::isdigit(static_cast<unsigned char>(s[k]))) return false;
  v = std::stoi(s);
  return true;
}

// Another colour ends a run just as an empty cell does: the row 2 2 0 2 3 3 gives {2, 1} for
// colour 2 and {2} for colour 3. A line without the colour gives an empty list, not a zero.
std::vector<int> Runs(const Level& level, int count, int along, bool rows, int line) {
  const int palette = level.colors[static_cast<size_t>(along)];
  std::vector<int> runs;
  int run = 0;
  for (int k = 0; k < count; ++k) {
    const int cell = rows ? level.At(line, k) : level.At(k, line);
    if (cell == palette) {
      ++run;
    } else if (run > 0) {
      runs.push_back(run);
      run = 0;
    }
  }
  // A run that reaches the edge has no following cell to close it.
  if (run > 0) runs.push_back(run);
  return runs;
}

}  // namespace

// Returns the first match, or -1 if the level does not name the colour.
int Level::LayerOf(int palette) const {
  for (size_t i = 0; i < colors.size(); ++i)
    if (colors[i] == palette) return static_cast<int>(i);
  return -1;
}

std::vector<int> RowRuns(const Level& level, int row, int layer) { return Runs(level, level.cols, layer, true, row); }
std::vector<int> ColumnRuns(const Level& level, int col, int layer) {
  return Runs(level, level.rows, layer, false, col);
}

// The text is replaced only if the file opens. An empty file counts as read and gives empty text.
bool ReadWholeFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream out;
  out << in.rdbuf();
  text = out.str();
  return true;
}

std::vector<Level> ReadLevelSources(const std::string& path, std::vector<std::string>& problems) {
  std::vector<Level> levels;
  std::string text;
  if (!ReadWholeFile(path, text)) {
    problems.push_back(path + ": cannot be read");
    return levels;
  }
  std::istringstream in(text);
  std::string line;
  int number = 0;
  // Points into the vector, which may move its elements as it grows. It is therefore cleared by
  // finish() and taken again after each emplace_back.
  Level* current = nullptr;
  std::map<char, int> legend;
  std::vector<std::string> grid;
  int startLine = 0;
  auto fail = [&](int at, const std::string& what) {
    problems.push_back(path + ":" + std::to_string(at) + ": " + what);
  };
  // Does nothing when no level is open, so blank lines and headers can call it freely. As the
  // characters are looked up only here, a legend may stand before or after the rows.
  auto finish = [&]() {
    if (!current) return;
    if (grid.empty()) fail(startLine, current->name + " has no rows");
    current->rows = static_cast<int>(grid.size());
    current->cols = grid.empty() ? 0 : static_cast<int>(grid[0].size());
    for (size_t r = 0; r < grid.size(); ++r) {
      if (static_cast<int>(grid[r].size()) != current->cols)
        fail(startLine, current->name + " row " + std::to_string(r) + " is not " + std::to_string(current->cols) +
                            " cells long");
      // The first row sets the width. A shorter row is filled up with empty cells and a longer one
      // cut off, so cells still holds rows x cols values after the problem is reported.
      for (size_t c = 0; c < static_cast<size_t>(current->cols); ++c) {
        const char ch = c < grid[r].size() ? grid[r][c] : '.';
        if (ch == '.') {
          current->cells.push_back(0);
        } else if (legend.count(ch)) {
          current->cells.push_back(legend[ch]);
        } else {
          fail(startLine, current->name + " row " + std::to_string(r) + " has '" + std::string(1, ch) +
                              "', which its legend does not name");
          current->cells.push_back(0);
        }
      }
    }
    current = nullptr;
  };
  while (std::getline(in, line)) {
    ++number;
    const std::string t = Trim(line);
    // Skipped before the blank-line test, so a comment between rows does not end the level, while
    // a blank line does.
    if (t.rfind("//", 0) == 0) continue;
    const std::vector<std::string> words = Words(t);
    if (words.empty()) {
      finish();
      continue;
    }
    // A header closes the level before it, even with no blank line between them.
    if (words[0] == "Level" || words[0] == "Tutorial") {
      finish();
      levels.emplace_back();
      current = &levels.back();
      legend.clear();
      grid.clear();
      startLine = number;
      // The level stays open although its header is bad, so the lines below it are not also
      // reported as text outside a level.
      if (words.size() < 3) {
        fail(number, "a level needs its number and its title");
        continue;
      }
      // "Level 3-2 Red  Fox" gives the name "Level-3-2" and the title "Red Fox": joining the words
      // again leaves single spaces.
      current->name = (words[0] == "Level" ? "Level-" : "Tutorial-Level-") + words[1];
      for (size_t i = 2; i < words.size(); ++i) current->title += (i > 2 ? " " : "") + words[i];
      continue;
    }
    if (!current) {
      fail(number, "text outside a level");
      continue;
    }
    if (words[0] == "Legend") {
      // The keyword plus whole pairs is an odd count: "Legend a 3 b 7" has five words.
      if (words.size() % 2 != 1) fail(number, "a legend is pairs of a character and a palette number");
      for (size_t i = 1; i + 1 < words.size(); i += 2) {
        int palette = 0;
        if (words[i].size() != 1 || words[i] == "." || !ToInt(words[i + 1], palette) || palette <= 0) {
          fail(number, "bad legend pair " + words[i] + " " + words[i + 1]);
          continue;
        }
        // Checks both halves of the pair, since two characters for one colour would give it two
        // layers.
        if (legend.count(words[i][0]) || current->LayerOf(palette) >= 0) fail(number, "legend repeats " + words[i]);
        legend[words[i][0]] = palette;
        // The order of the legend becomes the order of the layers.
        current->colors.push_back(palette);
      }
      continue;
    }
    if (words[0] == "Place") {
      if (words.size() != 3 || !ToInt(words[1], current->x) || !ToInt(words[2], current->y))
        fail(number, "a place is two numbers, x and y");
      current->placed = true;
      continue;
    }
    // What is left is a board row, kept whole with one character per cell.
    grid.push_back(t);
  }
  // The last level may end with the file instead of a blank line.
  finish();
  return levels;
}

// The quotes keep colours and row cells together as one value each. The space after the last
// colour does no harm, because the reader splits on whitespace.
std::string LevelFileText(const Level& level) {
  std::ostringstream out;
  std::string colors;
  for (int p : level.colors) colors += std::to_string(p) + " ";
  out << "Data{\n"
      << "\tColors = \"" << colors << "\"\n"
      << "\tSize = " << level.tileSize << "\n"
      << "\tNumberSize = " << level.numberSize << "\n"
      << "\tDims = " << level.rows << ", " << level.cols << "\n"
      << "\tScore = 0\n"
      << "\tMistakes = 0, " << level.maxMistakes << "\n"
      << "\tPosition = " << level.x << ", " << level.y << "\n"
      << "\tHints = 3\n"
      << "\tSecondsForStars = 0\n"
      << "\tTime = 0, 0\n"
      << "\tStarsLost = 0\n"
      << "}\n"
      << "Rows{\n";
  for (int r = 0; r < level.rows; ++r) {
    out << "\tRow" << r << " = \"";
    for (int c = 0; c < level.cols; ++c) out << (c ? " " : "") << level.At(r, c);
    out << "\"\n";
  }
  out << "}\n";
  return out.str();
}

namespace {

// The entries of a two-level block text: block name -> entry name (upper case) -> values.
using Entries = std::map<std::string, std::vector<std::string>>;

// Block and entry names pass through here before they are stored, so lookups must use upper case.
std::string Upper(std::string s) {
  for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return s;
}

// Blocks cannot nest: an empty block name means that the reader is between blocks. Parsing stops
// at the first bad line, with the blocks read so far left in the map.
bool ParseBlocks(const std::string& text, std::map<std::string, Entries>& blocks, std::vector<std::string>& problems) {
  std::istringstream in(text);
  std::string line, block;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    const std::string t = Trim(line);
    if (t.empty() || t.rfind("//", 0) == 0) continue;
    if (t.back() == '{') {
      if (!block.empty()) {
        problems.push_back("line " + std::to_string(number) + ": a block inside a block");
        return false;
      }
      block = Upper(Trim(t.substr(0, t.size() - 1)));
      // Creates the block even if it has no entries, so the callers' count() tests find it.
      blocks[block];
      continue;
    }
    if (t == "}") {
      if (block.empty()) {
        problems.push_back("line " + std::to_string(number) + ": \"}\" closes no block");
        return false;
      }
      block.clear();
      continue;
    }
    const size_t eq = t.find('=');
    if (eq == std::string::npos || block.empty()) {
      problems.push_back("line " + std::to_string(number) + ": not an entry of a block");
      return false;
    }
    std::vector<std::string> values;
    std::string rest = Trim(t.substr(eq + 1));
    // Quoted text is one value, commas included, and what follows the closing quote is ignored.
    // Unquoted text is split at commas, so 0, 3 becomes the two values "0" and "3".
    if (!rest.empty() && rest[0] == '"') {
      const size_t close = rest.find('"', 1);
      if (close == std::string::npos) {
        problems.push_back("line " + std::to_string(number) + ": a quote is not closed");
        return false;
      }
      values.push_back(rest.substr(1, close - 1));
    } else {
      std::string piece;
      std::istringstream parts(rest);
      while (std::getline(parts, piece, ',')) values.push_back(Trim(piece));
    }
    // A repeated entry replaces the earlier one.
    blocks[block][Upper(Trim(t.substr(0, eq)))] = values;
  }
  if (!block.empty()) {
    problems.push_back("a block is not closed");
    return false;
  }
  return true;
}

// False covers a missing entry, too few values and a value that is not a number; v is then
// unchanged.
bool GetInt(const Entries& entries, const std::string& key, size_t index, int& v) {
  const auto it = entries.find(key);
  return it != entries.end() && index < it->second.size() && ToInt(it->second[index], v);
}

}  // namespace

// The level is filled in step by step, so after false it may be partly overwritten.
bool ParseLevelFile(const std::string& text, Level& level, std::vector<std::string>& problems) {
  std::map<std::string, Entries> blocks;
  if (!ParseBlocks(text, blocks, problems)) return false;
  if (!blocks.count("DATA") || !blocks.count("ROWS")) {
    problems.push_back("no \"Data\" or no \"Rows\" block");
    return false;
  }
  const Entries& data = blocks["DATA"];
  const Entries& rows = blocks["ROWS"];
  bool ok = true;
  // Notes a failure without returning, so one pass reports all the missing numbers.
  auto need = [&](const std::string& key, size_t index, int& v) {
    if (!GetInt(data, Upper(key), index, v)) {
      problems.push_back("\"" + key + "\" value " + std::to_string(index) + " is missing or not a number");
      ok = false;
    }
  };
  need("Size", 0, level.tileSize);
  need("NumberSize", 0, level.numberSize);
  need("Dims", 0, level.rows);
  need("Dims", 1, level.cols);
  need("Position", 0, level.x);
  need("Position", 1, level.y);
  // Value 1 is the limit; value 0 of the same entry is not read.
  need("Mistakes", 1, level.maxMistakes);
  if (!ok) return false;
  // Checked before cells is sized, which holds the board to at most a million cells.
  if (level.rows <= 0 || level.cols <= 0 || level.rows > 1000 || level.cols > 1000) {
    problems.push_back("\"Dims\" " + std::to_string(level.rows) + " x " + std::to_string(level.cols) +
                       " is not a board");
    return false;
  }
  const auto colors = data.find("COLORS");
  // Needs exactly one value, so an unquoted list such as 1, 2 is refused.
  if (colors == data.end() || colors->second.size() != 1) {
    problems.push_back("\"Colors\" is missing");
    return false;
  }
  level.colors.clear();
  for (const std::string& w : Words(colors->second[0])) {
    int p = 0;
    if (!ToInt(w, p)) {
      problems.push_back("\"Colors\" piece \"" + w + "\" is not a number");
      return false;
    }
    level.colors.push_back(p);
  }
  level.cells.assign(static_cast<size_t>(level.rows) * level.cols, 0);
  for (int r = 0; r < level.rows; ++r) {
    // Rows are found by name, so their order in the text does not matter, and any numbered past
    // Dims are ignored.
    const auto row = rows.find("ROW" + std::to_string(r));
    if (row == rows.end() || row->second.size() != 1) {
      problems.push_back("\"Row" + std::to_string(r) + "\" is missing");
      return false;
    }
    const std::vector<std::string> cells = Words(row->second[0]);
    if (static_cast<int>(cells.size()) != level.cols) {
      problems.push_back("\"Row" + std::to_string(r) + "\" has " + std::to_string(cells.size()) + " cells, not " +
                         std::to_string(level.cols));
      return false;
    }
    for (int c = 0; c < level.cols; ++c) {
      int p = 0;
      if (!ToInt(cells[static_cast<size_t>(c)], p)) {
        problems.push_back("\"Row" + std::to_string(r) + "\" cell " + std::to_string(c) + " is not a number");
        return false;
      }
      level.cells[static_cast<size_t>(r) * level.cols + c] = p;
    }
  }
  return true;
}

// Parse problems are dropped and -1 stands for "unknown", the value with which CheckLevel skips
// its upper palette limit.
int PaletteCount(const std::string& text) {
  std::map<std::string, Entries> blocks;
  std::vector<std::string> problems;
  if (!ParseBlocks(text, blocks, problems) || !blocks.count("RGBS")) return -1;
  int count = -1;
  return GetInt(blocks["RGBS"], "I", 0, count) ? count : -1;
}

}  // namespace levels
