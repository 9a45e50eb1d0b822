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

// 3 x 5, two layers: a row number is not the column number of the same tile, and rows 3 and 4
// are not there at all.
const std::vector<std::string> kWideRows = {"1 2 0 1 2", "0 1 2 2 1", "2 0 1 1 0"};

// A layer chosen after the frame's pass, as the colour panel chooses one, is drawn in that same
// frame: its covers show the tile at the pointer's place and the held line already, though they
// were last updated with the pointer elsewhere.
TEST_F(CoverPassTest, ALayerChosenAfterThePassShowsTheHoveredPlaceAndTheHeldLineThatFrame) {
  struct Case {
    const char* name;
    int r, c;
    int heldFromC = -1;  // a line held along row r from this column to c, or none
  };
  for (const Case& k : {Case{"hovering 1,3", 1, 3}, Case{"hovering 2,0", 2, 0},
                        Case{"holding row 0 from 0,4 to 0,1", 0, 1, 4}}) {
    SCOPED_TRACE(k.name);
    Release(1);
    Mouse::x = Mouse::y = 0;
    level->Free();
    logic->SetLevel(nullptr);
    ASSERT_TRUE(Play(MlText("1 2", kWideRows)));
    // The second layer last shown hovered elsewhere.
    logic->SetCurrColorByIndex(1);
    PointAt(2, 4);
    Frame();
    Frame();
    logic->SetCurrColorByIndex(0);
    if (k.heldFromC >= 0) {
      PointAt(k.r, k.heldFromC);
      Press(1);
      Frame();
    }
    PointAt(k.r, k.c);
    Frame();
    Frame();
    ASSERT_EQ(logic->HoldedList.IsEmpty(), k.heldFromC < 0);

    logic->SetCurrColorByIndex(1);
    const Ref<TDurezezTile> over = level->TileAt(1, k.r, k.c);
    EXPECT_EQ(logic->Over, over) << "the hovered tile is "
                                 << (logic->Over ? std::to_string(logic->Over->r) + "," + std::to_string(logic->Over->c)
                                                 : std::string("none"));
    for (auto& row : level->Tile[1])
      for (auto& tile : row)
        for (Ref<TDurezezTileCover> cover : tile->Covers) {
          const ClassInfo* kind = cover->GetClass();
          if (kind == &TDurezezTileCover_Over::StaticClass()) {
            EXPECT_EQ(cover->isVisible != 0, tile == over && k.heldFromC < 0) << "hover on " << tile->r << "," << tile->c;
          } else if (kind == &TDurezezTileCover_OverLine::StaticClass()) {
            EXPECT_EQ(cover->isVisible != 0, tile != over && (tile->r == k.r || tile->c == k.c))
                << "row and column cover on " << tile->r << "," << tile->c;
          }
        }
    ExpectCoversAsTheirUpdatesSay("the layer chosen");
    ExpectListedAsShowing("the layer chosen");
  }
}

}  // namespace
}  // namespace boardtest
