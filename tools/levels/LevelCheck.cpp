/*
 * Proves that a level can be finished by row and column reasoning alone and that its board and
 * clues fit their part of the screen. AllLines turns the cells into clue runs, and from there the
 * solver sees only those clues and a mask of possible values per cell. Propagate feeds one line at
 * a time to SolveLine and narrows the shared masks until nothing changes; where that stalls,
 * Search guesses a cell on a copy of the masks and propagates again. CheckLevel tests shape,
 * colours and sizes first, because the measuring and solving steps index tables and cells by them.
 */
#include "LevelCheck.h"

#include <algorithm>

#include "BoardLayout.h"

namespace levels {
namespace {

// One line of one layer: what each cell may be, as "can be this colour" and "can be anything
// else". Returns false when no arrangement of the runs fits.
bool SolveLine(const std::vector<int>& runs, const std::vector<char>& canFill, const std::vector<char>& canOther,
               std::vector<char>& fillSeen, std::vector<char>& otherSeen) {
  // Outputs are filled only on success: fillSeen[x] says some arrangement puts this colour on x,
  // otherSeen[x] that some arrangement does not. For five open cells and one run of 3, the starts
  // 0, 1 and 2 all cover cell 2, so otherSeen[2] stays 0 and the caller can fix that cell.
  const int n = static_cast<int>(canFill.size());
  const int k = static_cast<int>(runs.size());
  // blocked[i]: cells before i that cannot take this colour.
  std::vector<int> blocked(static_cast<size_t>(n) + 1, 0);
  // Prefix counts let fits() test a whole stretch with one subtraction, whatever the run's length.
  for (int i = 0; i < n; ++i) blocked[i + 1] = blocked[i] + (canFill[i] ? 0 : 1);
  auto fits = [&](int from, int to) { return from >= 0 && to <= n && blocked[to] == blocked[from]; };
  const size_t width = static_cast<size_t>(n) + 2;
  // fwd[j][i]: the first i cells hold exactly runs 0..j-1; bwd[j][i]: cells i.. hold runs j..k-1.
  std::vector<char> fwd((static_cast<size_t>(k) + 1) * width, 0), bwd((static_cast<size_t>(k) + 1) * width, 0);
  auto F = [&](int j, int i) -> char& { return fwd[static_cast<size_t>(j) * width + i]; };
  auto B = [&](int j, int i) -> char& { return bwd[static_cast<size_t>(j) * width + i]; };
  for (int j = 0; j <= k; ++j) {
    for (int i = 0; i <= n; ++i) {
      bool v = j == 0 && i == 0;
      if (i > 0 && canOther[i - 1] && F(j, i - 1)) v = true;
      // Otherwise the last run must end exactly at i. The cell before it has to be able to be
      // something else, or two runs of one colour would merge; a cell of another colour serves as
      // that gap as well as an empty one.
      if (!v && j > 0) {
        const int len = runs[j - 1], s = i - len;
        if (s >= 0 && fits(s, i)) v = s == 0 ? F(j - 1, 0) : (canOther[s - 1] && F(j - 1, s - 1));
      }
      F(j, i) = v;
    }
  }
  // The same recurrence from the right end, so that a prefix and a suffix can be joined around any
  // cell or run.
  for (int j = k; j >= 0; --j) {
    for (int i = n; i >= 0; --i) {
      bool v = j == k && i == n;
      if (i < n && canOther[i] && B(j, i + 1)) v = true;
      if (!v && j < k) {
        const int len = runs[j], e = i + len;
        if (e <= n && fits(i, e)) v = e == n ? B(j + 1, n) : (canOther[e] && B(j + 1, e + 1));
      }
      B(j, i) = v;
    }
  }
  // An empty run list passes only if no cell is forced to this colour. On failure the two output
  // vectors still hold the previous line's answers.
  if (!F(k, n)) return false;
  fillSeen.assign(static_cast<size_t>(n), 0);
  otherSeen.assign(static_cast<size_t>(n), 0);
  // Cell x can be something else if, for some j, the first j runs fit before it and the rest fit
  // after it.
  for (int x = 0; x < n; ++x) {
    if (!canOther[x]) continue;
    for (int j = 0; j <= k && !otherSeen[x]; ++j)
      if (F(j, x) && B(j, x + 1)) otherSeen[x] = 1;
  }
  // A difference array: each valid placement adds 1 at its start and takes 1 off just past its
  // end, so the running sum below counts the placements over a cell. The extra slot takes the end
  // of a run that touches the edge.
  std::vector<int> cover(static_cast<size_t>(n) + 1, 0);
  for (int j = 0; j < k; ++j) {
    const int len = runs[j];
    for (int s = 0; s + len <= n; ++s) {
      if (!fits(s, s + len)) continue;
      const bool before = s == 0 ? F(j, 0) != 0 : (canOther[s - 1] && F(j, s - 1));
      if (!before) continue;
      const int e = s + len;
      const bool after = e == n ? B(j + 1, n) != 0 : (canOther[e] && B(j + 1, e + 1));
      if (!after) continue;
      ++cover[s];
      --cover[e];
    }
  }
  int open = 0;
  for (int x = 0; x < n; ++x) {
    open += cover[x];
    fillSeen[x] = open > 0;
  }
  return true;
}

struct Line {
  bool row;
  int index;
  int layer;
  std::vector<int> runs;
};

// The order is fixed: layer by layer, rows before columns. Propagate computes positions in this
// list from it.
std::vector<Line> AllLines(const Level& level) {
  std::vector<Line> lines;
  for (int a = 0; a < static_cast<int>(level.colors.size()); ++a) {
    for (int r = 0; r < level.rows; ++r) lines.push_back({true, r, a, RowRuns(level, r, a)});
    for (int c = 0; c < level.cols; ++c) lines.push_back({false, c, a, ColumnRuns(level, c, a)});
  }
  return lines;
}

// One bit for empty plus one per colour: three colours give binary 1111, or 15.
unsigned AllBits(const Level& level) { return (1u << (level.colors.size() + 1)) - 1; }

// Narrows masks in place. Bits are only ever removed, so the loop must end; on false the masks are
// left partly narrowed.
bool Propagate(const Level& level, const std::vector<Line>& lines, Masks& masks) {
  const int count = static_cast<int>(lines.size());
  std::vector<char> dirty(static_cast<size_t>(count), 1);
  bool any = true;
  std::vector<char> canFill, canOther, fillSeen, otherSeen;
  while (any) {
    any = false;
    for (int li = 0; li < count; ++li) {
      if (!dirty[li]) continue;
      dirty[li] = 0;
      const Line& line = lines[li];
      const int n = line.row ? level.cols : level.rows;
      const unsigned bit = 1u << (line.layer + 1);
      auto cell = [&](int k) -> unsigned& {
        return line.row ? masks[static_cast<size_t>(line.index) * level.cols + k]
                        : masks[static_cast<size_t>(k) * level.cols + line.index];
      };
      canFill.assign(static_cast<size_t>(n), 0);
      canOther.assign(static_cast<size_t>(n), 0);
      for (int k = 0; k < n; ++k) {
        // A mask holding empty and layer 0 (binary 011) reads as both "can fill" and "can be
        // other" for layer 0, but only as "other" for layer 1.
        canFill[k] = (cell(k) & bit) != 0;
        canOther[k] = (cell(k) & ~bit) != 0;
      }
      if (!SolveLine(line.runs, canFill, canOther, fillSeen, otherSeen)) return false;
      for (int k = 0; k < n; ++k) {
        unsigned m = cell(k);
        if (!fillSeen[k]) m &= ~bit;
        if (!otherSeen[k]) m &= bit;
        if (m == cell(k)) continue;
        if (m == 0) return false;
        cell(k) = m;
        // The cell's row and column in every layer may now deduce more.
        const int r = line.row ? line.index : k, c = line.row ? k : line.index;
        const int perLayer = level.rows + level.cols;
        for (int a = 0; a < static_cast<int>(level.colors.size()); ++a) {
          dirty[static_cast<size_t>(a) * perLayer + r] = 1;
          dirty[static_cast<size_t>(a) * perLayer + level.rows + c] = 1;
        }
        // Another sweep is needed because a line marked here may stand earlier in the list than
        // the current one.
        any = true;
      }
    }
  }
  return true;
}

// m & (m - 1) drops the lowest bit, so it is non-zero only with two or more choices left: 6 & 5 is
// 4, but 4 & 3 is 0.
int OpenCells(const Masks& masks) {
  int open = 0;
  for (unsigned m : masks)
    if (m & (m - 1)) ++open;
  return open;
}

// Masks come by value so that a branch cannot spoil its siblings; budget and found are shared by
// the whole tree, and each call costs one unit of budget.
void Search(const Level& level, const std::vector<Line>& lines, Masks masks, int limit, long& budget, int& found) {
  if (found >= limit || budget <= 0) return;
  --budget;
  if (!Propagate(level, lines, masks)) return;
  size_t pick = masks.size();
  for (size_t i = 0; i < masks.size(); ++i)
    if (masks[i] & (masks[i] - 1)) {
      pick = i;
      break;
    }
  // Branches give the picked cell different values, so no solution is counted twice.
  if (pick == masks.size()) {
    ++found;
    return;
  }
  for (unsigned bit = 1; bit <= masks[pick]; bit <<= 1) {
    if (!(masks[pick] & bit)) continue;
    Masks next = masks;
    next[pick] = bit;
    Search(level, lines, next, limit, budget, found);
    if (found >= limit || budget <= 0) return;
  }
}

// Starts at 1, so room for one clue is kept even where no line has a run.
int MaxClues(const Level& level, bool rows) {
  int most = 1;
  for (int a = 0; a < static_cast<int>(level.colors.size()); ++a)
    for (int i = 0; i < (rows ? level.rows : level.cols); ++i)
      most = std::max(most, static_cast<int>((rows ? RowRuns(level, i, a) : ColumnRuns(level, i, a)).size()));
  return most;
}

}  // namespace

// A start that is not empty must hold one mask per cell, in row order.
SolveOutcome SolveByLines(const Level& level, Masks start) {
  SolveOutcome out;
  out.masks = start.empty() ? Masks(level.cells.size(), AllBits(level)) : std::move(start);
  out.contradiction = !Propagate(level, AllLines(level), out.masks);
  out.undecided = OpenCells(out.masks);
  out.finished = !out.contradiction && out.undecided == 0;
  return out;
}

int CountSolutions(const Level& level, int limit, long budget) {
  int found = 0;
  Search(level, AllLines(level), Masks(level.cells.size(), AllBits(level)), limit, budget, found);
  // Reaching limit is a sure answer even with the budget gone; a smaller count with no budget left
  // is not.
  return budget <= 0 && found < limit ? -1 : found;
}

// Both sizes must be valid table indexes. With 24-pixel tiles, 18-pixel numbers, x = 0 and at most
// three clues in a row, step is 23 and left is 2 - 12 - 46 - 9 = -65.
Extent BoardExtent(const Level& level) {
  const int size = kTilePixels[level.tileSize];
  const int number = kNumberPixels[level.numberSize];
  const int step = static_cast<int>(kNumberSpacing * number);
  auto cellX = [&](int c) { return level.x + kGroupGap * (c / 5 + 1) + c * size; };
  auto cellY = [&](int r) { return level.y + kGroupGap * (r / 5 + 1) + r * size; };
  Extent e;
  // The nearest clue stands half a tile off the board; each further one a spacing beyond; a
  // number picture is centred on its place.
  e.left = cellX(0) - size / 2 - (MaxClues(level, true) - 1) * step - number / 2;
  e.top = cellY(0) - size / 2 - (MaxClues(level, false) - 1) * step - number / 2;
  e.right = cellX(level.cols - 1) + size;
  e.bottom = cellY(level.rows - 1) + size;
  return e;
}

void CentreOnScreen(Level& level) {
  // Measuring from position 0 makes e.left the clues' offset from the board. If the extent runs
  // from -65 to 244, x becomes 40 + (1440 - 309) / 2 + 65 = 670, which leaves 565 pixels free on
  // the left and 566 on the right.
  level.x = level.y = 0;
  const Extent e = BoardExtent(level);
  level.x = kAreaLeft + (kAreaRight - kAreaLeft - (e.right - e.left)) / 2 - e.left;
  level.y = kAreaTop + (kAreaBottom - kAreaTop - (e.bottom - e.top)) / 2 - e.top;
}

std::vector<std::string> CheckLevel(const Level& level, int paletteCount) {
  std::vector<std::string> problems;
  // Returns at once, since the later tests read cells by row and column.
  if (level.rows < 1 || level.cols < 1 || level.cells.size() != static_cast<size_t>(level.rows) * level.cols) {
    problems.push_back("has no board");
    return problems;
  }
  if (level.rows > kMaxLine || level.cols > kMaxLine)
    problems.push_back("is " + std::to_string(level.rows) + " x " + std::to_string(level.cols) +
                       ": a line is longer than " + std::to_string(kMaxLine) + " cells");
  if (level.colors.empty() || static_cast<int>(level.colors.size()) > kMaxLayers)
    problems.push_back("has " + std::to_string(level.colors.size()) + " colours, not 1 to " +
                       std::to_string(kMaxLayers));
  for (size_t i = 0; i < level.colors.size(); ++i) {
    const int p = level.colors[i];
    if (p <= 0 || (paletteCount >= 0 && p > paletteCount))
      problems.push_back("colour " + std::to_string(p) + " is not in the palette");
    // LayerOf gives the first match, so a repeated colour shows up as a layer other than its own.
    if (level.LayerOf(p) != static_cast<int>(i)) problems.push_back("colour " + std::to_string(p) + " is named twice");
    if (std::count(level.cells.begin(), level.cells.end(), p) == 0)
      problems.push_back("colour " + std::to_string(p) + " has no cell");
  }
  for (int r = 0; r < level.rows; ++r)
    for (int c = 0; c < level.cols; ++c)
      if (level.At(r, c) != 0 && level.LayerOf(level.At(r, c)) < 0)
        problems.push_back("cell (" + std::to_string(r) + ", " + std::to_string(c) + ") has colour " +
                           std::to_string(level.At(r, c)) + ", which \"Colors\" does not name");
  if (level.tileSize < 0 || level.tileSize >= kTileSizes || level.numberSize < 0 || level.numberSize >= kNumberSizes) {
    problems.push_back("tile size " + std::to_string(level.tileSize) + " or number size " +
                       std::to_string(level.numberSize) + " has no pictures");
  }
  if (level.maxMistakes < 1) problems.push_back("allows no mistake");
  // Past this point the size indexes are in range and the colours fit the mask bits.
  if (!problems.empty()) return problems;

  const Extent e = BoardExtent(level);
  if (e.left < kAreaLeft || e.top < kAreaTop || e.right > kAreaRight || e.bottom > kAreaBottom)
    problems.push_back("board and clues cover (" + std::to_string(e.left) + ", " + std::to_string(e.top) + ") to (" +
                       std::to_string(e.right) + ", " + std::to_string(e.bottom) + "), outside the board's room (" +
                       std::to_string(kAreaLeft) + ", " + std::to_string(kAreaTop) + ") to (" +
                       std::to_string(kAreaRight) + ", " + std::to_string(kAreaBottom) + ")");

  const SolveOutcome solved = SolveByLines(level);
  if (solved.contradiction) {
    problems.push_back("line solver found a contradiction");  // cannot happen for clues made from cells
  } else if (!solved.finished) {
    // Two solutions are enough to disprove uniqueness, so the search stops there.
    const int count = CountSolutions(level, 2, 20000);
    std::string why = count >= 2   ? "it has two or more solutions"
                      : count == 1 ? "its one solution needs a guess"
                                   : "the search could not tell whether it has one solution";
    problems.push_back("line logic leaves " + std::to_string(solved.undecided) + " cells open: " + why);
  }
  return problems;
}

}  // namespace levels
