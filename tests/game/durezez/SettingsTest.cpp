// The board settings: palette file, picture sets and their counters, getters past the sets, and
// the mode and colour helpers of the facade.
#include <tuple>

#include "game/durezez/BoardFixture.h"
#include "engine/presentation/media/MediaFixture.h"

namespace boardtest {
namespace {

// The palette file numbers its colours from 1 and Get_RGB from 0, so RGB1 is read back at index 0
// and the three entries end at index 2. An index on either side of that range gives null.
TEST_F(BoardFixture, ThePaletteFileGivesZeroBasedOpaqueColoursAndNullPastItsEnd) {
  const String path = Write("RGBS.txt", "RGBS{\n\ti = 3\n\tRGB1 = 255, 0, 0\n\tRGB2 = 0, 255, 0\n\tRGB3 = 1\n}\n");
  logic->RGBS = LoadRGBS(path);
  ASSERT_EQ(logic->RGBS.size(), 3u);
  Ref<TRGB> red = logic->Get_RGB(0);
  ASSERT_TRUE(red);
  EXPECT_EQ(red->r, 255);
  EXPECT_EQ(red->g, 0);
  EXPECT_EQ(red->Index, 0);
  EXPECT_FLOAT_EQ(red->a, 1.0f);
  EXPECT_EQ(logic->Get_RGB(2)->g, 0);  // missing values read 0
  EXPECT_EQ(logic->Get_RGB(2)->Index, 2);
  EXPECT_FALSE(logic->Get_RGB(3));
  EXPECT_FALSE(logic->Get_RGB(-1));
  // A count under another block name is not picked up: with no RGBS block the list stays empty
  // although i is 2.
  EXPECT_TRUE(LoadRGBS(Write("none.txt", "Other{\n\ti = 2\n}\n")).empty());
}

TEST_F(BoardFixture, SetCountersCountOnePastTheHighestSetAndSetupDataMeasuresTilesOnce) {
  const std::string base = "MainGame/DurezezData/";
  for (int k = 0; k < 7; ++k) {
    // Set 0 gets a different size for each k, 12 to 18, so a measured size shows which picture it
    // came from. Set 3 leaves sets 1 and 2 as a gap.
    dir.Write(base + "Set-0-Tile-" + std::to_string(k) + ".png", mediatest::Bmp(12 + k, 12 + k));
    dir.Write(base + "Set-3-Tile-" + std::to_string(k) + ".png", mediatest::Bmp(4, 4));
  }
  dir.Write(base + "Set-1-Dot-0.png", mediatest::Bmp(4, 4));
  dir.Write(base + "Set-0-Num-0-0.png", mediatest::Bmp(4, 4));
  dir.Write(base + "RGBS.txt", "RGBS{\n\ti = 1\n\tRGB1 = 1, 2, 3\n}\n");
  // The pictures were only just written, so a folder listing cached earlier could hide them from
  // Setup.
  platform::ForgetFolderCache();
  Ref<TDurezezLogic> fresh = New<TDurezezLogic>();
  EXPECT_EQ(GetCurrentDurezezLogic(), fresh);  // a new logic makes itself current
  fresh->Setup(platform::FromUtf8(dir.Path().string() + "/MainGame/"), 0);
  EXPECT_EQ(fresh->TileSetsCounter, 4);
  // Set 1 is the only dot set on disk, yet the counter is 2: it follows the highest number, not
  // how many sets exist.
  EXPECT_EQ(fresh->DotSetsCounter, 2);
  EXPECT_EQ(fresh->NumberSetsCounter, 1);
  EXPECT_EQ(fresh->XSetsCounter, 0);
  EXPECT_EQ(fresh->RGBS.size(), 1u);
  ASSERT_EQ(fresh->TileImg.size(), 4u);
  EXPECT_TRUE(fresh->TileImg[0][2]);
  // Missing sets keep their place as null pictures, so a set's number is also its index.
  EXPECT_FALSE(fresh->TileImg[1][0]);
  EXPECT_FALSE(fresh->TileImg[2][6]);
  EXPECT_TRUE(fresh->TileImg[3][6]);
  ASSERT_TRUE(fresh->NumberImg[0][0][0][0]);
  EXPECT_EQ(fresh->NumberImg[0][0][0][0]->isMidHandled, 1);
  fresh->SetupData();
  EXPECT_EQ(fresh->TileSize, (std::vector<int>{12, 13, 14, 15, 16, 17, 18}));
  // With its picture gone, size 0 could not be measured again; the 12 that remains is from the
  // first SetupData.
  fresh->TileImg[0][0] = nullptr;
  fresh->SetupData();
  EXPECT_EQ(fresh->TileSize[0], 12);
  fresh->Free();
  // Creating fresh replaced the fixture's logic as the current one, so it is put back before the
  // fixture is torn down.
  SetCurrentDurezezLogic(logic);
}

TEST_F(BoardFixture, PicturesPastTheirSetsAreNullWithOneWarningPerKind) {
  logic->TileImg.assign(1, std::vector<Ref<TAppImage>>(7));
  logic->TileImg[0][6] = New<TAppImage>();
  logic->NumberImg.assign(2, {});
  logic->NumberImg[0].assign(1, DurezezSettings::ImageSets(6, std::vector<Ref<TAppImage>>(26)));
  // The array is indexed by size and then clue, while Get_NumberImage takes the clue before the
  // size: slot [5][25] is read as (0, 25, 5).
  logic->NumberImg[0][0][5][25] = New<TAppImage>();
  logic->DotImg.clear();
  logic->XImg.clear();
  EXPECT_TRUE(logic->Get_TileImage(6));
  EXPECT_TRUE(logic->Get_NumberImage(0, 25, 5));
  EXPECT_TRUE(Warnings().empty());
  struct Case {
    const char* what;
    Ref<TAppImage> image;
  };
  // The getters run while this array is initialised, in the order listed, which is why the first
  // warning is about tile size 7.
  const Case cases[] = {
      {"tile size 7", logic->Get_TileImage(7)},
      {"tile size 7 again", logic->Get_TileImage(7)},
      {"negative tile size", logic->Get_TileImage(-3)},
      {"number size 6", logic->Get_NumberImage(0, 1, 6)},
      {"clue 26", logic->Get_NumberImage(0, 26, 0)},
      {"clue 26 again", logic->Get_NumberImage(0, 26, 0)},
      {"dark set missing", logic->Get_NumberImage(1, 3, 0)},
      {"no dot set", logic->Get_DotImage(0)},
      {"no cross set", logic->Get_XImage(0)},
  };
  for (const Case& c : cases) EXPECT_FALSE(c.image) << c.what;
  // Nine lookups fail but only four warnings appear: a bad size, a bad clue and a missing dark set
  // all count as the number kind.
  EXPECT_EQ(Warnings().size(), 4u);  // tile, number, dot, cross
  EXPECT_NE(Warnings()[0].find(u"tile set 0 size 7"), String::npos);
  EXPECT_EQ(GetCurrentTileSize(9), 0);
}

TEST_F(BoardFixture, DarkColoursAndModesFollowTheProfileWhenThereIsOne) {
  Ref<TRGB> c = New<TRGB>();
  c->SetData(59, 59, 59, 1, 1, 0);
  EXPECT_EQ(IsDarkColor(c), 1);
  // One channel reaching 60 is enough to make a colour not dark, even with the other two at 0.
  for (const auto& [r, g, b] : {std::tuple{60, 0, 0}, std::tuple{0, 60, 0}, std::tuple{0, 0, 60}}) {
    c->SetData(r, g, b, 1, 1, 0);
    EXPECT_EQ(IsDarkColor(c), 0) << r << " " << g << " " << b;
  }
  EXPECT_EQ(IsDarkColor(nullptr), 0);
  // A clue's own darker pass: every channel below its bound (red and green 160, blue 200).
  TDurezezNumber number;
  for (const auto& [r, g, b, dark] : {std::tuple{159, 159, 199, 1}, std::tuple{160, 0, 0, 0}, std::tuple{0, 160, 0, 0},
                                      std::tuple{0, 0, 200, 0}}) {
    number.Color = New<TRGB>();
    number.Color->SetData(r, g, b, 1, 1, 0);
    EXPECT_EQ(number.isDark(), dark) << r << " " << g << " " << b;
  }
  number.Color = nullptr;
  EXPECT_EQ(number.isDark(), 0);

  EXPECT_EQ(IsHardMode(), 0);
  EXPECT_EQ(IsEasyMode(), 1);
  // Without a profile the logic's own isHard decides the mode.
  logic->isHard = 1;
  EXPECT_EQ(IsHardMode(), 1);
  EXPECT_EQ(IsEasyMode(), 0);
  host.hasProfile = 1;
  host.mode = 1;
  host.tutorialLevel = 2;
  EXPECT_EQ(IsHardMode(), 0);  // hard-mode profile during a tutorial level
  EXPECT_EQ(IsEasyMode(), 1);
  host.tutorialLevel = 0;
  EXPECT_EQ(IsHardMode(), 1);
  EXPECT_EQ(IsEasyMode(), 0);
  // isHard is still 1 here, so the easy result shows that the profile's mode overrides it.
  host.mode = 0;
  EXPECT_EQ(IsHardMode(), 0);
  EXPECT_EQ(IsEasyMode(), 1);
}

}  // namespace
}  // namespace boardtest
