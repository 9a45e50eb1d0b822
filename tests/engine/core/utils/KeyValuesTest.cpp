/*
 * Exercises the point, transform and colour keys: their text form, copying, easing, corner and
 * rotation maths, box drawing, and the block files that store lists of them. Most tests build
 * values with the Create functions, run one operation and compare ToString results, so a change to
 * the text format shows up in many tests at once. The KeyText tests pin that format in both
 * directions, and the KeyFiles tests rely on it inside real files in a temporary folder. Rotation
 * results, drawing state and the report list outlive a single object or call, so the order of
 * calls around them matters.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/system/AppError.h"
#include "engine/core/utils/KeyValues.h"
#include "platform/DrawRecorder.h"
#include "platform/Fault.h"
#include "support/TempDir.h"

using platform::ToUtf8;

namespace {

// Gives gtest a UTF-8 string that it can compare with plain literals and print when a check fails.
std::string Text(const String& s) { return ToUtf8(s); }

// Lets a table row set a field directly on a default key within a single expression.
Ref<TDim> Dim(std::function<void(TDim&)> set) {
  Ref<TDim> d = New<TDim>();
  set(*d);
  return d;
}

}  // namespace

// A point key's text has three lengths: two values when only x and y matter, four when w or h is
// non-zero, and eleven with a trailing comma once a later field is set. CreateDim(4, 5, 0, 0, 1)
// therefore writes its zero w and h too, so that position lands in the ninth place.
TEST(KeyText, WritesTheShortestFormThatHoldsTheValue) {
  // Argument order and text order differ: CreateDim takes position fifth, but the text puts it
  // ninth, after the four values that follow h. The cubic row shows it, with 0.5 passed after 4
  // and written after 8.
  struct Case {
    const char* name;
    String text;
    const char* expected;
  } cases[] = {
      {"default dim", New<TDim>()->ToString(), "0,0"},
      {"point 1.5, 2", CreateDim(1.5f, 2)->ToString(), "1.50000000,2"},
      {"negative whole", CreateDim(-3, 12.25f)->ToString(), "-3,12.2500000"},
      {"tenth", CreateDim(0.1f, 0)->ToString(), "0.100000001,0"},
      {"rectangle with h 0", CreateDim(4, 5, 3, 0)->ToString(), "4,5,3,0"},
      {"rectangle with h only", CreateDim(0, 0, 0, 2)->ToString(), "0,0,0,2"},
      {"key at position 1", CreateDim(4, 5, 0, 0, 1)->ToString(), "4,5,0,0,0,0,0,0,1,0,0,"},
      {"easing mode only", Dim([](TDim& d) { d.isSplaszczenie = 3; })->ToString(),
       "0,0,0,0,0,0,0,0,0,0,3,"},
      {"cubic key", CreateDim(1, 2, 3, 4, 0.5f, 5, 6, 7, 8, 2)->ToString(),
       "1,2,3,4,5,6,7,8,0.500000000,2,0,"},
      {"default transform", New<TTFR>()->ToString(), "1,1,0,0,0,0,0,0,0,0,0,0,"},
      {"transform", CreateTFR(2, 0.5f, -90, 0.25f, 1, 2)->ToString(),
       "2,0.500000000,-90,0.250000000,1,2,0,0,0,0,0,0,"},
      {"default colour", New<TRGB>()->ToString(), "0,0,0,1,1,0"},
      {"half orange", CreateRGB(255, 128, 0, 0.5f)->ToString(), "255,128,0,0.500000000,1,0"},
      {"indexed colour", CreateRGB(1, 2, 3, 0, 0.75f, 12)->ToString(), "1,2,3,0,0.750000000,12"},
  };
  for (const auto& c : cases) EXPECT_EQ(Text(c.text), c.expected) << c.name;
}

TEST(KeyText, ReadsBackWhatItWrote) {
  // Every field gets a value other than its default, so a field lost on the way through the text
  // changes the result.
  Ref<TTFR> t = CreateTFR(1.25f, -2, 33.5f, 0.75f, 6, 1);
  t->mx1 = 0.1f;
  t->my1 = -4;
  t->mx2 = 1e-3f;
  t->my2 = 7;
  t->mrot1 = 360;
  t->mrot2 = -0.5f;
  // The rows cover all three text lengths, plus magnitudes far beyond the integer range and very
  // close to zero.
  const String dims[] = {New<TDim>()->ToString(), CreateDim(1.5f, 2)->ToString(),
                         CreateDim(4, 5, 3, 0)->ToString(), CreateDim(4, 5, 0, 0, 1)->ToString(),
                         CreateDim(-1.1f, 2.2f, 3.3f, 4.4f, 0.9f, 5.5f, 6.6f, -7.7f, 8.8f, 2)->ToString(),
                         CreateDim(1e20f, -1e-20f)->ToString()};
  // Comparing texts is enough here, because nine significant digits tell any two different floats
  // apart.
  for (const String& text : dims) EXPECT_EQ(Text(DimFromString(text)->ToString()), Text(text));
  for (const String& text : {New<TTFR>()->ToString(), t->ToString()})
    EXPECT_EQ(Text(TFRFromString(text)->ToString()), Text(text));
  for (const String& text : {New<TRGB>()->ToString(), CreateRGB(255, 128, 0, 0.5f, 0.3f, 7)->ToString()})
    EXPECT_EQ(Text(RGBFromString(text)->ToString()), Text(text));

  Ref<TTFR> back = TFRFromString(t->ToString());
  // Exact equality is intended: 0.1f is written as 0.100000001, which parses back to the same
  // float.
  EXPECT_EQ(back->mx1, t->mx1);
  EXPECT_EQ(back->mrot2, t->mrot2);
  EXPECT_EQ(back->isSplaszczenie, 6);
  EXPECT_EQ(back->isBezier, 1);
  // The free functions must give the same text as the methods.
  EXPECT_EQ(Text(TFRToString(t)), Text(t->ToString()));
  EXPECT_EQ(Text(RGBToString(CreateRGB(9, 8, 7))), "9,8,7,1,1,0");
}

// FromString fills fields from the left, one per piece, and leaves the rest alone once the pieces
// run out. The text "," yields one empty piece after the trailing one is dropped, so x becomes 0
// while y stays 2. A piece that is no number, like "x", also gives 0 instead of keeping the old
// value. Integer fields accept hex ("$2" is 2) and cut fractions ("1.9" is 1).
TEST(KeyText, FillsFieldsInOrderAndKeepsTheRest) {
  struct Case {
    const char* text;
    float x, y, w, h, position;
    int isBezier, isSplaszczenie;
  } cases[] = {
      // The key starts as x 1, y 2, w 7, h 8, position 0.5, isBezier 1, isSplaszczenie 4.
      {"5,6", 5, 6, 7, 8, 0.5f, 1, 4},
      {"", 1, 2, 7, 8, 0.5f, 1, 4},
      {"5,6,", 5, 6, 7, 8, 0.5f, 1, 4},   // a trailing empty piece is dropped
      {"5,,9", 5, 0, 9, 8, 0.5f, 1, 4},   // an empty piece in the middle counts
      {",", 0, 2, 7, 8, 0.5f, 1, 4},
      {"0,0,0,0,0,0,0,0,0.25,$2,1.9", 0, 0, 0, 0, 0.25f, 2, 1},
      {"1,2,3,4,5,6,7,8,9,10,11,12,13", 1, 2, 3, 4, 9, 10, 11},  // extra pieces ignored
      {"x,2.5e1", 0, 25, 7, 8, 0.5f, 1, 4},
  };
  for (const auto& c : cases) {
    // Each row needs a fresh key, since FromString changes it in place. The starting values are
    // non-zero, which makes a kept field distinguishable from one reset to 0.
    Ref<TDim> d = CreateDim(1, 2, 7, 8, 0.5f, 0, 0, 0, 0, 1);
    d->isSplaszczenie = 4;
    d->FromString(platform::FromUtf8(c.text));
    EXPECT_EQ(d->x, c.x) << c.text;
    EXPECT_EQ(d->y, c.y) << c.text;
    EXPECT_EQ(d->w, c.w) << c.text;
    EXPECT_EQ(d->h, c.h) << c.text;
    EXPECT_EQ(d->position, c.position) << c.text;
    EXPECT_EQ(d->isBezier, c.isBezier) << c.text;
    EXPECT_EQ(d->isSplaszczenie, c.isSplaszczenie) << c.text;
  }

  Ref<TRGB> c = CreateRGB(1, 2, 3, 0.5f, 0.25f, 9);
  // Channels are whole numbers: $FF is hex 255, %11 is binary 3, and 12.9 is cut to 12. Only three
  // pieces are given, so a and Index must keep 0.5 and 9.
  c->FromString(u"$FF,%11,12.9");
  EXPECT_EQ(c->r, 255);
  EXPECT_EQ(c->g, 3);
  EXPECT_EQ(c->b, 12);
  EXPECT_EQ(c->a, 0.5f);
  EXPECT_EQ(c->Index, 9);

  // Neighbouring values differ, so swapping two adjacent fields would fail. The easing mode comes
  // before isBezier here, the reverse of their order in a point key's text.
  Ref<TTFR> t = TFRFromString(u"2,3,45,0.5,1,2,0.1,0.2,0.3,0.4,0.5,0.6,");
  EXPECT_EQ(t->sx, 2);
  EXPECT_EQ(t->sy, 3);
  EXPECT_EQ(t->Rotation, 45);
  EXPECT_EQ(t->Position, 0.5f);
  EXPECT_EQ(t->isSplaszczenie, 1);
  EXPECT_EQ(t->isBezier, 2);
  EXPECT_EQ(t->mx1, 0.1f);
  EXPECT_EQ(t->my1, 0.2f);
  EXPECT_EQ(t->mx2, 0.3f);
  EXPECT_EQ(t->my2, 0.4f);
  EXPECT_EQ(t->mrot1, 0.5f);
  EXPECT_EQ(t->mrot2, 0.6f);
}

TEST(KeyValues, CopiesAreIndependentAndCopyWhatTheySay) {
  Ref<TDim> d = CreateDim(1, 2, 3, 4, 0.5f, 5, 6, 7, 8, 2);
  d->isSplaszczenie = 3;
  Ref<TDim> copy = d->Copy();
  copy->x = 99;
  EXPECT_EQ(d->x, 1);
  // A count of one means the local variable is the sole owner. An extra reference left behind by
  // Copy would keep the object alive after the test.
  EXPECT_EQ(copy->RefCount(), 1);
  Ref<TDim> into = New<TDim>();
  into->SetDataFromOtherDim(d);
  EXPECT_EQ(Text(into->ToString()), Text(d->ToString()));

  // The target's mode, isBezier and both mrot values differ from the source's, which reveals
  // whether each one is copied or kept.
  Ref<TTFR> target = CreateTFR(1, 1, 0, 0, 5, 2);
  target->mrot1 = 11;
  target->mrot2 = 12;
  Ref<TTFR> source = CreateTFR(2, 3, 4, 0.5f, 1, 1);
  source->mx1 = 5;
  source->my1 = 6;
  source->mx2 = 7;
  source->my2 = 8;
  source->mrot1 = 9;
  source->mrot2 = 10;
  // Scale, rotation, position and the four mx and my values are taken over. The target keeps its
  // own mode 5, isBezier 2, mrot1 11 and mrot2 12, unlike Copy below, which carries every field.
  target->SetDataFromOtherTFR(source);
  EXPECT_EQ(Text(target->ToString()), "2,3,4,0.500000000,5,2,5,6,7,8,11,12,");
  EXPECT_EQ(Text(source->Copy()->ToString()), Text(source->ToString()));

  Ref<TRGB> c = New<TRGB>();
  c->SetDataFromOtherRGB(CreateRGB(10, 20, 30, 0.25f, 0.5f, 3));
  EXPECT_EQ(Text(c->ToString()), "10,20,30,0.250000000,0.500000000,3");

  // A null source must raise a Fault.
  EXPECT_THROW(into->SetDataFromOtherDim(nullptr), platform::Fault);
  EXPECT_THROW(TFRToString(nullptr), platform::Fault);
}

// The expected values follow simple curves: mode 0 returns t, modes 1 to 3 the sine of 90, 180 and
// 360 degrees times t, and modes 4 to 6 the cosine of the same angles. Mode 1 at t 1/3 is sin 30 =
// 0.5, and mode 3 at 0.75 is sin 270 = -1. Modes 7 and -1 give 0.
TEST(KeyValues, EasingModes) {
  struct Case {
    int mode;
    float t, expected;
  } cases[] = {
      {0, 0.3f, 0.3f},  {1, 0, 0},     {1, 1, 1},        {1, 1.0f / 3, 0.5f}, {2, 0.5f, 1},
      {2, 1, 0},        {3, 0.25f, 1}, {3, 0.75f, -1},   {4, 0, 1},           {4, 1, 0},
      {5, 1, -1},       {5, 0.5f, 0},  {6, 0.5f, -1},    {6, 1, 1},           {7, 0.5f, 0},
      {7, 1, 0},        {-1, 1, 0},
  };
  for (const auto& c : cases) {
    Ref<TTFR> t = CreateTFR(1, 1, 0, 0, c.mode);
    EXPECT_NEAR(t->GetSplatPer(c.t), c.expected, 1e-6) << "mode " << c.mode << " t " << c.t;
  }
}

TEST(KeyValues, CornersAndRotation) {
  Ref<TDim> d = CreateDim(10, 20, 30, 40);
  // The two opposite corners go into the four values after h: (10, 20), and (10 + 30, 20 + 40) =
  // (40, 60). Filling them also switches the text to its long form.
  d->CountCorners();
  EXPECT_EQ(Text(d->ToString()), "10,20,30,40,10,20,40,60,0,0,0,");

  // The corners run from (x, y) along the top edge and round the box. Each result holds its corner
  // number, 1 to 4, in w, and the short text proves that the source's later fields are not carried
  // over.
  const std::vector<Ref<TDim>> corners = DimCornerPoints(CreateDim(10, 20, 30, 40, 1, 2, 3, 4, 5, 1));
  ASSERT_EQ(corners.size(), 4u);
  const char* expected[] = {"10,20,1,0", "40,20,2,0", "40,60,3,0", "10,60,4,0"};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(Text(corners[i]->ToString()), expected[i]) << i;

  struct Case {
    float x, y, angle, rx, ry;
  } cases[] = {
      {10, 0, 90, 0, 10}, {3, 4, 0, 3, 4}, {0, -5, 180, 0, 5}, {1, 1, -45, 1.41421356f, 0},
      {0, 0, 30, 0, 0},
  };
  for (const auto& c : cases) {
    Ref<TDim> p = CreateDim(c.x, c.y);
    // X has to be calculated first, because CountRotatedY works from the radius and direction that
    // this call stores. Inlining it after the Y check would break the test.
    const float rx = p->CountRotatedX(c.angle);
    EXPECT_NEAR(p->CountRotatedY(c.angle), c.ry, 1e-5) << c.x << "," << c.y;
    EXPECT_NEAR(rx, c.rx, 1e-5) << c.x << "," << c.y;
  }
  // On its own, a would give Y = 10 * sin 0 = 0. The later call on b leaves radius 3 and direction
  // 90 degrees, so a's Y comes out as 3.
  Ref<TDim> a = CreateDim(10, 0);
  Ref<TDim> b = CreateDim(0, 3);
  a->CountRotatedX(0);
  b->CountRotatedX(0);
  // The radius and direction are shared: Y follows the latest X call, whichever point made it.
  EXPECT_NEAR(a->CountRotatedY(0), 3, 1e-6);
}

TEST(KeyValues, DrawDimRectOutlinesTheBoxUnturned) {
  platform::ResetDrawState();
  // Scale and rotation start away from their neutral values, so the recorded states show whether
  // DrawDimRect neutralises them before drawing.
  platform::SetScale(2, 3);
  platform::SetRotation(45);
  platform::DrawRecorder recorder;
  CreateDim(10, 20, 30, 40)->DrawDimRect();
  // Without a size there is no outline to draw, and a 1 by 1 rectangle marks the point instead.
  CreateDim(5, 6)->DrawDimRect();
  const std::vector<std::vector<float>> expected = {
      {10, 20, 40, 20}, {40, 20, 40, 60}, {40, 60, 10, 60}, {10, 60, 10, 20}, {5, 6, 1, 1}};
  ASSERT_EQ(recorder.Calls().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const platform::DrawCall& call = recorder.Calls()[i];
    EXPECT_EQ(call.op, i < 4 ? platform::DrawOp::Line : platform::DrawOp::Rect) << i;
    EXPECT_EQ(call.args, expected[i]) << i;
    EXPECT_EQ(call.state.scaleX, 1) << i;
    EXPECT_EQ(call.state.scaleY, 1) << i;
    EXPECT_EQ(call.state.rotation, 0) << i;
  }
  // Drawing state is global and would otherwise leak into tests that run later in the same
  // process.
  platform::ResetDrawState();
}

TEST(KeyFiles, ArraysRoundTripThroughBlockFiles) {
  testsupport::TempDir dir;
  const String dimsPath = platform::FromUtf8(dir.File("Dims.BlockFile"));
  // Again one key of each text length, since the loader must cope with all of them in a single
  // file.
  const DimArray dims = {CreateDim(1.5f, 2), CreateDim(4, 5, 3, 0), CreateDim(4, 5, 0, 0, 1),
                         CreateDim(-1, 2, 3, 4, 0.5f, 5, 6, 7, 8, 2)};
  ASSERT_TRUE(SaveDimArray(dims, dimsPath));
  // The exact bytes are compared, including the blank line at the end, so a format change cannot
  // hide behind a matching loader.
  EXPECT_EQ(dir.Read("Dims.BlockFile"),
            "Dim = \"1.50000000,2\"\nDim = \"4,5,3,0\"\nDim = \"4,5,0,0,0,0,0,0,1,0,0,\"\n"
            "Dim = \"-1,2,3,4,5,6,7,8,0.500000000,2,0,\"\n\n");
  const DimArray back = LoadDimArray(dimsPath);
  ASSERT_EQ(back.size(), dims.size());
  for (size_t i = 0; i < dims.size(); ++i) EXPECT_EQ(Text(back[i]->ToString()), Text(dims[i]->ToString())) << i;

  const String listPath = platform::FromUtf8(dir.File("DimArrays.BlockFile"));
  // The empty array in the middle must survive the trip. If it were dropped, every later array
  // would move down one index.
  ASSERT_TRUE(SaveDimArrayList({{CreateDim(1, 2)}, {}, {CreateDim(3, 4), CreateDim(5, 6, 7, 8)}}, listPath));
  const std::vector<DimArray> arrays = LoadDimArrayList(listPath);
  ASSERT_EQ(arrays.size(), 3u);
  EXPECT_EQ(arrays[0].size(), 1u);
  EXPECT_TRUE(arrays[1].empty());
  ASSERT_EQ(arrays[2].size(), 2u);
  EXPECT_EQ(Text(arrays[2][1]->ToString()), "5,6,7,8");

  const String tfrPath = platform::FromUtf8(dir.File("Transforms.BlockFile"));
  ASSERT_TRUE(SaveTFRArray({New<TTFR>(), CreateTFR(2, 3, 45, 0.5f, 1, 2)}, tfrPath));
  EXPECT_EQ(dir.Read("Transforms.BlockFile"),
            "TFR = \"1,1,0,0,0,0,0,0,0,0,0,0,\"\nTFR = \"2,3,45,0.500000000,1,2,0,0,0,0,0,0,\"\n\n");

  const String rgbPath = platform::FromUtf8(dir.File("Colours.BlockFile"));
  ASSERT_TRUE(SaveRGBArray({CreateRGB(255, 128, 0, 0.5f), CreateRGB(1, 2, 3, 1, 0, 4)}, rgbPath));
  const std::vector<Ref<TRGB>> colours = LoadRGBArray(rgbPath);
  ASSERT_EQ(colours.size(), 2u);
  EXPECT_EQ(Text(colours[0]->ToString()), "255,128,0,0.500000000,1,0");
  EXPECT_EQ(Text(colours[1]->ToString()), "1,2,3,1,0,4");
}

TEST(KeyFiles, ReadsEntriesOfAnyNameAndOnlyArrayBlocks) {
  testsupport::TempDir dir;
  // Loose entries, two array blocks in different letter case and one unrelated block share a file,
  // so each loader has something to skip.
  const String path = platform::FromUtf8(dir.Write(
      "Mixed.BlockFile",
      "Point = \"1,2\"\nrect = \"3,4,5,6\"\ndimarray {\nA = \"7,8\"\n}\nOther {\nB = \"9,9\"\n}\n"
      "DIMARRAY {\n}\nBox = 10, 20, 30, 40\n"));
  const DimArray points = LoadDimArray(path);
  // Entry names are ignored, but entries inside blocks do not count. Box follows the blocks and is
  // still found.
  ASSERT_EQ(points.size(), 3u);
  EXPECT_EQ(Text(points[0]->ToString()), "1,2");
  EXPECT_EQ(Text(points[1]->ToString()), "3,4,5,6");
  EXPECT_EQ(Text(points[2]->ToString()), "10,0");  // an unquoted list: its first value only

  const std::vector<DimArray> arrays = LoadDimArrayList(path);
  // Here the loose entries and the Other block are skipped. Block names match in any letter case,
  // and an empty block still yields an empty array.
  ASSERT_EQ(arrays.size(), 2u);
  ASSERT_EQ(arrays[0].size(), 1u);
  EXPECT_EQ(Text(arrays[0][0]->ToString()), "7,8");
  EXPECT_TRUE(arrays[1].empty());

  const DimArray rects = LoadDimRectArray(path);
  ASSERT_EQ(rects.size(), 3u);
  // Unlike LoadDimArray, this loader reads all four numbers of the unquoted list.
  EXPECT_EQ(Text(rects[2]->ToString()), "10,20,30,40");
}

TEST(KeyFiles, MissingFilesGiveNoKeys) {
  testsupport::TempDir dir;
  const String missing = platform::FromUtf8(dir.File("None.BlockFile"));
  // Reports pile up in a shared list, so it is emptied before each count; otherwise an earlier
  // load would be included.
  ClearRecentReports();
  EXPECT_TRUE(LoadDimArray(missing).empty());
  ASSERT_EQ(RecentReports().size(), 1u);
  EXPECT_EQ(RecentReports()[0].kind, ReportKind::Error);
  EXPECT_EQ(Text(RecentReports()[0].text), "Can't read '" + Text(missing) + "' - File not found! ");

  ClearRecentReports();
  EXPECT_TRUE(LoadRGBArray(missing).empty());
  EXPECT_EQ(RecentReports().size(), 1u);
  ClearRecentReports();
  // These two loaders treat a missing file as an empty result and report nothing, in contrast to
  // the two above.
  EXPECT_TRUE(LoadDimArrayList(missing).empty());
  EXPECT_TRUE(LoadDimRectArray(missing).empty());
  EXPECT_TRUE(RecentReports().empty());
}
