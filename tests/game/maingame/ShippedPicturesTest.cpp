// The shipped pictures of the board objects load through the engine's own readers: the refusal
// sign, a colour dot and a hammer for each tile size, and the coin strip's frames with their
// handles at their centres.
#include <gtest/gtest.h>

#include "engine/core/datafiles/Folders.h"
#include "game/maingame/BoardDisplayers.h"
#include "game/maingame/Captions.h"
#include "support/BuildPaths.h"

namespace {

TEST(ShippedPictures, TheBoardObjectsFindEveryPictureTheyDraw) {
  const String saved = BaseDir;
  BaseDir = platform::FromUtf8(testsupport::DataFolder()) + u"/";
  Ref<TDisplayer_Tiles> tiles = New<TDisplayer_Tiles>();
  tiles->OnSetup();
  TCashCaption::Setup();
  BaseDir = saved;

  ASSERT_TRUE(tiles->NoImage);
  EXPECT_EQ(tiles->NoImage->GetWidth(), 64);
  const int pixels[kDurezezTileSizes] = {24, 30, 36, 44, 52, 62, 72};
  for (size_t kind = 0; kind < 2; ++kind)
    for (size_t k = 0; k < kDurezezTileSizes; ++k) {
      const Ref<TAppImage>& icon = TDisplayer_Tiles::CursorIcons[kind][k];
      ASSERT_TRUE(icon) << kind << " " << k;
      EXPECT_EQ(icon->GetWidth(), pixels[k]);
      EXPECT_EQ(icon->GetHeight(), pixels[k]);
    }
  ASSERT_GE(TCashCaption::CoinFrames.size(), 21u);
  for (const Ref<TAppImage>& coin : TCashCaption::CoinFrames) {
    EXPECT_EQ(coin->GetWidth(), 48);
    EXPECT_EQ(coin->GetHandleX(), 24);
    EXPECT_EQ(coin->GetHandleY(), 24);
  }
  for (auto& icons : TDisplayer_Tiles::CursorIcons) icons.fill(nullptr);
  TCashCaption::CoinFrames.clear();
}

}  // namespace
