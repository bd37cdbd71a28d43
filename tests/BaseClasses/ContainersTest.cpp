/*
 * Unit tests that pin down details of List, FastSet and Heap that a caller could miss: when a list
 * grows, how removal and replacement reorder items, FastSet's two forms, and how Heap grows its
 * key and handle arrays. Death tests check the assertion text raised on misuse.
 */
#include "BaseClasses/FastSet.h"
#include "BaseClasses/Heap.h"
#include "BaseClasses/List.h"

#include <gtest/gtest.h>

#include <new>
#include <vector>

namespace {

struct Item {
  int v;
};

// The list's items in index order, so they can be compared with a vector.
std::vector<Item*> contents(const List<Item>& l)
{
  std::vector<Item*> out;
  for (int i = 0; i < l.getNumItems(); i++)
    out.push_back(l.getItem(i));
  return out;
}

class ListTest : public ::testing::Test {
protected:
  Item U{1}, V{2}, W{3}, X{4};
};

// A list starts at capacity 10 and doubles when an append finds it full, even if the item is a
// duplicate that is then not added. Unused slots of the grown array stay null.
TEST_F(ListTest, AppendGrowsBeforeDuplicateTest)
{
  Item many[11];
  List<Item> l;
  for (int i = 0; i < 10; i++)
    l.append(&many[i]);
  EXPECT_EQ(l.capacity, 10);
  l.append(&many[0]);  // already present, but the full list still grows
  EXPECT_EQ(l.capacity, 20);
  EXPECT_EQ(l.getNumItems(), 10);
  l.append(&many[10]);
  EXPECT_EQ(l.getNumItems(), 11);
  EXPECT_EQ(l[10], &many[10]);
  EXPECT_EQ(l.getList()[12], nullptr);
  EXPECT_TRUE(l.contains(&many[3]));
  EXPECT_FALSE(l.contains(&U));
}

// The capacity becomes twice the summed item count, 2 × (9 + 3) = 24, although only U and V are
// new, giving 11 items.
TEST_F(ListTest, AppendListGrowsToTwiceTheSumFirst)
{
  Item nine[9];
  List<Item> l;
  for (auto& i : nine)
    l.append(&i);
  List<Item> other;
  other.append(&U);
  other.append(&nine[0]);
  other.append(&V);
  l.append(&other);
  EXPECT_EQ(l.capacity, 24);
  EXPECT_EQ(l.getNumItems(), 11);
  EXPECT_EQ(l[9], &U);
  EXPECT_EQ(l[10], &V);
}

// Array appends skip duplicates as well. A capacity-0 list grows to 1 and then doubles. A negative
// capacity throws from new[].
TEST_F(ListTest, AppendArrayAndZeroSizedLists)
{
  Item* arr[3] = {&U, &V, &U};
  List<Item> l;
  l.append(arr, 3);
  l.append(arr, 0);
  EXPECT_EQ(contents(l), (std::vector<Item*>{&U, &V}));

  List<Item> empty(0);
  empty.append(&U);  // grows to 1, then doubles
  EXPECT_EQ(empty.capacity, 1);
  empty.append(&V);
  EXPECT_EQ(empty.capacity, 2);
  empty.insertItem(&W);  // full: grows like append rather than overrun
  EXPECT_EQ(contents(empty), (std::vector<Item*>{&U, &V, &W}));
  EXPECT_THROW(List<Item>(-1), std::bad_array_new_length);
}

TEST_F(ListTest, RemoveAndReplaceReorder)
{
  struct Case {
    const char* what;
    std::vector<Item*> start;
    Item* oldItem;
    Item* newItem;
    std::vector<Item*> expected;
  };
  // If the new item is already present, replaceItem removes the old one instead. Removal moves the
  // last item into the gap, so {U,V,W} becomes {W,V}.
  const std::vector<Case> cases = {
      {"replace by absent", {&U, &V}, &U, &X, {&X, &V}},
      {"replace by present removes", {&U, &V, &W}, &U, &V, {&W, &V}},
      {"absent old", {&U, &V}, &X, &U, {&U, &V}},
      {"replace by itself removes", {&U, &V}, &U, &U, {&V}},
  };
  for (const Case& c : cases) {
    List<Item> l;
    for (Item* p : c.start)
      l.append(p);
    l.replaceItem(c.oldItem, c.newItem);
    EXPECT_EQ(contents(l), c.expected) << c.what;
  }

  List<Item> l;
  l.append(&U);
  l.append(&V);
  l.append(&W);
  l.remove(&U);
  EXPECT_EQ(contents(l), (std::vector<Item*>{&W, &V}));
  l.remove(&X);
  EXPECT_EQ(l.getNumItems(), 2);
  // clearList empties the list but keeps its capacity.
  l.clearList();
  EXPECT_EQ(l.getNumItems(), 0);
  EXPECT_EQ(l.capacity, 10);
}

// Unlike remove, removeSetOfItems keeps the survivors' order. It ignores set items that are
// absent, null included, and removing a list from itself empties it.
TEST_F(ListTest, RemoveSetOfItemsKeepsOrder)
{
  List<Item> l;
  l.append(&U);
  l.append(&V);
  l.append(&W);
  List<Item> set;
  set.append(&V);
  set.append(&X);
  set.append(static_cast<Item*>(nullptr));
  l.removeSetOfItems(&set);
  EXPECT_EQ(contents(l), (std::vector<Item*>{&U, &W}));
  EXPECT_EQ(l.capacity, 10);

  List<Item> none;
  none.append(&X);
  l.removeSetOfItems(&none);
  EXPECT_EQ(contents(l), (std::vector<Item*>{&U, &W}));

  l.append(&V);
  l.removeSetOfItems(&l);  // every item occurs in the list itself
  EXPECT_TRUE(contents(l).empty());
}

TEST_F(ListTest, PrintList)
{
  List<Item> l;
  testing::internal::CaptureStdout();
  l.printList();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "No items in the list\n");
  l.append(&U);
  testing::internal::CaptureStdout();
  l.printList();
  std::string out = testing::internal::GetCapturedStdout();
  // Only the start and the final newline of the one-item output are checked.
  EXPECT_EQ(out.rfind("[0] ", 0), 0u);
  EXPECT_EQ(out.back(), '\n');
}

// FastSet is built with insert and find. NoMoreModifications then switches it to its vector form,
// counted in number2, where items are sorted and size and indexing work. clear keeps whichever
// form the set is in, and freezing an empty set leaves rep null.
TEST(FastSetTest, BuildFreezeAndClear)
{
  FastSet s;
  int before2 = FastSet::number2;
  EXPECT_TRUE(s.empty());
  EXPECT_EQ(s.insert(5), 1);
  EXPECT_EQ(s.insert(3), 1);
  EXPECT_EQ(s.insert(5), 0);
  EXPECT_TRUE(s.find(3));
  EXPECT_FALSE(s.find(4));
  s.NoMoreModifications();
  EXPECT_EQ(FastSet::number2, before2 + 1);
  EXPECT_EQ(s.size(), 2);
  EXPECT_EQ(s[0], 3);
  EXPECT_EQ(s[1], 5);
  s.clear();
  EXPECT_TRUE(s.is_vec_rep);
  EXPECT_EQ(s.size(), 0);

  FastSet e;
  e.NoMoreModifications();
  EXPECT_EQ(e.size(), 0);
  EXPECT_EQ(e.rep, nullptr);

  FastSet t;
  t.insert(1);
  t.clear();
  EXPECT_FALSE(t.is_vec_rep);
  EXPECT_TRUE(t.empty());
}

// Insert, find and a second freeze need the building form; size and indexing need the frozen one.
TEST(FastSetDeathTest, WrongFormAsserts)
{
  FastSet s;
  s.insert(1);
  s.NoMoreModifications();
  EXPECT_DEATH(s.insert(2), "!is_vec_rep, file FastSet, line 49");
  EXPECT_DEATH(s.find(2), "!is_vec_rep, file FastSet, line 55");
  EXPECT_DEATH(s.NoMoreModifications(), "!is_vec_rep, file FastSet, line 75");
  FastSet t;
  EXPECT_DEATH(t.size(), "is_vec_rep, file FastSet, line 70");
  EXPECT_DEATH(t[0], "is_vec_rep, file FastSet, line 65");
}

// Insert takes a key and a handle, and Min returns the handle with the smallest key. The third
// insert grows a capacity of 2 to 4.
TEST(HeapTest, InsertMinChangeKey)
{
  Heap<double> h(2);
  h.Insert(3.0, 0);
  h.Insert(1.0, 1);
  h.Insert(2.0, 2);  // grows the key arrays to 4 and the handles to 4
  EXPECT_EQ(h.capacity, 4);
  EXPECT_EQ(h.Size(), 3);
  EXPECT_EQ(h.Min(), 1);
  EXPECT_EQ(h.MinKey(), 1.0);
  h.ChangeKey(1, 4.0);
  EXPECT_EQ(h.Min(), 2);
  EXPECT_EQ(h.GetKey(1), 4.0);
  h.ChangeKey(0, 0.5);
  EXPECT_EQ(h.Min(), 0);
  h.ChangeKey(0, 5.0);  // sift down through the smaller child
  EXPECT_EQ(h.Min(), 2);
  EXPECT_EQ(h.GetKey(0), 5.0);
  EXPECT_EQ(h.GetKey(1), 4.0);
}

// The handle arrays grow to cover the handle: handle 7 gives 8 slots, with the unused ones at -1.
// Equal keys keep the earlier handle on top, and a capacity-0 heap still accepts inserts.
TEST(HeapTest, HandleGrowthAndTies)
{
  Heap<double> h(2);
  h.Insert(1.0, 7);
  EXPECT_EQ(h.handleCapacity, 8);
  EXPECT_EQ(h.positionOfHandle[3], -1);
  EXPECT_EQ(h.Min(), 7);

  Heap<int> ties(2);
  ties.Insert(5, 0);
  ties.Insert(5, 1);
  EXPECT_EQ(ties.Min(), 0);
  ties.ChangeKey(0, 5);  // equal children never swap
  EXPECT_EQ(ties.Min(), 0);

  Heap<int> zero(0);
  zero.Insert(4, 0);
  zero.Insert(2, 1);
  EXPECT_EQ(zero.Min(), 1);
  EXPECT_EQ(zero.MinKey(), 2);
}

TEST(HeapDeathTest, EmptyMinAsserts)
{
  Heap<double> h(1);
  EXPECT_DEATH(h.Min(), "size > 0, file Heap, line 171");
  EXPECT_DEATH(h.MinKey(), "size > 0, file Heap, line 171");
}

// ChangeKey and GetKey assert on handles that are not in the heap, and Insert refuses negative
// handles.
TEST(HeapDeathTest, HandlesNotInTheHeapAssert)
{
  Heap<double> h(4);
  h.Insert(1.0, 0);
  EXPECT_DEATH(h.ChangeKey(2, 5.0), "file Heap");  // never inserted
  EXPECT_DEATH(h.GetKey(9), "file Heap");  // beyond every slot
  EXPECT_DEATH(h.Insert(2.0, -1), "handle >= 0, file Heap");
}

}  // namespace
