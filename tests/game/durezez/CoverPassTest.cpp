// The cover pass that takes only the tiles whose covers can change: after every step of a played
// board each tile's covers show what their own updates say, and the tiles listed as showing a
// cover are every tile whose covers may draw, including one given an action's cover since.
#include "game/durezez/BoardFixture.h"

namespace boardtest {
namespace {

// 5 x 5 of 30-pixel tiles at (100, 50), two layers.
const std::vector<std::string> kRows = {"1 0 0 2 0", "0 1 0 0 2", "0 0 1 1 1", "2 0 2 1 0", "0 2 0 0 1"};

class CoverPassTest : public BoardFixture {
protected:
  void SetUp() override {
    BoardFixture::SetUp();
    Play(MlText("1 2", kRows));
  }

  void ExpectCoversAsTheirUpdatesSay(const std::string& step) {
    SCOPED_TRACE(step);
    ExpectTileCoversAsTheirUpdatesSay(level);
  }

  // The tiles of the selected layer with a cover that may draw, in row order.
  std::vector<TDurezezTile*> Showing() const {
    std::vector<TDurezezTile*> out;
    for (auto& row : level->Tile[static_cast<size_t>(level->CurrColor)])
      for (auto& tile : row)
        for (Ref<TDurezezTileCover> cover : tile->Covers)
          if (cover->isVisible || cover->isSpecialTileCover()) {
            out.push_back(tile.Get());
            break;
          }
    return out;
  }

  void ExpectListedAsShowing(const std::string& step) {
    SCOPED_TRACE(step);
    std::vector<TDurezezTile*> listed;
    ASSERT_TRUE(logic->TilesShowingCovers(*level, listed));
    for (TDurezezTile* tile : Showing())
      EXPECT_NE(std::find(listed.begin(), listed.end(), tile), listed.end()) << tile->r << "," << tile->c;
    EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end(), [](const TDurezezTile* a, const TDurezezTile* b) {
      return a->r != b->r ? a->r < b->r : a->c < b->c;
    }));
  }

  void Step(const std::string& step) {
    Frame();
    ExpectCoversAsTheirUpdatesSay(step);
    ExpectListedAsShowing(step);
  }
};

TEST_F(CoverPassTest, EveryStepOfAPlayLeavesEachCoverAsItsUpdateSays) {
  Step("first frame");
  PointAt(2, 2);
  Step("hovering 2,2");
  PointAt(4, 0);
  Step("hovering 4,0");
  Press(1);
  Step("pressed on 4,0");
  PointAt(4, 4);
  Step("holding along row 4");
  PointAt(4, 2);
  Step("the line shorter");
  Release(1);
  Step("the hand applied to row 4");
  for (int i = 0; i < 12; ++i) Step("the animations playing out");
  PointAt(1, 1);
  Step("hovering 1,1");
  logic->SetCurrColorByIndex(1);
  Step("the second layer");
  logic->SetCurrHand(2);
  PointAt(0, 1);
  Press(1);
  Step("the hammer pressed on 0,1");
  Release(1);
  Step("the hammer applied");
  for (int i = 0; i < 12; ++i) Step("the animations playing out");
  Mouse::x = Mouse::y = 0;
  Step("hovering nothing");
}

TEST_F(CoverPassTest, ATileGivenAnActionsCoverAfterThePassIsListedAsShowingOne) {
  PointAt(2, 2);
  Frame();
  Frame();
  const Ref<TDurezezTile> tile = level->TileAt(0, 0, 0);
  ASSERT_EQ(tile->Show(0), 1);
  ExpectListedAsShowing("shown between the pass and the drawing");
  std::vector<TDurezezTile*> listed;
  ASSERT_TRUE(logic->TilesShowingCovers(*level, listed));
  EXPECT_NE(std::find(listed.begin(), listed.end(), tile.Get()), listed.end());
}

}  // namespace
}  // namespace boardtest
