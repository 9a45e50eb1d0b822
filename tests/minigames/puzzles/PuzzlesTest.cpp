// The picture puzzle over the real screen, picker and frame steps with stand-in pictures of the
// shipped size: the shuffle, the pieces' geometry, the click rules, the arc of a swap, the lock of
// a swap that puts both pieces home, the win's fade and delayed summary with its reward, and a
// whole game chosen in the picker and played through the pointer.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <utility>

#include "engine/core/system/DeltaTime.h"
#include "minigames/puzzles/Puzzles.h"
#include "support/BuildPaths.h"
#include "tests/minigames/MiniFixture.h"

namespace {

using minitest::MiniFixture;
namespace fs = std::filesystem;

// The board's top-left and the pieces' size for a 1200 x 720 picture.
constexpr int kLeft = 360, kTop = 180, kSide = 120;

float F(int n) { return static_cast<float>(n); }

class PuzzlesTest : public MiniFixture {
protected:
  void SetUp() override {
    MiniFixture::SetUp();
    RegisterPuzzlesClasses();
    const fs::path shipped = fs::path(testsupport::SourceDir()) / "data";
    for (const char* folder : {"Mini_Puzzles", "Mini_PuzzlesPick"}) {
      fs::copy(shipped / folder, dir_.Path() / folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
      for (const fs::directory_entry& e : fs::directory_iterator(dir_.Path() / folder))
        if (e.path().extension() == ".svg")
          dir_.Write((fs::path(folder) / e.path().stem()).string() + ".png", mediatest::Bmp(8, 8));
    }
    for (int n = 0; n < kPuzzleSets; ++n)
      dir_.Write("Mini_PuzzlesPick/Thumb-" + std::to_string(n) + ".png", mediatest::Bmp(8, 8));
    // The sets the tests choose, at the shipped pictures' size.
    for (int k = 1; k <= 8; ++k)
      dir_.Write("MainGame/DurezezData/Set-0-Num-1-" + std::to_string(k) + ".png", mediatest::Bmp(8, 8));
    for (int n : {0, 3})
      dir_.Write("Mini_Puzzles/Puzzle" + std::to_string(n) + ".jpg", mediatest::Bmp(1200, 720));
    CreateMiniPuzzles();
    CreateMiniPickPuzzles();
    MakeAll();
    PuzzlesScreen()->SetupNow();
    PickPuzzlesPopUp()->SetupNow();
    GivePlayer(0);
    CurrentProfile->MiniGamesTutorialQuestion[kMiniPuzzles] = 1;
  }
  void TearDown() override {
    if (PuzzlesScreen()) PuzzlesScreen()->HideAllPopUps();
    PuzzlesScreen() = nullptr;
    PickPuzzlesPopUp() = nullptr;
    MiniFixture::TearDown();
  }

  // The screen entered and its picker answered with set n.
  void Enter(int n = 0) {
    ChangeScreen(PuzzlesScreen());
    SettleOn(PuzzlesScreen());
    ASSERT_TRUE(Open(PickPuzzlesPopUp()));
    if (n != 0) ClickOn(PickPuzzlesPopUp()->Sets[static_cast<size_t>(n)]);
    ClickOn(PickPuzzlesPopUp()->ButtonOK);
    ASSERT_FALSE(Open(PickPuzzlesPopUp()));
    ASSERT_TRUE(Set());
  }
  TPuzzleGameObject& Game() { return *PuzzlesScreen()->PuzzleGame; }
  Ref<TPuzzleSet> Set() { return PuzzlesScreen()->PuzzleSet; }
  std::vector<Ref<TSinglePuzzle>>& Pieces() { return Set()->Puzzles; }
  // The piece lying at (column, row) now.
  Ref<TSinglePuzzle> At(int c, int r) {
    for (const Ref<TSinglePuzzle>& p : Pieces())
      if (p->CurrC == c && p->CurrR == r) return p;
    return nullptr;
  }
  // The piece that belongs at (column, row).
  Ref<TSinglePuzzle> Owner(int c, int r) {
    for (const Ref<TSinglePuzzle>& p : Pieces())
      if (p->RealC == c && p->RealR == r) return p;
    return nullptr;
  }
  static std::pair<int, int> Centre(int c, int r) { return {kLeft + (c - 1) * kSide + 60, kTop + (r - 1) * kSide + 60}; }
  // A press on the place (column, row) after a frame of hovering there; no frames after.
  void Press(int c, int r) {
    const auto [x, y] = Centre(c, r);
    Frame(x, y);
    FrameDriver::Click(x, y);
  }
  // Every piece home but the two at (1, 1) and (2, 1), which lie in each other's places.
  void AllButTwoHome() {
    for (const Ref<TSinglePuzzle>& p : Pieces()) {
      p->CurrC = p->RealC;
      p->CurrR = p->RealR;
      p->isPut = 1;
    }
    const Ref<TSinglePuzzle> a = Owner(1, 1), b = Owner(2, 1);
    std::swap(a->CurrC, b->CurrC);
    a->isPut = b->isPut = 0;
  }
  void UntilLanded() {
    for (int i = 0; i < 100 && Game().Pair; ++i) Frame();
    ASSERT_FALSE(Game().Pair);
  }
};

TEST_F(PuzzlesTest, TheShuffleMovesEveryPieceOffItsPlaceAndPutsNone) {
  Enter();
  ASSERT_EQ(Pieces().size(), 60u);
  std::set<std::pair<int, int>> places;
  for (const Ref<TSinglePuzzle>& p : Pieces()) {
    SCOPED_TRACE(std::to_string(p->RealC) + "," + std::to_string(p->RealR));
    EXPECT_EQ(p->Width, kSide);
    EXPECT_EQ(p->Height, kSide);
    EXPECT_EQ(p->SourceX, (p->RealC - 1) * kSide);
    EXPECT_EQ(p->SourceY, (p->RealR - 1) * kSide);
    EXPECT_EQ(p->StartX, kLeft);
    EXPECT_EQ(p->StartY, kTop);
    EXPECT_FALSE(p->CurrC == p->RealC && p->CurrR == p->RealR);
    EXPECT_EQ(p->isPut, 0);
    places.insert({p->CurrC, p->CurrR});
  }
  // Still one piece per place.
  EXPECT_EQ(places.size(), 60u);
  EXPECT_EQ(places.begin()->first, 1);
  EXPECT_EQ(places.rbegin()->first, kPuzzleColumns);
  // Pieces were shuffled by pairs: each one's place is its partner's home.
  for (const Ref<TSinglePuzzle>& p : Pieces()) {
    const Ref<TSinglePuzzle> partner = Owner(p->CurrC, p->CurrR);
    EXPECT_EQ(partner->CurrC, p->RealC);
    EXPECT_EQ(partner->CurrR, p->RealR);
  }
}

TEST_F(PuzzlesTest, APieceIsDrawnAndHoveredWhereItLiesNow) {
  Enter();
  const Ref<TSinglePuzzle> p = At(4, 3);
  ASSERT_TRUE(p);
  Frame();
  EXPECT_EQ(p->DrawX, kLeft + 3 * kSide + 60);
  EXPECT_EQ(p->DrawY, kTop + 2 * kSide + 60);
  struct Case {
    int x, y;
    bool over;
  };
  // Its rectangle, edges included (an edge it shares with a neighbour is the neighbour's too).
  const int l = kLeft + 3 * kSide, t = kTop + 2 * kSide;
  for (const Case& k : {Case{l, t, true}, Case{l + kSide, t + kSide, true}, Case{l + 1, t + kSide - 1, true},
                        Case{l - 1, t + 5, false}, Case{l + 5, t - 1, false}, Case{l + 60, t + kSide + 1, false}}) {
    SCOPED_TRACE(std::to_string(k.x) + "," + std::to_string(k.y));
    Frame(k.x, k.y);
    EXPECT_EQ(p->isOver(), k.over ? 1 : 0);
  }
  Frame(l + 1, t + 1);
  EXPECT_EQ(Game().HoverPuzzle.Get(), p.Get());
  Frame(l - 1, t + 1);
  EXPECT_EQ(Game().HoverPuzzle.Get(), At(3, 3).Get());
  // The glow grows over the piece and fades away from it.
  for (int i = 0; i < 30; ++i) Frame(l + 60, t + 60);
  EXPECT_FLOAT_EQ(p->HoverA, 1.0f);
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_FLOAT_EQ(p->HoverA, 0.0f);
}

// The red frame round the picked piece lies over its neighbours on every side: it is drawn after
// every piece, wherever the picked one lies.
TEST_F(PuzzlesTest, ThePickedPieceIsFramedOnAllFourSides) {
  Enter();
  for (const auto& [c, r] : {std::pair{1, 1}, std::pair{5, 3}, std::pair{10, 6}}) {
    SCOPED_TRACE(std::to_string(c) + "," + std::to_string(r));
    Press(c, r);
    ASSERT_EQ(Game().PickedPuzzle.Get(), At(c, r).Get());
    platform::DrawRecorder rec;
    Game().OnDraw();
    size_t lastPiece = 0, firstFrame = rec.Calls().size(), frames = 0;
    for (size_t k = 0; k < rec.Calls().size(); ++k) {
      const platform::DrawCall& call = rec.Calls()[k];
      if (call.op == platform::DrawOp::Image || call.op == platform::DrawOp::SubImage) lastPiece = k;
      if (call.op == platform::DrawOp::Rect && call.state.red == 255 && call.state.green == 0 && call.state.blue == 0) {
        firstFrame = std::min(firstFrame, k);
        ++frames;
      }
    }
    EXPECT_EQ(frames, 4u);
    EXPECT_GT(firstFrame, lastPiece) << "a piece drawn over the frame";
    Press(c, r);  // unpicked
  }
}

TEST_F(PuzzlesTest, APutPieceIsNeitherHoveredNorPicked) {
  Enter();
  const Ref<TSinglePuzzle> p = At(2, 2);
  p->isPut = 1;
  p->HoverA = p->dHoverA = 0.7f;
  Press(2, 2);
  Frames(2);
  EXPECT_FALSE(Game().HoverPuzzle);
  EXPECT_FALSE(Game().PickedPuzzle);
  EXPECT_EQ(p->HoverA, 0.0f);
}

TEST_F(PuzzlesTest, PickUnpickAndSwapAndNoClickWhileASwapFlies) {
  Enter();
  const Ref<TSinglePuzzle> a = At(1, 1), b = At(5, 4), c = At(9, 6);
  Press(1, 1);
  EXPECT_EQ(Game().PickedPuzzle.Get(), a.Get());
  Press(1, 1);
  EXPECT_FALSE(Game().PickedPuzzle);
  Press(1, 1);
  Press(5, 4);
  ASSERT_TRUE(Game().Pair);
  EXPECT_EQ(a->isEnabled, 0);
  EXPECT_EQ(b->isEnabled, 0);
  EXPECT_EQ(c->isEnabled, 1);
  // A click on a third piece in flight is no pick.
  Press(9, 6);
  EXPECT_EQ(Game().PickedPuzzle.Get(), a.Get());
  UntilLanded();
  EXPECT_FALSE(Game().PickedPuzzle);
  EXPECT_EQ(At(5, 4).Get(), a.Get());
  EXPECT_EQ(At(1, 1).Get(), b.Get());
  EXPECT_EQ(At(9, 6).Get(), c.Get());
  EXPECT_EQ(a->isEnabled, 1);
  EXPECT_EQ(b->isEnabled, 1);
  Frames(2);
  EXPECT_FALSE(Game().PickedPuzzle);
}

TEST_F(PuzzlesTest, ASwapArcsTowardTheTopAndEndsOnTheOthersCentre) {
  Enter();
  const Ref<TSinglePuzzle> a = At(2, 5), b = At(8, 5);
  Frame();
  Game().MakePair(a, b);
  TPuzzlePair& pair = *Game().Pair;
  const float y0 = pair.y1[0];
  ASSERT_EQ(y0, F(kTop + 4 * kSide + 60));
  float top = y0;
  int updates = 0;
  while (pair.per < 1 && updates < 200) {
    pair.Update();
    ++updates;
    top = std::min(top, pair.y[0]);
    // Both fly the same arc, mirrored.
    EXPECT_FLOAT_EQ(pair.y[0], pair.y[1]);
  }
  ASSERT_EQ(pair.per, 1.0f);
  // About 40 frames at 0.025 each.
  EXPECT_NEAR(updates, 40, 3);
  EXPECT_EQ(pair.x[0], F(kLeft + 7 * kSide + 60));
  EXPECT_EQ(pair.y[0], y0);
  EXPECT_EQ(pair.x[1], F(kLeft + 1 * kSide + 60));
  // Level ends: the highest point lies at 5/9 of their height (a third of the way), well up the
  // screen.
  EXPECT_LT(top, 0.57f * y0);
  EXPECT_GT(top, 0.55f * y0);
  EXPECT_EQ(pair.Update(), 1);
  EXPECT_EQ(At(8, 5).Get(), a.Get());
}

TEST_F(PuzzlesTest, SwappingTwoPiecesThatBelongInEachOthersPlacesLocksBoth) {
  Enter();
  AllButTwoHome();
  Frames(2);
  const Ref<TSinglePuzzle> a = Owner(1, 1), b = Owner(2, 1);
  Press(1, 1);
  Press(2, 1);
  UntilLanded();
  EXPECT_EQ(a->isPut, 1);
  EXPECT_EQ(b->isPut, 1);
  EXPECT_EQ(Set()->AllPut(), 1);
}

TEST_F(PuzzlesTest, AStrangersSwapLocksNeither) {
  Enter();
  // Four pieces in a ring along a row, or along a column: 1 lies at 2's home, 2 at 3's, 3 at 4's,
  // 4 at 1's. Swapped, 1 and 3 land in their own row (column) but not their own place.
  for (const bool row : {true, false}) {
    SCOPED_TRACE(row ? "along a row" : "along a column");
    for (const Ref<TSinglePuzzle>& p : Pieces()) {
      p->CurrC = p->RealC;
      p->CurrR = p->RealR;
      p->isPut = 1;
    }
    const auto owner = [&](int k) { return row ? Owner(k, 6) : Owner(10, k); };
    for (int k = 1; k <= 4; ++k) {
      (row ? owner(k)->CurrC : owner(k)->CurrR) = k % 4 + 1;
      owner(k)->isPut = 0;
    }
    const auto press = [&](int k) { row ? Press(k, 6) : Press(10, k); };
    press(2);  // piece 1
    press(4);  // piece 3
    UntilLanded();
    int home = 0;
    for (int k = 1; k <= 4; ++k) home += owner(k)->isPut;
    EXPECT_EQ(home, 0);
  }
}

TEST_F(PuzzlesTest, TheWinFadesInThenOpensTheSummaryTwoSecondsLaterAndPaysOnce) {
  Enter();
  AllButTwoHome();
  Frames(2);
  Press(1, 1);
  Press(2, 1);
  UntilLanded();
  Frame();
  ASSERT_EQ(Game().State, TPuzzleGameObject::kWinning);
  int frames = 0;
  while (Game().StatePer < 1 && frames < 300) {
    Frame();
    ++frames;
  }
  // About a hundred frames of fade.
  EXPECT_NEAR(frames, 100, 8);
  const int64_t faded = now_;
  ASSERT_NE(Game().WinTime, 0);
  // No click counts once won.
  Press(3, 3);
  EXPECT_FALSE(Game().PickedPuzzle);
  while (!Open(MiniSummaryPopUp()) && now_ - faded < 4000) Frame();
  ASSERT_TRUE(Open(MiniSummaryPopUp()));
  EXPECT_NEAR(static_cast<double>(now_ - faded), 2000, 40);
  EXPECT_EQ(Game().State, TPuzzleGameObject::kDone);
  EXPECT_EQ(MiniSummaryPopUp()->Source.Get(), PuzzlesScreen().Get());
  Frames(200);
  EXPECT_EQ(CurrentProfile->Gold, 400);
  // Closing nothing and waiting longer pays nothing more.
  Frames(200);
  EXPECT_EQ(CurrentProfile->Gold, 400);
}

// The puzzle shows its clock as the other games do: nought while the picture is being chosen,
// then the seconds since it was chosen, and the summary tells the same time.
TEST_F(PuzzlesTest, TheClockShowsFromTheChoiceOfThePicture) {
  ChangeScreen(PuzzlesScreen());
  SettleOn(PuzzlesScreen());
  const Ref<TUILabel> clock = PuzzlesScreen()->LabelTime;
  ASSERT_TRUE(clock);
  EXPECT_EQ(clock->CurrText, u"00:00:00");
  // Time spent in the picker does not count.
  Frames(120);
  ClickOn(PickPuzzlesPopUp()->ButtonOK);
  EXPECT_EQ(clock->CurrText, u"00:00:00");
  Frames(3 * 60);
  EXPECT_EQ(clock->CurrText, u"00:00:03");
  EXPECT_EQ(clock->CurrText, PuzzlesScreen()->GetTimeString());
}

TEST_F(PuzzlesTest, ThePickerMarksTheChosenPictureAndOkLoadsIt) {
  ChangeScreen(PuzzlesScreen());
  SettleOn(PuzzlesScreen());
  TMiniPickPuzzles& picker = *PickPuzzlesPopUp();
  ASSERT_TRUE(Open(PickPuzzlesPopUp()));
  auto marked = [&picker] {
    std::vector<int> on;
    for (int i = 0; i < kPuzzleSets; ++i)
      if (picker.PickedSets[static_cast<size_t>(i)]->isEnabled) on.push_back(i);
    return on;
  };
  EXPECT_EQ(marked(), std::vector<int>{0});
  EXPECT_FALSE(Set());
  ClickOn(picker.Sets[3]);
  EXPECT_EQ(picker.PickedSet, 3);
  EXPECT_EQ(marked(), std::vector<int>{3});
  PuzzlesScreen()->Seconds = 42;
  ClickOn(picker.ButtonOK);
  ASSERT_FALSE(Open(PickPuzzlesPopUp()));
  ASSERT_TRUE(Set());
  EXPECT_TRUE(Set()->Image);
  EXPECT_EQ(Pieces().size(), 60u);
  EXPECT_EQ(Game().PuzzleSet.Get(), Set().Get());
  // The clock started with the picture.
  EXPECT_LT(PuzzlesScreen()->Seconds, 2);
  // A replay drops the picture and asks again, with the first one marked.
  PuzzlesScreen()->GoReplay();
  Frames(120);
  EXPECT_TRUE(Open(PickPuzzlesPopUp()));
  EXPECT_FALSE(Set());
  EXPECT_FALSE(Game().PuzzleSet);
  EXPECT_EQ(marked(), std::vector<int>{0});
}

TEST_F(PuzzlesTest, TheFirstVisitAsksAboutTheHelpBeforeThePicker) {
  CurrentProfile->MiniGamesTutorialQuestion[kMiniPuzzles] = 0;
  ChangeScreen(PuzzlesScreen());
  SettleOn(PuzzlesScreen());
  EXPECT_TRUE(Open(InfoPopUp()));
  EXPECT_FALSE(Open(PickPuzzlesPopUp()));
  ClickOn(InfoPopUp()->Button_Cancel);
  Frames(40);
  EXPECT_TRUE(Open(PickPuzzlesPopUp()));
  EXPECT_FALSE(Open(InfoPopUp()));
}

TEST_F(PuzzlesTest, AWholeGameIsPlayedThroughThePointerToItsSummary) {
  platform::SeedRnd(31);
  Enter(3);
  // Place by place, the piece that belongs there is fetched from where it lies.
  int swaps = 0;
  for (int r = 1; r <= kPuzzleRows; ++r)
    for (int c = 1; c <= kPuzzleColumns; ++c) {
      const Ref<TSinglePuzzle> owner = Owner(c, r);
      if (owner->isPut) continue;
      Press(owner->CurrC, owner->CurrR);
      Press(c, r);
      UntilLanded();
      ++swaps;
      ASSERT_EQ(owner->isPut, 1);
    }
  // Every shuffle pair came home in one swap.
  EXPECT_EQ(swaps, 30);
  for (int i = 0; i < 400 && !Open(MiniSummaryPopUp()); ++i) Frame();
  ASSERT_TRUE(Open(MiniSummaryPopUp()));
  Frames(100);
  EXPECT_EQ(CurrentProfile->Gold, 400);
}

// A picture that cannot be used (missing, not a picture, larger than the board) gives no game to
// play or win: the player is told and picks another.
TEST_F(PuzzlesTest, APictureThatCannotBeUsedIsToldAndThePickerComesBack) {
  struct Case {
    const char* what;
    int n;
    std::string file;  // empty: none
  };
  // Each its own picture: a picture once read is not read again.
  const Case cases[] = {{"missing", 1, ""},
                        {"not a picture", 2, "no picture at all"},
                        {"wider than the board", 4, mediatest::Bmp(1300, 720)},
                        {"taller than the board", 5, mediatest::Bmp(1200, 760)}};
  for (const Case& k : cases)
    if (!k.file.empty()) dir_.Write("Mini_Puzzles/Puzzle" + std::to_string(k.n) + ".jpg", k.file);
  platform::ForgetFolderCache();
  for (const Case& k : cases) {
    const int n = k.n;
    SCOPED_TRACE(k.what);
    Enter();
    ClearRecentReports();
    PuzzlesScreen()->SetPuzzleSet(n, kPuzzleRows, kPuzzleColumns);
    EXPECT_FALSE(Set());
    ASSERT_TRUE(Open(InfoPopUp()));
    EXPECT_EQ(InfoText(), PuzzlesScreen()->txtPictureUnusable);
    bool named = false;
    for (const ReportLine& line : RecentReports())
      if (platform::ToUtf8(line.text).find("Puzzle" + std::to_string(n) + ".jpg") != std::string::npos) named = true;
    EXPECT_TRUE(named) << "no warning names the picture";
    Frames(40);  // its show
    ClickOn(InfoPopUp()->Button_Ok);
    for (int i = 0; i < 200 && !Open(PickPuzzlesPopUp()); ++i) Frame();
    EXPECT_TRUE(Open(PickPuzzlesPopUp()));
    EXPECT_FALSE(Open(MiniSummaryPopUp()));
    EXPECT_EQ(CurrentProfile->Gold, 0);
    PuzzlesScreen()->HideAllPopUps();
  }
}

// With every picture unusable the picker would come back for ever: once the last is told, the
// player is back under the chooser the game was picked from, and nothing is paid.
TEST_F(PuzzlesTest, WithNoUsablePictureLeftThePlayerIsBackAtTheChooser) {
  for (int n = 0; n < kPuzzleSets; ++n) dir_.Write("Mini_Puzzles/Puzzle" + std::to_string(n) + ".jpg", "no picture at all");
  platform::ForgetFolderCache();
  ChangeScreen(PuzzlesScreen());
  SettleOn(PuzzlesScreen());
  // Each picture picked in turn is told unusable; until the last the picker comes back.
  for (int n = 0; n < kPuzzleSets; ++n) {
    SCOPED_TRACE(n);
    ASSERT_TRUE(Open(PickPuzzlesPopUp()));
    Frames(40);  // its show
    if (n != 0) ClickOn(PickPuzzlesPopUp()->Sets[static_cast<size_t>(n)]);
    ClickOn(PickPuzzlesPopUp()->ButtonOK);
    ASSERT_TRUE(Open(InfoPopUp()));
    Frames(40);  // its show
    ClickOn(InfoPopUp()->Button_Ok);
    if (n + 1 < kPuzzleSets) {
      for (int i = 0; i < 200 && !Open(PickPuzzlesPopUp()); ++i) Frame();
      ASSERT_EQ(GetCurrentScreen().Get(), PuzzlesScreen().Get());
    }
  }
  for (int i = 0; i < 300 && GetCurrentScreen().Get() != title_.Get(); ++i) Frame();
  Frames(40);
  EXPECT_EQ(GetCurrentScreen().Get(), title_.Get());
  EXPECT_TRUE(Open(PickMiniGamesPopUp()));
  EXPECT_FALSE(Open(PickPuzzlesPopUp()));
  EXPECT_EQ(CurrentProfile->Gold, 0);
}

TEST_F(PuzzlesTest, TheChooserFindsItAtIndexTwo) {
  // The chooser's third button starts the picture puzzle, which opens on its picker.
  CurrentProfile->MiniGamesUnlocked[kMiniPuzzles] = 1;
  ShowMiniGamesChooser();
  Frames(40);
  ClickOn(PickMiniGamesPopUp()->MiniButton[kMiniPuzzles]);
  SettleOn(PuzzlesScreen());
  ASSERT_EQ(GetCurrentScreen().Get(), PuzzlesScreen().Get());
  EXPECT_TRUE(Open(PickPuzzlesPopUp()));
  // Its help is the puzzle's own page.
  int page = -1;
  GetMiniGamesSeams().ShowHelp = [&](int game) { page = game; };
  PuzzlesScreen()->GoHelp();
  EXPECT_EQ(page, kMiniPuzzles);
}

}  // namespace
