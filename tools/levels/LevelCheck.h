#pragma once
// The level checker: a line solver over a level's colour layers, the solution count behind a
// stalled solve, and the proof that the board and its clues fit the screen.
#include <string>
#include <vector>

#include "LevelModel.h"

namespace levels {

// Per cell, the bit set of what it may still be: bit 0 empty, bit 1 + i the colour of layer i.
using Masks = std::vector<unsigned>;

struct SolveOutcome {
  bool finished = false;       // every cell known
  bool contradiction = false;  // some line has no arrangement left
  int undecided = 0;           // cells still open
  Masks masks;
};

// Row and column deductions per colour layer, each on the clues of that layer alone (a cell of
// another colour is simply "not this colour"); what one layer learns about a cell holds in all.
// Runs to a fixed point from start (every cell open when empty).
SolveOutcome SolveByLines(const Level& level, Masks start = {});

// Solutions of the level's clues found by search, up to limit; -1 when the search ran out of
// its node budget before it could tell.
int CountSolutions(const Level& level, int limit, long budget);

// The screen rectangle the board and its clue numbers cover at the level's sizes and position.
struct Extent {
  int left = 0, top = 0, right = 0, bottom = 0;
};
Extent BoardExtent(const Level& level);

// The position that centres the board and its clues in the free part of the screen.
void CentreOnScreen(Level& level);

// Every reason the level cannot ship; empty when it is sound. paletteCount < 0 skips the palette
// test.
std::vector<std::string> CheckLevel(const Level& level, int paletteCount);

}  // namespace levels
