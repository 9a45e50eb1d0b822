// Tracks, transforms and gradients: sampling every segment kind and easing below, between, at
// and past the keys; the text forms read piece by piece, damaged ones included; editing; the editor libraries and
// drawings; and gradients made and dropped in bulk leaving the library as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/datafiles/Folders.h"
#include "engine/core/system/AppError.h"
#include "engine/presentation/curves/Gradient.h"
#include "engine/presentation/curves/Track.h"
#include "engine/presentation/curves/Transform.h"
#include "platform/DrawRecorder.h"
#include "platform/Files.h"
#include "support/TempDir.h"

using platform::DrawOp;
using platform::FromUtf8;

namespace {

// Passes its arguments on in another order than CreateDim takes them: position and kind come
// forward, w and h go last, so a plain straight key needs only three numbers.
Ref<TDim> Key(float x, float y, float position, int bezier = 0, float x1 = 0, float y1 = 0, float x2 = 0,
              float y2 = 0, float w = 0, float h = 0) {
  Ref<TDim> d = CreateDim(x, y, w, h, position, x1, y1, x2, y2, bezier);
  return d;
}

// Counts what the shared list of recent reports holds, so a test has to clear that list before the
// step it wants to judge.
int WarningCount() {
  int n = 0;
  for (const ReportLine& r : RecentReports()) n += r.kind == ReportKind::Warning ? 1 : 0;
  return n;
}

TEST(Track, SamplingEverySegmentKindBelowBetweenAtAndPastTheKeys) {
  // The expected values follow from the keys. The straight track at 0.25 gives a quarter of 100,
  // 200, 10 and 20. The three-key track at 0.75 is half way from 50,50 to 100,0, which is 75,25.
  struct Case {
    const char* what;
    Ref<TTrack> track;
    float t;
    float x, y, w, h, position;
  };
  Ref<TTrack> straight = TrackFromDims({Key(0, 0, 0, 0, 0, 0, 0, 0, 0, 0), Key(100, 200, 1, 0, 0, 0, 0, 0, 10, 20)});
  Ref<TTrack> three = TrackFromDims({Key(0, 0, 0), Key(50, 50, 0.5f), Key(100, 0, 1)});
  // The end points come first and the control points after them. At 0.5 the single control point
  // at 50,100 gives y = 0.5 * 100 = 50; with the two at height 100 below, y is 0.75 * 100 = 75.
  Ref<TTrack> quad = CreateTrack(0, 0, 100, 0, 50, 100);
  Ref<TTrack> cubic = CreateTrack(0, 0, 100, 0, 0, 100, 100, 100);
  for (const Case& c : {
           Case{"straight quarter", straight, 0.25f, 25, 50, 2.5f, 5, 0.25f},
           Case{"straight at the end", straight, 1, 100, 200, 10, 20, 1},
           Case{"straight past the end", straight, 1.5f, 100, 200, 10, 20, 1.5f},
           Case{"below the first key gives the last", straight, -0.5f, 100, 200, 10, 20, -0.5f},
           Case{"at a middle key, fraction 0 of the next segment", three, 0.5f, 50, 50, 0, 0, 0.5f},
           Case{"second segment", three, 0.75f, 75, 25, 0, 0, 0.75f},
           Case{"quadratic keeps w and h", quad, 0.5f, 50, 50, 7, 8, 0.5f},
           Case{"cubic keeps w and h", cubic, 0.5f, 50, 75, 7, 8, 0.5f},
           Case{"cubic at its start", cubic, 0, 0, 0, 7, 8, 0},
       }) {
    // The starting numbers match no expected x or y, and the 7 and 8 show whether w and h were
    // written: straight segments replace them, curved ones do not.
    Ref<TDim> out = CreateDim(-1, -1, 7, 8);
    c.track->PutDim(out, c.t);
    EXPECT_NEAR(out->x, c.x, 1e-4) << c.what;
    EXPECT_NEAR(out->y, c.y, 1e-4) << c.what;
    EXPECT_NEAR(out->w, c.track == quad || c.track == cubic ? 7 : c.w, 1e-4) << c.what;
    EXPECT_NEAR(out->h, c.track == quad || c.track == cubic ? 8 : c.h, 1e-4) << c.what;
    // The position asked for is stored as it is, even 1.5 or -0.5, although the other values then
    // come from the last key.
    EXPECT_FLOAT_EQ(out->position, c.position) << c.what;
  }
  // One key: a copy of it, its own position included.
  Ref<TTrack> one = TrackFromString(u"3,4,5,6,0,0,0,0,0.5,0,0,");
  Ref<TDim> got = one->GetDim(0.9f);
  EXPECT_EQ(got->ToString(), u"3,4,5,6,0,0,0,0,0.500000000,0,0,");
  // No key: the output is left alone.
  Ref<TTrack> none = New<TTrack>();
  Ref<TDim> untouched = CreateDim(9, 9, 9, 9, 0.5f);
  none->PutDim(untouched, 0.5f);
  EXPECT_EQ(untouched->ToString(), u"9,9,9,9,0,0,0,0,0.500000000,0,0,");
}

TEST(Track, EditingKeys) {
  // Two keys at 0 and 0: the second moves to 1; three keys are left as they are.
  Ref<TTrack> two = TrackFromDims({Key(0, 0, 0), Key(1, 1, 0)});
  EXPECT_EQ(two->dim[1]->position, 1);
  Ref<TTrack> three = TrackFromDims({Key(0, 0, 0), Key(1, 1, 0), Key(2, 2, 0)});
  EXPECT_EQ(three->dim[2]->position, 0);

  Ref<TTrack> t = CreateTrack(0, 0, 100, 0);
  const std::vector<Ref<TDim>> before = t->dim;
  // The new key lies on the straight line, at 0.25 * 100 = 25. SplitIn returns the very key it
  // inserted, not a copy.
  Ref<TDim> mid = t->SplitIn(0.25f);
  ASSERT_EQ(t->dim.size(), 3u);
  EXPECT_EQ(t->dim[1].Get(), mid.Get());
  EXPECT_FLOAT_EQ(mid->x, 25);
  EXPECT_NE(t->dim, before);  // a new array, not the old one changed
  EXPECT_EQ(t->GetIndex(mid), 1);
  // A key that is not in the track also gives 0, the same answer as for the first key, so 0 alone
  // does not prove that a key was found.
  EXPECT_EQ(t->GetIndex(CreateDim(0, 0)), 0);
  for (int bad : {-1, 3, 1000}) {
    t->RemoveDim(bad);
    EXPECT_EQ(t->dim.size(), 3u) << bad;
  }
  // A key that is not in the track removes nothing, although GetIndex would answer 0 for it.
  t->RemoveDimObj(CreateDim(0, 0));
  EXPECT_EQ(t->dim.size(), 3u);
  t->RemoveDim(1);
  // A key is written in the shortest of three forms that holds its values: x,y alone, then with
  // w,h, then eleven numbers with a comma after the last. The end key needs the long form because
  // its position is 1.
  EXPECT_EQ(t->ToString(), u"0,0|100,0,0,0,0,0,0,0,1,0,0,");

  // Positions closer than 0.001 compare equal and keep their order; others are sorted.
  Ref<TTrack> s = TrackFromDims({Key(1, 0, 0.3004f), Key(2, 0, 0.3001f), Key(3, 0, 0.1f)});
  s->Sort();
  EXPECT_EQ(s->dim[0]->x, 3);
  EXPECT_EQ(s->dim[1]->x, 1);
  EXPECT_EQ(s->dim[2]->x, 2);
  EXPECT_EQ(TTrack::TrackSortFunction(s->dim[1], s->dim[2]), 0);
}

// Each row is read, written and read again. The second writing must equal the first, so saving a
// damaged curve once brings it into a form that no longer changes.
TEST(CurveText, KeysAreReadPieceByPieceAndWrittenInTheWritersForm) {
  struct Case {
    const char* kind;
    const char* text;
    size_t keys;
    const char* written;
  };
  // Track keys are parted by a bar, those of transforms and gradients by a hash sign. An empty
  // piece between two bars is a key with default values, while a hash sign at the end of a
  // gradient adds no key. In gradients $FF is read as hexadecimal 255 and %101 as binary 5, and
  // --1 gives 0.
  for (const Case& c : {
           Case{"track", "0,0|100,0,0,0,0,0,0,0,1,0,0,", 2, "0,0|100,0,0,0,0,0,0,0,1,0,0,"},
           Case{"track", "1.50000000,2", 1, "1.50000000,2"},
           Case{"track", "4,5,3,0|-10,20,0,0,5,6,7,8,1,2,0,", 2, "4,5,3,0|-10,20,0,0,5,6,7,8,1,2,0,"},
           Case{"track", "1.00000000e+10,2|3,4", 2, "1.00000000e+10,2|3,4"},
           Case{"track", "", 0, ""},
           // Fewer values than fields: the rest keep their defaults; more: the extra are ignored.
           Case{"track", "1,2,3", 1, "1,2,3,0"},
           Case{"track", "1,2||3,4", 3, "1,2|0,0|3,4"},
           Case{"track", "a,b", 1, "0,0"},
           Case{"track", "1,2|1,2,3,4,5,6,7,8,9,10,11,12,", 2, "1,2|1,2,3,4,5,6,7,8,9,10,11,"},
           // A value beyond a float's range is held at the largest float, which reads back as itself.
           Case{"track", "1.0e410,2", 1, "3.40282347e+38,2"},
           Case{"transform", "1,1,0,0,0,0,0,0,0,0,0,0,#2,3,90,1,1,0,0,0,0,0,0,0,", 2,
                "1,1,0,0,0,0,0,0,0,0,0,0,#2,3,90,1,1,0,0,0,0,0,0,0,"},
           Case{"transform", "1,1,0,0,0,0,0,0,0,0,0,", 1, "1,1,0,0,0,0,0,0,0,0,0,0,"},
           Case{"transform", "1,1,0,0,0,0,0,0,0,0,0,x,", 1, "1,1,0,0,0,0,0,0,0,0,0,0,"},
           Case{"transform", "2,3", 1, "2,3,0,0,0,0,0,0,0,0,0,0,"},
           Case{"gradient", "255,128,0,0.500000000,0,0#0,0,255,1,1,3", 2, "255,128,0,0.500000000,0,0#0,0,255,1,1,3"},
           Case{"gradient", "255,128,0,0.5,0", 1, "255,128,0,0.500000000,0,0"},
           Case{"gradient", "255,128,0,0.5,0,0#", 1, "255,128,0,0.500000000,0,0"},
           Case{"gradient", "$FF,%101,0,1,1,0", 1, "255,5,0,1,1,0"},
           Case{"gradient", "255,--1,0,1,1,0", 1, "255,0,0,1,1,0"},
           Case{"gradient", "0,0,0,1.0e410,1,0", 1, "0,0,0,3.40282347e+38,1,0"},
       }) {
    // The report list carries over from row to row, so a warning from an earlier text would
    // otherwise be counted against this one.
    ClearRecentReports();
    const String text = FromUtf8(c.text);
    const std::string kind = c.kind;
    size_t keys = 0;
    String back, again;
    if (kind == "track") {
      Ref<TTrack> t = TrackFromString(text);
      keys = t->dim.size();
      back = t->ToString();
      again = TrackFromString(back)->ToString();
    } else if (kind == "transform") {
      Ref<TTransform> t = TransformFromString(text);
      keys = t->tfr.size();
      back = t->ToString();
      again = TransformFromString(back)->ToString();
    } else {
      Ref<TGradient> g = GradientFromString(text);
      keys = g->rgb.size();
      back = g->ToString();
      again = GradientFromString(back)->ToString();
    }
    EXPECT_EQ(keys, c.keys) << c.text;
    EXPECT_EQ(back, FromUtf8(c.written)) << c.text;
    EXPECT_EQ(again, back) << c.text;
    EXPECT_EQ(WarningCount(), 0) << c.text;
  }
}

// The mode and the Bezier kind belong to the first key and shape the way to the second.
TEST(Transform, EasingsAndBezierSegments) {
  const float pi = 3.14159265f;
  struct Case {
    int mode, bezier;
    float t, sx;
  };
  // sx runs from 1 to 3, so an eased value is 1 + 2 * f(t). Mode 1 uses sin(pi * t / 2), and mode
  // 2 sin(pi * t), which reaches 3 at 0.5 and is back at about 1.6 at 0.9. At t = 1 the last key
  // itself counts, hence 3 again. With the control values 5 and -1, the Bezier rows come to 3.5
  // for one control value and 2 for two.
  for (const Case& c : {
           Case{0, 0, 0.5f, 2},
           Case{0, 0, 0.25f, 1.5f},
           Case{1, 0, 0.5f, 1 + 2 * std::sin(pi / 4)},
           Case{2, 0, 0.5f, 3},
           Case{2, 0, 0.9f, 1 + 2 * std::sin(0.9f * pi)},
           Case{2, 0, 1, 3},  // the last key itself
           Case{4, 0, 0, 3},
           Case{5, 0, 0.5f, 1 + 2 * std::cos(pi / 2)},
           Case{3, 0, 0.75f, 1 + 2 * std::sin(1.5f * pi)},
           Case{6, 0, 0.5f, 1 - 2},
           Case{7, 0, 0.5f, 1},
           Case{0, 0, -1, 3},  // below the first key: the last
           Case{0, 0, 2, 3},
           Case{0, 1, 0.5f, 0.25f * 1 + 0.5f * 5 + 0.25f * 3},
           Case{0, 2, 0.5f, 0.125f * 1 + 0.375f * 5 + 0.375f * -1 + 0.125f * 3},
       }) {
    Ref<TTFR> a = CreateTFR(1, 1, 0, 0, c.mode, c.bezier);
    a->mx1 = 5;
    a->mx2 = -1;
    Ref<TTransform> tr = TransformFromTFRs({a, CreateTFR(3, 1, 90, 1)});
    float sx = 0, sy = 0, rot = 0;
    tr->PutToVar(sx, sy, rot, c.t);
    EXPECT_NEAR(sx, c.sx, 1e-4) << c.mode << " " << c.bezier << " " << c.t;
  }
  // The arguments are pairs of start and end: rotation 0 to 90, sx 1 to 3, sy 1 to 5.
  Ref<TTransform> tr = CreateTransform(0, 90, 1, 3, 1, 5);
  float sx = 0, sy = 0, rot = 0;
  // The solid form does not blend: at 0.7 the first key still holds in full, and the second takes
  // over only when its position is reached.
  tr->PutSolidToVar(sx, sy, rot, 0.7f);
  EXPECT_EQ(std::vector<float>({sx, sy, rot}), std::vector<float>({1, 1, 0}));
  tr->PutSolidToVar(sx, sy, rot, 1);
  EXPECT_EQ(std::vector<float>({sx, sy, rot}), std::vector<float>({3, 5, 90}));
  // No keys leave the outputs alone; a bad index removes nothing.
  Ref<TTransform> none = New<TTransform>();
  none->PutToVar(sx, sy, rot, 0.5f);
  EXPECT_EQ(std::vector<float>({sx, sy, rot}), std::vector<float>({3, 5, 90}));
  // Index 2 is one past the last of the two keys, the smallest index that is out of range.
  tr->RemoveTFR(2);
  EXPECT_EQ(tr->tfr.size(), 2u);
  // The split key takes the blended values, here sx half way between 1 and 3, and lands between
  // its neighbours.
  Ref<TTFR> k = tr->SplitIn(0.5f);
  EXPECT_EQ(tr->GetIndex(k), 1);
  EXPECT_FLOAT_EQ(k->sx, 2);
  EXPECT_FLOAT_EQ(k->Position, 0.5f);
  EXPECT_EQ(tr->CountValue(3, 100), 50);
  EXPECT_EQ(tr->CountValue(-3, 100), -50);
  EXPECT_EQ(tr->CountTrackY(10, 1, 100), 35);
}

TEST(Gradient, ColoursAndEditing) {
  Ref<TGradient> g = CreateGradient({CreateRGB(0, 0, 0, 0, 0), CreateRGB(255, 255, 255, 1, 1)});
  Ref<TRGB> c = CreateRGB(1, 2, 3, 0.1f, 0.7f, 9);
  g->PutRGB(c, 0.5f);
  // Half of 255 is 127.5 and is cut to 127, not rounded up. The numbers are red, green, blue,
  // alpha, position and index.
  EXPECT_EQ(c->ToString(), u"127,127,127,0.500000000,0.699999988,9");  // position and index stay
  EXPECT_EQ(GradientColor(g, 2)->ToString(), u"255,255,255,1,1,0");
  // With only two keys left the deletion is refused, so the gradient keeps its two ends; once the
  // split below has added a third, a key can go.
  g->DeleteRGB(g->rgb[0]);
  EXPECT_EQ(g->rgb.size(), 2u);
  Ref<TRGB> split = g->SplitIn(0.25f);
  ASSERT_EQ(g->rgb.size(), 3u);
  EXPECT_EQ(g->rgb[1].Get(), split.Get());
  // A quarter of 255 is 63.75, cut to 63, and the alpha is blended in the same way as the colours.
  EXPECT_EQ(split->ToString(), u"63,63,63,0.250000000,0.250000000,0");
  g->DeleteRGB(split);
  EXPECT_EQ(g->rgb.size(), 2u);
  int r = 0, gr = 0, b = 0;
  float a = 0;
  // As with transforms, the solid form holds the earlier key: black with alpha 0 until the next
  // key is reached.
  g->PutSolidToVar(r, gr, b, a, 0.5f);
  EXPECT_EQ(std::vector<float>({float(r), float(gr), float(b), a}), std::vector<float>({0, 0, 0, 0}));
  // CreateGradient does not move a second key at 0.
  EXPECT_EQ(CreateGradient({CreateRGB(0, 0, 0, 1, 0), CreateRGB(0, 0, 0, 1, 0)})->rgb[1]->position, 0);

  const platform::Pixmap strip = GradientPixmap(g);
  ASSERT_EQ(strip.width, 100);
  EXPECT_EQ(strip.At(99, 0), 0xFFFFFFFFu);
  // Column 49 has the colour of position 0.5 and column 99 that of position 1, which fits reading
  // column x at (x + 1) / 100.
  EXPECT_EQ(strip.At(49, 0), platform::Argb(127, 127, 127, 127));
  const platform::Pixmap ramp = CreateAlphaRampPixmap();
  // The ramp is white throughout and only its alpha falls, from full in row 0 to none in row 255.
  EXPECT_EQ(ramp.At(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(ramp.At(0, 255), 0x00FFFFFFu);
  EXPECT_EQ(GradientKeyPositions(GradientRainbow(), GradientWhiteFadeIn()).front(), 0);
  EXPECT_EQ(MixGradientsRandomly(GradientRedToBlue(), GradientFourColours())->rgb.size(), 6u);
}

TEST(Gradient, MadeAndDroppedInBulkTheLibraryStaysFlat) {
  // Counted first because other tests may have left gradients in the shared library; all checks
  // below are relative to this number.
  const size_t before = TGradient::EditorGradientCount();
  Ref<TGradient> kept = GradientFadingRainbow();
  EXPECT_EQ(TGradient::EditorGradientCount(), before + 1);
  for (int i = 0; i < 20000; ++i) {
    Ref<TGradient> g = GradientFromString(u"255,0,0,1,0,0#0,0,255,1,1,0");
    Ref<TGradient> copy = g->Copy();
    // Odd rounds free the copy by hand and even ones just let it go out of scope, so both ways of
    // ending a gradient are tried.
    if (i % 2) copy->Free();
    // Room for kept, g and copy and nothing else: a single gradient left behind per round would
    // break this within a few rounds.
    EXPECT_LE(TGradient::EditorGradientCount(), before + 3);
  }
  EXPECT_EQ(TGradient::EditorGradientCount(), before + 1);
  kept->Free();
  EXPECT_EQ(TGradient::EditorGradientCount(), before);
  kept->Free();  // twice is harmless
  EXPECT_EQ(TGradient::EditorGradientCount(), before);
}

// Points the global EditorFolder into a temporary folder, so the libraries are saved and read
// there. The track and transform lists are static too and are emptied afterwards, or the next test
// would start with their entries.
class EditorLibraries : public ::testing::Test {
protected:
  void SetUp() override {
    saved_ = EditorFolder;
    EditorFolder = FromUtf8(dir_.Path().string()) + u"/";
    platform::ForgetFolderCache();
  }
  void TearDown() override {
    EditorFolder = saved_;
    TTrack::EditorTracks().clear();
    TTransform::EditorTransforms().clear();
  }
  // Being a member, the folder is removed only after TearDown has put EditorFolder back.
  testsupport::TempDir dir_;
  String saved_;
};

TEST_F(EditorLibraries, LibrariesAreSavedAndReadBackFromTheEditorFolder) {
  TGradient::SetupEditor();
  std::vector<String> presets;
  for (const Ref<TGradient>& g : TGradient::EditorGradients()) presets.push_back(g->ToString());
  // With no file in the folder yet, the gradients start with five built-in ones, in this order.
  EXPECT_EQ(presets, (std::vector<String>{GradientWhiteToBlack()->ToString(), GradientRedToBlue()->ToString(),
                                          GradientFadingRainbow()->ToString(), GradientWhiteFadeIn()->ToString(),
                                          GradientWhiteFadeOut()->ToString()}));
  TGradient::SaveAllGradients();
  String text;
  ASSERT_TRUE(platform::LoadText(EditorFolder + u"Gradients.txt", text));
  // One gradient stands on each line: 29 characters for the first, the line break, and six from
  // the start of the second make 36.
  EXPECT_EQ(text.substr(0, 36), u"255,255,255,1,0,0#0,0,0,1,1,0\n255,0,");

  TTrack::SetupEditor();  // no file: unchanged
  EXPECT_TRUE(TTrack::EditorTracks().empty());
  TTrack::EditorTracks() = {CreateTrack(0, 0, 10, 10, 5, 0), CreateStillTrack(3, 4)};
  TTrack::SaveAllTracks();
  // Emptied so that the two tracks found below can only have come from the file.
  TTrack::EditorTracks().clear();
  TTrack::SetupEditor();
  ASSERT_EQ(TTrack::EditorTracks().size(), 2u);
  EXPECT_EQ(TTrack::EditorTracks()[0]->ToString(), CreateTrack(0, 0, 10, 10, 5, 0)->ToString());

  TTransform::EditorTransforms() = {CreateIdentityTransform(), CreateTransform(0, 90, 1, 2, 1, 2)};
  TTransform::SaveAllTransforms();
  // Replaces the file just saved by one with an empty line and a line holding a space between the
  // entries. Such lines are skipped, so two transforms are read and not four.
  platform::SaveText(EditorFolder + u"Transforms.txt",
                     TransformToString(CreateIdentityTransform()) + u"\n \n\n" +
                         TransformToString(CreateTransform(0, 90, 1, 2, 1, 2)) + u"\n");
  TTransform::EditorTransforms().clear();
  TTransform::SetupEditor();
  ASSERT_EQ(TTransform::EditorTransforms().size(), 2u);
  EXPECT_EQ(TTransform::EditorTransforms()[1]->tfr[1]->Rotation, 90);

  ASSERT_TRUE(SaveTrackText(CreateStillTrack(3, 4), EditorFolder + u"one.txt"));
  // Line breaks and spaces around the track are dropped before it is read.
  platform::SaveText(EditorFolder + u"two.txt", u"\r\n  5,6|7,8 \r\n");
  EXPECT_EQ(LoadTrackText(EditorFolder + u"one.txt")->ToString(), CreateStillTrack(3, 4)->ToString());
  EXPECT_EQ(LoadTrackText(EditorFolder + u"two.txt")->ToString(), u"5,6|7,8");

  // The gradients' file exists this time, and setting up again still leaves five entries, not ten.
  TGradient::SetupEditor();
  ASSERT_EQ(TGradient::EditorGradients().size(), 5u);
}

TEST(CurveDrawings, RouteButtonsGraphsAndStrips) {
  // Drawing state is global, so it is reset before the recorder starts to collect calls.
  platform::ResetDrawState();
  platform::DrawRecorder rec;
  CreateTrack(0, 0, 100, 0, 50, 50)->DrawRoute(0, 0);
  int squares = 0, controls = 0, lines = 0;
  for (const platform::DrawCall& call : rec.Calls()) {
    // The third number of a rectangle is its width, which tells the marks apart: keys are 6 wide
    // and control points 2. This route has two keys and one control point.
    if (call.op == DrawOp::Rect && call.args[2] == 6) ++squares;
    if (call.op == DrawOp::Rect && call.args[2] == 2) ++controls;
    if (call.op == DrawOp::Line) ++lines;
  }
  EXPECT_EQ(squares, 2);
  EXPECT_EQ(controls, 1);
  EXPECT_GE(lines, 2 + 99);

  rec.Clear();
  New<TTrack>()->Draw(10, 20, 100, 30, 7);
  ASSERT_EQ(rec.Calls().size(), 3u);
  EXPECT_EQ(rec.Calls()[1].text, u"Track 7");
  // The last call starts one pixel to the left of the title.
  EXPECT_EQ(rec.Calls()[1].args[0] + -1, rec.Calls()[2].args[0]);

  rec.Clear();
  // One call is made for each of the 400 columns, and the fade has reached alpha 0 in the last
  // one.
  DrawGradientStrip400(GradientWhiteFadeOut(), 0, 0, 10);
  ASSERT_EQ(rec.Calls().size(), 400u);
  EXPECT_FLOAT_EQ(rec.Calls()[399].state.alpha, 0);
  rec.Clear();
  // A null gradient is accepted and draws nothing.
  DrawGradientStrip(nullptr, 0, 0, 10);
  EXPECT_TRUE(rec.Calls().empty());
  DrawCheckerLarge(0, 0);
  EXPECT_EQ(rec.Calls().size(), 100u);
  rec.Clear();
  CreateTransform(0, 0, 1, 2, 1, 3)->Draw(0, 0, 100, 100);
  EXPECT_EQ(rec.Calls().size(), 3u);
}

}  // namespace
