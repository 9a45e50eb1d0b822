// Level files: layers and clues from a ".ml" text, board placement, the malformed-file table,
// and saving and loading a level in progress.
#include "game/durezez/BoardFixture.h"

namespace boardtest {
namespace {

// The clue of one row of one layer, read from the numbers left of the board; the index order is
// layer, then row. The values come nearest to the board first, so a row reads from its right end.
std::vector<int> RowClue(const Ref<TDurezezLevel>& l, int layer, int row) { return l->LeftNumbers[layer][row]->Values(); }
// The same for a column, from the numbers above the board: the run nearest the bottom of the
// column comes first.
std::vector<int> ColClue(const Ref<TDurezezLevel>& l, int layer, int col) { return l->TopNumbers[layer][col]->Values(); }

// "3 1" makes palette 3 layer 0 and palette 1 layer 1, so a layer's place follows the order in
// "Colors" and not the palette number. A tile's ColorIndex is the palette number less one (3 gives
// 2, 1 gives 0), and -1 where the cell is empty or belongs to another layer.
TEST_F(BoardFixture, CellsLandInTheLayerOfTheirPaletteNumberAndCluesRunNearestFirst) {
  Play(MlText("3 1", {"1 1 0 1", "3 0 0 1", "0 0 0 1", "3 3 0 0"}));
  ASSERT_EQ(level->LayerCount(), 2);
  EXPECT_EQ(level->ColorsIndex, (std::vector<int>{3, 1}));
  EXPECT_EQ(level->Colors[1]->Index, 0);
  EXPECT_EQ(level->TileAt(1, 0, 0)->ColorIndex, 0);  // a cell 1 goes to layer 1
  EXPECT_EQ(level->TileAt(0, 0, 0)->ColorIndex, -1);
  EXPECT_EQ(level->TileAt(0, 1, 0)->ColorIndex, 2);
  EXPECT_EQ(level->TileAt(1, 0, 2)->ColorIndex, -1);
  // No layer is given here: row 3, column 1 holds a 3, so 2 comes back although that cell is empty
  // in layer 1. A cell that is 0 in the file gives -1.
  EXPECT_EQ(level->GetTileColorIndex(3, 1), 2);
  EXPECT_EQ(level->GetTileColorIndex(2, 0), -1);

  EXPECT_EQ(RowClue(level, 1, 0), (std::vector<int>{1, 2}));  // 1 1 0 1: rightmost run first
  EXPECT_EQ(RowClue(level, 1, 3), (std::vector<int>{0}));     // the single 0 clue
  // An empty row still has one number, the 0, so First() finds something there; that number stands
  // for no tiles.
  EXPECT_EQ(level->LeftNumbers[1][3]->Numbers.First()->Tiles.Count(), 0);
  EXPECT_EQ(RowClue(level, 0, 3), (std::vector<int>{2}));
  // Column 0 reads 1, 3, 0, 3 downwards. In layer 0 only the 3s count, and the 0 between them
  // splits them into two runs of one.
  EXPECT_EQ(ColClue(level, 0, 0), (std::vector<int>{1, 1}));  // bottom run first
  EXPECT_EQ(ColClue(level, 1, 3), (std::vector<int>{3}));
  // Each value is followed by a space, the last one included.
  EXPECT_EQ(level->LeftNumbers[1][0]->ToString(), u"1 2 ");
  EXPECT_EQ(level->LeftNumbers[1][0]->ColorInd, 1);
  EXPECT_EQ(level->LeftNumbers[1][0]->isHorizontal, 1);
  EXPECT_EQ(level->TopNumbers[1][0]->isHorizontal, 0);
  EXPECT_EQ(level->Hints, 3);  // no "Hints" entry
  EXPECT_EQ(level->MaxMistakes, 5);
}

TEST_F(BoardFixture, HintsZeroMeansNone) {
  // An entry of 0 has to be told apart from a missing entry, which gives 3 hints.
  Play(MlText("1", {"1 0", "0 1"}, 3, 0, 0, "\tHints = 0\n"));
  EXPECT_EQ(level->Hints, 0);
}

TEST_F(BoardFixture, AGroupGapStandsBeforeTheFirstCellAndAfterEveryFifth) {
  const std::string row = "1 0 1 0 1 0 1 0 1 0";
  // The grid is square and every row alike, so one table of positions serves columns and rows. The
  // board stands at (100, 50), which makes each y the matching x less 50.
  Play(MlText("1", std::vector<std::string>(10, row), 3, 100, 50));  // 30-pixel tiles
  struct Case {
    int index;
    int pos;
  };
  // The gap is 2 pixels: index 0 is at 100 + 2 = 102 and index 4 at 102 + 4 x 30 = 222. A second
  // gap puts index 5 at 222 + 30 + 2 = 254, and index 9 follows at 254 + 4 x 30 = 374.
  for (const Case& c : {Case{0, 102}, Case{4, 222}, Case{5, 254}, Case{9, 374}}) {
    EXPECT_EQ(level->TileAt(0, 0, c.index)->GetX(), c.pos) << c.index;
    EXPECT_EQ(level->TileAt(0, c.index, 0)->GetY(), c.pos - 50) << c.index;
  }
  EXPECT_EQ(level->GetFirstTileX(), 102);
  EXPECT_EQ(level->GetFirstTileY(), 52);
  // The size runs from the board's position, leading gap included, to the far edge of the last
  // tile: 304 pixels each way.
  EXPECT_FLOAT_EQ(level->Width, 374 + 30 - 100);
  EXPECT_FLOAT_EQ(level->Height, 324 + 30 - 50);
  // Row clues start half a tile left of the first cell, level with the row's middle.
  Ref<TDurezezNumber> n = level->LeftNumbers[0][0]->Numbers.First();
  EXPECT_EQ(n->x, 102 - 15);
  EXPECT_EQ(n->y, 52 + 15);
  // Column 5 is the first after the second gap, so its clue must take the gap into account as its
  // tiles do: the middle of the tile at 254.
  Ref<TDurezezNumber> top = level->TopNumbers[0][5]->Numbers.First();
  EXPECT_EQ(top->x, 254 + 15);
  EXPECT_EQ(top->y, 52 - 15);
}

TEST_F(BoardFixture, ARowOfCluesIsSpacedByTheWidthOfTheWidestNumber) {
  // The sets are emptied so that the picture added below is the only one with a width. The indices
  // used here end with the number size (0 to 5) and the number shown (0 to 25).
  logic->NumberImg.assign(2, {});
  logic->NumberImg[0].assign(1, DurezezSettings::ImageSets(6, std::vector<Ref<TAppImage>>(26)));
  Ref<TAppImage> wide = New<TAppImage>();
  wide->w = 20;
  wide->h = 30;
  // Only number 25 gets a picture, and no clue on this board shows 25. The spacing asserted below
  // can therefore come only from the widest picture of the set, not from the numbers in the row.
  logic->NumberImg[0][0][1][25] = wide;
  Play(MlText("1", {"1 1 0 1", "0 0 0 0", "0 0 0 0", "0 0 0 0"}));
  const std::vector<Ref<TDurezezNumber>> row = level->LeftNumbers[0][0]->Numbers.ToArray();
  ASSERT_EQ(row.size(), 2u);
  EXPECT_EQ(row[0]->NumIndex, 1);
  EXPECT_EQ(row[1]->NumIndex, 2);
  EXPECT_EQ(row[1]->x, row[0]->x - 26);  // int (1.3 x 20)
  EXPECT_EQ(row[1]->y, row[0]->y);
  // The width is measured from the board's left edge, at 100, to the position of the farthest
  // number.
  EXPECT_EQ(level->NumbersWidth(), 100 - row[1]->x);
}

TEST_F(BoardFixture, MalformedLevelsGiveNoLevelAndAWarningNamingTheFileAndReason) {
  const std::string good = MlText("1 2", {"1 0", "2 1"});
  struct Case {
    const char* what;
    std::string text;
    const char16_t* reason;
  };
  // "Dims" gives rows, then columns, so "2, 1" asks for Row0 and Row1 of one cell each. A saved
  // level has a "rows" block with WasSaved and one "Color" block for each layer, its cells written
  // with the colour first. In the last case layer 0 holds colour 1, which is palette 2 and so
  // belongs to layer 1.
  const Case cases[] = {
      {"palette number 0", MlText("0 1", {"1 0", "0 1"}), u"palette number 0 is not in the palette"},
      {"past the palette", MlText("1 9", {"1 0", "0 1"}), u"palette number 9 is not in the palette"},
      {"empty piece", MlText("1  2", {"1 0", "2 1"}), u"an empty piece in \"Colors\""},
      {"no colours", MlText("", {"0 0", "0 0"}), u"no colours"},
      {"twice", MlText("1 1", {"1 0", "0 1"}), u"named twice"},
      {"no Dims", "Data{\n\tColors = \"1\"\n}\nRows{\n\tRow0 = \"1\"\n}\n", u"no \"Dims\""},
      {"one Dims value", "Data{\n\tColors = \"1\"\n\tDims = 1\n}\nRows{\n\tRow0 = \"1\"\n}\n", u"no \"Dims\""},
      {"zero Dims", "Data{\n\tColors = \"1\"\n\tDims = 0, 3\n}\nRows{\n}\n", u"gives no cells"},
      {"negative Dims", "Data{\n\tColors = \"1\"\n\tDims = 2, -1\n}\nRows{\n}\n", u"gives no cells"},
      {"huge Dims", "Data{\n\tColors = \"1\"\n\tDims = 100000, 100000\n}\nRows{\n}\n", u"cells a line"},
      {"short row", MlText("1 2", {"1 0", "2"}), u"row 1 is shorter than 2 cells"},
      {"missing row", "Data{\n\tColors = \"1\"\n\tDims = 2, 1\n}\nRows{\n\tRow0 = \"1\"\n}\n", u"no \"Row1\""},
      {"colour not in Colors", MlText("1 2", {"1 3", "2 1"}), u"cell (0, 1) has colour 3"},
      {"no Rows", "Data{\n\tColors = \"1\"\n\tDims = 1, 1\n}\n", u"no \"Rows\" block"},
      {"no Data", "Rows{\n\tRow0 = \"1\"\n}\n", u"no \"Data\" block"},
      {"saved layer missing", "Data{\n\tColors = \"1 2\"\n\tDims = 1, 1\n}\nrows{\n\tWasSaved = 1\n\tColor0{\n\t\tRow0 = \"0|0|0|0\"\n\t}\n}\n",
       u"no block \"Color1\""},
      {"saved colour of another layer", "Data{\n\tColors = \"1 2\"\n\tDims = 1, 1\n}\nrows{\n\tWasSaved = 1\n\tColor0{\n\t\tRow0 = \"1|0|0|0\"\n\t}\n\tColor1{\n\t\tRow0 = \"-1|0|0|0\"\n\t}\n}\n",
       u"holds a colour not of its layer"},
  };
  ASSERT_TRUE(Play(good));
  // Kept to show that a refused load leaves the current level as it was, rather than clearing it
  // or putting a half-built one in its place.
  const Ref<TDurezezLevel> before = GetCurrentDurezezLevel();
  for (const Case& c : cases) {
    // Cleared for each case, so that the single warning counted below belongs to this load.
    ClearRecentReports();
    const String path = Write("bad.ml", c.text);
    EXPECT_FALSE(LoadDurezezLevel(path)) << c.what;
    const std::vector<String> w = Warnings();
    ASSERT_EQ(w.size(), 1u) << c.what;
    EXPECT_NE(w[0].find(path), String::npos) << c.what;
    EXPECT_NE(w[0].find(c.reason), String::npos) << c.what << ": " << platform::ToUtf8(w[0]);
    EXPECT_EQ(GetCurrentDurezezLevel(), before) << c.what;  // callers stay where they are
  }
  ClearRecentReports();
  // A file that isn't there is refused with one warning as well when it is loaded directly; only
  // the loader of a level in progress passes over a missing save in silence.
  EXPECT_FALSE(LoadDurezezLevel(platform::FromUtf8(dir.File("MainGame/Levels/Level-9-9.ml"))));
  ASSERT_EQ(Warnings().size(), 1u);
  EXPECT_NE(Warnings()[0].find(u"file not found"), String::npos);
}

TEST_F(BoardFixture, ALevelInProgressRoundTripsEveryTileAndCounter) {
  // Four rows of five cells in three layers, with a tile size and position unlike those of the
  // other tests, so that a value falling back to a default would show.
  Play(MlText("2 5 1", {"1 2 5 0 1", "0 0 1 2 2", "5 5 5 0 1", "1 0 0 0 2"}, 2, 300, 120));
  level->Mistakes = 2;
  level->MaxMistakes = 4;
  level->Score = 17;
  level->Hints = 1;
  level->SecondsForStars = 33;
  level->Minutes = 3;
  level->Seconds = 41;
  level->StarsLost = 2;
  // The position is written as a whole number with the fraction cut, not rounded: 301.75 comes
  // back as 301.
  level->CurrX = 301.75f;
  // Each seed gives the 60 tiles another mix of the three flags, set independently of one another,
  // so that two fields swapped in the text would show. The same file is written over on each
  // round.
  for (int seed = 1; seed <= 5; ++seed) {
    platform::SeedRnd(seed);
    for (auto& layer : level->Tile)
      for (auto& row : layer)
        for (auto& t : row) {
          t->isUncovered = platform::Rand(0, 1);
          t->isX = platform::Rand(0, 1);
          t->isDot = platform::Rand(0, 1);
        }
    const String path = platform::FromUtf8(dir.File("User/72-105.Level"));
    std::filesystem::create_directories(dir.Path() / "User");
    ASSERT_TRUE(SaveDurezezLevel(level, path));
    const std::string text = dir.Read("User/72-105.Level");
    EXPECT_NE(text.find("\"2 5 1 \""), std::string::npos);  // the colours keep their trailing space
    // The trailing space in the colours must not count as an empty piece, although two spaces
    // between colours make a level malformed.
    Ref<TDurezezLevel> back = LoadDurezezLevel(path);
    ASSERT_TRUE(back) << text;
    EXPECT_EQ(GetCurrentDurezezLevel(), back);
    EXPECT_EQ(back->ColorsIndex, level->ColorsIndex);
    ASSERT_EQ(back->LayerCount(), 3);
    for (int i = 0; i < 3; ++i)
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c)
          EXPECT_EQ(back->TileAt(i, r, c)->Save(), level->TileAt(i, r, c)->Save()) << seed << " " << i << r << c;
    EXPECT_EQ(back->Mistakes, 2);
    EXPECT_EQ(back->MaxMistakes, 4);
    EXPECT_EQ(back->Score, 17);
    EXPECT_EQ(back->Hints, 1);
    EXPECT_EQ(back->SecondsForStars, 33);
    EXPECT_EQ(back->Minutes, 3);
    EXPECT_EQ(back->Seconds, 41);
    EXPECT_EQ(back->StarsLost, 2);
    EXPECT_EQ(back->CurrTileSize, 2);
    EXPECT_EQ(back->CurrNumberSize, 1);
    EXPECT_FLOAT_EQ(back->CurrX, 301);
    EXPECT_FLOAT_EQ(back->CurrY, 120);
    EXPECT_EQ(RowClue(back, 2, 0), RowClue(level, 2, 0));
    back->Free();
  }
  // Each load above made its own level the current one, and those levels have been freed, so the
  // played level is made current again.
  SetCurrentDurezezLevel(level);
}

TEST_F(BoardFixture, TileTextFormLeavesMissingPiecesAlone) {
  TDurezezTile t;
  // Two pieces set the colour and the next field; the other two keep the zeros of a new tile.
  t.Load(u"3|1");
  EXPECT_EQ(t.Save(), u"3|1|0|0");
  // A full text overwrites all four fields, and the fifth piece, 9, is ignored.
  t.Load(u"-1|0|1|1|9");
  EXPECT_EQ(t.Save(), u"-1|0|1|1");
}

TEST_F(BoardFixture, ADamagedLevelInProgressFallsBackToTheShippedLevel) {
  const String shipped = Write("MainGame/Levels/Level-1-2.ml", MlText("1", {"1 0", "0 1"}));
  // The save claims to be one through WasSaved but has no "Color0" block, so it is refused.
  const String saved = Write("User/1.Level", "Data{\n\tColors = \"1 \"\n\tDims = 2, 2\n}\nrows{\n\tWasSaved = 1\n}\n");
  Ref<TDurezezLevel> l = LoadDurezezLevelInProgress(saved, shipped);
  ASSERT_TRUE(l);
  EXPECT_EQ(l->TileAt(0, 0, 0)->ColorIndex, 0);
  // One warning for the refused save and one for starting the shipped level afresh.
  EXPECT_EQ(Warnings().size(), 2u);
  ClearRecentReports();
  Ref<TDurezezLevel> none = LoadDurezezLevelInProgress(platform::FromUtf8(dir.File("User/2.Level")), shipped);
  ASSERT_TRUE(none);
  EXPECT_TRUE(Warnings().empty());  // no saved level is no fault
  l->Free();
  none->Free();
}

TEST_F(BoardFixture, ALevelInProgressOfAnotherSizeIsDiscardedAndTheLevelStartsAfresh) {
  const String shipped = Write("MainGame/Levels/Level-1-3.ml", MlText("1", {"1 0", "0 1"}));
  // Another number of rows, of columns, or of both.
  const std::vector<std::vector<std::string>> others = {
      {"1 0 1", "0 1 0", "1 1 1"}, {"1 0 1", "0 1 0"}, {"1 0", "0 1", "1 1"}};
  for (const std::vector<std::string>& rows : others) {
    // Each cell is one digit with a space between cells, so a row of n cells has 2n - 1
    // characters: "1 0 1" has 5, and (5 + 1) / 2 = 3 columns.
    const std::string size = std::to_string(rows.size()) + " x " + std::to_string((rows[0].size() + 1) / 2);
    SCOPED_TRACE(size);
    // The save is made from a real level of the other size, so the file is sound in itself and
    // only the comparison with the shipped level can reject it.
    Ref<TDurezezLevel> big = LoadDurezezLevel(Write("MainGame/Levels/Level-9-9.ml", MlText("1", rows)));
    ASSERT_TRUE(big);
    std::filesystem::create_directories(dir.Path() / "User");
    const String saved = platform::FromUtf8(dir.File("User/3.Level"));
    ASSERT_TRUE(SaveDurezezLevel(big, saved));
    ClearRecentReports();
    Ref<TDurezezLevel> l = LoadDurezezLevelInProgress(saved, shipped);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->Rows, 2);
    EXPECT_EQ(l->Cols, 2);
    // One warning, not the two of a damaged save: the mismatch is found after the save has loaded
    // without complaint.
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_NE(Warnings()[0].find(u"'" + saved + u"' is " + platform::FromUtf8(size) + u" but its level '" + shipped +
                                 u"' is 2 x 2"),
              String::npos)
        << platform::ToUtf8(Warnings()[0]);
    l->Free();
    big->Free();
  }
}

TEST_F(BoardFixture, ALevelLargerThanThePlayAreaIsRefusedNamingTheFile) {
  struct Case {
    const char* name;
    int rows, cols;
    bool taken;
  };
  // The limit of 100 holds for rows and for columns separately. Each refused case passes it in one
  // direction only, with 5 lines in the other, and 100 x 100 is still taken. From y = 20 the 100
  // tiles of 10 pixels reach 1020, which leaves 60 pixels of the 1080 for the group gaps.
  for (const Case c : {Case{"100 x 100", 100, 100, true}, Case{"101 rows", 101, 5, false},
                       Case{"101 columns", 5, 101, false}}) {
    SCOPED_TRACE(c.name);
    std::string cells;
    for (int i = 0; i < c.cols; ++i) cells += i ? " 1" : "1";
    // Tiles of 10 pixels, so that a board of 100 lines still lies on the screen.
    const String path =
        Write("MainGame/Levels/Level-2-2.ml", MlText("1", std::vector<std::string>(c.rows, cells), 0, 100, 20));
    ClearRecentReports();
    Ref<TDurezezLevel> l = LoadDurezezLevel(path);
    EXPECT_EQ(static_cast<bool>(l), c.taken);
    if (l) {
      l->Free();
      continue;
    }
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_NE(Warnings()[0].find(u"Level file '" + path + u"' can't be played: \"Dims\" gives more than 100"),
              String::npos)
        << platform::ToUtf8(Warnings()[0]);
  }
}

// The level text with the values of one "Data" entry replaced (or the entry added).
std::string WithData(std::string text, const std::string& key, const std::string& values) {
  // The leading tab is part of what is looked for, so that "Size" doesn't match inside
  // "NumberSize".
  const std::string line = "\t" + key + " = ";
  const size_t at = text.find(line);
  // A new entry goes in before the brace that closes "Data". This needs a "Rows" block straight
  // after it, since insert throws when find gives npos; in a text laid out otherwise only entries
  // already present can be changed.
  if (at == std::string::npos) return text.insert(text.find("}\nRows{"), line + values + "\n");
  // Everything up to the line's end is replaced, so an entry of two values needs both given again.
  return text.replace(at, text.find('\n', at) - at, line + values);
}

// What the loader takes and refuses at the edges of what a board can be played with: numbers at
// and past the int range (each field of "Data", a colour, a cell), the sizes the pictures have,
// the mistakes allowed, and a 30-pixel board at and past each edge of the 1920 x 1080 screen. A
// refusal names the file and what is wrong, and the play screen finds the same reason.
TEST_F(BoardFixture, ANumberPastTheIntRangeOrABoardOffTheScreenIsRefusedNamingTheFileAndField) {
  // The sides are the leading gap and the tiles, 2 + 2 x 30 = 62; six columns add a second gap, 2
  // + 5 x 30 + 2 + 30 = 184. The edge positions below follow from these.
  const std::string base = MlText("1 2", {"1 0", "2 1"}, 3, 100, 50);                // 62 pixels a side
  const std::string wide = MlText("1", {"1 0 1 0 1 0", "0 1 0 1 0 1"}, 3, 100, 50);  // 184 pixels wide
  // 4294967297 is 2^32 + 1, which would become a plausible 1 if cut to 32 bits. The numbers in
  // saved cells must be checked as those in "Data" are.
  const std::string saved =
      "Data{\n\tColors = \"1 \"\n\tSize = 3\n\tDims = 1, 1\n}\nrows{\n\tWasSaved = 1\n"
      "\tColor0{\n\t\tRow0 = \"0|4294967297|0|0\"\n\t}\n}\n";
  struct Case {
    std::string what;
    std::string text;
    String reason;  // empty: the level is taken
  };
  // Many values here would look valid once wrapped: 4294967298 becomes 2, and 99999999999 becomes
  // 1215752191. The edge cases go by the tiles, not the position: at x = -2 the first tile starts
  // at 0, and at 1858 the last ends at 1858 + 62 = 1920, which is still on the screen. In the last
  // case both coordinates fit an int, but adding the gap to 2147483647 no longer does.
  std::vector<Case> cases = {
      {"the largest int", WithData(base, "Score", "2147483647"), u""},
      {"the smallest int", WithData(base, "Score", "-2147483648"), u""},
      {"32 bits of hexadecimal", WithData(base, "Score", "$FFFFFFFF"), u""},
      {"past the smallest", WithData(base, "Score", "-2147483649"), u"\"Score\" value 0 is -2147483649, past the"},
      {"33 bits of hexadecimal", WithData(base, "Score", "$100000000"), u"\"Score\" value 0 is $100000000, past the"},
      {"mistakes allowed that wrap", WithData(base, "Mistakes", "0, 99999999999"),
       u"\"Mistakes\" value 1 is 99999999999, past the integer range"},
      {"a number of many digits", WithData(base, "Hints", std::string(300, '9')),
       u"\"Hints\" value 0 is 9999999999999999..., past the integer range"},
      {"dims that wrap to 2 x 2", WithData(base, "Dims", "4294967298, 2"), u"\"Dims\" value 0 is 4294967298"},
      {"a colour that wraps to 1", WithData(base, "Colors", "\"4294967297 2\""), u"\"Colors\" holds 4294967297, past"},
      {"a cell that wraps to 1", MlText("1 2", {"1 0", "4294967297 1"}), u"cell (1, 0) holds 4294967297, past the"},
      {"a saved cell's field", saved, u"cell (0, 0) of layer 0 holds 4294967297, past the integer range"},
      {"one cell", MlText("1", {"1"}), u""},
      {"tile size 0", WithData(base, "Size", "0"), u""},
      {"tile size 6", WithData(base, "Size", "6"), u""},
      {"tile size -1", WithData(base, "Size", "-1"), u"\"Size\" -1 is no tile size (0 to 6)"},
      {"tile size 7", WithData(base, "Size", "7"), u"\"Size\" 7 is no tile size (0 to 6)"},
      {"number size 0", WithData(base, "NumberSize", "0"), u""},
      {"number size 5", WithData(base, "NumberSize", "5"), u""},
      {"number size -1", WithData(base, "NumberSize", "-1"), u"\"NumberSize\" -1 is no number size (0 to 5)"},
      {"number size 6", WithData(base, "NumberSize", "6"), u"\"NumberSize\" 6 is no number size (0 to 5)"},
      {"no mistake allowed", WithData(base, "Mistakes", "0, 0"), u""},
      {"fewer than none allowed", WithData(base, "Mistakes", "0, -1"), u"\"Mistakes\" allows -1 mistakes"},
      {"at the left edge", WithData(base, "Position", "-2, 50"), u""},
      {"past the left edge", WithData(base, "Position", "-3, 50"), u"covers (-1, 52) to (59, 112), off the"},
      {"at the top edge", WithData(base, "Position", "100, -2"), u""},
      {"past the top edge", WithData(base, "Position", "100, -3"), u"covers (102, -1) to (162, 59), off the"},
      {"at the right edge", WithData(base, "Position", "1858, 50"), u""},
      {"past the right edge", WithData(base, "Position", "1859, 50"),
       u"the board at \"Position\" 1859, 50 covers (1861, 52) to (1921, 112), off the 1920 x 1080 screen"},
      {"at the bottom edge", WithData(base, "Position", "100, 1018"), u""},
      {"past the bottom edge", WithData(base, "Position", "100, 1019"), u"covers (102, 1021) to (162, 1081), off the"},
      {"six columns at the right edge", WithData(wide, "Position", "1736, 50"), u""},
      {"six columns past it", WithData(wide, "Position", "1737, 50"), u"covers (1739, 52) to (1921, 112), off the"},
      {"far past the edges", WithData(base, "Position", "2147483647, -2147483648"), u"off the 1920 x 1080 screen"},
  };
  // Every number of "Data", one past the int range at each of its values.
  const std::vector<std::pair<std::string, int>> fields = {
      {"Size", 1},  {"NumberSize", 1},      {"Dims", 2}, {"Score", 1},    {"Mistakes", 2}, {"Position", 2},
      {"Hints", 1}, {"SecondsForStars", 1}, {"Time", 2}, {"StarsLost", 1}};
  for (const auto& [key, values] : fields)
    for (int k = 0; k < values; ++k) {
      // The first value is tried past the top of the range, the second past the bottom with a
      // harmless 0 before it, so that the refusal must name value 1. For "Dims" the range has to
      // be judged first: a lone value or a 0 would otherwise be refused for another reason.
      const std::string past = k == 0 ? "2147483648" : "-2147483649";
      cases.push_back({key + " value " + std::to_string(k), WithData(base, key, k == 0 ? past : "0, " + past),
                       u"\"" + platform::FromUtf8(key) + u"\" value " + platform::IntToString(k) + u" is " +
                           platform::FromUtf8(past) + u", past the integer range"});
    }

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what + ":\n" + c.text);
    ClearRecentReports();
    const String path = Write("MainGame/Levels/Level-3-1.ml", c.text);
    Ref<TDurezezLevel> l = LoadDurezezLevel(path);
    const std::vector<String> w = Warnings();
    // Taken cases follow refused ones in the table, so the empty path also shows that a successful
    // load clears the refusal kept from the one before.
    if (c.reason.empty()) {
      ASSERT_TRUE(l) << (w.empty() ? std::string() : platform::ToUtf8(w[0]));
      EXPECT_TRUE(w.empty());
      EXPECT_TRUE(LastDurezezLevelRefusal().path.empty());
      l->Free();
      continue;
    }
    EXPECT_FALSE(l);
    ASSERT_EQ(w.size(), 1u);
    // The reason is looked for in the warning and in the kept refusal, since the player's message
    // and the log must agree.
    EXPECT_NE(w[0].find(u"Level file '" + path + u"' can't be played: "), String::npos) << platform::ToUtf8(w[0]);
    EXPECT_NE(w[0].find(c.reason), String::npos) << platform::ToUtf8(w[0]);
    EXPECT_EQ(LastDurezezLevelRefusal().path, path);
    EXPECT_NE(LastDurezezLevelRefusal().reason.find(c.reason), String::npos);
  }
}

// A level in progress that cannot be played, its numbers wrapped or its board moved off the screen,
// still gives way to its shipped level, with the warnings naming the saved file and why.
TEST_F(BoardFixture, ALevelInProgressPastTheIntRangeOrOffTheScreenStartsTheShippedLevelAfresh) {
  const String shipped = Write("MainGame/Levels/Level-1-4.ml", MlText("1", {"1 0", "0 1"}));
  // The save is written by the game's own code from the shipped level. It has the right size and
  // loads as it stands, so each case below fails only through the one entry it changes.
  Ref<TDurezezLevel> played = LoadDurezezLevel(shipped);
  ASSERT_TRUE(played);
  std::filesystem::create_directories(dir.Path() / "User");
  const String saved = platform::FromUtf8(dir.File("User/4.Level"));
  ASSERT_TRUE(SaveDurezezLevel(played, saved));
  played->Free();
  std::string text;
  {
    String t;
    ASSERT_TRUE(platform::LoadText(saved, t));
    text = platform::ToUtf8(t);
  }
  struct Case {
    const char* key;
    const char* values;
    const char16_t* reason;
  };
  // The first case has a good value, 2 mistakes made, beside the bad one. At 1900 the board of 62
  // pixels would end at 1962, past the right edge at 1920.
  for (const Case& c : {Case{"Mistakes", "2, 99999999999", u"\"Mistakes\" value 1 is 99999999999, past the integer"},
                        Case{"Position", "1900, 50", u"the board at \"Position\" 1900, 50 covers"}}) {
    SCOPED_TRACE(c.key);
    Write("User/4.Level", WithData(text, c.key, c.values));
    ClearRecentReports();
    Ref<TDurezezLevel> l = LoadDurezezLevelInProgress(saved, shipped);
    ASSERT_TRUE(l);
    // These are the shipped level's values: nothing of the refused save is carried over, not even
    // the 2 mistakes that could be read.
    EXPECT_EQ(l->Mistakes, 0);
    EXPECT_EQ(l->MaxMistakes, 5);
    EXPECT_FLOAT_EQ(l->CurrX, 100);
    const std::vector<String> w = Warnings();
    ASSERT_EQ(w.size(), 2u);
    // The order matters: first why the save was refused, then what is started in its place.
    EXPECT_NE(w[0].find(u"Level file '" + saved + u"' can't be played: "), String::npos) << platform::ToUtf8(w[0]);
    EXPECT_NE(w[0].find(c.reason), String::npos) << platform::ToUtf8(w[0]);
    EXPECT_NE(w[1].find(u"Starting '" + shipped + u"' afresh"), String::npos) << platform::ToUtf8(w[1]);
    // The shipped level loaded: there is nothing for the play screen to tell.
    EXPECT_TRUE(LastDurezezLevelRefusal().reason.empty());
    l->Free();
  }
}

TEST_F(BoardFixture, TheTestLevelHasThreeLayersAndClues) {
  // This level is built in code, with no file and no Play. Its clues are filled in all the same: a
  // run of 15 in one layer, and in another a run of 5 above two single cells.
  level = CreateTestLevel();
  EXPECT_EQ(level->ColorsIndex, (std::vector<int>{1, 2, 4}));
  EXPECT_EQ(level->Rows, 15);
  EXPECT_EQ(RowClue(level, 1, 8), (std::vector<int>{15}));
  EXPECT_EQ(RowClue(level, 0, 1), (std::vector<int>{5}));
  EXPECT_EQ(RowClue(level, 0, 2), (std::vector<int>{1, 1}));
}

}  // namespace
}  // namespace boardtest

namespace boardtest {
namespace {

TEST_F(BoardFixture, CluesOfADarkColourTakeTheDarkNumberSet) {
  Ref<TAppImage> light = New<TAppImage>(), dark = New<TAppImage>();
  // The two pictures differ only in the first index, 0 for light and 1 for dark. The last index is
  // the number shown, 2, because each colour has one run of two in row 0.
  logic->NumberImg[0][0][1][2] = light;
  logic->NumberImg[1][0][1][2] = dark;
  Play(MlText("1 5", {"1 1 5 5", "0 0 0 0", "0 0 0 0", "0 0 0 0"}));  // palette 5 is (20, 20, 30)
  EXPECT_EQ(level->LeftNumbers[0][0]->Numbers.First()->Image, light);
  EXPECT_EQ(level->LeftNumbers[1][0]->Numbers.First()->Image, dark);
}

}  // namespace
}  // namespace boardtest
