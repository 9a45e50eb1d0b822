// Level files: layers and clues from a ".ml" text, board placement, the malformed-file table,
// and saving and loading a level in progress.
#include "game/durezez/BoardFixture.h"

namespace boardtest {
namespace {

std::vector<int> RowClue(const Ref<TDurezezLevel>& l, int layer, int row) { return l->LeftNumbers[layer][row]->Values(); }
std::vector<int> ColClue(const Ref<TDurezezLevel>& l, int layer, int col) { return l->TopNumbers[layer][col]->Values(); }

TEST_F(BoardFixture, CellsLandInTheLayerOfTheirPaletteNumberAndCluesRunNearestFirst) {
  Play(MlText("3 1", {"1 1 0 1", "3 0 0 1", "0 0 0 1", "3 3 0 0"}));
  ASSERT_EQ(level->LayerCount(), 2);
  EXPECT_EQ(level->ColorsIndex, (std::vector<int>{3, 1}));
  EXPECT_EQ(level->Colors[1]->Index, 0);
  EXPECT_EQ(level->TileAt(1, 0, 0)->ColorIndex, 0);  // a cell 1 goes to layer 1
  EXPECT_EQ(level->TileAt(0, 0, 0)->ColorIndex, -1);
  EXPECT_EQ(level->TileAt(0, 1, 0)->ColorIndex, 2);
  EXPECT_EQ(level->TileAt(1, 0, 2)->ColorIndex, -1);
  EXPECT_EQ(level->GetTileColorIndex(3, 1), 2);
  EXPECT_EQ(level->GetTileColorIndex(2, 0), -1);

  EXPECT_EQ(RowClue(level, 1, 0), (std::vector<int>{1, 2}));  // 1 1 0 1: rightmost run first
  EXPECT_EQ(RowClue(level, 1, 3), (std::vector<int>{0}));     // the single 0 clue
  EXPECT_EQ(level->LeftNumbers[1][3]->Numbers.First()->Tiles.Count(), 0);
  EXPECT_EQ(RowClue(level, 0, 3), (std::vector<int>{2}));
  EXPECT_EQ(ColClue(level, 0, 0), (std::vector<int>{1, 1}));  // bottom run first
  EXPECT_EQ(ColClue(level, 1, 3), (std::vector<int>{3}));
  EXPECT_EQ(level->LeftNumbers[1][0]->ToString(), u"1 2 ");
  EXPECT_EQ(level->LeftNumbers[1][0]->ColorInd, 1);
  EXPECT_EQ(level->LeftNumbers[1][0]->isHorizontal, 1);
  EXPECT_EQ(level->TopNumbers[1][0]->isHorizontal, 0);
  EXPECT_EQ(level->Hints, 3);  // no "Hints" entry
  EXPECT_EQ(level->MaxMistakes, 5);
}

TEST_F(BoardFixture, HintsZeroMeansNone) {
  Play(MlText("1", {"1 0", "0 1"}, 3, 0, 0, "\tHints = 0\n"));
  EXPECT_EQ(level->Hints, 0);
}

TEST_F(BoardFixture, AGroupGapStandsBeforeTheFirstCellAndAfterEveryFifth) {
  const std::string row = "1 0 1 0 1 0 1 0 1 0";
  Play(MlText("1", std::vector<std::string>(10, row), 3, 100, 50));  // 30-pixel tiles
  struct Case {
    int index;
    int pos;
  };
  for (const Case& c : {Case{0, 102}, Case{4, 222}, Case{5, 254}, Case{9, 374}}) {
    EXPECT_EQ(level->TileAt(0, 0, c.index)->GetX(), c.pos) << c.index;
    EXPECT_EQ(level->TileAt(0, c.index, 0)->GetY(), c.pos - 50) << c.index;
  }
  EXPECT_EQ(level->GetFirstTileX(), 102);
  EXPECT_EQ(level->GetFirstTileY(), 52);
  EXPECT_FLOAT_EQ(level->Width, 374 + 30 - 100);
  EXPECT_FLOAT_EQ(level->Height, 324 + 30 - 50);
  // Row clues start half a tile left of the first cell, level with the row's middle.
  Ref<TDurezezNumber> n = level->LeftNumbers[0][0]->Numbers.First();
  EXPECT_EQ(n->x, 102 - 15);
  EXPECT_EQ(n->y, 52 + 15);
  Ref<TDurezezNumber> top = level->TopNumbers[0][5]->Numbers.First();
  EXPECT_EQ(top->x, 254 + 15);
  EXPECT_EQ(top->y, 52 - 15);
}

TEST_F(BoardFixture, ARowOfCluesIsSpacedByTheWidthOfTheWidestNumber) {
  logic->NumberImg.assign(2, {});
  logic->NumberImg[0].assign(1, DurezezSettings::ImageSets(6, std::vector<Ref<TAppImage>>(26)));
  Ref<TAppImage> wide = New<TAppImage>();
  wide->w = 20;
  wide->h = 30;
  logic->NumberImg[0][0][1][25] = wide;
  Play(MlText("1", {"1 1 0 1", "0 0 0 0", "0 0 0 0", "0 0 0 0"}));
  const std::vector<Ref<TDurezezNumber>> row = level->LeftNumbers[0][0]->Numbers.ToArray();
  ASSERT_EQ(row.size(), 2u);
  EXPECT_EQ(row[0]->NumIndex, 1);
  EXPECT_EQ(row[1]->NumIndex, 2);
  EXPECT_EQ(row[1]->x, row[0]->x - 26);  // int (1.3 x 20)
  EXPECT_EQ(row[1]->y, row[0]->y);
  EXPECT_EQ(level->NumbersWidth(), 100 - row[1]->x);
}

TEST_F(BoardFixture, MalformedLevelsGiveNoLevelAndAWarningNamingTheFileAndReason) {
  const std::string good = MlText("1 2", {"1 0", "2 1"});
  struct Case {
    const char* what;
    std::string text;
    const char16_t* reason;
  };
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
  const Ref<TDurezezLevel> before = GetCurrentDurezezLevel();
  for (const Case& c : cases) {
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
  EXPECT_FALSE(LoadDurezezLevel(platform::FromUtf8(dir.File("MainGame/Levels/Level-9-9.ml"))));
  ASSERT_EQ(Warnings().size(), 1u);
  EXPECT_NE(Warnings()[0].find(u"file not found"), String::npos);
}

TEST_F(BoardFixture, ALevelInProgressRoundTripsEveryTileAndCounter) {
  Play(MlText("2 5 1", {"1 2 5 0 1", "0 0 1 2 2", "5 5 5 0 1", "1 0 0 0 2"}, 2, 300, 120));
  level->Mistakes = 2;
  level->MaxMistakes = 4;
  level->Score = 17;
  level->Hints = 1;
  level->SecondsForStars = 33;
  level->Minutes = 3;
  level->Seconds = 41;
  level->StarsLost = 2;
  level->CurrX = 301.75f;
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
  SetCurrentDurezezLevel(level);
}

TEST_F(BoardFixture, TileTextFormLeavesMissingPiecesAlone) {
  TDurezezTile t;
  t.Load(u"3|1");
  EXPECT_EQ(t.Save(), u"3|1|0|0");
  t.Load(u"-1|0|1|1|9");
  EXPECT_EQ(t.Save(), u"-1|0|1|1");
}

TEST_F(BoardFixture, ADamagedLevelInProgressFallsBackToTheShippedLevel) {
  const String shipped = Write("MainGame/Levels/Level-1-2.ml", MlText("1", {"1 0", "0 1"}));
  const String saved = Write("User/1.Level", "Data{\n\tColors = \"1 \"\n\tDims = 2, 2\n}\nrows{\n\tWasSaved = 1\n}\n");
  Ref<TDurezezLevel> l = LoadDurezezLevelInProgress(saved, shipped);
  ASSERT_TRUE(l);
  EXPECT_EQ(l->TileAt(0, 0, 0)->ColorIndex, 0);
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
    const std::string size = std::to_string(rows.size()) + " x " + std::to_string((rows[0].size() + 1) / 2);
    SCOPED_TRACE(size);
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
  for (const Case c : {Case{"100 x 100", 100, 100, true}, Case{"101 rows", 101, 5, false},
                       Case{"101 columns", 5, 101, false}}) {
    SCOPED_TRACE(c.name);
    std::string cells;
    for (int i = 0; i < c.cols; ++i) cells += i ? " 1" : "1";
    const String path = Write("MainGame/Levels/Level-2-2.ml", MlText("1", std::vector<std::string>(c.rows, cells)));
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

TEST_F(BoardFixture, TheTestLevelHasThreeLayersAndClues) {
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
  logic->NumberImg[0][0][1][2] = light;
  logic->NumberImg[1][0][1][2] = dark;
  Play(MlText("1 5", {"1 1 5 5", "0 0 0 0", "0 0 0 0", "0 0 0 0"}));  // palette 5 is (20, 20, 30)
  EXPECT_EQ(level->LeftNumbers[0][0]->Numbers.First()->Image, light);
  EXPECT_EQ(level->LeftNumbers[1][0]->Numbers.First()->Image, dark);
}

}  // namespace
}  // namespace boardtest
