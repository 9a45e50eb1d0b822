/*
 * Round-trips a list of game objects through its text form: ids joined by blanks, then each id
 * looked up again in the tree under a root. The objects sit at different depths, and the text must
 * keep the order of the list, not that of the tree.
 */
#include <gtest/gtest.h>

#include "engine/core/objects/ObjectHelpers.h"

using platform::ToUtf8;

namespace {

Ref<TGameObject> Child(const Ref<TAppObj>& parent, int id) {
  Ref<TGameObject> g = New<TGameObject>();
  g->Id = id;
  parent->AddChild(g);
  return g;
}

}  // namespace

TEST(ObjectIdLists, WrittenIdsReadBackAsTheSameObjects) {
  Ref<TAppObj> root = New<TAppObj>();
  Ref<TGameObject> one = Child(root, 1);
  Ref<TGameObject> two = Child(one, 2);
  Ref<TGameObject> three = Child(root, 3);

  TList<TGameObject> picked;
  picked.AddLast(three);
  picked.AddLast(two);
  picked.AddLast(one);
  const String text = ObjectIdsToString(picked);
  EXPECT_EQ(ToUtf8(text), "3 2 1");

  Ref<TList<TGameObject>> back = ObjectsFromIdText(text, root);
  ASSERT_EQ(back->Count(), 3);
  EXPECT_EQ(back->ValueAtIndex(0).Get(), three.Get());
  EXPECT_EQ(back->ValueAtIndex(1).Get(), two.Get());
  EXPECT_EQ(back->ValueAtIndex(2).Get(), one.Get());

  // Ids with no object, and doubled blanks, are skipped.
  Ref<TList<TGameObject>> some = ObjectsFromIdText(u"9  2 x", root);
  // Neither 9 nor x finds an object, so only id 2 is left.
  ASSERT_EQ(some->Count(), 1);
  EXPECT_EQ(some->First().Get(), two.Get());
  EXPECT_EQ(ToUtf8(ObjectIdsToString(TList<TGameObject>())), "");
  root->RemoveChildren(1);
}
