// Coin captions on a replaced clock: waiting out the delay, fading in, holding, fading out and
// being dropped at the end, rising two pixels a frame, the coin frames and the size on small tiles.
#include "tests/game/maingame/PlayFixture.h"

using platform::DrawCall;
using platform::DrawRecorder;

namespace playtest {
namespace {

// Draws coin captions through a draw recorder while setting the clock by hand, so alpha, coin
// frame, position and scale can be checked at chosen milliseconds. The fixture lends the shared
// `CoinFrames` strip 21 separate pictures and empties it again after each test. Because each
// picture has its own image, `FrameOf` can turn a recorded draw back into a strip index. A test
// sets `now` and then calls `OnDraw`, which both draws the captions and drops those whose time is
// over.
class CaptionsTest : public PlayFixture {
protected:
  void SetUp() override {
    PlayFixture::SetUp();
    for (int i = 0; i < 21; ++i) coins.push_back(Picture());
    TCashCaption::CoinFrames = coins;
  }
  void TearDown() override {
    TCashCaption::CoinFrames.clear();
    PlayFixture::TearDown();
  }

  // The coin frame a draw used, -1 for none.
  int FrameOf(const DrawCall& call) const {
    for (size_t i = 0; i < coins.size(); ++i)
      if (call.image == coins[i]->Texture->Img) return static_cast<int>(i);
    return -1;
  }

  std::vector<Ref<TAppImage>> coins;
};

TEST_F(CaptionsTest, ACaptionWaitsFadesInHoldsFadesOutAndIsDroppedAfterItsTime) {
  Play(boardtest::MlText("1", {"1 0", "0 1"}, 3));  // 30-pixel tiles
  Ref<TCaptionsDisplayer> captions = New<TCaptionsDisplayer>();
  const int64_t start = now;
  captions->AddCashCaption(300, 400, 100);
  ASSERT_EQ(captions->Captions.Count(), 1);
  Ref<TCashCaption> caption = Cast<TCashCaption>(captions->Captions.First());
  ASSERT_TRUE(caption);
  caption->StartFrame = 15;  // so the spin wraps
  // The frame factor stays 1 while the clock is set by hand: each drawn frame rises 2 pixels.
  struct Step {
    int at;
    bool drawn;
    float alpha;
    int frame;
  };
  int rises = 0;
  // The times must ascend, since one caption lives through all the steps. The expected frame falls
  // by one every 20 ms: at 160 three steps give 15 - 3 = 12, at 400 fifteen steps give 20 rather
  // than 0, and at 500 twenty steps return to 15.
  for (const Step& k : {Step{99, false, 0, 0}, Step{100, true, 0, 15}, Step{160, true, 0.5f, 12},
                        Step{220, true, 1, 9}, Step{300, true, 1, 5}, Step{400, true, 1, 20}, Step{450, true, 0.5f, 17},
                        Step{500, true, 0, 15}}) {
    SCOPED_TRACE(k.at);
    now = start + k.at;
    DrawRecorder rec;
    captions->OnDraw();
    ASSERT_EQ(captions->Captions.Count(), 1);
    if (!k.drawn) {
      EXPECT_TRUE(rec.Calls().empty());
      continue;
    }
    ++rises;
    ASSERT_EQ(rec.Calls().size(), 1u);
    const DrawCall& call = rec.Calls()[0];
    EXPECT_NEAR(call.state.alpha, k.alpha, 1e-5);
    EXPECT_EQ(FrameOf(call), k.frame);
    // Only drawn frames count as rises, so waiting must not move the caption: the first draw is at
    // 398, the seventh at 386.
    EXPECT_EQ(call.args, (std::vector<float>{300.0f, 400.0f - 2.0f * static_cast<float>(rises)}));
    EXPECT_EQ(call.state.scaleX, 0.75f);  // 30 / 40
    EXPECT_EQ(call.state.scaleY, 0.75f);
    EXPECT_EQ(call.state.red + call.state.green + call.state.blue, 3 * 255);
  }
  // The caption lasts 400 ms after its delay of 100, end included: at 500 it is still drawn with
  // alpha 0, one millisecond later it is gone.
  now = start + 501;
  DrawRecorder rec;
  captions->OnDraw();
  EXPECT_TRUE(rec.Calls().empty());
  EXPECT_TRUE(captions->Captions.IsEmpty());
}

TEST_F(CaptionsTest, CoinsKeepTheirSizeFromFortyPixelTilesOnAndShrinkBelow) {
  struct Case {
    int sizeIndex;  // the fixture's sizes: 10, 15, 20, 30, 40, 50, 60 pixels
    float scale;
  };
  // The scale is the tile size over 40, capped at 1: 10 / 40 gives 0.25, while 60-pixel tiles stay
  // at 1 instead of 1.5.
  for (const Case& k : {Case{0, 0.25f}, Case{3, 0.75f}, Case{4, 1.0f}, Case{6, 1.0f}}) {
    Play(boardtest::MlText("1", {"1 0", "0 1"}, k.sizeIndex));
    Ref<TCashCaption> caption = New<TCashCaption>();
    caption->Start(0);
    EXPECT_EQ(caption->Scale, k.scale) << k.sizeIndex;
    EXPECT_GE(caption->StartFrame, 0);
    EXPECT_LE(caption->StartFrame, 20);
    level->Free();
  }
}

TEST_F(CaptionsTest, CaptionsRunSideBySideAndEachEndsOnItsOwn) {
  Play(boardtest::MlText("1", {"1 0", "0 1"}, 4));
  Ref<TCaptionsDisplayer> captions = New<TCaptionsDisplayer>();
  const int64_t start = now;
  captions->AddCashCaption(10, 10, 0);
  captions->AddCashCaption(20, 20, 250);
  captions->AddCashCaption(30, 30, 50);
  // Ends fall at delay + 400, here 400, 650 and 450, so captions leave in a different order from
  // the one they were added in.
  now = start + 401;
  captions->OnDraw();
  ASSERT_EQ(captions->Captions.Count(), 2);
  EXPECT_EQ(captions->Captions.First()->x, 20.0f);
  now = start + 451;
  captions->OnDraw();
  ASSERT_EQ(captions->Captions.Count(), 1);
  now = start + 651;
  captions->OnDraw();
  EXPECT_TRUE(captions->Captions.IsEmpty());
}

TEST_F(CaptionsTest, AShortCoinStripDrawsNothingPastItsEnd) {
  Play(boardtest::MlText("1", {"1 0", "0 1"}, 4));
  TCashCaption::CoinFrames.resize(3);
  Ref<TCaptionsDisplayer> captions = New<TCaptionsDisplayer>();
  captions->AddCashCaption(10, 10, 0);
  // Frame 10 lies past the three pictures left: the draw is skipped, but the caption stays until
  // its time is up.
  Cast<TCashCaption>(captions->Captions.First())->StartFrame = 10;
  DrawRecorder rec;
  captions->OnDraw();
  EXPECT_TRUE(rec.Calls().empty());
  EXPECT_EQ(captions->Captions.Count(), 1);
}

}  // namespace
}  // namespace playtest
