// Pictures decoded ahead on worker threads: what is taken is what the file decodes to, in the
// order the renderer keeps; a file not asked for, one that does not decode, one forgotten and a
// stream URL are loaded the ordinary way; the requests held stay bounded. Textures made from such
// pixels draw, read back and take writes like any other, and a large texture let go is made again
// for the next picture of its size without showing what it held.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <png.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/DecodeAhead.h"
#include "platform/Display.h"
#include "platform/Draw.h"
#include "platform/Image.h"
#include "platform/ImageDecode.h"
#include "platform/Texture.h"
#include "support/TempDir.h"
#include "tests/platform/media/Fixtures.h"

using namespace platform;

namespace {

// A w x h RGBA PNG whose pixels all differ, with soft alpha.
std::string PatternPng(int w, int h, int seed) {
  mediatest::PngSpec spec;
  spec.width = w;
  spec.height = h;
  spec.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
  for (int y = 0; y < h; ++y) {
    std::vector<uint16_t> row;
    for (int x = 0; x < w; ++x)
      for (int v : {(x * 7 + seed) % 256, (y * 11 + seed * 3) % 256, (x * y + seed) % 256, 40 + (x + y + seed) % 216})
        row.push_back(static_cast<uint16_t>(v));
    spec.rows.push_back(row);
  }
  return mediatest::WritePng(spec);
}

class DecodeAheadTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetHeadlessDisplay(true);
    ASSERT_TRUE(OpenDisplay(64, 64));
    ResetDrawState();
  }
  void TearDown() override {
    for (const String& path : asked_) ForgetDecodedAhead(path);
    FinishDecodingAhead();
  }
  String Picture(const std::string& name, int w, int h, int seed) {
    const String path = FromUtf8(dir_.Write(name, PatternPng(w, h, seed)));
    asked_.push_back(path);
    return path;
  }

  testsupport::TempDir dir_;
  std::vector<String> asked_;
};

TEST_F(DecodeAheadTest, APictureAskedForAheadIsTakenOnceAsItsFileDecodes) {
  const String path = Picture("a.png", 37, 23, 1);
  const int64_t taken = DecodedAheadTaken();
  DecodeAhead(path);
  DecodeAhead(path);  // asked again: still one request
  EXPECT_EQ(DecodedAheadCount(), 1u);
  FinishDecodingAhead();
  ReadyPixels ready;
  ASSERT_TRUE(TakeDecodedAhead(path, ready));
  const Pixmap file = LoadImageFile(path);
  EXPECT_FALSE(ready.redFirst);  // SDL's own renderer keeps the pixmap's order
  EXPECT_FALSE(ready.opaque);
  EXPECT_EQ(ready.pixels.width, 37);
  EXPECT_EQ(ready.pixels.height, 23);
  EXPECT_TRUE(ready.pixels.pixels == file.pixels);
  EXPECT_EQ(DecodedAheadTaken(), taken + 1);
  // Taken: the next load is an ordinary one.
  EXPECT_FALSE(TakeDecodedAhead(path, ready));
  EXPECT_EQ(DecodedAheadCount(), 0u);
}

TEST_F(DecodeAheadTest, WhatWasNotAskedForFailedOrWasForgottenIsNotTaken) {
  const String never = Picture("never.png", 4, 4, 2);
  const String broken = FromUtf8(dir_.Write("broken.png", PatternPng(8, 8, 3).substr(0, 40)));
  const String missing = FromUtf8(dir_.File("missing.png"));
  const String dropped = Picture("dropped.png", 4, 4, 4);
  asked_.insert(asked_.end(), {broken, missing});
  for (const String& path : {broken, missing, dropped}) DecodeAhead(path);
  ForgetDecodedAhead(dropped);
  // A stream is never decoded ahead.
  DecodeAhead(u"zip::" + FromUtf8(dir_.File("x.zip")) + u"//a.png");
  FinishDecodingAhead();
  ReadyPixels ready;
  for (const String& path : {never, broken, missing, dropped}) {
    SCOPED_TRACE(ToUtf8(path));
    EXPECT_FALSE(TakeDecodedAhead(path, ready));
  }
  EXPECT_EQ(DecodedAheadCount(), 0u);
}

TEST_F(DecodeAheadTest, NoMoreThanTheBoundAreHeld) {
  std::vector<String> paths;
  for (size_t i = 0; i < kMaxDecodedAhead + 3; ++i)
    paths.push_back(Picture("p" + std::to_string(i) + ".png", 6, 6, static_cast<int>(i)));
  for (const String& path : paths) DecodeAhead(path);
  EXPECT_EQ(DecodedAheadCount(), kMaxDecodedAhead);
  FinishDecodingAhead();
  ReadyPixels ready;
  int taken = 0;
  for (const String& path : paths) taken += TakeDecodedAhead(path, ready) ? 1 : 0;
  EXPECT_EQ(taken, static_cast<int>(kMaxDecodedAhead));
}

// The same picture made from a pixmap and from ready pixels in either order draws the same frame,
// turned and tinted, reads back as the pixmap and takes a write the same.
TEST_F(DecodeAheadTest, ReadyPixelsInEitherOrderMakeTheSameTexture) {
  const Pixmap picture = LoadImageFile(Picture("p.png", 12, 9, 5));
  ASSERT_FALSE(picture.Empty());
  auto frame = [](const Ref<Image>& image) {
    SetClsColor(30, 60, 90);
    Cls();
    SetColor(255, 180, 120);
    SetRotation(20);
    SetScale(3, 2.5f);
    DrawImage(image, 20, 15);
    ResetDrawState();
    FlushDrawing();
    return ReadPixels();
  };
  const Ref<Image> plain = Image::Create(picture, 0);
  const Pixmap want = frame(plain);
  const std::vector<uint32_t> block(6, 0x80FF00FFu);
  plain->FrameTexture(0).Write(2, 3, 3, 2, block.data());
  for (bool redFirst : {false, true}) {
    SCOPED_TRACE(redFirst ? "red first" : "as the pixmap");
    const Ref<Image> ready = Image::Create(MakeReadyPixels(picture, redFirst), 0);
    ASSERT_TRUE(ready);
    EXPECT_TRUE(frame(ready).pixels == want.pixels);
    EXPECT_TRUE(ready->GetPixmap().pixels == picture.pixels);
    ready->FrameTexture(0).Write(2, 3, 3, 2, block.data());
    EXPECT_TRUE(ready->GetPixmap().pixels == plain->GetPixmap().pixels);
  }
}

// On a real window's GL renderer, which keeps red first, the pixels asked for ahead come red first,
// and a texture made from them draws, reads back and takes writes as the pixmap's own does.
TEST_F(DecodeAheadTest, OnTheWindowsRendererPixelsComeRedFirstAndDrawTheSame) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  // The GL driver stays loaded for the leak checker (see the window tests of the display).
  dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
  SetHeadlessDisplay(false);
  ASSERT_TRUE(OpenDisplay(64, 64)) << "no window";
  ResetDrawState();
  if (!DisplayStoresRedFirst()) {
    ShutdownDisplay();
    GTEST_SKIP() << "the window's renderer is " << DisplayRendererName();
  }
  const String path = Picture("w.png", 12, 9, 6);
  DecodeAhead(path);
  FinishDecodingAhead();
  ReadyPixels ready;
  ASSERT_TRUE(TakeDecodedAhead(path, ready));
  EXPECT_TRUE(ready.redFirst);
  const Pixmap picture = LoadImageFile(path);
  auto frame = [](const Ref<Image>& image) {
    SetClsColor(30, 60, 90);
    Cls();
    SetColor(255, 180, 120);
    SetScale(3, 2);
    DrawImage(image, 20, 15);
    ResetDrawState();
    FlushDrawing();
    return ReadPixels();
  };
  const Ref<Image> plain = Image::Create(picture, 0);
  const Ref<Image> fast = Image::Create(std::move(ready), 0);
  EXPECT_TRUE(frame(fast).pixels == frame(plain).pixels);
  EXPECT_TRUE(fast->GetPixmap().pixels == picture.pixels);
  const std::vector<uint32_t> block(6, 0x80FF00FFu);
  plain->FrameTexture(0).Write(2, 3, 3, 2, block.data());
  fast->FrameTexture(0).Write(2, 3, 3, 2, block.data());
  EXPECT_TRUE(fast->GetPixmap().pixels == plain->GetPixmap().pixels);
  ShutdownDisplay();
}

// A megabyte picture let go and another of its size made: the second shows its own pixels, and
// the texture kept between them still counts until it is made again.
TEST_F(DecodeAheadTest, ALargeTextureLetGoIsMadeAgainWithTheNextPicturesPixels) {
  const int64_t bytes = Texture::LiveBytes();
  Pixmap red(512, 512, Argb(255, 255, 0, 0)), green(512, 512, Argb(255, 0, 255, 0));
  Ref<Image> first = Image::Create(red, 0);
  EXPECT_EQ(Texture::LiveBytes() - bytes, 512 * 512 * 4);
  first = nullptr;
  EXPECT_EQ(Texture::LiveBytes() - bytes, 512 * 512 * 4);
  const Ref<Image> second = Image::Create(green, 0);
  EXPECT_EQ(Texture::LiveBytes() - bytes, 512 * 512 * 4);
  SetScale(0.1f, 0.1f);
  DrawImage(second, 0, 0);
  ResetDrawState();
  FlushDrawing();
  const Pixmap f = ReadPixels();
  EXPECT_EQ(f.At(10, 10) & 0xFFFFFFu, 0x00FF00u);
  EXPECT_TRUE(second->GetPixmap().pixels == green.pixels);
}

}  // namespace
