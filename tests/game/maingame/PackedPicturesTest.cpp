// The board's pictures on one texture: a shipped 25 x 25 four-colour level in its GAME state, the
// pointer over a tile so its lines light up, gives the same frame byte for byte as the same screen
// drawing every picture from its own texture, at the workbench's size and in a smaller window, and
// it takes fewer renderer calls. The side panel's small pictures share a texture of their own, each
// on the texels its file gives.
#include "game/maingame/MainGameFixture.h"

#include "engine/core/system/DeltaTime.h"
#include "engine/presentation/ui/UIImage.h"
#include "game/durezez/DurezezCover.h"
#include "game/durezez/DurezezNumber.h"
#include "platform/ImageDecode.h"

namespace maingametest {
namespace {

class PackedPicturesTest : public MainGameFixture {
protected:
  void TearDown() override {
    MainGameFixture::TearDown();
    DurezezSettings::isPacking = 1;
  }

  struct Shot {
    platform::Pixmap pixels;
    int64_t batches = 0;
  };

  // The screen made again with the pictures packed or not, the level played to its GAME state.
  Shot Play(int packing, int width) {
    MainGameFixture::TearDown();
    DurezezSettings::isPacking = packing;
    displayWidth_ = width;
    MainGameFixture::SetUp();
    // The covers' pulse is shared by every board, and the frame factor follows the clock of
    // whatever ran before: each run starts both from rest.
    TDurezezTileCover::CoverPulse = TDurezezTileCover::CoverPulseTarget = 0;
    ResetDeltaTime();
    level = LoadDurezezLevel(BaseDir + u"MainGame/Levels/Level-20-3.ml");
    EXPECT_TRUE(level && level->Rows == 25 && level->LayerCount() == 4);
    if (!level) return {};
    GetProfileSeams().SetLevel(level);
    MainLoop::SetCurrScreen(game);
    game->Start();
    game->Prepare();
    RunUntilState(TMainGame::kGame);
    EXPECT_EQ(game->State, TMainGame::kGame);
    PointAtTile(12, 12);
    Frames(30);
    Shot shot;
    platform::Cls();
    const int64_t before = platform::DrawBatchesFlushed();
    game->DrawScreen();
    platform::FlushDrawing();
    shot.batches = platform::DrawBatchesFlushed() - before;
    shot.pixels = platform::ReadPixels();
    return shot;
  }
};

TEST_F(PackedPicturesTest, TheBoardDrawsTheSameFrameFromOneTextureAsFromEachPicturesOwn) {
  for (int width : {1920, 1280}) {
    SCOPED_TRACE(testing::Message() << "window " << width);
    const Shot own = Play(0, width);
    const Shot packed = Play(1, width);
    // Every tile, mark and clue of every set and size shares one texture; the crosses share another.
    const Ref<TDurezezLogic>& logic = game->Logic;
    ASSERT_FALSE(logic->TileImg.empty());
    const Ref<TAppTexture> page = logic->TileImg[0][0]->Texture;
    for (const auto* sets : {&logic->TileImg, &logic->XImg, &logic->DotImg, &logic->EmptyImg})
      for (const auto& set : *sets)
        for (const Ref<TAppImage>& image : set) EXPECT_EQ(image->Texture, page);
    for (const auto& shade : logic->NumberImg)
      for (const auto& set : shade)
        for (const auto& size : set)
          for (const Ref<TAppImage>& image : size) EXPECT_EQ(image->Texture, page);
    const Ref<TAppTexture> crosses = TDurezezNumberCover_Done::DoneCrossImages[0][0]->Texture;
    for (const auto& pair : TDurezezNumberCover_Done::DoneCrossImages)
      for (const Ref<TAppImage>& image : pair) EXPECT_EQ(image->Texture, crosses);

    ASSERT_EQ(packed.pixels.width, own.pixels.width);
    ASSERT_EQ(packed.pixels.pixels.size(), own.pixels.pixels.size());
    size_t differ = 0;
    for (size_t i = 0; i < own.pixels.pixels.size(); ++i) differ += own.pixels.pixels[i] != packed.pixels.pixels[i];
    EXPECT_EQ(differ, 0u) << "pixels differ from the frame drawn from each picture's own texture";
    EXPECT_LT(packed.batches, own.batches);
  }
}

// The screen's image widgets whose picture comes from its "Panels/" folder.
std::vector<Ref<TUIImage>> PanelWidgets(TAppObj& parent) {
  std::vector<Ref<TUIImage>> found;
  for (const Ref<TAppObj>& child : parent.Children) {
    if (const Ref<TUIImage> widget = Cast<TUIImage>(child); widget && widget->LoadedUrl.starts_with(u"Panels/"))
      found.push_back(widget);
    for (const Ref<TUIImage>& below : PanelWidgets(*child)) found.push_back(below);
  }
  return found;
}

TEST_F(PackedPicturesTest, ThePanelsSmallPicturesLieOnOneTextureOnTheTexelsTheirFilesGive) {
  const Shot own = Play(0, 1920);
  std::vector<Ref<TUIImage>> widgets = PanelWidgets(*game);
  for (const Ref<TUIImage>& widget : widgets) {
    ASSERT_TRUE(widget->Image && widget->Image->Texture);
    EXPECT_TRUE(widget->Image->DrawsWhole()) << platform::ToUtf8(widget->LoadedUrl);
  }
  const Shot packed = Play(1, 1920);
  widgets = PanelWidgets(*game);
  ASSERT_GT(widgets.size(), 20u);
  Ref<TAppTexture> page;
  platform::Pixmap texels;
  for (const Ref<TUIImage>& widget : widgets) {
    SCOPED_TRACE(platform::ToUtf8(widget->LoadedUrl));
    const Ref<TAppImage>& image = widget->Image;
    ASSERT_TRUE(image && image->Texture && image->Texture->Img);
    const platform::Pixmap file = platform::LoadImageFile(ExpandPath(widget->Url));
    ASSERT_FALSE(file.Empty());
    // The backdrop, as tall as the panel, keeps its own texture.
    if (file.height > 512) {
      EXPECT_TRUE(image->DrawsWhole());
      continue;
    }
    if (!page) {
      page = image->Texture;
      texels = page->Img->GetPixmap(0);
    }
    EXPECT_EQ(image->Texture, page);
    ASSERT_EQ(image->w, file.width);
    ASSERT_EQ(image->h, file.height);
    size_t differ = 0;
    for (int y = 0; y < file.height; ++y)
      for (int x = 0; x < file.width; ++x) differ += texels.At(image->x + x, image->y + y) != file.At(x, y);
    EXPECT_EQ(differ, 0u) << "texels differ from the picture's file";
  }
  ASSERT_TRUE(page);
  EXPECT_NE(page, game->Logic->TileImg[0][0]->Texture);
  // The frames themselves are held byte for byte by the board's check above.
  EXPECT_LT(packed.batches, own.batches);
}

// The hovered column's and row's white backs lie on one texture of their own, with their handles;
// the frames with them are held byte for byte by the board's check above.
TEST_F(PackedPicturesTest, TheHoveredLinesBacksLieOnOneTexture) {
  const Shot own = Play(0, 1920);
  const Shot packed = Play(1, 1920);
  const std::array<Ref<TAppImage>, 2>& backs = TDurezezNumberLine::LineBackImages;
  ASSERT_TRUE(backs[0] && backs[1]);
  EXPECT_EQ(backs[0]->Texture, backs[1]->Texture);
  EXPECT_NE(backs[0]->Texture, game->Logic->TileImg[0][0]->Texture);
  EXPECT_EQ(AppImageWidth(backs[0]), 1);
  EXPECT_EQ(AppImageHeight(backs[1]), 1);
  EXPECT_EQ(backs[0]->Handle_Y, 128);
  EXPECT_EQ(backs[1]->Handle_X, 128);
  EXPECT_LT(packed.batches, own.batches);
}

}  // namespace
}  // namespace maingametest
