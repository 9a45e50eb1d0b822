/*
 * Checks a linked list of counted references: building, lookup, removal, sorting, copying, and
 * walks during which the list changes. The tests fill lists with numbered items and compare the
 * numbers left in order, and a helper turns an expected fault into its kind. The items are often
 * held outside the list too, so they can be removed by identity and their reference counts show
 * whether the list let go. The largest part removes items in the middle of a walk, where an
 * iterator or a link must still find its way on.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/List.h"

using namespace platform;

namespace {

// A numbered item.
class TItem : public Object {
public:
  explicit TItem(int n) : n(n) {}
  int n;
};

// `item` holds a second reference to everything in the list, so an item counts 2 while listed and
// 1 once removed, and stays valid for the checks. Each item's number equals its index.
struct Items {
  TList<TItem> list;
  std::vector<Ref<TItem>> item;
  explicit Items(int count) {
    for (int i = 0; i < count; ++i) item.push_back(New<TItem>(i));
    for (auto& i : item) list.AddLast(i);
  }
};

std::vector<int> Numbers(const TList<TItem>& list) {
  std::vector<int> out;
  for (const Ref<TItem>& i : list) out.push_back(i->n);
  return out;
}

// Runs `f` and gives the kind of the fault it throws. If nothing is thrown, the test is already
// marked as failed, so the value returned then does not matter.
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

TEST(List, AddsInsertsAndIndexes) {
  TList<TItem> list;
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_FALSE(list.First());
  EXPECT_FALSE(list.FirstLink());
  // The link returned stays a valid place while neighbours are added: 1 goes before it and 3 after
  // it.
  auto two = list.AddLast(New<TItem>(2));
  list.AddFirst(New<TItem>(0));
  list.InsertBeforeLink(New<TItem>(1), two);
  list.InsertAfterLink(New<TItem>(3), two);
  // Inserting after the last link has to move the list's end, which Last() confirms below.
  list.InsertAfterLink(New<TItem>(4), list.LastLink());
  EXPECT_EQ(Numbers(list), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(list.Count(), 5);
  EXPECT_EQ(list.First()->n, 0);
  EXPECT_EQ(list.Last()->n, 4);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(list.ValueAtIndex(i)->n, i);
  // The valid indexes are 0 to Count() - 1; both neighbours of that range raise a fault instead of
  // giving null.
  EXPECT_EQ(FaultOf([&] { list.ValueAtIndex(5); }), FaultKind::ArrayIndex);
  EXPECT_EQ(FaultOf([&] { list.ValueAtIndex(-1); }), FaultKind::ArrayIndex);

  // Walking backwards by links.
  std::vector<int> back;
  // Follows the backward links, which a forward walk would not test.
  for (auto l = list.LastLink(); l; l = l->PrevLink()) back.push_back(l->Value()->n);
  EXPECT_EQ(back, (std::vector<int>{4, 3, 2, 1, 0}));
}

TEST(List, FindsAndRemovesByValueAndLink) {
  Items s(4);
  EXPECT_TRUE(s.list.Contains(s.item[2]));
  EXPECT_FALSE(s.list.Contains(New<TItem>(2)));  // identity, not equal contents
  EXPECT_TRUE(s.list.Remove(s.item[2]));
  EXPECT_FALSE(s.list.Remove(s.item[2]));
  EXPECT_FALSE(s.list.Contains(s.item[2]));
  // Only the reference in `item` is left.
  EXPECT_EQ(s.item[2]->RefCount(), 1);  // the list let go of it

  auto link = s.list.FindLink(s.item[0]);
  ASSERT_TRUE(link);
  s.list.RemoveLink(link);
  // The link object outlives its removal because `link` holds it, and it knows that it no longer
  // belongs to a list.
  EXPECT_FALSE(link->InList());
  s.list.RemoveLink(link);  // twice is harmless
  link->Remove();
  EXPECT_EQ(Numbers(s.list), (std::vector<int>{1, 3}));
  EXPECT_EQ(s.list.Count(), 2);
  EXPECT_EQ(s.list.First()->n, 1);
  EXPECT_EQ(s.list.Last()->n, 3);

  // A removed link or one of another list is not a place to insert at.
  TList<TItem> other;
  auto foreign = other.AddLast(New<TItem>(9));
  // Inserting at or removing a link of another list is a fault, otherwise the two lists would
  // become entangled. Removing a link that is in no list, as above, is not.
  EXPECT_EQ(FaultOf([&] { s.list.InsertAfterLink(New<TItem>(5), foreign); }), FaultKind::Other);
  EXPECT_EQ(FaultOf([&] { s.list.InsertBeforeLink(New<TItem>(5), link); }), FaultKind::Other);
  EXPECT_EQ(FaultOf([&] { s.list.RemoveLink(foreign); }), FaultKind::Other);
  EXPECT_EQ(FaultOf([&] { s.list.InsertAfterLink(New<TItem>(5), nullptr); }),
            FaultKind::NullObject);
  // The refused calls left the other list as it was.
  EXPECT_EQ(other.Count(), 1);
}

TEST(List, HoldsNullValues) {
  TList<TItem> list;
  list.AddLast(nullptr);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_TRUE(list.Contains(nullptr));
  // Null is an ordinary value here: index 0 exists, so reading it gives null and no fault.
  EXPECT_FALSE(list.ValueAtIndex(0));
}

TEST(List, SurvivesRemovalWhileWalking) {
  // The walk visits items 0..4; when it stands on item `at` (every item for -1) it acts.
  struct Case {
    const char* what;
    int at;
    // `visited` is what the walk should have seen, `left` what the list should hold afterwards.
    std::function<void(Items&, int current)> act;
    std::vector<int> visited;
    std::vector<int> left;
  } cases[] = {
      {"current",
       2,
       [](Items& s, int c) { s.list.Remove(s.item[c]); },
       {0, 1, 2, 3, 4},
       {0, 1, 3, 4}},
      {"next",
       2,
       [](Items& s, int c) { s.list.Remove(s.item[c + 1]); },
       {0, 1, 2, 4},
       {0, 1, 2, 4}},
      {"previous",
       2,
       [](Items& s, int c) { s.list.Remove(s.item[c - 1]); },
       {0, 1, 2, 3, 4},
       {0, 2, 3, 4}},
      {"current then next",
       2,
       [](Items& s, int c) {
         // Standing on 2, the walk loses its own item and then the next one. The removed link must
         // not lead to 3, which is gone as well, but to 4.
         s.list.Remove(s.item[c]);
         s.list.Remove(s.item[c + 1]);
       },
       {0, 1, 2, 4},
       {0, 1, 4}},
      {"next then current",
       2,
       [](Items& s, int c) {
         // The same two removals the other way round: 3 is already gone when 2 goes, and the walk
         // must again go on with 4.
         s.list.Remove(s.item[c + 1]);
         s.list.Remove(s.item[c]);
       },
       {0, 1, 2, 4},
       {0, 1, 4}},
      {"the two after",
       1,
       [](Items& s, int c) {
         // Two neighbours vanish ahead of a link that stays in the list, so from 1 the next stop
         // is 4.
         s.list.Remove(s.item[c + 1]);
         s.list.Remove(s.item[c + 2]);
       },
       {0, 1, 4},
       {0, 1, 4}},
      {"first when at first",
       0,
       [](Items& s, int c) { s.list.Remove(s.item[c]); },
       {0, 1, 2, 3, 4},
       {1, 2, 3, 4}},
      {"last when at last",
       4,
       [](Items& s, int c) { s.list.Remove(s.item[c]); },
       {0, 1, 2, 3, 4},
       {0, 1, 2, 3}},
      {"last from the middle",
       2,
       [](Items& s, int) { s.list.Remove(s.item[4]); },
       {0, 1, 2, 3},
       {0, 1, 2, 3}},
      {"every one as it comes",
       -1,
       [](Items& s, int c) { s.list.Remove(s.item[c]); },
       {0, 1, 2, 3, 4},
       {}},
      {"all by clearing", 2, [](Items& s, int) { s.list.Clear(); }, {0, 1, 2}, {}},
      {"all one by one",
       2,
       [](Items& s, int) {
         // Removes items before, at and after the current one. Nothing is left to visit, so the
         // walk ends at 2.
         for (auto& i : s.item) s.list.Remove(i);
       },
       {0, 1, 2},
       {}},
      {"all but current",
       2,
       [](Items& s, int c) {
         for (auto& i : s.item)
           if (i->n != c) s.list.Remove(i);
       },
       {0, 1, 2},
       {2}},
      {"current and the rest from the back",
       1,
       [](Items& s, int c) {
         // Removes 4, 3, 2 and lastly the current item 1. Only 0 is left, and the walk must end
         // rather than turn back to it.
         for (int i = 4; i >= c; --i) s.list.Remove(s.item[i]);
       },
       {0, 1},
       {0}},
  };
  for (const auto& c : cases) {
    Items s(5);
    std::vector<int> visited;
    for (const Ref<TItem>& i : s.list) {
      // Noted before the removal, so an item that removes itself still counts as visited.
      visited.push_back(i->n);
      if (c.at == -1 || c.at == i->n) c.act(s, i->n);
    }
    EXPECT_EQ(visited, c.visited) << c.what;
    EXPECT_EQ(Numbers(s.list), c.left) << c.what;
    EXPECT_EQ(s.list.Count(), static_cast<int>(c.left.size())) << c.what;
    // A walk must not leave a reference behind: 2 for `item` and the list, 1 for `item` alone.
    for (auto& i : s.item) EXPECT_EQ(i->RefCount(), s.list.Contains(i) ? 2 : 1) << c.what;

    // The same walk over links by hand, removing through the link itself.
    Items t(5);
    visited.clear();
    // NextLink() is asked of a link that may have been removed in the loop's body, so a removed
    // link must still lead to the next one in the list.
    for (auto l = t.list.FirstLink(); l; l = l->NextLink()) {
      int n = l->Value()->n;
      visited.push_back(n);
      if (c.at == -1 || c.at == n) c.act(t, n);
    }
    EXPECT_EQ(visited, c.visited) << c.what << " (links)";
    EXPECT_EQ(Numbers(t.list), c.left) << c.what << " (links)";
  }
}

TEST(List, SurvivesAnInnerWalkThatRemoves) {
  // Each item of the outer walk removes the items after it that an inner walk finds odd.
  Items s(6);
  std::vector<int> outer;
  for (const Ref<TItem>& i : s.list) {
    outer.push_back(i->n);
    // Standing on 0, the inner walk removes 1, 3 and 5. That takes away the item the outer walk
    // would have gone to next, and it must go on with 2.
    for (const Ref<TItem>& j : s.list)
      if (j->n > i->n && j->n % 2 == 1) s.list.Remove(j);
  }
  EXPECT_EQ(outer, (std::vector<int>{0, 2, 4}));
  EXPECT_EQ(Numbers(s.list), (std::vector<int>{0, 2, 4}));
}

TEST(List, OutlivesItsWalk) {
  auto list = New<TList<TItem>>();
  for (int i = 0; i < 3; ++i) list->AddLast(New<TItem>(i));
  std::vector<int> visited;
  auto walk = list->begin();
  visited.push_back((*walk)->n);
  list = nullptr;  // the list goes while the walk stands on its first link
  // Stepping on must not touch the destroyed list; the walk simply ends.
  ++walk;
  // A default-made iterator stands for the end of a walk.
  EXPECT_TRUE(walk == TList<TItem>::Iterator());
  EXPECT_EQ(visited, std::vector<int>{0});
}

TEST(List, SortsStablyWithEitherKindOfComparison) {
  std::vector<std::pair<int, int>> keys = {{3, 0}, {1, 1}, {2, 2}, {1, 3}, {3, 4}, {0, 5}, {2, 6}};
  TList<TItem> list;
  // The tens digit is the sort key and the ones digit the original position, so the results show
  // both order and stability: 11 stays before 13, 22 before 26, 30 before 34.
  for (auto [key, id] : keys) list.AddLast(New<TItem>(key * 10 + id));
  // Gives an int, where a negative value puts `a` first and 0 keeps the present order.
  auto byKey = [](const Ref<TItem>& a, const Ref<TItem>& b) { return a->n / 10 - b->n / 10; };
  list.Sort(byKey);
  EXPECT_EQ(Numbers(list), (std::vector<int>{5, 11, 13, 22, 26, 30, 34}));
  // Gives a bool, where true puts `a` first. Here the larger ones digit wins, so 26 leads and 30
  // ends the list.
  list.Sort([](const Ref<TItem>& a, const Ref<TItem>& b) { return a->n % 10 > b->n % 10; });
  EXPECT_EQ(Numbers(list), (std::vector<int>{26, 5, 34, 13, 22, 11, 30}));
  EXPECT_EQ(list.First()->n, 26);
  EXPECT_EQ(list.Last()->n, 30);
  // The backward links must have been rebuilt along with the forward ones.
  EXPECT_EQ(list.LastLink()->PrevLink()->Value()->n, 11);

  // A comparison that contradicts itself leaves every item in the list once.
  int flip = 0;
  // Answers true on every third call whatever the items are, so no order can satisfy it; the sort
  // must still end and lose nothing.
  list.Sort([&](const Ref<TItem>&, const Ref<TItem>&) { return (flip++ % 3) == 0; });
  std::vector<int> after = Numbers(list);
  // The resulting order is not defined, so the numbers are sorted before they are compared.
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, (std::vector<int>{5, 11, 13, 22, 26, 30, 34}));
  EXPECT_EQ(list.Count(), 7);

  TList<TItem> empty;
  empty.Sort(byKey);
  EXPECT_TRUE(empty.IsEmpty());
}

TEST(List, ReversesCopiesAndClears) {
  Items s(4);
  s.list.Reverse();
  EXPECT_EQ(Numbers(s.list), (std::vector<int>{3, 2, 1, 0}));
  EXPECT_EQ(s.list.First()->n, 3);
  // Going back from the last link shows that the backward links were reversed too.
  EXPECT_EQ(s.list.LastLink()->PrevLink()->Value()->n, 1);

  Ref<TList<TItem>> copy = s.list.Copy();
  // The copy has links of its own but shares the items: the removal leaves the original list
  // complete.
  copy->Remove(s.item[3]);
  EXPECT_EQ(Numbers(*copy), (std::vector<int>{2, 1, 0}));
  EXPECT_EQ(Numbers(s.list), (std::vector<int>{3, 2, 1, 0}));
  // Held by `item`, the original list and the copy.
  EXPECT_EQ(s.item[0]->RefCount(), 3);

  TList<TItem> assigned;
  assigned = s.list;
  TList<TItem> moved = std::move(assigned);
  EXPECT_TRUE(assigned.IsEmpty());
  EXPECT_EQ(Numbers(moved), (std::vector<int>{3, 2, 1, 0}));
  // Removing through a link shows which list it belongs to, as the count of `moved` has to drop.
  moved.FirstLink()->Remove();  // links of a moved list belong to the new one
  EXPECT_EQ(moved.Count(), 3);

  s.list.Clear();
  EXPECT_TRUE(s.list.IsEmpty());
  EXPECT_FALSE(s.list.Last());
  EXPECT_EQ(s.item[0]->RefCount(), 3);  // the copy and the moved list still hold it
  // A cleared list can be used again at once.
  s.list.AddLast(s.item[0]);
  EXPECT_EQ(Numbers(s.list), std::vector<int>{0});
}

TEST(List, LetsGoOfLongChainsWithoutDeepRecursion) {
  auto list = New<TList<TItem>>();
  // Enough links that releasing them by nested destructor calls, one inside the other, could
  // exhaust the stack.
  for (int i = 0; i < 200000; ++i) list->AddLast(New<TItem>(i));
  auto walk = list->begin();  // a walk holding the first link keeps the whole removed chain
  list->Clear();
  list = nullptr;
  // Lets go of the last hold on the chain, so the links are released here. Getting past this line
  // is the whole test.
  walk = TList<TItem>::Iterator();
  SUCCEED();
}
