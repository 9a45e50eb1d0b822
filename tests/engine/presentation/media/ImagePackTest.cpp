// Pictures packed onto one texture: they draw what their own textures drew, turned, scaled and
// tinted, on the headless renderer and on a real window's; what cannot move stays as it was.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/presentation/media/AppImage.h"
#include "platform/Display.h"
#include "platform/Draw.h"
#include "tests/engine/presentation/media/MediaFixture.h"

using mediatest::Bmp;
using mediatest::MediaFixture;

namespace {

constexpr int kWidth = 160, kHeight = 120;

// A w x h 32-bit BMP whose pixels all differ, with soft alpha, so that any texel read from
// beside a picture's edge shows.
std::string PatternBmp(int w, int h, int seed) {
  std::string s = Bmp(w, h);
  for (int row = 0; row < h; ++row)
    for (int col = 0; col < w; ++col) {
      // Rows are stored bottom up.
      const size_t at = 54 + 4 * (static_cast<size_t>(h - 1 - row) * w + col);
      const int v[4] = {(col * 70 + seed * 40) % 256, (row * 50 + seed * 90) % 256, (col * row * 13 + seed) % 256,
                        55 + (col * 31 + row * 17 + seed * 7) % 201};  // blue, green, red, alpha
      for (int k = 0; k < 4; ++k) s[at + k] = static_cast<char>(v[k]);
    }
  return s;
}

class ImagePackTest : public MediaFixture {
protected:
  std::vector<Ref<TAppImage>> LoadPictures() {
    std::vector<Ref<TAppImage>> images;
    const int sizes[][2] = {{7, 9}, {12, 5}, {9, 9}};
    for (int i = 0; i < 3; ++i) {
      const std::string name = "gfx/p" + std::to_string(i) + ".bmp";
      Write(name, PatternBmp(sizes[i][0], sizes[i][1], i));
      images.push_back(LoadAppImage(PathOf(name)));
    }
    images[1]->MidHandle();
    images[2]->SetHandle(2, 3);
    images[2]->SetDrawScale(1.5f, 0.75f);
    return images;
  }

  // Each picture under a handful of transforms, smoothly scaled where it is not drawn whole.
  static platform::Pixmap DrawAll(const std::vector<Ref<TAppImage>>& images) {
    platform::ResetDrawState();
    platform::SetClsColor(30, 40, 50);
    platform::Cls();
    struct Place {
      float x, y, scaleX, scaleY, turn, alpha;
      int blend;
    };
    const Place places[] = {{10, 10, 1, 1, 0, 1, 1},          {40.3f, 12.6f, 2.7f, 1.9f, 0, 1, 1},
                            {90, 20, 0.6f, 0.6f, 33, 1, 1},   {120.5f, 30, -1.3f, 1.3f, 0, 0.5f, 2},
                            {20, 60, 3.1f, 3.1f, -71, 0.8f, 1}};
    for (size_t i = 0; i < images.size(); ++i)
      for (const Place& p : places) {
        platform::SetScale(p.scaleX, p.scaleY);
        platform::SetRotation(p.turn);
        platform::SetAlpha(p.alpha);
        platform::SetBlend(p.blend);
        platform::SetColor(255, 200 - 50 * static_cast<int>(i), 255);
        images[i]->Draw(p.x + 5.0f * static_cast<float>(i), p.y + 30.0f * static_cast<float>(i));
      }
    platform::FlushDrawing();
    return platform::ReadPixels();
  }

  // `tolerance`: how far a channel may differ. A GL rasteriser rounds the texture coordinates of
  // a smoothly scaled picture in its own steps, and the page's coordinates are not the picture's.
  void ExpectPackedDrawLikeTheirOwn(int tolerance) {
    std::vector<Ref<TAppImage>> images = LoadPictures();
    const platform::Pixmap own = DrawAll(images);
    const std::vector<Ref<TAppImage>> packed = PackAppImages(images);
    ASSERT_EQ(packed.size(), images.size());
    for (const Ref<TAppImage>& image : packed) ASSERT_EQ(image->Texture, packed[0]->Texture);
    const platform::Pixmap shared = DrawAll(packed);
    ASSERT_EQ(shared.pixels.size(), own.pixels.size());
    size_t differ = 0;
    for (size_t i = 0; i < own.pixels.size(); ++i)
      for (int shift = 0; shift < 32; shift += 8) {
        const int a = static_cast<int>(own.pixels[i] >> shift & 0xFF), b = static_cast<int>(shared.pixels[i] >> shift & 0xFF);
        if (std::abs(a - b) > tolerance) {
          ++differ;
          break;
        }
      }
    EXPECT_EQ(differ, 0u) << "pixels differ from the pictures' own textures by more than " << tolerance;
  }
};

TEST_F(ImagePackTest, PackedPicturesDrawWhatTheirOwnTexturesDrewOnTheHeadlessRenderer) {
  platform::SetHeadlessDisplay(true);
  ASSERT_TRUE(platform::OpenDisplay(kWidth, kHeight));
  ExpectPackedDrawLikeTheirOwn(0);
}

TEST_F(ImagePackTest, PackedPicturesDrawWhatTheirOwnTexturesDrewOnTheWindowsRenderer) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  // The GL driver stays loaded for the leak checker (see the window tests of the display).
  dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
  platform::SetHeadlessDisplay(false);
  ASSERT_TRUE(platform::OpenDisplay(kWidth, kHeight)) << "no window";
  ExpectPackedDrawLikeTheirOwn(1);
  platform::ShutdownDisplay();
}

TEST_F(ImagePackTest, WhatCannotMoveStaysAndWhatMovedGivesUpItsPixels) {
  std::vector<Ref<TAppImage>> images = LoadPictures();
  Write("gfx/sheet.bmp", Bmp(32, 32));
  Write("gfx/sheet.txt", "1\nstar\n2\n4\n10\n12\n");
  Write("gfx/later.bmp", Bmp(4, 4));
  const Ref<TAppImage> cut = LoadAppImage(PathOf("gfx/sheet.bmp") + u"|star");
  const Ref<TAppImage> later = LoadAppImage(PathOf("gfx/later.bmp"), -1, 1);  // not loaded yet
  const Ref<TAppImage> alsoFirst = LoadAppImage(PathOf("gfx/p0.bmp"));         // draws from p0's pixels too
  ASSERT_TRUE(cut && later && alsoFirst);
  images.insert(images.begin() + 1, {nullptr, cut, later});
  const std::vector<Ref<TAppImage>> packed = PackAppImages(images);
  ASSERT_EQ(packed.size(), images.size());
  EXPECT_FALSE(packed[1]);
  EXPECT_EQ(packed[2], cut);
  EXPECT_EQ(packed[3], later);
  const struct {
    size_t at;
    int w, h;
  } moved[] = {{0, 7, 9}, {4, 12, 5}, {5, 9, 9}};
  for (const auto& m : moved) {
    const Ref<TAppImage>& from = images[m.at];
    const Ref<TAppImage>& to = packed[m.at];
    ASSERT_NE(to, from);
    EXPECT_EQ(to->Texture, packed[0]->Texture);
    EXPECT_EQ(to->isSingle, 0);
    EXPECT_EQ(to->w, m.w);
    EXPECT_EQ(to->h, m.h);
    EXPECT_EQ(to->Handle_X, from->Handle_X);
    EXPECT_EQ(to->Handle_Y, from->Handle_Y);
    EXPECT_EQ(to->isMidHandled, from->isMidHandled);
    EXPECT_EQ(to->DrawScaleX, from->DrawScaleX);
    EXPECT_EQ(to->Url, from->Url);
  }
  // The pictures moved let go of their pixels, unless another image still draws from them.
  EXPECT_TRUE(images[0]->Texture->Img);
  EXPECT_FALSE(images[4]->Texture->Img);
  EXPECT_FALSE(images[5]->Texture->Img);
  // The page is nobody's file: its images are never freed.
  packed[0]->Free();
  EXPECT_TRUE(packed[0]->Texture->Img);
  // A single picture has nothing to share a texture with.
  const std::vector<Ref<TAppImage>> alone = PackAppImages({alsoFirst});
  EXPECT_EQ(alone[0], alsoFirst);
}

}  // namespace
