// Every shipped level read through the board's own loader with the shipped palette and tile sizes,
// and played to its win by uncovering the solution's cells: the level files and the board agree.
#include <filesystem>

#include "game/durezez/BoardFixture.h"
#include "game/durezez/DurezezSettings.h"
#include "support/BuildPaths.h"
#include "tools/levels/BoardLayout.h"

namespace boardtest {
namespace {

std::vector<std::filesystem::path> ShippedLevels() {
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(testsupport::DataFolder()) / "MainGame/Levels"))
    if (e.path().extension() == ".ml") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

TEST_F(BoardFixture, EveryShippedLevelLoadsAndPlaysToItsWinWithoutAMistake) {
  logic->RGBS = LoadRGBS(platform::FromUtf8(std::string(testsupport::DataFolder()) + "/MainGame/DurezezData/RGBS.txt"));
  ASSERT_GE(logic->RGBS.size(), 4u);
  // The board pictures are drawn at these sizes: every board must lie on the screen at its own.
  logic->TileSize.assign(std::begin(levels::kTilePixels), std::end(levels::kTilePixels));
  const std::vector<std::filesystem::path> files = ShippedLevels();
  ASSERT_EQ(files.size(), 104u);
  for (const auto& file : files) {
    ClearRecentReports();
    Ref<TDurezezLevel> l = LoadDurezezLevel(platform::FromUtf8(file.string()));
    ASSERT_TRUE(l) << file;
    EXPECT_TRUE(RecentReports().empty()) << file << ": " << platform::ToUtf8(RecentReports().front().text);
    level = l;
    logic->SetLevel(level);
    ASSERT_GE(level->LayerCount(), 1) << file;
    ASSERT_LE(level->LayerCount(), 4) << file;
    EXPECT_LE(level->Rows, 25) << file;
    EXPECT_LE(level->Cols, 25) << file;
    for (int layer = 0; layer < level->LayerCount(); ++layer) {
      logic->SetCurrColorByIndex(layer);
      for (int r = 0; r < level->Rows; ++r)
        for (int c = 0; c < level->Cols; ++c) {
          Ref<TDurezezTile> t = level->TileAt(layer, r, c);
          if (t->isColor() && !t->isUncovered) {
            EXPECT_EQ(t->Show(0), 1) << file << " " << r << "," << c;
          }
        }
    }
    EXPECT_EQ(level->Mistakes, 0) << file;
    logic->UpdateNumbers();
    for (int layer = 0; layer < level->LayerCount(); ++layer) EXPECT_TRUE(level->isColorDone(layer)) << file << " " << layer;
    logic->SetLevel(nullptr);
    level->Free();
    level = nullptr;
  }
}

}  // namespace
}  // namespace boardtest
