// The board drawn while it changes: on a shipped 25 x 25 four-colour level, a tile hovered,
// uncovered by the hand, struck by the hammer, taken into or left out of a held line or uncovered
// by a hint shows its change in the frame after it, the board's part of that frame is what a
// drawing from scratch gives, and every tile's covers show what their own updates say.
#include "game/maingame/MainGameFixture.h"

#include "engine/core/system/DeltaTime.h"
#include "engine/presentation/particles/ParticleSystem.h"
#include "game/durezez/DurezezCover.h"
#include "game/durezez/DurezezNumber.h"

namespace maingametest {
namespace {

class FreshBoardTest : public MainGameFixture {
protected:
  void SetUp() override {
    displayWidth_ = 960;
    MainGameFixture::SetUp();
    TDurezezTileCover::CoverPulse = TDurezezTileCover::CoverPulseTarget = 0;
    ResetDeltaTime();
    level = LoadDurezezLevel(BaseDir + u"MainGame/Levels/Level-20-3.ml");
    ASSERT_TRUE(level && level->Rows == 25 && level->LayerCount() == 4);
    GetProfileSeams().SetLevel(level);
    MainLoop::SetCurrScreen(game);
    game->Start();
    game->Prepare();
    RunUntilState(TMainGame::kGame);
    ASSERT_EQ(game->State, TMainGame::kGame);
    PointAtTile(12, 12);
    for (int i = 0; i < 20; ++i) Shot();
  }

  // The display pixels of a rectangle of the workbench.
  std::vector<uint32_t> Part(const platform::Pixmap& shot, float x, float y, float w, float h) const {
    const float k = static_cast<float>(shot.width) / 1920.0f;
    std::vector<uint32_t> out;
    for (int py = static_cast<int>(y * k); py < static_cast<int>((y + h) * k); ++py)
      for (int px = static_cast<int>(x * k); px < static_cast<int>((x + w) * k); ++px) out.push_back(shot.At(px, py));
    return out;
  }
  std::vector<uint32_t> Board(const platform::Pixmap& shot) const {
    return Part(shot, level->CurrX, level->CurrY, level->Width, level->Height);
  }
  std::vector<uint32_t> Cell(const platform::Pixmap& shot, const Ref<TDurezezTile>& t) const {
    const float size = static_cast<float>(t->Width());
    return Part(shot, t->x, t->y, size, size);
  }

  // Every hover, row-and-column and held-line cover of the selected layer shows what its update
  // says now, and the logic counts an animation exactly while an action's cover is on a tile.
  void ExpectCoversAsTheirUpdatesSay() {
    const Ref<TDurezezLogic>& logic = game->Logic;
    int wrong = 0;
    bool actions = false;
    for (auto& row : level->Tile[static_cast<size_t>(level->CurrColor)])
      for (auto& tile : row)
        for (Ref<TDurezezTileCover> cover : tile->Covers) {
          if (cover->isSpecialTileCover()) {
            actions = true;
            continue;
          }
          const int shown = cover->isVisible;
          cover->Update();
          if (cover->isVisible != shown) {
            ++wrong;
            ADD_FAILURE() << platform::ToUtf8(cover->GetClass()->Name()) << " on " << tile->r << "," << tile->c << " shows " << shown;
          }
          cover->isVisible = shown;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(logic->isCoverAnimating != 0, actions);
  }

  void ExpectAsFromScratch(const platform::Pixmap& shot) {
    const std::vector<uint32_t> drawn = Board(shot);
    const std::vector<uint32_t> fresh = Board(Redrawn());
    ASSERT_EQ(drawn.size(), fresh.size());
    size_t differ = 0;
    for (size_t i = 0; i < drawn.size(); ++i) differ += drawn[i] != fresh[i];
    EXPECT_EQ(differ, 0u) << "the board's pixels differ from a drawing from scratch";
  }

  // The change made (over as many frames as it takes), and the first frame drawn after it: the
  // frame whose update made it, or the next one when it was made while a frame drew (a hint
  // lands as it is drawn) or by the frames of `change` itself. In that frame the tile's cell is
  // drawn otherwise than before, the board as from scratch and the covers as they should be.
  template <typename Change, typename Done>
  void ExpectDrawnAnew(const Ref<TDurezezTile>& tile, Change change, Done done, bool madeWhileDrawn = false) {
    const platform::Pixmap before = Shot();
    change();
    platform::Pixmap after;
    for (int i = 0; i < 200 && !done(); ++i) after = Shot();
    ASSERT_TRUE(done());
    if (after.Empty() || madeWhileDrawn) after = Shot();
    EXPECT_NE(Cell(after, tile), Cell(before, tile)) << "the tile looks as before its change";
    ExpectCoversAsTheirUpdatesSay();
    ExpectAsFromScratch(after);
    // And the frames that follow, while its animation plays out.
    for (int i = 0; i < 15; ++i) {
      Shot();
      ExpectCoversAsTheirUpdatesSay();
    }
  }

  // A tile of the selected layer in row 12 that has the colour or not, away from the pointer.
  Ref<TDurezezTile> InTheHoveredRow(bool colour) const {
    for (int c = 24; c >= 0; --c) {
      const Ref<TDurezezTile> t = level->TileAt(level->CurrColor, 12, c);
      if (c != 12 && (t->isColor() != 0) == colour && !t->isDone()) return t;
    }
    return nullptr;
  }
};

TEST_F(FreshBoardTest, AHoveredTileIsDrawnAnewInTheNextFrame) {
  const Ref<TDurezezTile> next = level->TileAt(level->CurrColor, 3, 20);
  ExpectDrawnAnew(next, [&] { PointAtTile(3, 20); }, [&] { return game->Logic->Over == next; });
  // The tile hovered before, in neither the new row nor the new column, shows no highlight.
  ExpectDrawnAnew(next, [&] { PointAtTile(20, 3); },
                  [&] { return game->Logic->Over == level->TileAt(level->CurrColor, 20, 3); });
}

TEST_F(FreshBoardTest, ATileUncoveredByTheHandIsDrawnAnewInTheNextFrame) {
  const Ref<TDurezezTile> tile = InTheHoveredRow(true);
  ASSERT_TRUE(tile);
  ExpectDrawnAnew(
      tile,
      [&] {
        ClickTile(tile->r, tile->c);
        PointAtTile(12, 12);
      },
      [&] { return tile->isDone() != 0; });
  EXPECT_EQ(level->Mistakes, 0);
}

TEST_F(FreshBoardTest, ATileStruckByTheHammerIsDrawnAnewInTheNextFrame) {
  const Ref<TDurezezTile> tile = InTheHoveredRow(false);
  ASSERT_TRUE(tile);
  game->Logic->SetCurrHand(2);
  ExpectDrawnAnew(
      tile,
      [&] {
        ClickTile(tile->r, tile->c);
        PointAtTile(12, 12);
      },
      [&] { return tile->isDone() != 0; });
  EXPECT_EQ(level->Mistakes, 0);
}

TEST_F(FreshBoardTest, ATileTakenIntoOrLeftOutOfAHeldLineIsDrawnAnewInTheNextFrame) {
  // The line runs along row 12 toward the pointer below it, so the tiles it takes in or leaves
  // lie in neither the row nor the column of the tile hovered before or after.
  auto held = [&](int c) { return game->Logic->HoldedList.Contains(level->TileAt(level->CurrColor, 12, c)); };
  ExpectDrawnAnew(
      level->TileAt(level->CurrColor, 12, 16),
      [&] {
        Mouse::down[1] = 1;
        Mouse::hit[1] = 1;
        Shot();
        PointAtTile(14, 16);
      },
      [&] { return held(16); });
  const Ref<TDurezezTile> joining = level->TileAt(level->CurrColor, 12, 18);
  ExpectDrawnAnew(joining, [&] { PointAtTile(14, 20); }, [&] { return held(18); });
  EXPECT_TRUE(held(20));
  ExpectDrawnAnew(joining, [&] { PointAtTile(14, 16); }, [&] { return !held(18); });
  EXPECT_TRUE(held(16));
  Mouse::down[1] = 0;
}

TEST_F(FreshBoardTest, ATileUncoveredByAHintIsDrawnAnewInTheNextFrame) {
  const Ref<TDurezezTile> tile = InTheHoveredRow(true);
  ASSERT_TRUE(tile);
  // The sparks and the burst move as they are drawn, so a second drawing would differ by them.
  ASSERT_TRUE(game->Particles);
  game->Particles->Disable();
  ExpectDrawnAnew(tile, [&] { CreateFlyingHint(tile, 90); }, [&] { return tile->isDone() != 0; }, true);
}

// The clues lie around the board: once their fades have ended the whole frame is compared.
TEST_F(FreshBoardTest, TheCluesAreDrawnAnewAsTheHoveredLinesAndTheTilesChange) {
  ASSERT_TRUE(game->Particles);
  game->Particles->Disable();
  auto expectFrameAsFromScratch = [&](const char* what) {
    SCOPED_TRACE(what);
    for (int i = 0; i < 60; ++i) Shot();
    const platform::Pixmap shot = Shot();
    const platform::Pixmap fresh = Redrawn();
    ASSERT_EQ(shot.pixels.size(), fresh.pixels.size());
    size_t differ = 0;
    for (size_t i = 0; i < shot.pixels.size(); ++i) differ += shot.pixels[i] != fresh.pixels[i];
    EXPECT_EQ(differ, 0u) << "the frame's pixels differ from a drawing from scratch";
  };
  expectFrameAsFromScratch("hovering 12,12");
  PointAtTile(3, 20);
  expectFrameAsFromScratch("hovering 3,20");
  // A whole run of the row's colour uncovered and the cells either side struck: its clue is done,
  // crossed out and fainter.
  const int layer = level->CurrColor;
  int first = 0;
  while (first < level->Cols && !level->TileAt(layer, 12, first)->isColor()) ++first;
  int last = first;
  while (last + 1 < level->Cols && level->TileAt(layer, 12, last + 1)->isColor()) ++last;
  ASSERT_LT(first, level->Cols);
  Ref<TDurezezNumber> clue;
  for (Ref<TDurezezNumber> number : level->LeftNumbers[static_cast<size_t>(layer)][12]->Numbers)
    if (number->Tiles.Contains(level->TileAt(layer, 12, first))) clue = number;
  ASSERT_TRUE(clue);
  ASSERT_FALSE(clue->isDone());
  auto play = [&](int c) {
    ClickTile(12, c);
    for (int i = 0; i < 20; ++i) Shot();
  };
  for (int c = first; c <= last; ++c) play(c);
  game->Logic->SetCurrHand(2);
  std::vector<int> borders;
  if (first > 0) borders.push_back(first - 1);
  if (last + 1 < level->Cols) borders.push_back(last + 1);
  ASSERT_FALSE(borders.empty());
  for (size_t i = 0; i + 1 < borders.size(); ++i) play(borders[i]);
  // The last strike makes the clue done: from the next frame on it fades, drawn anew each frame.
  ClickTile(12, borders.back());
  ASSERT_TRUE(clue->isDone());
  const float size = static_cast<float>(level->GetCurrTileSize());
  std::vector<uint32_t> seen = Part(Shot(), static_cast<float>(clue->x) - size / 2,
                                    static_cast<float>(clue->y) - size / 2, size, size);
  for (int i = 0; i < 4; ++i) {
    const std::vector<uint32_t> now = Part(Shot(), static_cast<float>(clue->x) - size / 2,
                                           static_cast<float>(clue->y) - size / 2, size, size);
    EXPECT_NE(now, seen) << "the clue stood still in frame " << i << " of its fade";
    seen = now;
  }
  PointAtTile(3, 20);
  expectFrameAsFromScratch("a run of row 12 done");
  for (Ref<TDurezezNumberCover> cover : clue->Covers) EXPECT_EQ(cover->isVisible, 1);
  EXPECT_EQ(clue->Alpha, clue->dAlpha);
  EXPECT_LT(clue->Alpha, 1.0f);
}

}  // namespace
}  // namespace maingametest
