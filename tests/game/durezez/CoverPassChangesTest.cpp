// The cover pass, the hovered tile and the clue lines after each change that they follow, with
// the pointer still: the frame after it leaves every cover as its own update says, lists every
// tile whose covers may draw, finds the tile under the pointer and has each clue line done as a
// line updated anew says. Each row is a change that one of the pass's conditions alone catches.
#include <functional>

#include "game/durezez/BoardFixture.h"

namespace boardtest {
namespace {

// 5 x 5 of 30-pixel tiles at (100, 50), two layers. Row 2 of the first layer is one run of three
// after two empty cells.
const std::vector<std::string> kRows = {"1 0 0 2 0", "0 1 0 0 2", "0 0 1 1 1", "2 0 2 1 0", "0 2 0 0 1"};

class CoverPassChangesTest : public BoardFixture {
protected:
  void SetUp() override {
    BoardFixture::SetUp();
    Play(MlText("1 2", kRows));
  }

  Ref<TDurezezTile> At(int r, int c) const { return level->TileAt(level->CurrColor, r, c); }

  // What a pass over every tile of the selected layer would show, against what shows. The
  // hovered tile and the clue lines are found at the start of a frame, before the hold is
  // applied and the animations end: they are asked when the frame changed no tile and started
  // with no animation (the next frame finds them anew).
  void ExpectAsAWholePass(bool startOfFrameStands) {
    ExpectTileCoversAsTheirUpdatesSay(level);
    // The logic counts an animation exactly while an action's cover is on a tile.
    bool actions = false;
    for (auto& row : level->Tile[static_cast<size_t>(level->CurrColor)])
      for (auto& tile : row) actions = actions || tile->isACoverAnimating();
    EXPECT_EQ(logic->isCoverAnimating != 0, actions) << "an animation counted";
    std::vector<TDurezezTile*> listed;
    if (logic->TilesShowingCovers(*level, listed))
      for (auto& row : level->Tile[static_cast<size_t>(level->CurrColor)])
        for (auto& tile : row)
          for (Ref<TDurezezTileCover> cover : tile->Covers)
            if (cover->isVisible || cover->isSpecialTileCover()) {
              EXPECT_NE(std::find(listed.begin(), listed.end(), tile.Get()), listed.end())
                  << "not listed: " << tile->r << "," << tile->c;
              break;
            }
    if (!startOfFrameStands) return;
    {
      EXPECT_EQ(logic->Over, level->FindHoverTile(static_cast<float>(Mouse::x), static_cast<float>(Mouse::y)))
          << "the hovered tile";
    }
    // Each clue line done as a line updated anew says.
    for (auto* lines : {&level->LeftNumbers, &level->TopNumbers})
      for (auto& layerLines : *lines)
        for (auto& line : layerLines) {
          const int done = line->isDoneNow;
          line->Update();
          EXPECT_EQ(line->isDoneNow, done) << "line " << line->isHorizontal << " " << line->rc << " of layer "
                                           << line->ColorInd;
        }
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
};

struct Change {
  const char* name;
  std::function<void()> before;  // frames run after it, so the pass has seen it
  std::function<void()> change;
};

TEST_F(CoverPassChangesTest, TheFrameAfterEachChangeIsAsAWholePassWithThePointerStill) {
  const std::vector<Change> changes = {
      {"the build-up hid every cover (a new start of the level)", [&] { PointAt(2, 2); },
       [&] { logic->ClearTilesCovers(); }},
      {"a tile of the hovered row uncovered, with no action's cover", [&] { PointAt(2, 0); },
       [&] { At(2, 3)->ClearProperly(); }},
      {"a tile of the hovered column uncovered, with no action's cover", [&] { PointAt(0, 2); },
       [&] { At(2, 2)->ClearProperly(); }},
      {"a board changed wholesale: more tile changes than the pass lists", [&] { PointAt(2, 0); },
       [&] {
         At(2, 4)->ClearProperly();
         for (int i = 0; i < 1100; ++i) At(4, 4)->Changed();
       }},
      {"the layer changed under the still pointer", [&] { PointAt(2, 2); },
       [&] { logic->SetCurrColorByIndex(1); }},
      {"the layer changed back after the pointer moved on the other one",
       [&] {
         PointAt(2, 2);
         Frames(2);
         logic->SetCurrColorByIndex(1);
         Frames(2);
         PointAt(4, 4);
         Frames(2);
         logic->SetCurrColorByIndex(0);
         Frames(2);
         logic->SetCurrColorByIndex(1);
         Frames(2);
         Mouse::x = Mouse::y = 0;
       },
       [&] { logic->SetCurrColorByIndex(0); }},
      {"another logic was current while this one updated", [&] { PointAt(2, 2); },
       [&] {
         // One alike, so that this one finds the same hovered tile meanwhile.
         const Ref<TDurezezLogic> other = New<TDurezezLogic>();
         other->TileSize = logic->TileSize;
         other->RGBS = logic->RGBS;
         other->isLoaded = 1;
         Frame();
         SetCurrentDurezezLogic(logic);
         other->Free();
       }},
      {"a hold started on the hovered tile", [&] { PointAt(2, 2); }, [&] { Press(1); }},
      {"a hold cancelled by a key on its start tile",
       [&] {
         PointAt(2, 2);
         Press(1);
       },
       [&] { Type("q"); }},
      {"a hold cancelled by a key with the pointer off the line",
       [&] {
         PointAt(2, 0);
         Press(1);
         Frames(2);
         PointAt(3, 4);
       },
       [&] { Type("q"); }},
      {"a hold ended with the pointer off the line",
       [&] {
         PointAt(2, 0);
         Press(1);
         Frames(2);
         PointAt(3, 4);
       },
       [&] { Release(1); }},
      {"the held line grown by the pointer leaving the board beside the line's row",
       [&] {
         PointAt(2, 0);
         Press(1);
         Frames(2);
         PointAt(3, 2);
       },
       [&] {
         Mouse::x = static_cast<int>(level->CurrX + level->Width + 40);
         Mouse::y = static_cast<int>(At(3, 2)->y + 15);
       }},
      {"the hand's animation playing out", [&] { PointAt(0, 0); },
       [&] {
         Press(1);
         Frames(2);
         Release(1);
       }},
      {"the mode changed with no tile changed",
       [&] {
         logic->isHard = 1;
         PointAt(4, 4);
         for (int c : {2, 3, 4}) At(2, c)->ClearProperly();
       },
       [&] { logic->isHard = 0; }},
      {"the board moved under the still pointer", [&] { PointAt(2, 2); },
       [&] { level->SetPosition(level->CurrX + 30, level->CurrY); }},
  };
  for (const Change& k : changes) {
    SCOPED_TRACE(k.name);
    Release(1);
    Release(2);
    platform::FlushKeys();
    Mouse::x = Mouse::y = 0;
    level->Free();
    logic->SetLevel(nullptr);
    ASSERT_TRUE(Play(MlText("1 2", kRows)));
    Frames(2);
    k.before();
    Frames(3);
    k.change();
    // The frame after the change, and the ones that follow while its animations play out.
    for (int i = 0; i < 40; ++i) {
      SCOPED_TRACE("frame " + std::to_string(i));
      const int64_t changes = TDurezezTile::Changes;
      const int animating = logic->CountSpecialCovers;
      Frame();
      ExpectAsAWholePass(animating == 0 && changes == TDurezezTile::Changes);
    }
  }
}

// The build-up and a lost level hide every cover, asked every frame: a second hiding with
// nothing between it and the first changes nothing, and with anything between hides again.
TEST_F(CoverPassChangesTest, HidingTheCoversAgainHidesWhatCameVisibleSince) {
  const std::vector<Change> between = {
      {"nothing", [] {}, [] {}},
      {"a frame of play", [] {}, [&] { Frame(); }},
      {"an action's cover given", [] {}, [&] { AddShowOkCover(At(0, 0), 0); }},
      {"the level given again", [] {}, [&] { logic->SetLevel(level); }},
  };
  for (const Change& k : between) {
    SCOPED_TRACE(k.name);
    level->Free();
    logic->SetLevel(nullptr);
    ASSERT_TRUE(Play(MlText("1 2", kRows)));
    PointAt(2, 2);
    Frames(3);
    logic->ClearTilesCovers();
    k.change();
    logic->ClearTilesCovers();
    for (auto& layer : level->Tile)
      for (auto& row : layer)
        for (auto& tile : row)
          for (Ref<TDurezezTileCover> cover : tile->Covers)
            EXPECT_EQ(cover->isVisible, 0) << platform::ToUtf8(cover->GetClass()->Name()) << " on " << tile->r << ","
                                           << tile->c;
    std::vector<TDurezezTile*> listed;
    EXPECT_FALSE(logic->TilesShowingCovers(*level, listed)) << "the covers drawn from a pass that no longer stands";
  }
}

}  // namespace
}  // namespace boardtest
