/*
 * Checks the seeded random generator, the bounds-checked byte bank and the maps against values
 * worked out by hand. The generator keeps one state shared by the whole program, so each random
 * test seeds it first, and an extra draw shifts every expected value up to the next seeding. The
 * bank tests write, resize and read back one buffer, and pass out-of-range accesses to a helper
 * that turns the thrown fault into its kind. The map tests cover key equality, ordering, missing
 * keys and reference counts.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/Bank.h"
#include "platform/Map.h"
#include "platform/Random.h"

using namespace platform;

namespace {

// Runs f and returns the kind of the Fault it throws; an exception of another type passes through
// to the test framework. Other is also a kind that a test expects, so the recorded failure is what
// tells "nothing thrown" apart from it.
FaultKind FaultOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Fault& e) {
    return e.Kind();
  }
  ADD_FAILURE() << "no fault";
  return FaultKind::Other;
}

}  // namespace

TEST(Random, FollowsParkMillerFromAFixedSeed) {
  // state = state * 48271 mod (2^31 - 1), worked by hand from seed 1:
  //   1 * 48271 = 48271
  //   48271 * 48271 = 2330089441 = 2147483647 + 182605794
  //   182605794 * 48271 = 8814564282174 = 4104 * 2147483647 + 1291394886
  SeedRnd(1);
  const int32_t fromOne[] = {48271, 182605794, 1291394886};
  for (int32_t expected : fromOne) {
    // The result is dropped: the call only moves the state on by one step.
    Rand(0, 1);
    EXPECT_EQ(RndSeed(), expected);
  }

  // Seed 0 stands for 0x1234: 4660 * 48271 = 224942860.
  SeedRnd(0);
  EXPECT_EQ(RndSeed(), 0x1234);
  Rand(0, 1);
  EXPECT_EQ(RndSeed(), 224942860);
  SeedRnd(0x7FFFFFFF);  // the modulus itself would stick at 0
  EXPECT_EQ(RndSeed(), 0x1234);
  // -1 keeps 0x7FFFFFFF, the modulus again, so it falls back to 0x1234; -2 below keeps 0x7FFFFFFE,
  // the largest usable state.
  SeedRnd(-1);  // only the low 31 bits count
  EXPECT_EQ(RndSeed(), 0x1234);
  SeedRnd(-2);
  EXPECT_EQ(RndSeed(), 0x7FFFFFFE);
}

TEST(Random, MapsTheStateOntoRanges) {
  // From seed 12345 the states are 595905495, 1558181227, 1498755989, 2021244883;
  // Rand(1, 6) = 1 + (state - 1) * 6 / (2^31 - 2): 1 + 3575432964 / 2147483646 = 2, then 5, 5, 6.
  SeedRnd(12345);
  const int32_t dice[] = {2, 5, 5, 6};
  for (int32_t expected : dice) EXPECT_EQ(Rand(1, 6), expected);

  // Rnd(0, 1) from seed 1 is 48271 / 2147483647, then 182605794 / 2147483647.
  SeedRnd(1);
  EXPECT_FLOAT_EQ(Rnd(0.0f, 1.0f), 48271.0f / 2147483647.0f);
  EXPECT_FLOAT_EQ(Rnd(10.0f, 20.0f), 10.0f + 10.0f * (182605794.0f / 2147483647.0f));
}

TEST(Random, IntegerRangesIncludeBothEnds) {
  SeedRnd(99);
  bool seen[5] = {};
  for (int i = 0; i < 2000; ++i) {
    int32_t v = Rand(3, 7);
    ASSERT_GE(v, 3);
    ASSERT_LE(v, 7);
    // The assertions above end the test before a stray v could index outside seen.
    seen[v - 3] = true;
  }
  for (bool s : seen) EXPECT_TRUE(s);
  for (int i = 0; i < 200; ++i) {
    int32_t v = Rand(7, 3);  // swapped ends
    ASSERT_TRUE(v >= 3 && v <= 7);
    int32_t one = Rand(4);
    ASSERT_TRUE(one >= 1 && one <= 4);
    // Every int32_t is a valid result here, so there is nothing to assert.
    int32_t wide = Rand(INT32_MIN, INT32_MAX);
    (void)wide;
    ASSERT_EQ(Rand(5, 5), 5);
    float f = Rnd(-1.0f, 1.0f);
    ASSERT_TRUE(f >= -1.0f && f <= 1.0f);
  }
  // The smallest and largest states reach the two ends. 1899818559 is the inverse of 48271
  // (the next state is 1), 247665088 its negative (the next state is 2^31 - 2).
  SeedRnd(1899818559);
  EXPECT_EQ(Rand(1, 6), 1);
  EXPECT_EQ(RndSeed(), 1);
  SeedRnd(247665088);
  EXPECT_EQ(Rand(1, 6), 6);
  EXPECT_EQ(RndSeed(), 2147483646);
  SeedRnd(1);
  // The state is 48271 after one step, and the quotient is just above 96540, so the fraction is
  // dropped.
  EXPECT_EQ(Rand(INT32_MIN, INT32_MAX), INT32_MIN + 48270 * 2);  // 48270 * 2^32 / (2^31 - 2)

  // Going on from a saved state repeats the sequence.
  SeedRnd(777);
  Rand(1, 10);
  int32_t saved = RndSeed();
  int32_t a = Rand(1, 1000), b = Rand(1, 1000);
  SeedRnd(saved);
  EXPECT_EQ(Rand(1, 1000), a);
  EXPECT_EQ(Rand(1, 1000), b);
}

TEST(Bank, PeeksAndPokesLittleEndian) {
  Bank bank(12);
  EXPECT_EQ(bank.Size(), 12);
  EXPECT_EQ(bank.PeekInt(8), 0);
  bank.PokeByte(0, 0x1FF);  // the low 8 bits
  // The values are packed without alignment: byte 0, short 1-2, int 3-6, float 7-10.
  bank.PokeShort(1, 0xBEEF);
  bank.PokeInt(3, -2);
  bank.PokeFloat(7, 1.5f);
  EXPECT_EQ(bank.PeekByte(0), 0xFF);
  EXPECT_EQ(bank.PeekShort(1), 0xBEEF);
  EXPECT_EQ(bank.PeekByte(1), 0xEF);
  EXPECT_EQ(bank.PeekInt(3), -2);
  EXPECT_EQ(bank.PeekFloat(7), 1.5f);
  float f;
  std::memcpy(&f, bank.Data() + 7, 4);
  EXPECT_EQ(f, 1.5f);

  bank.Resize(4);
  EXPECT_EQ(bank.PeekShort(1), 0xBEEF);
  bank.Resize(8);
  // Bytes 4 to 6 held 0xFF from the -2 before the shrink, so old contents coming back would show.
  EXPECT_EQ(bank.PeekInt(4), 0);  // new bytes are 0
  EXPECT_EQ(bank.PeekByte(3), 0xFE);
}

TEST(Bank, AccessOutsideThrowsReadPastEnd) {
  Bank bank(8);
  struct Case {
    const char* what;
    std::function<void()> access;
  } cases[] = {
      {"byte at size", [&] { bank.PeekByte(8); }},
      {"byte before start", [&] { bank.PeekByte(-1); }},
      {"short over the end", [&] { bank.PeekShort(7); }},
      {"int over the end", [&] { bank.PeekInt(5); }},
      {"float over the end", [&] { bank.PeekFloat(6); }},
      {"int far away", [&] { bank.PeekInt(2147483647); }},
      {"poke byte at size", [&] { bank.PokeByte(8, 1); }},
      {"poke int over the end", [&] { bank.PokeInt(6, 1); }},
      {"poke float before start", [&] { bank.PokeFloat(-4, 1.0f); }},
  };
  for (const auto& c : cases) EXPECT_EQ(FaultOf(c.access), FaultKind::ReadPastEnd) << c.what;
  // The int poked at 6 would have put its first two bytes inside the bank, so a partial write
  // would show here.
  EXPECT_EQ(bank.PeekInt(4), 0);  // nothing was written
  Bank empty;
  EXPECT_EQ(FaultOf([&] { empty.PeekByte(0); }), FaultKind::ReadPastEnd);
  EXPECT_EQ(FaultOf([&] { empty.Resize(-1); }), FaultKind::Other);
}

TEST(Map, KeysTextExactlyOrWithoutCase) {
  NoCaseMap<int> noCase;
  noCase[S("Alpha")] = 1;
  noCase[S("ALPHA")] = 2;  // the same key
  noCase[S("beta")] = 3;
  EXPECT_EQ(noCase.size(), 2u);
  EXPECT_EQ(ValueForKey(noCase, StringView(u"alpha")), 2);
  EXPECT_EQ(ValueForKey(noCase, S("GAMMA")), 0);
  EXPECT_EQ(noCase.begin()->first, u"Alpha");  // the first spelling stays

  TextMap<String> exact;
  exact[S("b")] = S("2");
  exact[S("B")] = S("1");
  exact[S("a")] = S("3");
  std::vector<String> keys;
  for (auto& [k, v] : exact) keys.push_back(k);
  // Order goes by character code: B is 0x42, a is 0x61, b is 0x62.
  EXPECT_EQ(keys, (std::vector<String>{u"B", u"a", u"b"}));
  EXPECT_EQ(ValueForKey(exact, StringView(u"c")), u"");
}

TEST(Map, KeysObjectsByIdentity) {
  auto a = New<Object>(), b = New<Object>();
  ObjectMap<Object, Ref<Object>> map;
  map[a] = b;
  EXPECT_EQ(ValueForKey(map, a).Get(), b.Get());
  EXPECT_FALSE(ValueForKey(map, b));
  // One reference is the local a, the other the map's key; the lookups left none behind.
  EXPECT_EQ(a->RefCount(), 2);
  map.erase(a);
  EXPECT_EQ(a->RefCount(), 1);
}
