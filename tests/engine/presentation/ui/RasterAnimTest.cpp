// Raster animations and the animated image widget: the frame and animation texts, editing, the
// cross-dissolve weights, and frames stepped on a replaced clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/datafiles/BlockFile.h"
#include "platform/DrawRecorder.h"
#include "platform/Fault.h"
#include "tests/engine/presentation/ui/UIFixture.h"

using uitest::Bmp;
using platform::DrawOp;
using uitest::UIFixture;

namespace {

// Builds an animation through Load from text of the form id|name|frames, with the frames parted by
// blanks: "2|Walk|0D100D0 1D100D0" gives Id 2, Name Walk and two frames.
Ref<TRasterAnim> Anim(const char* text) {
  Ref<TRasterAnim> anim = New<TRasterAnim>();
  anim->Load(platform::FromUtf8(text));
  return anim;
}

// The text is cut at each capital D. The first piece is the image, the second the time and the
// last the direction, so "1D2D3D4" gives 1, 2 and 4.
TEST(RasterAnimText, FramesReadAtUpperCaseDOnly) {
  struct Case {
    const char* text;
    int image, time, dir;
  };
  // A small d cuts nothing, so "12d250d1" stays one piece. Being the last piece it lands in the
  // direction, read as a number up to the first letter: 12. Leading blanks are skipped and an
  // empty piece reads as 0.
  for (const Case& c : {Case{"3D120D0", 3, 120, 0}, Case{"12D250D1", 12, 250, 1}, Case{"12d250d1", 0, 0, 12},
                        Case{" 7D 5D2", 7, 5, 2}, Case{"", 0, 0, 0}, Case{"1D2D3D4", 1, 2, 4}, Case{"-1D50D", -1, 50, 0}}) {
    Ref<TRasterAnimFrame> f = New<TRasterAnimFrame>();
    f->Load(platform::FromUtf8(c.text));
    EXPECT_EQ(std::vector<int>({f->ImageIndex, f->FrameTime, f->DrawDir}), std::vector<int>({c.image, c.time, c.dir}))
        << c.text;
  }
  Ref<TRasterAnimFrame> f = New<TRasterAnimFrame>();
  f->Load(u"3D120D0");
  EXPECT_EQ(f->Save(), u"3D120D0");
}

// Save must give text that Load reads back to the same text, including for an animation with no
// frames, which still writes its closing bar.
TEST(RasterAnimText, AnAnimationSurvivesSaveAndLoadWithNewFrames) {
  Ref<TRasterAnim> walk = Anim("2|Walk|0D100D0 1D100D0");
  EXPECT_EQ(walk->Id, 2);
  EXPECT_EQ(walk->Name, u"Walk");
  ASSERT_EQ(walk->Frames.size(), 2u);
  EXPECT_EQ(walk->Save(), u"2|Walk|0D100D0 1D100D0");
  Ref<TRasterAnim> again = Anim(platform::ToUtf8(walk->Save()).c_str());
  EXPECT_EQ(again->Save(), walk->Save());
  Ref<TRasterAnim> copy = walk->Copy();
  EXPECT_EQ(copy->Save(), walk->Save());
  // A copy owns its frame objects, so editing a frame of one animation leaves the other as it was.
  EXPECT_NE(copy->Frames[0].Get(), walk->Frames[0].Get());

  Ref<TRasterAnim> empty = New<TRasterAnim>();
  empty->Id = 4;
  empty->Name = u"Idle";
  EXPECT_EQ(empty->Save(), u"4|Idle|");
  Ref<TRasterAnim> back = Anim("4|Idle|");
  EXPECT_EQ(back->Name, u"Idle");
  EXPECT_TRUE(back->Frames.empty());

  walk->Load(u"9");  // missing pieces leave their fields
  EXPECT_EQ(walk->Id, 9);
  EXPECT_EQ(walk->Name, u"Walk");
  EXPECT_EQ(walk->Frames.size(), 2u);
}

TEST(RasterAnimText, EditingFramesAndFramesThatAreNotThere) {
  Ref<TRasterAnim> a = Anim("1|A|0D1D0 1D1D0 2D1D0");
  // The frames are held by reference here because the swaps and removals below change their places
  // in the list.
  const Ref<TRasterAnimFrame> first = a->Frames[0], last = a->Frames[2];
  Ref<TRasterAnimFrame> stranger = New<TRasterAnimFrame>();
  EXPECT_EQ(a->GetFrameIndex(last), 2);
  // An unknown frame gives index 0, the same answer as for the first frame, so the result alone
  // does not tell whether the frame is in the list.
  EXPECT_EQ(a->GetFrameIndex(stranger), 0);
  a->SwapFrames(stranger, last);  // swaps with the first frame
  EXPECT_EQ(a->Save(), u"1|A|2D1D0 1D1D0 0D1D0");
  // Unlike SwapFrames, RemoveFrame does nothing for a frame that is not in the list.
  a->RemoveFrame(stranger);
  EXPECT_EQ(a->Frames.size(), 3u);
  // The frame that was first now stands last after the swap, so removing it leaves 2 and 1. The
  // added stranger was never filled in and writes as 0D0D0.
  a->RemoveFrame(first);
  a->AddFrame(stranger);
  EXPECT_EQ(a->Save(), u"1|A|2D1D0 1D1D0 0D0D0");
  a->RemoveFrameIndex(0);
  EXPECT_EQ(a->Save(), u"1|A|1D1D0 0D0D0");
  // The calls that take an index are strict: two frames are left, so 5 and -1 both fault.
  EXPECT_THROW(a->SwapFramesIndex(0, 5), platform::Fault);
  EXPECT_THROW(a->RemoveFrameIndex(-1), platform::Fault);
}

// The weights are carried from call to call: each result depends on what the vector held before,
// so the order of these calls matters.
TEST(RasterAnimWeights, TheNewFrameFadesInOverThePreviousOne) {
  std::vector<float> w(4, 0.0f);
  // The position times the number of entries gives k and the new entry's weight: 0.5 x 4 = 2.0, so
  // entry 2 starts at 0. Entry 0 is at full weight because the last argument is 1.
  ComputeFrameWeights(0.5f, w, 1);
  EXPECT_EQ(w, (std::vector<float>{1, 0, 0, 0}));
  ComputeFrameWeights(0.375f, w, 1);  // k 1: entry 0 keeps its weight
  EXPECT_EQ(w, (std::vector<float>{1, 0.5f, 0, 0}));
  // 0.625 x 4 = 2.5, so entry 2 gets 0.5. Entry 1 keeps the 0.5 of the call before, and entry 0 is
  // cleared now that the last argument is 0.
  ComputeFrameWeights(0.625f, w, 0);  // k 2: entry 1 stays under, entry 0 goes
  EXPECT_EQ(w, (std::vector<float>{0, 0.5f, 0.5f, 0}));
  // At 1.0 the product is 4, past the last entry, so the last one is shown alone at full weight.
  ComputeFrameWeights(1.0f, w, 0);
  EXPECT_EQ(w, (std::vector<float>{0, 0, 0, 1}));
  ComputeFrameWeights(0.0f, w, 0);
  EXPECT_EQ(w, (std::vector<float>(4, 0.0f)));
  EXPECT_THROW(ComputeFrameWeights(1.5f, w, 0), platform::Fault);
}

TEST(RasterAnimWeights, DrawnFramesTakeTheirWeightsAsAlpha) {
  // One small picture serves all four images, as only the number of draws, their alpha and their
  // place are checked.
  const Ref<platform::Image> pixels = platform::Image::Create(platform::Pixmap(2, 2));
  std::vector<Ref<TAppImage>> images;
  for (int i = 0; i < 4; ++i) {
    Ref<TAppImage> image = New<TAppImage>();
    image->Texture = New<TAppTexture>();
    image->Texture->Img = pixels;
    image->isSingle = 1;
    images.push_back(image);
  }
  std::vector<float> w(4, 0.0f);
  // Leaves 0.5 in entry 1. Drawing at 0.625 then adds 0.5 in entry 2, which makes the two draws
  // expected below.
  ComputeFrameWeights(0.375f, w, 0);
  platform::DrawRecorder rec;
  DrawFrameWeights(images, 0.625f, w, 5, 6);
  ASSERT_EQ(rec.Calls().size(), 2u);  // entry 0 is dropped without fading out
  EXPECT_EQ(rec.Calls()[0].state.alpha, 0.5f);
  EXPECT_EQ(rec.Calls()[1].state.alpha, 0.5f);
  EXPECT_EQ(rec.Calls()[1].args, (std::vector<float>{5, 6}));
  // This test has no fixture to put the drawing state back, so it does so itself.
  platform::ResetDrawState();
}

// Time moves only through Advance, and an animation steps only in Update, so each test chooses
// exactly when a frame falls due. Drawn then reads the shown cell from the recorded draw calls.
class AnimImageTest : public UIFixture {
protected:
  void SetUp() override {
    UIFixture::SetUp();
    screen = MakeScreen("S");
    WriteFile(platform::ToUtf8(screen->GetUrl()) + "strip.bmp", Bmp(16, 4));  // four 4 x 4 cells
  }

  // An animated image of the four cells, from the screen file, started.
  Ref<TUIAnimImage> Load(const std::string& anims) {
    // PackData cuts the strip into 4 columns and 1 row. Anim and DefaultAnim entries come from the
    // test, and Start sets the default animation going.
    LoadScreen(screen, "Object{\n\tType = 15\n\tBase = \"Walker\", 1\n\tState = \"50,60,0,0\"\n"
                       "\tFlags = \"1 0 0 1 0 0\"\n\tLoadingTechnic = 0\n\tPackData = 4, 1, \"[SCR]strip.bmp\"\n" +
                           anims + "}\n");
    screen->Start();
    return Cast<TUIAnimImage>(screen->Children.First());
  }

  // The cell drawn now (its x in the strip / 4) and whether it was mirrored; -1 when nothing.
  std::pair<int, bool> Drawn() {
    platform::DrawRecorder rec;
    screen->DrawScreen();
    if (rec.Calls().empty()) return {-1, false};
    const platform::DrawCall& call = rec.Calls().back();
    EXPECT_EQ(call.op, DrawOp::SubImage);
    // Argument 4 is the source x: cell 3 starts at 12, and 12 / 4 = 3. A negative x scale marks a
    // mirrored draw.
    return {static_cast<int>(call.args[4]) / 4, call.state.scaleX < 0};
  }

  void Update() { Frame(screen); }

  Ref<TAppScreen> screen;
};

TEST_F(AnimImageTest, TheDefaultAnimationStepsOnTheClockAndLoops) {
  Ref<TUIAnimImage> w = Load("\tAnim = \"0|Walk|0D100D0 2D50D1 3D100D0\"\n\tDefaultAnim = 0\n");
  ASSERT_TRUE(w);
  ASSERT_EQ(w->Frames.size(), 4u);
  ASSERT_EQ(w->CurrAnim.Get(), w->Anims[0].Get());
  EXPECT_EQ(w->CurrAnimLooped, 1);
  struct Step {
    int advance;
    int frame;
    int cell;
    bool mirrored;
  };
  // A frame gives way only when more than its time has passed: at 100 ms the first still shows, at
  // 101 the second does. Its 50 ms count from that update, so 50 more keep it and the next 1 ends
  // it.
  for (const Step& s : {Step{0, 0, 0, false}, Step{100, 0, 0, false}, Step{1, 1, 2, true}, Step{50, 1, 2, true},
                        Step{1, 2, 3, false}, Step{101, 0, 0, false}}) {
    Advance(s.advance);
    Update();
    EXPECT_EQ(w->CurrFrame, s.frame) << "after " << s.advance;
    EXPECT_EQ(Drawn(), std::make_pair(s.cell, s.mirrored)) << "after " << s.advance;
    // A looping animation goes from its last frame to the first without ever reporting an end.
    EXPECT_EQ(w->isCurrAnimFinished, 0);
  }
  EXPECT_EQ(w->GetFrameWidth(), 4);
}

TEST_F(AnimImageTest, AOneShotStopsOnItsLastFrameAndReportsTheEndInThatUpdate) {
  Ref<TUIAnimImage> w = Load("\tAnim = \"0|Walk|0D10D0 1D10D0\"\n\tAnim = \"1|Jump|3D10D0 5D10D7\"\n");
  ASSERT_EQ(w->Anims.size(), 2u);
  EXPECT_FALSE(w->CurrAnim);
  EXPECT_EQ(Drawn().first, 0);  // no animation: frame image 0
  // The arguments are the place in Anims, whether to loop, and whether to keep an animation that
  // is already current.
  w->PlayAnimInd(0, 0, 0);
  Advance(11);
  Update();
  EXPECT_EQ(w->CurrFrame, 1);
  Advance(11);
  Update();
  EXPECT_EQ(w->CurrFrame, 1);
  EXPECT_EQ(w->isCurrAnimFinished, 1);
  // The end is reported for one update only, so code that waits for it must look every frame.
  Update();  // not due yet
  EXPECT_EQ(w->isCurrAnimFinished, 0);

  w->PauseAnim();
  w->PlayAnimInd(1, 0, 1);  // keep: the current one goes on, resumed
  EXPECT_EQ(w->CurrAnim.Get(), w->Anims[0].Get());
  EXPECT_EQ(w->CurrAnimPaused, 0);
  w->PlayAnimInd(1, 0, 0);
  EXPECT_EQ(Drawn(), std::make_pair(3, false));
  Advance(11);
  Update();
  EXPECT_EQ(Drawn().first, -1);  // image 5 is past the strip, but direction 7 draws nothing
  w->CurrAnim->Frames[1]->DrawDir = 2;
  EXPECT_EQ(Drawn(), std::make_pair(0, false));  // image index past the end: frame image 0
  // Two animations are loaded, so place 2 is out of range and faults, unlike an image index past
  // the end.
  EXPECT_THROW(w->PlayAnimInd(2, 0, 0), platform::Fault);
}

TEST_F(AnimImageTest, NoFramesOrANegativeIndexShowTheFirstFrameAndDoNotAdvance) {
  Ref<TUIAnimImage> w = Load("\tAnim = \"0|Empty|\"\n\tAnim = \"1|Back|-2D10D0 1D10D0\"\n");
  ASSERT_EQ(w->Anims.size(), 2u);
  w->PlayAnimInd(0, 1, 0);
  for (int i = 0; i < 3; ++i) {
    Advance(20);
    Update();
    EXPECT_EQ(w->CurrFrame, 0);
    EXPECT_EQ(w->isCurrAnimFinished, 0);
    EXPECT_EQ(Drawn(), std::make_pair(0, false));
  }
  w->PlayAnimInd(1, 1, 0);
  EXPECT_EQ(Drawn(), std::make_pair(0, false));  // image index -2 shows frame image 0
  // A negative frame index is left alone by the update, however much time passes, and draws as
  // frame image 0.
  w->CurrFrame = -3;
  for (int i = 0; i < 3; ++i) {
    Advance(20);
    Update();
    EXPECT_EQ(w->CurrFrame, -3);
    EXPECT_EQ(Drawn(), std::make_pair(0, false));
  }
  // Drawing is what brings the index back into range: CurrFrame is 1 only after Drawn has run.
  w->CurrFrame = 9;  // past the end: held on the last frame
  EXPECT_EQ(Drawn(), std::make_pair(1, false));
  EXPECT_EQ(w->CurrFrame, 1);
  // The animation loops and 20 ms exceed its 10, so without this switch the update would go on to
  // frame 0.
  w->isAnimDisabled = 1;
  Advance(20);
  Update();
  EXPECT_EQ(w->CurrFrame, 1);
}

TEST_F(AnimImageTest, WrittenEntriesReadBackAndCopiesShareTheFrames) {
  Ref<TUIAnimImage> w = Load("\tDrawScale = 2\n\tAnim = \"0|Walk|0D10D0 1D10D0\"\n\tAnim = \"3|Run|2D5D1\"\n"
                             "\tDefaultAnim = 1\n");
  EXPECT_EQ(w->Frames[0]->DrawScaleX, 2);
  const Ref<TBlockFile> out = CreateBlock(u"Object");
  w->SaveOwn(out);
  // A single DrawScale value is written for both axes, and the [SCR] of the loaded path comes out
  // as the screen's folder under [BDIR]. DefaultAnim 1 is a place in the list: the animation there
  // has id 3.
  EXPECT_EQ(BlockFileText(*out),
            u"DrawScale = 2.00000000, 2.00000000\nLoadingTechnic = 0\nPackData = 4, 1, \"[BDIR]Screens/S/strip.bmp\"\n"
            u"Anim = \"0|Walk|0D10D0 1D10D0\"\nAnim = \"3|Run|2D5D1\"\nDefaultAnim = 1\n\n");

  Ref<TUIAnimImage> copy = Cast<TUIAnimImage>(w->Copy());
  ASSERT_TRUE(copy);
  // The copy shares the cut pictures but has its own animations, which is why freeing the copy
  // below must leave the frames alone.
  EXPECT_EQ(copy->Frames, w->Frames);
  ASSERT_EQ(copy->Anims.size(), 2u);
  EXPECT_NE(copy->Anims[0].Get(), w->Anims[0].Get());
  EXPECT_EQ(copy->Anims[1]->Save(), u"3|Run|2D5D1");
  EXPECT_EQ(copy->urls, w->urls);
  copy->Free();
  EXPECT_EQ(w->Frames.size(), 4u);  // a widget's frames are not freed with it

  Ref<TUIAnimImage> bad = New<TUIAnimImage>();
  // A DefaultAnim past the end of the list leaves no default instead of faulting.
  bad->LoadOwn(ParseBlockText(u"LoadingTechnic = 3\nAnim = \"0|A|\"\nDefaultAnim = 4\n", u"Object"));
  EXPECT_FALSE(bad->DefaultAnim);
  EXPECT_TRUE(bad->Frames.empty());
}

}  // namespace
