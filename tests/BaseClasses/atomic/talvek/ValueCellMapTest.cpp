// The map by which a model's state walks reach its state variables' values:
// the three walks, the block layout and the notice of replaced variables.

#include "BaseClasses/atomic/talvek/ValueCellMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "BaseClasses/atomic/talvek/Access.h"
#include "BaseClasses/atomic/talvek/StepWeight.h"
#include "BaseClasses/atomic/talvek/SystemSV.h"
#include "OwnStateAccess.h"

namespace {

// How a list keeps its cells: all plain and alone (laid out or not), with a
// sharing group, or with a variable that has its own state operations.
enum class Cells { Alone, AloneNotLaidOut, SharingGroup, OwnOperations };

// A list of mixed value sizes, owned, with the map over it.
struct Fixture {
  std::vector<BaseStateVariableClass*> list;
  ValueCellMap map{list};
  SystemSV<char>* c = new SystemSV<char>("c", 'S');
  void* const placed;  // storage of the variable made in place, or null
  SystemSV<float>* f;
  Access* a = new Access("a", 3);
  SystemSV<bool>* b = new SystemSV<bool>("b", true);
  StepWeight* w = new StepWeight("w", 4);
  OwnStateAccess* own = nullptr;  // in the list with Cells::OwnOperations

  // f is made in `storage` when given; whatever variable then lives there
  // is ended in place.
  explicit Fixture(Cells cells, void* storage = nullptr)
    : placed(storage), f(storage != nullptr ? new (storage) SystemSV<float>("f", 1.5f)
                                            : new SystemSV<float>("f", 1.5f))
  {
    list = {c, f, a, b, w};
    if (cells == Cells::SharingGroup) {
      auto* later = new Access("later", 5);
      a->share(later);
      list.push_back(later);
    }
    if (cells == Cells::OwnOperations) {
      own = new OwnStateAccess("own", 7);
      list.insert(list.begin() + 3, own);
    }
    if (cells != Cells::AloneNotLaidOut)
      map.layOut();
  }
  ~Fixture()
  {
    for (BaseStateVariableClass* sv : list) {
      if (sv == placed)
        sv->~BaseStateVariableClass();
      else
        delete sv;
    }
  }
  Fixture(const Fixture&) = delete;
  Fixture& operator=(const Fixture&) = delete;

  // The state as the variables give it, one after the other.
  std::vector<unsigned char> oneByOne() const
  {
    std::vector<unsigned char> bytes;
    for (BaseStateVariableClass* sv : list) {
      std::vector<unsigned char> one(static_cast<size_t>(sv->StateSize()));
      sv->CurrentState(one.data());
      bytes.insert(bytes.end(), one.begin(), one.end());
    }
    return bytes;
  }

  std::vector<unsigned char> walked()
  {
    std::vector<unsigned char> bytes(static_cast<size_t>(map.stateSize()));
    map.copyOut(bytes.data());
    return bytes;
  }
};

TEST(ValueCellMapTest, EachWalkCopiesTheValuesInListOrderBothWays)
{
  struct Case {
    Cells cells;
    ValueCellMap::Walk walk;
    int size;
  };
  // clang-format off
  const Case cases[] = {
    {Cells::Alone,           ValueCellMap::Walk::Block,  10},
    {Cells::AloneNotLaidOut, ValueCellMap::Walk::ByKind, 10},
    {Cells::SharingGroup,    ValueCellMap::Walk::ByKind, 12},
    {Cells::OwnOperations,   ValueCellMap::Walk::ByRun,  12},
  };
  // clang-format on
  for (const Case& k : cases) {
    SCOPED_TRACE(static_cast<int>(k.cells));
    Fixture x(k.cells);
    EXPECT_EQ(x.map.walk(), k.walk);
    EXPECT_EQ(x.map.stateSize(), k.size);
    std::vector<unsigned char> state = x.walked();
    EXPECT_EQ(state, x.oneByOne());

    // Every value changed through the state, the float at an odd offset.
    const float strength = 0.25f;
    const short access = -2, weight = 300;
    state[0] = 'T';
    std::memcpy(state.data() + 1, &strength, 4);
    std::memcpy(state.data() + 5, &access, 2);
    const size_t afterOwn = k.cells == Cells::OwnOperations ? 2 : 0;
    state[7 + afterOwn] = 0;
    std::memcpy(state.data() + 8 + afterOwn, &weight, 2);
    if (k.cells == Cells::SharingGroup)
      std::memcpy(state.data() + 10, &access, 2);  // the later member, the same value
    x.map.copyIn(state.data());
    EXPECT_EQ(*x.c->secondValue, 'T');
    EXPECT_EQ(*x.f->secondValue, 0.25f);
    EXPECT_EQ(*x.a->secondValue, -2);
    EXPECT_FALSE(*x.b->secondValue);
    EXPECT_EQ(*x.w->secondValue, 300);
    EXPECT_EQ(x.oneByOne(), state);
    EXPECT_EQ(x.walked(), state);
    if (x.own != nullptr) {  // reached by its own operations, once per walk
      EXPECT_EQ(*x.own->secondValue, 7);
      const int calls = x.own->calls;
      x.map.copyIn(state.data());
      EXPECT_EQ(x.own->calls, calls + 1);
    }
  }
}

// Of two variables that share a cell, the later one's value is restored last.
TEST(ValueCellMapTest, TheLaterOfTwoSharingVariablesIsRestoredLast)
{
  Fixture x(Cells::SharingGroup);
  std::vector<unsigned char> state = x.walked();
  const short first = 1, later = 2;
  std::memcpy(state.data() + 5, &first, 2);
  std::memcpy(state.data() + 10, &later, 2);
  x.map.copyIn(state.data());
  EXPECT_EQ(*x.a->secondValue, 2);
}

// Only layOut moves cells, once: a pointer registered before follows the
// value into the block, one registered later gets the block's cell, and a
// walk of a list never laid out leaves every cell where it is.
TEST(ValueCellMapTest, OnlyLayOutMovesCellsAndRegisteredPointersFollow)
{
  {
    Fixture x(Cells::AloneNotLaidOut);
    short* const cell = x.a->secondValue;
    x.walked();
    x.map.copyIn(x.walked().data());
    EXPECT_EQ(x.a->secondValue, cell);
    EXPECT_EQ(x.map.walk(), ValueCellMap::Walk::ByKind);
  }
  std::vector<BaseStateVariableClass*> list;
  ValueCellMap map(list);
  auto* a = new Access("a", 3);
  auto* f = new SystemSV<float>("f", 1.5f);
  short* before = nullptr;
  a->Register(&before);
  list = {a, f};
  map.layOut();
  EXPECT_EQ(map.walk(), ValueCellMap::Walk::Block);
  EXPECT_EQ(before, a->secondValue);
  float* after = nullptr;
  f->Register(&after);
  EXPECT_EQ(after, f->secondValue);
  *before = 12;
  *after = 0.5f;
  std::vector<unsigned char> state(6);
  map.copyOut(state.data());
  short s = 0;
  float v = 0;
  std::memcpy(&s, state.data(), 2);
  std::memcpy(&v, state.data() + 2, 4);
  EXPECT_EQ(s, 12);
  EXPECT_EQ(v, 0.5f);

  // The block is made once: a second list is mapped, not moved.
  auto* b = new Access("b", 4);
  short* const cellOfB = b->secondValue;
  list.push_back(b);
  map.layOut();
  EXPECT_EQ(b->secondValue, cellOfB);
  EXPECT_EQ(map.walk(), ValueCellMap::Walk::ByKind);
  state.resize(8);
  map.copyOut(state.data());
  std::memcpy(&s, state.data(), 2);
  EXPECT_EQ(s, 12);
  for (BaseStateVariableClass* sv : list)
    delete sv;
}

// A variable freed, then one of another value type made at its address and
// put in its place in the list: the map takes the new one as what it is, in
// every walk, and so does a search scope opened after the change.
TEST(ValueCellMapTest, AVariableOfAnotherTypeMadeAtAFreedOnesAddressIsWalkedAsItIs)
{
  for (Cells cells : {Cells::Alone, Cells::SharingGroup, Cells::OwnOperations}) {
    for (bool inScope : {false, true}) {
      SCOPED_TRACE(static_cast<int>(cells) * 10 + (inScope ? 1 : 0));
      constexpr size_t bytes = std::max(sizeof(SystemSV<float>), sizeof(Access));
      alignas(std::max_align_t) unsigned char storage[bytes];
      Fixture x(cells, storage);
      BaseStateVariableClass* f = x.f;
      const int before = x.map.stateSize();
      EXPECT_EQ(x.map.walk() == ValueCellMap::Walk::Block, cells == Cells::Alone);
      EXPECT_EQ(x.walked(), x.oneByOne());

      f->~BaseStateVariableClass();
      auto* s = new (storage) Access("s", 9);
      ASSERT_EQ(static_cast<BaseStateVariableClass*>(s), f);
      std::unique_ptr<ValueCellMap::Scope> scope;
      if (inScope)
        scope = std::make_unique<ValueCellMap::Scope>(x.map);
      ASSERT_EQ(x.map.stateSize(), before - 2);
      EXPECT_NE(x.map.walk(), ValueCellMap::Walk::Block);
      std::vector<unsigned char> state = x.walked();
      EXPECT_EQ(state, x.oneByOne());
      const short next = -300;
      std::memcpy(state.data() + 1, &next, 2);
      x.map.copyIn(state.data());
      EXPECT_EQ(*s->secondValue, next);
      EXPECT_EQ(x.walked(), state);
    }
  }
}

}  // namespace
