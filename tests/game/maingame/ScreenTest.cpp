// The play screen as a player sees it: a shipped level played to its win by clicks on the cells
// of its solution (read from the level file), the board checked on the offscreen renderer after
// the win, and every shipped level's board and clues clear of the panels.
#include <cmath>
#include <cstdlib>
#include <map>

#include "game/maingame/MainGameFixture.h"
#include "engine/core/utils/TextUtils.h"
#include "platform/JpegEncode.h"
#include "support/BuildPaths.h"

namespace maingametest {
namespace {

class ScreenTest : public MainGameFixture {
protected:
  // The window of a 1280 x 720 desktop onto the workbench.
  void SetUp() override {
    displayWidth_ = 1280;
    MainGameFixture::SetUp();
  }
};

// The solution of a level file: the palette number of every cell, 0 for an empty one.
std::vector<std::vector<int>> Solution(const Ref<TBlockFile>& root) {
  std::vector<std::vector<int>> cells;
  const Ref<TBlockFile> rows = root->isBlock(u"Rows");
  for (int r = 0;; ++r) {
    const String row = BlockGetString(rows, u"Row" + platform::IntToString(r));
    if (row.empty()) break;
    std::vector<int> line;
    for (const String& piece : SplitOnChar(row, u" "))
      if (!piece.empty()) line.push_back(platform::ToInt(piece));
    cells.push_back(line);
  }
  return cells;
}

int Channel(uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }

TEST_F(ScreenTest, AShippedLevelIsWonByClickingItsSolutionAndTheBoardThenShowsThePicture) {
  const String path = BaseDir + u"MainGame/Levels/Level-4-2.ml";
  const Ref<TBlockFile> root = LoadBlockFile(path);
  ASSERT_TRUE(root);
  const std::vector<std::vector<int>> cells = Solution(root);
  std::vector<int> palette;
  for (const String& piece : SplitOnChar(BlockGetString(root->isBlock(u"Data"), u"Colors"), u" "))
    if (!piece.empty()) palette.push_back(platform::ToInt(piece));
  ASSERT_GE(palette.size(), 2u);

  level = LoadDurezezLevel(path);
  ASSERT_TRUE(level);
  ASSERT_EQ(static_cast<int>(cells.size()), level->Rows);
  GetProfileSeams().SetLevel(level);
  MainLoop::SetCurrScreen(game);
  game->Start();
  game->Prepare();
  RunUntilState(TMainGame::kGame);
  ASSERT_EQ(game->State, TMainGame::kGame);
  const char* out = std::getenv("QT_SCREENSHOT_DIR");
  if (out) {
    PointAtTile(3, 3);
    Frames(10);
    platform::SaveJpeg(platform::ReadPixels(), platform::FromUtf8(std::string(out) + "/play.jpg"), 92);
  }

  // Cell by cell, the ones of the selected colour; the colour panel moves on to the next colour.
  int clicks = 0;
  for (int pass = 0; pass < 8 && game->State == TMainGame::kGame; ++pass)
    for (int r = 0; r < level->Rows; ++r)
      for (int c = 0; c < level->Cols; ++c) {
        const int p = cells[r][c];
        if (p == 0 || p != palette[level->CurrColor] || level->Tile[level->CurrColor][r][c]->isUncovered) continue;
        ClickTile(r, c);
        ++clicks;
        // The uncover animation ends before the next line can start: the board takes no hold
        // while a tile's special cover plays.
        int frames = 0;
        do {
          Frame();
        } while (game->Logic->CountSpecialCovers != 0 && ++frames < 18);
      }
  if (game->State == TMainGame::kGame) Frames(20);
  ASSERT_EQ(game->State, TMainGame::kWin);
  EXPECT_EQ(level->Mistakes, 0);
  EXPECT_EQ(level->StarsLost, 0);
  EXPECT_EQ(level->Score, clicks);
  Frames(25);
  EXPECT_TRUE(game->isPopUp(SummaryPopUp()));

  // The tiles are drawn again as the summary finds them (the displayer leaves the board to the
  // summary's picture).
  game->DisplayerTiles->Enable();
  platform::Cls();
  game->DrawScreen();
  const platform::Pixmap shot = platform::ReadPixels();
  ASSERT_EQ(shot.width, 1280);
  if (out)
    platform::SaveJpeg(shot, platform::FromUtf8(std::string(out) + "/won.jpg"), 92);

  // Each coloured cell shows its own colour (the nearest of the level's colours), each empty cell
  // no colour of the level: the dots and crosses have faded away.
  const float k = 1280.0f / 1920.0f;
  int checked = 0;
  for (int r = 0; r < level->Rows; ++r)
    for (int c = 0; c < level->Cols; ++c) {
      const Ref<TDurezezTile> t = level->Tile[0][r][c];
      const float size = static_cast<float>(t->Width());
      const uint32_t px = shot.pixels[static_cast<size_t>(std::lround((t->y + size * 0.7f) * k)) * shot.width +
                                      static_cast<size_t>(std::lround((t->x + size * 0.5f) * k))];
      int nearest = 0;
      double best = 1e18;
      for (int p : palette) {
        const Ref<TRGB> rgb = GetPaletteRGB(p - 1);
        // The tile picture is a little darker than white where sampled.
        const double d = std::pow(Channel(px, 16) - rgb->r * 0.85, 2) + std::pow(Channel(px, 8) - rgb->g * 0.85, 2) +
                         std::pow(Channel(px, 0) - rgb->b * 0.85, 2);
        if (d < best) best = d, nearest = p;
      }
      SCOPED_TRACE(testing::Message() << "cell " << r << ", " << c);
      if (cells[r][c] != 0) {
        EXPECT_EQ(nearest, cells[r][c]);
        EXPECT_LT(best, 30.0 * 30.0 * 3);
        ++checked;
      } else {
        EXPECT_GT(best, 30.0 * 30.0 * 3);
      }
    }
  EXPECT_EQ(checked, clicks);
}

TEST_F(ScreenTest, EveryShippedBoardAndItsCluesStayClearOfThePanels) {
  struct Rect {
    float x1, y1, x2, y2;
    bool Meets(const Rect& o) const { return x1 < o.x2 && o.x1 < x2 && y1 < o.y2 && o.y1 < y2; }
  };
  auto rectOf = [](const Ref<TAppObj>& o) {
    const Ref<TUIImage> image = Cast<TUIImage>(o);
    const float w = image && image->Image ? static_cast<float>(AppImageWidth(image->Image)) : o->Dim->w;
    const float h = image && image->Image ? static_cast<float>(AppImageHeight(image->Image)) : o->Dim->h;
    return Rect{o->x, o->y, o->x + w, o->y + h};
  };
  game->CalculateChildren();
  const Rect side = rectOf(game->FindObject(u"SidePanel"));
  EXPECT_GT(side.x2 - side.x1, 300);
  std::vector<Rect> tutorial;
  for (const char16_t* name : {u"But_Prev", u"But_Skip", u"But_Next"}) tutorial.push_back(rectOf(game->FindObject(name)));

  int levels = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(testsupport::DataFolder()) + "/MainGame/Levels")) {
    const std::string file = entry.path().filename().string();
    Ref<TDurezezLevel> l = LoadDurezezLevel(platform::FromUtf8(entry.path().string()));
    ASSERT_TRUE(l) << file;
    game->SetLevel(l);
    const Rect board{l->CurrX - static_cast<float>(l->NumbersWidth()), l->CurrY - static_cast<float>(l->NumbersHeight()),
                     l->CurrX + l->Width, l->CurrY + l->Height};
    EXPECT_GE(board.x1, 0) << file;
    EXPECT_GE(board.y1, 0) << file;
    EXPECT_LE(board.y2, 1080) << file;
    EXPECT_FALSE(board.Meets(side)) << file;
    if (file.rfind("Tutorial", 0) == 0) {
      for (const Rect& b : tutorial) EXPECT_FALSE(board.Meets(b)) << file;
    }
    game->SetLevel(nullptr);
    l->Free();
    ++levels;
  }
  EXPECT_EQ(levels, 104);
}

}  // namespace
}  // namespace maingametest
