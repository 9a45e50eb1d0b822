// The board's cells and clues queued again as they were drawn, and the cover pass over only the
// tiles that can change, on a shipped 25 x 25 four-colour level: after each change that they
// follow, made with the pointer still, every frame is what a drawing from scratch gives and
// every cover shows what its own update says.
#include "game/maingame/MainGameFixture.h"

#include <cctype>

#include "engine/core/system/DeltaTime.h"
#include "engine/presentation/particles/ParticleSystem.h"
#include "game/durezez/BoardFixture.h"
#include "game/durezez/DurezezCover.h"
#include "game/durezez/DurezezNumber.h"

namespace maingametest {
namespace {

class KeptBoardTest;

struct Change {
  const char* name;
  void (*before)(KeptBoardTest&);  // frames are drawn after it, so that it is kept
  void (*change)(KeptBoardTest&);
  int pressedFrames = 0;           // the left button goes up after this many frames of the change
  void (*check)(KeptBoardTest&) = nullptr;  // what else each frame after it must show
};

// The tiles the tutorial's highlights were drawn on since they were last asked for.
std::vector<std::pair<int, int>>& LitTiles() {
  static std::vector<std::pair<int, int>> lit;
  return lit;
}

// A drawing from scratch drops every kept drawing, so the frame after it draws anew too: every
// other frame is compared with one, starting with the first (0) or the second (1), and each
// change is tried both ways.
struct Param {
  size_t change;
  int parity;
};

class KeptBoardTest : public MainGameFixture, public ::testing::WithParamInterface<Param> {
public:
  static const std::vector<Change>& Changes();

protected:
  void SetUp() override {
    displayWidth_ = 960;
    MainGameFixture::SetUp();
    TDurezezTileCover::CoverPulse = TDurezezTileCover::CoverPulseTarget = 0;
    ResetDeltaTime();
    ASSERT_NO_FATAL_FAILURE(StartShipped(u"Level-20-3.ml"));
    // The sparks and the burst move as they are drawn, so a second drawing would differ by them.
    ASSERT_TRUE(game->Particles);
    game->Particles->Disable();
    PointAtTile(12, 12);
    for (int i = 0; i < 20; ++i) Shot();
  }

  void StartShipped(const String& name) {
    level = LoadDurezezLevel(BaseDir + u"MainGame/Levels/" + name);
    ASSERT_TRUE(level && level->Rows >= 15 && level->LayerCount() >= 3);
    GetProfileSeams().SetLevel(level);
    MainLoop::SetCurrScreen(game);
    game->Start();
    game->Prepare();
    while (game->State != TMainGame::kGame && RunUntilState(TMainGame::kGame, 1) == 1) {
    }
    ASSERT_EQ(game->State, TMainGame::kGame);
  }

  // The same state drawn again with nothing kept from earlier frames. No time passes: what moves
  // as it is drawn (the clues' fades) stands where the frame left it.
  platform::Pixmap Redrawn() {
    UpdateDeltaTime();
    return MainGameFixture::Redrawn();
  }

  void Settle() {
    for (int i = 0; i < 30; ++i) Shot();
  }
  void Press() {
    Mouse::down[1] = 1;
    Mouse::hit[1] = 1;
  }
  void TypeKey() {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.text[0] = 'q';
    platform::HandleEvent(e);
  }

  // A tile of the selected layer in row 12, with the colour or not, not yet done, away from the
  // pointer's column.
  Ref<TDurezezTile> InRow12(bool colour) const {
    for (int c = 24; c >= 0; --c) {
      const Ref<TDurezezTile> t = level->TileAt(level->CurrColor, 12, c);
      if (c != 12 && (t->isColor() != 0) == colour && !t->isDone()) return t;
    }
    return nullptr;
  }
  void PointAtTile(const Ref<TDurezezTile>& t) { MainGameFixture::PointAtTile(t->r, t->c); }
  using MainGameFixture::PointAtTile;

  // The first clue of row 12 of the selected layer, and every tile that makes it done but `last`.
  Ref<TDurezezNumber> Row12Clue(std::vector<Ref<TDurezezTile>>& tiles) const {
    const int layer = level->CurrColor;
    int first = 0;
    while (first < level->Cols && !level->TileAt(layer, 12, first)->isColor()) ++first;
    int last = first;
    while (last + 1 < level->Cols && level->TileAt(layer, 12, last + 1)->isColor()) ++last;
    for (int c = std::max(0, first - 1); c <= std::min(level->Cols - 1, last + 1); ++c)
      tiles.push_back(level->TileAt(layer, 12, c));
    for (Ref<TDurezezNumber> number : level->LeftNumbers[static_cast<size_t>(layer)][12]->Numbers)
      if (number->Tiles.Contains(level->TileAt(layer, 12, first))) return number;
    return nullptr;
  }

  // Every hover, row-and-column and held-line cover of the selected layer shows what its update
  // says now, and every tile with a cover that may draw is among those the displayer draws.
  void ExpectCoversAsAWholePass() {
    const Ref<TDurezezLogic>& logic = game->Logic;
    boardtest::ExpectTileCoversAsTheirUpdatesSay(level);
    // The selected layer's clues were moved as they were drawn: each cross shows, and each fade
    // goes where, the clue's update now says.
    for (auto* lines : {&level->TopNumbers, &level->LeftNumbers})
      for (auto& line : (*lines)[static_cast<size_t>(level->CurrColor)])
        for (Ref<TDurezezNumber> number : line->Numbers) {
          const float alpha = number->dAlpha;
          for (Ref<TDurezezNumberCover> cover : number->Covers) {
            const int shown = cover->isVisible;
            cover->Update();
            EXPECT_EQ(cover->isVisible, shown) << "the cross of a clue of line " << line->isHorizontal << " "
                                               << line->rc;
            cover->isVisible = shown;
          }
          if (number->isLineDone()) number->dAlpha = GetNumberAlphaWhenAllDone();
          EXPECT_EQ(number->dAlpha, alpha) << "the fade of a clue of line " << line->isHorizontal << " " << line->rc;
          number->dAlpha = alpha;
        }
    std::vector<TDurezezTile*> listed;
    if (!logic->TilesShowingCovers(*level, listed)) return;
    for (auto& row : level->Tile[static_cast<size_t>(level->CurrColor)])
      for (auto& tile : row)
        for (Ref<TDurezezTileCover> cover : tile->Covers)
          if (cover->isVisible || cover->isSpecialTileCover()) {
            EXPECT_NE(std::find(listed.begin(), listed.end(), tile.Get()), listed.end())
                << "not drawn: " << tile->r << "," << tile->c;
            break;
          }
  }

  void ExpectFrameAsFromScratch(const platform::Pixmap& shot) {
    const platform::Pixmap fresh = Redrawn();
    ASSERT_EQ(shot.pixels.size(), fresh.pixels.size());
    size_t differ = 0;
    int x0 = shot.width, y0 = shot.height, x1 = -1, y1 = -1;
    for (int y = 0; y < shot.height; ++y)
      for (int x = 0; x < shot.width; ++x)
        if (shot.At(x, y) != fresh.At(x, y)) {
          ++differ;
          x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
    EXPECT_EQ(differ, 0u) << "the frame's pixels differ from a drawing from scratch within (" << x0 << "," << y0
                          << ")-(" << x1 << "," << y1 << ")";
  }
};

const std::vector<Change>& KeptBoardTest::Changes() {
  using T = KeptBoardTest;
  static const std::vector<Change> changes = {
      {"nothing but time (the hover pulse)", [](T&) {}, [](T&) {}},
      {"a colour chosen on the panel",
       [](T& t) {
         // The second colour was last shown hovered elsewhere.
         t.game->Logic->SetCurrColorByIndex(1);
         t.PointAtTile(3, 20);
         t.Settle();
         t.game->Logic->SetCurrColorByIndex(0);
         t.PointAtObject(t.game->ColorPanel->ColorPanels[1]);
         t.Settle();
       },
       [](T& t) { t.Press(); }, 1},
      {"a colour done, which the panel leaves for the next",
       [](T& t) {
         t.game->Logic->SetCurrColorByIndex(1);
         t.PointAtTile(3, 20);
         t.Settle();
         t.game->Logic->SetCurrColorByIndex(0);
         t.PointAtTile(12, 12);
         t.Settle();
       },
       [](T& t) {
         for (auto& row : t.level->Tile[0])
           for (auto& tile : row)
             if (tile->isColor()) tile->ClearProperly();
       }},
      {"the layer changed under the still pointer", [](T&) {},
       [](T& t) { t.game->Logic->SetCurrColorByIndex(2); }},
      {"a hold started", [](T&) {}, [](T& t) { t.Press(); }, 1000},
      {"a hold started, the pointer off its line by its first frame", [](T&) {},
       [](T& t) {
         t.Press();
         t.Shot();
         t.PointAtTile(14, 16);
       },
       1000},
      {"a hold ended with the pointer off the line",
       [](T& t) {
         t.Press();
         t.Shot();
         t.PointAtTile(14, 16);
         t.Settle();
       },
       [](T&) { Mouse::down[1] = 0; }},
      {"a hold cancelled by a key with the pointer off the line",
       [](T& t) {
         t.Press();
         t.Shot();
         t.PointAtTile(14, 16);
         t.Settle();
       },
       [](T& t) {
         Mouse::down[1] = 0;
         t.TypeKey();
       }},
      {"a tile uncovered by the hand under the still pointer", [](T& t) { t.PointAtTile(t.InRow12(true)); },
       [](T& t) { t.Press(); }, 2},
      {"a mistake of the hand under the still pointer", [](T& t) { t.PointAtTile(t.InRow12(false)); },
       [](T& t) { t.Press(); }, 2},
      {"a tile struck by the hammer under the still pointer",
       [](T& t) {
         t.game->Logic->SetCurrHand(2);
         t.PointAtTile(t.InRow12(false));
       },
       [](T& t) { t.Press(); }, 2},
      {"a mistake of the hammer under the still pointer",
       [](T& t) {
         t.game->Logic->SetCurrHand(2);
         t.PointAtTile(t.InRow12(true));
       },
       [](T& t) { t.Press(); }, 2},
      {"a hint landing", [](T&) {}, [](T& t) { CreateFlyingHint(t.InRow12(true), 90); }},
      {"the board moved under the still pointer (the developers' arrow keys)", [](T&) {},
       [](T& t) {
         t.level->SetPosition(t.level->CurrX + 6, t.level->CurrY + 3);
         if (t.game->BackObj) t.game->BackObj->Dim->x = t.level->CurrX, t.game->BackObj->Dim->y = t.level->CurrY;
       }},
      {"the tool changed with the pointer on the board", [](T&) {}, [](T& t) { t.game->Logic->SetCurrHand(2); }},
      {"the tool chosen on the panel", [](T& t) { t.PointAtObject(t.game->ToolsPanel->Tools[1]); },
       [](T& t) { t.Press(); }, 1},
      {"the mode changed while a clue is done",
       [](T& t) {
         std::vector<Ref<TDurezezTile>> tiles;
         t.Row12Clue(tiles);
         for (const Ref<TDurezezTile>& tile : tiles) tile->ClearProperly();
         t.PointAtTile(3, 20);
         t.Settle();
       },
       [](T&) { CurrentProfile->Mode = 1; }},
      {"a clue done and crossed out",
       [](T& t) {
         std::vector<Ref<TDurezezTile>> tiles;
         t.Row12Clue(tiles);
         for (size_t i = 0; i + 1 < tiles.size(); ++i) tiles[i]->ClearProperly();
         t.PointAtTile(3, 20);
         t.Settle();
       },
       [](T& t) {
         std::vector<Ref<TDurezezTile>> tiles;
         t.Row12Clue(tiles);
         tiles.back()->ClearProperly();
       }},
      {"the tutorial's highlights on",
       [](T&) {
         GetMainGameSeams().DrawTutorialTileLighter = [](const Ref<TGameObject>&, TDurezezTile& tile) {
           LitTiles().emplace_back(tile.r, tile.c);
           if (tile.r != 5 || tile.c != 5) return;
           platform::SetColor(255, 255, 0);
           platform::SetAlpha(1);
           platform::DrawRect(tile.x, tile.y, 8, 8);
           platform::SetColor(255, 255, 255);
         };
       },
       [](T&) { CurrentProfile->TutorialLevel = 1; },
       0,
       // The highlights go on any tile, whether or not its covers show anything.
       [](T& t) {
         EXPECT_EQ(LitTiles().size(), static_cast<size_t>(t.level->Rows * t.level->Cols));
       }},
      // The blown tiles move as they are drawn, so a second drawing would differ by them.
      {"the level lost: the covers hidden and the board faded", [](T&) {},
       [](T& t) {
         t.game->Lose();
         ClearTileFantoms();
       }},
      {"the level won: the covered cells fade", [](T&) {}, [](T& t) { t.game->CheatWin(); }},
      {"the display opened anew at another size", [](T&) {},
       [](T&) { ASSERT_TRUE(platform::OpenDisplay(1280, 720)); }},
      {"another level given", [](T&) {},
       [](T& t) {
         t.level->Free();
         ASSERT_NO_FATAL_FAILURE(t.StartShipped(u"Level-20-4.ml"));
       }},
  };
  return changes;
}

TEST_P(KeptBoardTest, EveryFrameAfterTheChangeIsAsADrawingFromScratch) {
  const Change& k = Changes()[GetParam().change];
  SCOPED_TRACE(k.name);
  k.before(*this);
  Settle();
  k.change(*this);
  for (int i = 0; i < 40; ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    if (i == k.pressedFrames) Mouse::down[1] = 0;
    LitTiles().clear();
    const platform::Pixmap shot = Shot();
    // A pop-up opening over the board at the end of a level moves as it is drawn.
    if (game->isPopUpShowed()) break;
    ExpectCoversAsAWholePass();
    if (k.check) k.check(*this);
    if (i % 2 == GetParam().parity) ExpectFrameAsFromScratch(shot);
    if (HasFailure()) return;
  }
}

std::vector<Param> AllParams() {
  std::vector<Param> out;
  for (size_t i = 0; i < KeptBoardTest::Changes().size(); ++i)
    for (int parity : {0, 1}) out.push_back(Param{i, parity});
  return out;
}

INSTANTIATE_TEST_SUITE_P(EachChange, KeptBoardTest, ::testing::ValuesIn(AllParams()),
                         [](const ::testing::TestParamInfo<Param>& info) {
                           std::string name;
                           for (const char* c = KeptBoardTest::Changes()[info.param.change].name; *c; ++c)
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           return name + (info.param.parity ? "_OddFrames" : "_EvenFrames");
                         });

}  // namespace
}  // namespace maingametest
