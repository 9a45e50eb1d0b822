// The drawing state and the recording backend, without any display.
#include <gtest/gtest.h>

#include "platform/Display.h"
#include "platform/Draw.h"
#include "platform/DrawRecorder.h"
#include "platform/Image.h"

using namespace platform;

namespace {

// Drawing state is shared by the free functions and outlives a single test, so each test here
// starts with no display open and the state at its defaults.
class DrawingState : public ::testing::Test {
protected:
  void SetUp() override {
    ShutdownDisplay();
    ResetDrawState();
  }
};

TEST_F(DrawingState, EverySettingReadsBackAsSet) {
  SetColor(12, 300, -5);
  // This and the other fractions used here are exact in binary floating point, so the read-backs
  // can be compared with plain equality.
  SetAlpha(0.25f);
  SetBlend(kShadeBlend);
  SetRotation(-33.5f);
  SetScale(-2, 0.5f);
  SetOrigin(7.5f, -3);
  SetViewport(1, 2, 30, 40);
  SetVirtualResolution(1920, 1080);
  SetClsColor(9, 8, 7);
  SetLineWidth(4);
  Ref<Font> font = Font::BuiltIn();
  SetFont(font);

  int r, g, b;
  GetColor(r, g, b);
  EXPECT_EQ(r, 12);
  EXPECT_EQ(g, 300);  // kept as given; clamped only when drawn
  EXPECT_EQ(b, -5);
  EXPECT_EQ(GetAlpha(), 0.25f);
  EXPECT_EQ(GetBlend(), kShadeBlend);
  EXPECT_EQ(GetRotation(), -33.5f);
  float x, y;
  GetScale(x, y);
  EXPECT_EQ(x, -2);
  EXPECT_EQ(y, 0.5f);
  GetOrigin(x, y);
  EXPECT_EQ(x, 7.5f);
  EXPECT_EQ(y, -3);
  int vx, vy, vw, vh;
  GetViewport(vx, vy, vw, vh);
  EXPECT_EQ((Viewport{vx, vy, vw, vh}), (Viewport{1, 2, 30, 40}));
  EXPECT_EQ(VirtualResolutionWidth(), 1920);
  EXPECT_EQ(VirtualResolutionHeight(), 1080);
  GetClsColor(r, g, b);
  // Packs the three single-digit channels into one number, 9 * 100 + 8 * 10 + 7 = 987, so swapped
  // channels fail as well as wrong ones.
  EXPECT_EQ(r * 100 + g * 10 + b, 987);
  EXPECT_EQ(GetLineWidth(), 4);
  EXPECT_EQ(GetFont(), font);

  SetVirtualResolution(0, 600);  // not a resolution: ignored
  EXPECT_EQ(VirtualResolutionWidth(), 1920);

  ResetDrawState();
  const platform::DrawState& s = GetDrawState();
  // White: 3 * 255 = 765.
  EXPECT_EQ(s.red + s.green + s.blue, 765);
  EXPECT_EQ(s.alpha, 1);
  EXPECT_EQ(s.blend, kAlphaBlend);
  // The scale set above gives -2 * 0.5 = -1, so a scale left over from before the reset fails
  // here.
  EXPECT_EQ(s.scaleX * s.scaleY, 1);
  EXPECT_TRUE(s.font.IsNull());
}

TEST_F(DrawingState, RecorderLogsEachCallWithTheStateAtTheCall) {
  Pixmap pixels(8, 4, Argb(255, 1, 2, 3));
  Ref<Image> image = Image::Create(pixels);
  DrawRecorder rec;
  SetColor(10, 20, 30);
  SetAlpha(0.5f);
  DrawRect(1, 2, 3, 4);
  // Changed only after the rectangle was drawn: its entry must still show kAlphaBlend and rotation
  // 0, which proves that the state is copied per call and not read later.
  SetBlend(kLightBlend);
  SetRotation(90);
  SetScale(2, -1);
  SetOrigin(5, 6);
  SetViewport(0, 0, 50, 60);
  DrawImage(image, 7, 8);
  SetLineWidth(3);
  DrawLine(0, 0, 10, 10);
  DrawOval(1, 1, 5, 5);
  DrawText(u"Hi", 4, 5);
  DrawSubImageRect(image, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10);
  Cls();
  Flip();
  EXPECT_TRUE(GrabPixmap(0, 0, 4, 4).Empty());  // nothing to grab without a display

  const auto& calls = rec.Calls();
  // Setters add no entries, while the grab that returned nothing is still logged as the ninth. The
  // assert also keeps the indexing below in range.
  ASSERT_EQ(calls.size(), 9u);
  const DrawOp ops[] = {DrawOp::Rect, DrawOp::Image, DrawOp::Line, DrawOp::Oval, DrawOp::Text,
                        DrawOp::SubImage, DrawOp::Cls, DrawOp::Flip, DrawOp::Grab};
  for (size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(calls[i].op, ops[i]) << DrawOpName(calls[i].op);

  EXPECT_EQ(calls[0].args, (std::vector<float>{1, 2, 3, 4}));
  EXPECT_EQ(calls[0].state.red, 10);
  EXPECT_EQ(calls[0].state.alpha, 0.5f);
  EXPECT_EQ(calls[0].state.blend, kAlphaBlend);
  EXPECT_EQ(calls[0].state.rotation, 0);

  const DrawCall& img = calls[1];
  EXPECT_EQ(img.image, image);
  EXPECT_EQ(img.args, (std::vector<float>{7, 8}));
  EXPECT_EQ(img.state.blend, kLightBlend);
  EXPECT_EQ(img.state.rotation, 90);
  EXPECT_EQ(img.state.scaleX, 2);
  EXPECT_EQ(img.state.scaleY, -1);
  EXPECT_EQ(img.state.originX, 5);
  EXPECT_EQ(img.state.viewport, (Viewport{0, 0, 50, 60}));
  EXPECT_EQ(calls[2].state.lineWidth, 3);
  EXPECT_EQ(calls[4].text, u"Hi");
  // Ten different values in call order, so exchanged source and destination arguments would show;
  // the image is not among them.
  EXPECT_EQ(calls[5].args, (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(DrawingState, NewestRecorderTakesTheCallsAndTheOlderResumes) {
  DrawRecorder outer;
  DrawRect(0, 0, 1, 1);
  {
    // Takes over from outer until the end of this block, where its destruction hands recording
    // back.
    DrawRecorder inner;
    EXPECT_EQ(DrawRecorder::Active(), &inner);
    DrawOval(0, 0, 1, 1);
    EXPECT_EQ(inner.Calls().size(), 1u);
  }
  DrawLine(0, 0, 1, 1);
  // The rectangle and the line; the oval went to inner alone.
  ASSERT_EQ(outer.Calls().size(), 2u);
  EXPECT_EQ(outer.Calls()[1].op, DrawOp::Line);
  outer.Clear();
  EXPECT_TRUE(outer.Calls().empty());
}

TEST_F(DrawingState, TextIsMeasuredInTheCurrentFontOrTheBuiltInOne) {
  // SetUp left the font null, so measuring falls back to the built-in one.
  EXPECT_EQ(TextWidth(u"Hello"), Font::BuiltIn()->TextWidth(u"Hello"));
  EXPECT_EQ(TextHeight(u"a\nb"), Font::BuiltIn()->TextHeight(u"a\nb"));
}

TEST_F(DrawingState, ImagesWorkWithoutADisplay) {
  Pixmap pixels(4, 2, Argb(255, 9, 9, 9));
  Ref<Image> image = Image::Create(pixels, kImageFiltered);
  ASSERT_TRUE(image);
  EXPECT_TRUE(image->Filtered());
  EXPECT_EQ(image->GetPixmap().pixels, pixels.pixels);
  // Moves the handle to half the size: 4 x 2 pixels give (2, 1).
  image->MidHandle();
  EXPECT_EQ(image->HandleX(), 2);
  EXPECT_EQ(image->HandleY(), 1);
  // An empty pixmap gives a null reference, as does the file that cannot be loaded below.
  EXPECT_FALSE(Image::Create(Pixmap()));
  EXPECT_FALSE(Image::Create(pixels, 0)->Filtered());
  // With the flags left out, filtering is on; passing 0 turns it off.
  EXPECT_TRUE(Image::Create(pixels)->Filtered());
  EXPECT_FALSE(Image::Load(u"no such picture.png"));
}

}  // namespace
