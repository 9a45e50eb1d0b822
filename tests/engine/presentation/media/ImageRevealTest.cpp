// Partial reveals of images, checked against the recorded drawing calls.
#include <gtest/gtest.h>

#include "engine/presentation/media/ImageHelpers.h"
#include "platform/DrawRecorder.h"
#include "tests/engine/presentation/media/MediaFixture.h"

using mediatest::Bmp;
using platform::DrawOp;

namespace {

// Drawing state is global to the platform and outlives a test, so it is reset before and after
// each one. The base SetUp() runs first and the base TearDown() last, so the files and resets here
// fall within the temporary folders.
class ImageRevealTest : public mediatest::MediaFixture {
protected:
  void SetUp() override {
    MediaFixture::SetUp();
    platform::ResetDrawState();
    Write("gfx/sheet.bmp", Bmp(32, 32));
    // A text atlas starts with a count, then gives name, x, y, width and height on five lines per
    // image. Here star is 10 x 12 at (2, 4).
    Write("gfx/sheet.txt", "1\nstar\n2\n4\n10\n12\n");
    Write("gfx/tile.bmp", Bmp(8, 6));
  }
  void TearDown() override {
    platform::ResetDrawState();
    MediaFixture::TearDown();
  }
};

TEST_F(ImageRevealTest, EachKindDrawsItsPartInPlace) {
  Ref<TAppImage> star = LoadAppImage(PathOf("gfx/sheet.bmp") + u"|star");  // 10 x 12 at 2, 4
  Ref<TAppImage> tile = LoadAppImage(PathOf("gfx/tile.bmp"));                 // the whole 8 x 6 picture
  ASSERT_TRUE(star && tile);
  star->SetHandle(5, 6);
  tile->SetHandle(2, 1);
  struct Row {
    Ref<TAppImage> image;
    int kind;
    float per;
    std::vector<float> args;  // target x, y, w, h, source x, y, w, h, handle x, y
  };
  // Kinds 0 and 1 keep the left and the top part, 2 and 3 the right and the bottom. The target
  // stays at (100, 50), and the handle moves instead. For star with kind 2 at 0.5, 10 * 0.5 = 5
  // columns show and 5 are skipped: source x is 2 + 5 = 7 and handle x is 5 - 5 = 0, which puts
  // the part 5 further right, where it sits in the whole image.
  const Row rows[] = {
      {star, 0, 0.5f, {100, 50, 5, 12, 2, 4, 5, 12, 5, 6}},
      {star, 1, 0.25f, {100, 50, 10, 3, 2, 4, 10, 3, 5, 6}},
      {star, 2, 0.5f, {100, 50, 5, 12, 7, 4, 5, 12, 0, 6}},
      {star, 3, 0.25f, {100, 50, 10, 3, 2, 13, 10, 3, 5, -3}},
      {star, 0, 1.5f, {100, 50, 10, 12, 2, 4, 10, 12, 5, 6}},  // never more than the whole
      {tile, 2, 0.25f, {100, 50, 2, 6, 6, 0, 2, 6, -4, 1}},
      {tile, 3, 0.5f, {100, 50, 8, 3, 0, 3, 8, 3, 2, -2}},
  };
  for (const Row& r : rows) {
    platform::DrawRecorder rec;
    DrawImageReveal(r.image, 100, 50, r.per, r.kind);
    ASSERT_EQ(rec.Calls().size(), 1u) << r.kind;
    const platform::DrawCall& call = rec.Calls()[0];
    EXPECT_EQ(call.op, DrawOp::SubImage);
    EXPECT_EQ(call.image, r.image->Texture->Img);
    EXPECT_EQ(call.args, r.args) << "kind " << r.kind << " per " << r.per;
  }
}

TEST_F(ImageRevealTest, NothingToRevealDrawsNothing) {
  Ref<TAppImage> tile = LoadAppImage(PathOf("gfx/tile.bmp"));
  Ref<TAppImage> later = LoadAppImage(PathOf("gfx/sheet.bmp"), -1, 1);  // no pixels yet
  ASSERT_TRUE(tile && later);
  platform::DrawRecorder rec;
  // One call for each reason to draw nothing: no image, no pixels, a share of zero, a negative
  // share, and a kind outside 0 to 3.
  DrawImageReveal(nullptr, 0, 0, 0.5f, 0);
  DrawImageReveal(later, 0, 0, 0.5f, 0);
  DrawImageReveal(tile, 0, 0, 0, 0);
  DrawImageReveal(tile, 0, 0, -1, 2);
  DrawImageReveal(tile, 0, 0, 0.5f, 4);
  EXPECT_TRUE(rec.Calls().empty());
}

TEST_F(ImageRevealTest, TheDrawScaleAppliesOnTopAndTheDrawingScaleIsKept) {
  Ref<TAppImage> tile = LoadAppImage(PathOf("gfx/tile.bmp"), -1, 0, 2.0f, 0.5f);
  ASSERT_TRUE(tile);
  platform::SetScale(1.5f, 1);
  platform::DrawRecorder rec;
  DrawImageReveal(tile, 0, 0, 0.5f, 1);
  ASSERT_EQ(rec.Calls().size(), 1u);
  // The image's factors multiply the current scale: 1.5 * 2 = 3 across and 1 * 0.5 = 0.5 down.
  // Reading the scale back afterwards must give 1.5 and 1 again.
  EXPECT_FLOAT_EQ(rec.Calls()[0].state.scaleX, 3.0f);
  EXPECT_FLOAT_EQ(rec.Calls()[0].state.scaleY, 0.5f);
  float sx, sy;
  platform::GetScale(sx, sy);
  EXPECT_FLOAT_EQ(sx, 1.5f);
  EXPECT_FLOAT_EQ(sy, 1.0f);
}

}  // namespace
