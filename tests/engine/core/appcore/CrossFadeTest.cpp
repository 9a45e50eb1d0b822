// Cross-faded screen changes on a replaced clock: the order of leaving, the switch function,
// starting and preparing, the 600 ms halves, the fade's darkness, and a change asked for while
// another runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Recording.h"

using namespace appcoretest;

namespace {

using Lines = std::vector<std::string>;

class CrossFadeTest : public LoopFixture {
protected:
  void SetUp() override {
    LoopFixture::SetUp();
    A = MakeScreen<RecScreen>("A", 1);
    B = MakeScreen<RecScreen>("B", 2);
    C = MakeScreen<RecScreen>("C", 3);
    ChangeScreenInstantly(A);
    Log().Clear();
    Recorder().Clear();
    Log().seen = 0;
  }
  // Frames until the crosser hands over; the number of frames run.
  int RunChange(int64_t ms = 20) {
    int frames = 0;
    while (GetCurrentScreen().Get() == GetScreenCrosser().Get() && frames < 1000) {
      Frame(ms);
      ++frames;
    }
    return frames;
  }
  // The alpha of every fade rectangle drawn so far.
  std::vector<float> FadeAlphas() {
    std::vector<float> out;
    for (const auto& call : Recorder().Calls()) {
      if (call.op == platform::DrawOp::Rect && call.args.size() == 4 && call.args[0] == -500 &&
          call.args[2] == 3000)
        out.push_back(call.state.alpha);
    }
    return out;
  }
  Ref<RecScreen> A, B, C;
};

TEST_F(CrossFadeTest, LeaveThenFunctionThenStartAndPrepareWhileBlack) {
  float alphaAtPrepare = -1;
  int funcRuns = 0;
  ChangeScreen(B, [&] {
    ++funcRuns;
    Log().Note("func");
  });
  EXPECT_EQ(GetCurrentScreenName(), u"Crosser");
  // The new screen is prepared behind a black fade.
  AddUpdateFunction([&] {
    if (alphaAtPrepare < 0 && Log().Count("B.OnPrepare") == 1) alphaAtPrepare = FadeAlphas().back();
  });
  RunChange();
  EXPECT_EQ(GetCurrentScreen(), B);
  EXPECT_EQ(funcRuns, 1);
  const Lines order = {"A.OnLeave", "func", "B.OnStart", "B.OnPrepare"};
  Lines seen;
  for (const std::string& l : Log().With(""))
    if (l == "A.OnLeave" || l == "func" || l == "B.OnStart" || l == "B.OnPrepare") seen.push_back(l);
  EXPECT_EQ(seen, order);
  EXPECT_FLOAT_EQ(alphaAtPrepare, 1.0f);
  // A second entry prepares again but does not start again.
  ChangeScreen(A);
  RunChange();
  ChangeScreen(B);
  RunChange();
  EXPECT_EQ(Log().Count("B.OnStart"), 1);
  EXPECT_EQ(Log().Count("B.OnPrepare"), 2);
  EXPECT_EQ(Log().Count("A.OnStart"), 0);  // started before the log began
  EXPECT_EQ(Log().Count("A.OnPrepare"), 1);
}

TEST_F(CrossFadeTest, EachHalfTakes600MsWhateverTheFrameRate) {
  struct Case {
    int64_t frameMs;
    int fadeOutFrames;  // about 600 ms of frames, plus the one that sees the end
  };
  const Case cases[] = {{20, 31}, {40, 16}, {17, 37}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frameMs);
    ChangeScreenInstantly(A);
    int64_t switchAt = 0;
    const int64_t start = Now();
    ChangeScreen(B, [&] { switchAt = Now(); });
    const int frames = RunChange(c.frameMs);
    const int64_t outMs = switchAt - start;
    const int64_t inMs = Now() - switchAt;
    EXPECT_GE(outMs, 600);
    EXPECT_LE(outMs, 600 + 2 * c.frameMs);
    EXPECT_GE(inMs, 600);
    EXPECT_LE(inMs, 600 + c.frameMs);
    EXPECT_NEAR(switchAt - start, c.fadeOutFrames * c.frameMs, c.frameMs);
    EXPECT_NEAR(frames * c.frameMs, 1200, 3 * c.frameMs);
  }
}

TEST_F(CrossFadeTest, TheOldScreenDarkensAndTheNewOneBrightens) {
  Ref<RecPopUp> P = MakeScreen<RecPopUp>("P", 9);
  OpenPopUp(P);
  ChangeScreen(B);
  Log().Clear();
  RunChange();
  const std::vector<float> alphas = FadeAlphas();
  ASSERT_GE(alphas.size(), 50u);
  size_t peak = 0;
  while (peak + 1 < alphas.size() && alphas[peak + 1] >= alphas[peak]) ++peak;
  EXPECT_FLOAT_EQ(alphas[peak], 1.0f);
  for (size_t i = peak + 1; i < alphas.size(); ++i) EXPECT_LE(alphas[i], alphas[i - 1]);
  EXPECT_LT(alphas.back(), 0.1f);
  // The old screen is drawn with its pop-up while it fades out; the pop-up is hidden at the switch.
  EXPECT_GT(Log().Count("A.OnDraw"), 25);
  EXPECT_GT(Log().Count("P.OnDraw"), 25);
  EXPECT_EQ(Log().Count("P.OnLeave"), 1);
  EXPECT_EQ(A->isPopUpShowed(), 0);
  // During the fade-in only the new screen is drawn, without the old one.
  const int prepared = Log().IndexOf("B.OnPrepare");
  const Lines all = Log().With("");
  for (size_t i = static_cast<size_t>(prepared); i < all.size(); ++i) EXPECT_NE(all[i], "A.OnDraw");
  EXPECT_GT(Log().Count("B.OnDraw"), 25);
}

TEST_F(CrossFadeTest, AChangeDuringTheFadeOutRetargetsIt) {
  int funcB = 0, funcC = 0;
  const int64_t start = Now();
  ChangeScreen(B, [&] { ++funcB; });
  for (int i = 0; i < 10; ++i) Frame();
  int64_t switchAt = 0;
  ChangeScreen(C, [&] {
    ++funcC;
    switchAt = Now();
  });
  RunChange();
  EXPECT_EQ(GetCurrentScreen(), C);
  EXPECT_EQ(funcB, 0);
  EXPECT_EQ(funcC, 1);
  EXPECT_EQ(Log().Count("A.OnLeave"), 1);
  EXPECT_EQ(Log().Count("B.OnStart"), 0);
  EXPECT_EQ(Log().Count("B.OnPrepare"), 0);
  EXPECT_EQ(Log().Count("C.OnPrepare"), 1);
  // The fade went on; it did not start over.
  EXPECT_LE(switchAt - start, 600 + 40);
}

TEST_F(CrossFadeTest, AChangeDuringTheFadeInFadesTheNewScreenOutFromWhereItIs) {
  ChangeScreen(B);
  while (Log().Count("B.OnPrepare") == 0) Frame();
  for (int i = 0; i < 10; ++i) Frame();
  const float before = FadeAlphas().back();
  ChangeScreen(C);
  Frame();
  const float after = FadeAlphas().back();
  EXPECT_NEAR(after, before, 0.1f);
  EXPECT_GT(after, before);  // darker again
  RunChange();
  EXPECT_EQ(GetCurrentScreen(), C);
  EXPECT_EQ(Log().Count("B.OnLeave"), 1);
  EXPECT_EQ(Log().Count("C.OnStart"), 1);
  EXPECT_EQ(Log().Count("C.OnPrepare"), 1);
  EXPECT_LT(FadeAlphas().back(), 0.1f);
}

TEST_F(CrossFadeTest, TheCursorFollowsTheScreenBeingLeftThenTheOneEntered) {
  A->isMouseDrawed = 1;
  B->isMouseDrawed = 0;
  ChangeScreen(B);
  EXPECT_EQ(GetScreenCrosser()->isMouseDrawed, 1);
  while (Log().Count("B.OnPrepare") == 0) Frame();
  EXPECT_EQ(GetScreenCrosser()->isMouseDrawed, 0);
}

TEST_F(CrossFadeTest, ChangeScreenForgetsKeysAndUIState) {
  Tap(SDL_SCANCODE_X);
  A->Over_UIObject = New<TGameObject>();
  B->Clicked_UIObject = New<TGameObject>();
  ChangeScreen(B);
  EXPECT_EQ(platform::KeyHit('X'), 0);
  EXPECT_TRUE(A->Over_UIObject.IsNull());
  EXPECT_TRUE(B->Clicked_UIObject.IsNull());
}

}  // namespace
