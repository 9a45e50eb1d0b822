/*
 * Checks the helpers for boxed numbers, colours, drawing, lists, number strings and making objects
 * by class. Drawing helpers run under a DrawRecorder, which keeps the calls with their arguments
 * and draw state, so they are compared as numbers and not as pixels. List cases build their input
 * with Numbers and read it back with Values; since boxed numbers are objects, some checks compare
 * the values and others the objects themselves. The cases that pick or shuffle seed the generator
 * first, so a run can be repeated.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/utils/Helpers.h"
#include "engine/core/utils/Maths.h"
#include "platform/DrawRecorder.h"

using platform::DrawOp;
using platform::ToUtf8;

namespace {

using Items = TList<TIntObj>;

// A list of boxed numbers 1..n.
Ref<Items> Numbers(int n) {
  // Each call boxes its numbers anew, so two lists from here hold equal values but different
  // objects.
  Ref<Items> list = New<Items>();
  for (int i = 1; i <= n; ++i) list->AddLast(CreateIntObj(i));
  return list;
}

std::vector<int> Values(const Items& list) {
  std::vector<int> out;
  for (const Ref<TIntObj>& o : list) out.push_back(o->v);
  return out;
}

// Picks the recorded calls of one kind and keeps their drawing order, so a test can ignore calls
// of other kinds.
std::vector<std::vector<float>> Args(const platform::DrawRecorder& rec, DrawOp op) {
  std::vector<std::vector<float>> out;
  for (const platform::DrawCall& c : rec.Calls())
    if (c.op == op) out.push_back(c.args);
  return out;
}

}  // namespace

TEST(BoxedNumbers, ConvertBothWays) {
  Ref<TFloatObj> f = CreateFloatObj(-2.75f);
  EXPECT_EQ(ToUtf8(f->ToString()), "-2.75000000");
  // Truncated toward zero; rounding down would give -3.
  EXPECT_EQ(f->ToInt(), -2);
  EXPECT_EQ(f->ToIntObj()->v, -2);
  Ref<TIntObj> i = CreateIntObj(3);
  EXPECT_EQ(ToUtf8(i->ToString()), "3");
  EXPECT_EQ(i->ToFloat(), 3.0f);
  EXPECT_EQ(i->ToFloatOjb()->v, 3.0f);
}

// The result is (b - a) * 100000 cut to a whole number and held within the int range, so a
// positive result puts b first. For 1 and 1.000001 that is about 0.1, which becomes 0 and counts
// as equal; for 0 and 30000 it is 3e9, which is held at INT_MAX. Without that limit the sign could
// flip and the sort below would misplace the far values.
TEST(BoxedNumbers, DescendingOrderKeepsFarApartValuesInOrder) {
  struct Case {
    float a, b;
    int expected;
  } cases[] = {
      {1, 2, 100000},
      {2, 1, -100000},
      {1, 1, 0},
      {1.0f, 1.000001f, 0},  // closer than the resolution
      {0, 0.5f, 50000},
      {-3e38f, 3e38f, INT_MAX},
      {3e38f, -3e38f, INT_MIN},
      {0, 30000, INT_MAX},  // 3e9 would wrap in 32 bits
  };
  for (const auto& c : cases)
    EXPECT_EQ(CompareFloatObjDescending(CreateFloatObj(c.a), CreateFloatObj(c.b)), c.expected)
        << c.a << " " << c.b;

  TList<TFloatObj> list;
  for (float v : {5.0f, -1e30f, 40000.0f, 1e30f, 0.0f}) list.AddLast(CreateFloatObj(v));
  list.Sort(CompareFloatObjDescending);
  std::vector<float> sorted;
  for (const Ref<TFloatObj>& o : list) sorted.push_back(o->v);
  EXPECT_EQ(sorted, (std::vector<float>{1e30f, 40000.0f, 5.0f, 0.0f, -1e30f}));
}

TEST(Colours, ARGBIsUnsignedWithOneByteEach) {
  Ref<TRGB> c = CreateRGB(255, 128, 0, 1);
  EXPECT_EQ(RGBToARGB(c), 0xFFFF8000u);

  Ref<TRGB> back = New<TRGB>();
  SetRGBFromARGB(back, 0xFFFF8000u);
  EXPECT_EQ(back->r, 255);
  EXPECT_EQ(back->g, 128);
  EXPECT_EQ(back->b, 0);
  EXPECT_EQ(back->a, 1.0f);

  SetRGBFromARGB(back, 0x80102030u);
  EXPECT_EQ(back->r, 0x10);
  EXPECT_EQ(back->g, 0x20);
  EXPECT_EQ(back->b, 0x30);
  EXPECT_FLOAT_EQ(back->a, 128.0f / 255.0f);
  // The alpha 128 / 255 has to come back as exactly 0x80, so reading and writing a colour loses
  // nothing here.
  EXPECT_EQ(RGBToARGB(back), 0x80102030u);

  // A channel out of range keeps to its own byte.
  EXPECT_EQ(RGBToARGB(CreateRGB(0x1FF, 0, 0, 0)), 0x00FF0000u);
  // 0.5 * 255 = 127.5 is truncated to 127, which is 0x7F.
  EXPECT_EQ(RGBToARGB(CreateRGB(0, 0, 0, 0.5f)), 0x7F000000u);
}

TEST(Colours, InvertAndBlendTheDrawingColour) {
  // Each colour channel becomes 255 minus itself: 255 - 10 = 245.
  Ref<TRGB> inv = InvertRGB(CreateRGB(10, 20, 30, 0.5f));
  EXPECT_EQ(inv->r, 245);
  EXPECT_EQ(inv->g, 235);
  EXPECT_EQ(inv->b, 225);

  // Sets the platform's drawing colour instead of returning one, so it is read back with GetColor.
  // Halfway to 255 is 127.5, truncated to 127.
  SetColorBetween(CreateRGB(0, 0, 0), CreateRGB(255, 100, 10), 0.5f);
  int r, g, b;
  platform::GetColor(r, g, b);
  EXPECT_EQ(r, 127);
  EXPECT_EQ(g, 50);
  EXPECT_EQ(b, 5);
  platform::ResetDrawState();
}

TEST(Drawing, RectOutlineIsFourOneUnitRectangles) {
  platform::DrawRecorder rec;
  // The right side stands at 10 + 5 - 1 = 14 and the bottom at 20 + 4 - 1 = 23, so the outline
  // stays inside the given size.
  DrawRectOutline(10, 20, 5, 4);
  EXPECT_EQ(Args(rec, DrawOp::Rect), (std::vector<std::vector<float>>{
                                         {10, 20, 1, 3}, {10, 20, 4, 1}, {14, 20, 1, 3}, {10, 23, 4, 1}}));
}

TEST(Drawing, OutlinedTextAndPointMarkerDrawBlackUnderTheCurrentColour) {
  platform::ResetDrawState();
  // Every setting here differs from what the helpers should draw with. The checks below show that
  // only the colour carries through, while alpha, blend, scale, rotation and font are put to plain
  // values.
  platform::SetColor(200, 100, 50);
  platform::SetAlpha(0.3f);
  platform::SetBlend(platform::kLightBlend);
  platform::SetScale(2, 2);
  platform::SetRotation(45);
  platform::SetFont(platform::Font::BuiltIn());

  platform::DrawRecorder rec;
  DrawOutlinedText(u"hi", 10, 10);
  DrawPointMarker(50, 60);
  ASSERT_EQ(rec.Calls().size(), 7u);
  // Four black copies, each one unit off diagonally, make the outline. The text in the current
  // colour comes last so that it lies on top.
  const std::vector<std::vector<float>> at = {{11, 9}, {9, 9}, {11, 11}, {9, 11}, {10, 10}};
  for (size_t i = 0; i < 5; ++i) {
    const platform::DrawCall& c = rec.Calls()[i];
    EXPECT_EQ(c.op, DrawOp::Text);
    EXPECT_EQ(c.args, at[i]);
    EXPECT_EQ(c.state.red, i < 4 ? 0 : 200) << i;
    EXPECT_EQ(c.state.alpha, 1.0f);
    EXPECT_EQ(c.state.blend, platform::kAlphaBlend);
    EXPECT_EQ(c.state.scaleX, 1.0f);
    EXPECT_EQ(c.state.rotation, 0.0f);
    EXPECT_TRUE(c.state.font.IsNull());
  }
  // A black square of 6 and then a coloured one of 4, both centred on (50, 60): 50 - 3 = 47 and 50
  // - 2 = 48. One black unit shows on each side.
  EXPECT_EQ(rec.Calls()[5].args, (std::vector<float>{47, 57, 6, 6}));
  EXPECT_EQ(rec.Calls()[5].state.red, 0);
  EXPECT_EQ(rec.Calls()[6].args, (std::vector<float>{48, 58, 4, 4}));
  EXPECT_EQ(rec.Calls()[6].state.red, 200);
  EXPECT_EQ(rec.Calls()[6].state.green, 100);
  // The helpers leave the font they switched to in place, so a caller that needs its own must set
  // it again.
  EXPECT_TRUE(platform::GetFont().IsNull());
  platform::ResetDrawState();
}

TEST(Drawing, CurvesAreTwentyJoinedSteps) {
  platform::DrawRecorder rec;
  DrawQuadraticCurveSteps(0, 0, 100, 0, 50, 80);
  DrawCubicCurveSteps(0, 0, 100, 0, 20, 50, 80, -50);
  const auto lines = Args(rec, DrawOp::Line);
  // 0.05 added twenty times in floats passes 1, so t = 1 starts no line.
  ASSERT_EQ(lines.size(), 40u);
  for (size_t curve = 0; curve < 2; ++curve) {
    const size_t first = curve * 20;
    EXPECT_EQ(lines[first][0], 0.0f);
    EXPECT_EQ(lines[first][1], 0.0f);
    // Each line must start exactly where the one before it ended, or the curve would show gaps.
    for (size_t i = first + 1; i < first + 20; ++i) {
      EXPECT_EQ(lines[i][0], lines[i - 1][2]);
      EXPECT_EQ(lines[i][1], lines[i - 1][3]);
    }
    // The ends are compared with a tolerance because the summed steps only come close to t = 1.
    EXPECT_NEAR(lines[first + 19][2], 100.0f, 0.01f);
    EXPECT_NEAR(lines[first + 19][3], 0.0f, 0.01f);
  }
  EXPECT_NEAR(lines[10][1], QuadraticBezier(0, 0, 80, 0.5f), 1e-4f);
}

TEST(Lists, RandomPicksAndTakes) {
  platform::SeedRnd(7);
  Items empty;
  EXPECT_TRUE(PickRandomItem(empty, true).IsNull());

  Ref<Items> list = Numbers(5);
  Ref<TIntObj> kept = PickRandomItem(*list, false);
  ASSERT_FALSE(kept.IsNull());
  EXPECT_EQ(list->Count(), 5);
  // The second argument decides whether the picked item also leaves the list.
  Ref<TIntObj> taken = PickRandomItem(*list, true);
  EXPECT_EQ(list->Count(), 4);
  EXPECT_FALSE(list->Contains(taken));

  struct Case {
    int size, n;
    int taken, left;
  } takes[] = {{3, 5, 3, 0}, {5, 2, 2, 3}, {4, 0, 4, 0}, {0, 2, 0, 0}};
  for (const auto& c : takes) {
    Ref<Items> source = Numbers(c.size);
    Ref<Items> got = TakeRandomItems(*source, c.n);
    EXPECT_EQ(got->Count(), c.taken) << c.size << " " << c.n;
    EXPECT_EQ(source->Count(), c.left) << c.size << " " << c.n;
  }

  Ref<Items> source = Numbers(5);
  // 5 * 0.5 = 2.5 is truncated to 2 items, which leaves 3.
  EXPECT_EQ(TakeRandomFraction(*source, 0.5f)->Count(), 2);
  EXPECT_EQ(source->Count(), 3);
}

TEST(Lists, ShuffleKeepsEveryItem) {
  platform::SeedRnd(11);
  Ref<Items> list = Numbers(20);
  ShuffleList(*list);
  std::vector<int> values = Values(*list);
  EXPECT_NE(values, Values(*Numbers(20)));
  // Sorting undoes the shuffle, so any item lost or doubled on the way shows up as a difference.
  std::sort(values.begin(), values.end());
  EXPECT_EQ(values, Values(*Numbers(20)));
}

TEST(Lists, CopiesJoinsRemovesAndFinds) {
  Ref<Items> a = Numbers(3);
  Ref<Items> copy = CopyList(*a);
  EXPECT_EQ(Values(*copy), (std::vector<int>{1, 2, 3}));
  // The copy is a new list of the same objects, so changing a boxed number through one list shows
  // in the other.
  EXPECT_EQ(copy->First().Get(), a->First().Get());
  EXPECT_EQ(Values(*JoinLists(*a, *Numbers(2))), (std::vector<int>{1, 2, 3, 1, 2}));

  Ref<TIntObj> x = CreateIntObj(9);
  // With x at both ends the list reads 9, 1, 2, 3, 9. The search returns the first place, 0, and
  // the removal has to take out both.
  a->AddFirst(x);
  a->AddLast(x);
  EXPECT_EQ(IndexInList(*a, x), 0);
  EXPECT_EQ(IndexInList(*a, a->ValueAtIndex(2)), 2);
  // The search goes by object and not by value: a new box holding 1 is not found though the list
  // has a 1.
  EXPECT_EQ(IndexInList(*a, CreateIntObj(1)), -1);
  RemoveAllFromList(*a, x);
  EXPECT_EQ(Values(*a), (std::vector<int>{1, 2, 3}));

  std::vector<Ref<TList<Object>>> lists = CreateListArray(3);
  ASSERT_EQ(lists.size(), 3u);
  EXPECT_NE(lists[0].Get(), lists[1].Get());
  EXPECT_TRUE(lists[2]->IsEmpty());
}

TEST(Lists, SwapsAndMoves) {
  Ref<Items> list = Numbers(3);
  const Ref<TIntObj> one = list->ValueAtIndex(0), two = list->ValueAtIndex(1), three = list->ValueAtIndex(2);
  // Now the item one is in the list twice. The swap replaces it in both places: 1, 2, 3, 1 becomes
  // 2, 1, 3, 2.
  list->AddLast(one);
  SwapInList(*list, one, two);
  EXPECT_EQ(Values(*list), (std::vector<int>{2, 1, 3, 2}));
  SwapInList(*list, one, two);

  // Up means toward the front. An item already at its end stays there without wrapping round, and
  // an absent item leaves the list as it was.
  struct Case {
    const char* name;
    bool up;
    Ref<TIntObj> item;
    std::vector<int> expected;
  } moves[] = {
      {"first up", true, one, {1, 2, 3}},
      {"third up", true, three, {1, 3, 2}},
      {"last down", false, three, {1, 2, 3}},
      {"first down", false, one, {2, 1, 3}},
      {"absent up", true, CreateIntObj(7), {1, 2, 3}},
      {"absent down", false, CreateIntObj(7), {1, 2, 3}},
  };
  for (const auto& c : moves) {
    Ref<Items> l = New<Items>();
    for (const Ref<TIntObj>& o : {one, two, three}) l->AddLast(o);
    if (c.up)
      MoveUpInList(*l, c.item);
    else
      MoveDownInList(*l, c.item);
    EXPECT_EQ(Values(*l), c.expected) << c.name;
    EXPECT_EQ(l->Count(), 3) << c.name;
  }
}

TEST(NumberLists, SpaceSeparatedIntegers) {
  EXPECT_EQ(ToUtf8(IntArrayToString({3, 14, 15})), "3 14 15");
  EXPECT_EQ(ToUtf8(IntArrayToString({})), "");
  EXPECT_EQ(ToUtf8(IntArrayToString({-1})), "-1");
  // A leading space is skipped, text that is no number reads as 0, and a $ marks hexadecimal: $A
  // is 10.
  EXPECT_EQ(StringsToInts({u"1", u" 2", u"x", u"$A"}), (std::vector<int>{1, 2, 0, 10}));
  EXPECT_EQ(ParseIntList(u"3 14 15"), (std::vector<int>{3, 14, 15}));
  // Empty text gives no numbers at all, not a single 0.
  EXPECT_TRUE(ParseIntList(u"").empty());
}

TEST(Reflection, NewObjectsByClass) {
  Ref<Object> made = NewObjectOfSameType(CreateIntObj(5));
  ASSERT_FALSE(made.IsNull());
  Ref<TIntObj> same = Cast<TIntObj>(made);
  ASSERT_FALSE(same.IsNull());
  // The new object has the class's default value; the 5 is not copied.
  EXPECT_EQ(same->v, 0);

  // The class name is matched without regard to case.
  EXPECT_FALSE(Cast<TFloatObj>(NewObjectOfTypeName(u"tfloatobj")).IsNull());
  EXPECT_TRUE(NewObjectOfTypeName(u"NoSuchClass").IsNull());
  EXPECT_TRUE(NewObjectOfTypeName(u"TList").IsNull());  // no factory
  // A null object raises a fault, whereas an unknown class name just gives null.
  EXPECT_THROW(NewObjectOfSameType(nullptr), platform::Fault);
}
