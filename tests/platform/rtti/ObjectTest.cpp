/*
 * Exercises shared ownership through Ref: how copies, moves, raw pointers and casts change an
 * object's count, and which fault comes from using a null reference. Each counting test lends
 * TCounted an int on its own stack, so that int has to be declared before the references and
 * outlive them. FaultOf runs a callable and hands back the kind of the Fault it threw, for
 * comparison.
 */
#include <gtest/gtest.h>

#include "platform/Object.h"

using namespace platform;

namespace {

// Counts how many are alive, to see when the last reference lets go.
class TCounted : public Object {
public:
  explicit TCounted(int* alive) : alive_(alive) { ++*alive_; }
  ~TCounted() override { --*alive_; }
  int value = 0;

private:
  int* alive_;
};

class TDerived : public TCounted {
public:
  using TCounted::TCounted;
};

class TUnrelated : public Object {};

FaultKind FaultOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Fault& e) {
    return e.Kind();
  }
  // Marks the test failed but does not stop it; the return below only completes the function.
  ADD_FAILURE() << "no fault";
  return FaultKind::Other;
}

}  // namespace

TEST(References, CountOwnersAndFreeWithTheLast) {
  int alive = 0;
  {
    Ref<TCounted> a = New<TCounted>(&alive);
    EXPECT_EQ(a->RefCount(), 1);
    Ref<TCounted> b = a;
    EXPECT_EQ(a->RefCount(), 2);
    // Converting to a base reference takes a share too, so a, b and asObject make 3.
    Ref<Object> asObject = b;
    EXPECT_EQ(a->RefCount(), 3);
    // The move hands b's share to moved, so the count stays 3 and b ends up null.
    Ref<TCounted> moved = std::move(b);
    EXPECT_FALSE(b);
    EXPECT_EQ(a->RefCount(), 3);
    Ref<TCounted>& same = a;
    a = same;  // assigning to itself keeps the object
    EXPECT_EQ(a->RefCount(), 3);
    asObject = nullptr;
    moved = nullptr;
    EXPECT_EQ(a->RefCount(), 1);
    EXPECT_EQ(alive, 1);
  }
  EXPECT_EQ(alive, 0);
}

TEST(References, RawPointersOwnNothing) {
  int alive = 0;
  Ref<TCounted> a = New<TCounted>(&alive);
  TCounted* raw = a.Get();
  Ref<TCounted> again = platform::RefTo(raw);
  EXPECT_EQ(a->RefCount(), 2);
  // Detach empties the handle without dropping its share, so the count stays 2 and the explicit
  // Release has to pay it back.
  TCounted* detached = again.Detach();
  EXPECT_EQ(a->RefCount(), 2);
  detached->Release();
  EXPECT_EQ(a->RefCount(), 1);
  EXPECT_EQ(alive, 1);
}

TEST(References, NullAccessThrowsTheNullObjectFault) {
  Ref<TCounted> none;
  EXPECT_TRUE(none.IsNull());
  EXPECT_TRUE(none == nullptr);
  EXPECT_EQ(FaultOf([&] { none->value = 1; }), FaultKind::NullObject);
  EXPECT_EQ(FaultOf([&] { (*none).value = 1; }), FaultKind::NullObject);
  try {
    none->value = 1;
  } catch (const Fault& e) {
    EXPECT_STREQ(e.what(), "Attempt to access field or method of Null object");
  }
}

TEST(Casts, GiveNullForAnotherClass) {
  int alive = 0;
  Ref<Object> derived = New<TDerived>(&alive);
  Ref<Object> unrelated = New<TUnrelated>();

  Ref<TCounted> up = Cast<TCounted>(derived);
  ASSERT_TRUE(up);
  EXPECT_EQ(up.Get(), derived.Get());
  EXPECT_EQ(derived->RefCount(), 2);
  EXPECT_TRUE(Cast<TDerived>(derived));

  // A failed cast gives null and takes no share, which is why the count below is still 1.
  EXPECT_FALSE(Cast<TCounted>(unrelated));
  EXPECT_FALSE(Cast<TCounted>(Ref<Object>()));
  EXPECT_EQ(platform::CastPtr<TCounted>(unrelated.Get()), nullptr);
  EXPECT_EQ(unrelated->RefCount(), 1);
}

TEST(Objects, CopiesStartWithNoOwners) {
  int alive = 0;
  Ref<TCounted> a = New<TCounted>(&alive);
  a->value = 5;
  // The copy takes over value but not the count: its 1 comes from its own Ref.
  Ref<TCounted> copy = New<TCounted>(*a);
  EXPECT_EQ(copy->RefCount(), 1);
  EXPECT_EQ(copy->value, 5);
  EXPECT_EQ(a->RefCount(), 1);
}
