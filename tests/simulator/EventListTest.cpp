#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <vector>

#include "simulator/EventHandle.h"
#include "simulator/EventList.h"
#include "tests/simulator/EngineTestSupport.h"

namespace {

// Groups with handles, as the simulator gives them.
class EventListTest : public ::testing::Test {
protected:
  void MakeGroups(int n)
  {
    handles.assign(static_cast<size_t>(n), EventHandle());
    for (int i = 0; i < n; ++i) {
      groups.push_back(std::make_unique<ScriptedAction>("g", i));
      groups.back()->eventHandle = &handles[static_cast<size_t>(i)];
    }
  }
  ScriptedAction& G(int i) { return *groups[static_cast<size_t>(i)]; }
  Event** Slot(int i) { return handles[static_cast<size_t>(i)].eventSlot; }
  void Schedule(EventList& list, int i, double time) { list.Insert(Event(time, 0.0, &G(i))); }

  std::vector<EventHandle> handles;
  std::vector<std::unique_ptr<ScriptedAction>> groups;
  ScriptedGeneratorScope generator;
};

TEST_F(EventListTest, EmptyListHasNoEarliest)
{
  EventList list(3);
  EXPECT_EQ(list.Earliest(), nullptr);
  EXPECT_EQ(list.IsValid(), 0);
}

TEST_F(EventListTest, YieldsEventsInTimeOrderWithHandlesKeptAfterEveryMove)
{
  const std::vector<double> times = {5, 3, 8, 1, 4, 7, 2, 6};
  MakeGroups(static_cast<int>(times.size()));
  EventList list(static_cast<int>(times.size()) + 1);
  for (size_t i = 0; i < times.size(); ++i) {
    Schedule(list, static_cast<int>(i), times[i]);
    ASSERT_EQ(list.IsValid(), 0) << "after insert " << i;
  }
  std::vector<double> fired;
  while (Event** slot = list.Earliest()) {
    fired.push_back((*slot)->time);
    BaseActionClass* group = (*slot)->action;
    list.Remove(slot);
    EXPECT_EQ(group->eventHandle->eventSlot, nullptr);
    ASSERT_EQ(list.IsValid(), 0);
  }
  std::vector<double> sorted = times;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(fired, sorted);
  EXPECT_EQ(generator->draws, 0) << "no tie, no draw";
  EXPECT_EQ(list.GetPoolSize(), 9);
}

TEST_F(EventListTest, HigherRankFirstAtEqualTimeWithoutDraw)
{
  MakeGroups(2);
  G(0).rank = 1;
  G(1).rank = 2;
  EventList list(3);
  Schedule(list, 0, 1.0);
  Schedule(list, 1, 1.0);
  EXPECT_EQ((*list.Earliest())->action, &G(1));
  EXPECT_EQ(generator->draws, 0);
}

TEST_F(EventListTest, TiesAreDrawnByWeightWithOneUniform)
{
  struct Case {
    double u;
    int expected;
  };
  // Weights 1 and 3: the first is chosen when 1 > 4u.
  for (Case c : {Case{0.2, 0}, Case{0.24, 0}, Case{0.25, 1}, Case{0.9, 1}}) {
    groups.clear();
    MakeGroups(2);
    G(0).weight = 1.0;
    G(1).weight = 3.0;
    EventList list(3);
    Schedule(list, 0, 2.0);
    Schedule(list, 1, 2.0);
    generator->values = {c.u};
    generator->draws = 0;
    EXPECT_EQ((*list.Earliest())->action, &G(c.expected)) << "u=" << c.u;
    EXPECT_EQ(generator->draws, 1);
    EXPECT_TRUE(list.ties.empty());
  }
}

TEST_F(EventListTest, TiesOfZeroWeightChooseTheLastInPreorderAndStillDraw)
{
  MakeGroups(4);
  EventList list(5);
  for (int i = 0; i < 3; ++i) {
    G(i).weight = 0.0;
    Schedule(list, i, 1.0);
  }
  Schedule(list, 3, 2.0);  // not tied
  generator->values = {0.0};
  Event** chosen = list.Earliest();
  EXPECT_EQ(chosen, &list.heap[2]) << "preorder 0, 1, 2";
  EXPECT_EQ(generator->draws, 1);
}

TEST_F(EventListTest, RemoveLastEntryOrRoot)
{
  MakeGroups(4);
  EventList list(5);
  for (int i = 0; i < 4; ++i) Schedule(list, i, 1.0 + i);
  // Positions: 0 -> g0, 1 -> g1, 2 -> g2, 3 -> g3.
  list.Remove(Slot(3));
  EXPECT_EQ(list.GetNumEvents(), 3);
  EXPECT_EQ(list.heap[3], nullptr);
  EXPECT_EQ(Slot(3), nullptr);
  EXPECT_EQ(Slot(1), &list.heap[1]);

  list.Remove(Slot(0));  // g2 moves to the root and sifts down below g1
  EXPECT_EQ((*list.Earliest())->action, &G(1));
  EXPECT_EQ(list.IsValid(), 0);
}

TEST_F(EventListTest, ModifyKeySiftsUpAndDown)
{
  MakeGroups(5);
  EventList list(6);
  for (int i = 0; i < 5; ++i) Schedule(list, i, 10.0 * (i + 1));
  (*Slot(4))->time = 1.0;
  list.ModifyKey(Slot(4));
  EXPECT_EQ((*list.Earliest())->action, &G(4));
  ASSERT_EQ(list.IsValid(), 0);
  (*Slot(4))->time = 100.0;
  list.ModifyKey(Slot(4));
  EXPECT_EQ((*list.Earliest())->action, &G(0));
  EXPECT_EQ(list.IsValid(), 0);
}

TEST_F(EventListTest, ClearReturnsEveryEventToThePoolAndResetsHandles)
{
  MakeGroups(3);
  EventList list(4);
  for (int i = 0; i < 3; ++i) {
    handles[static_cast<size_t>(i)].notInReactivationList = false;
    Schedule(list, i, 1.0 + i);
  }
  list.ClearEventList();
  EXPECT_EQ(list.GetNumEvents(), 0);
  EXPECT_EQ(list.GetPoolSize(), 4);
  for (const EventHandle& h : handles) {
    EXPECT_EQ(h.eventSlot, nullptr);
    EXPECT_TRUE(h.notInReactivationList);
  }
  EXPECT_EQ(list.IsValid(), 0);
}

TEST_F(EventListTest, GrowsBeyondItsInitialSizeAndKeepsHandles)
{
  MakeGroups(6);
  EventList list(2);
  for (int i = 5; i >= 0; --i) {
    Schedule(list, i, 1.0 + i);
    ASSERT_EQ(list.IsValid(), 0) << "handles must follow the grown storage";
  }
  for (int i = 0; i < 6; ++i) EXPECT_EQ((*Slot(i))->action, &G(i));
  list.ClearEventList();
  EXPECT_EQ(list.GetPoolSize(), 6) << "events made on demand join the pool";
}

TEST_F(EventListTest, InsertCopiesTheCallersEventAndIgnoresNull)
{
  MakeGroups(1);
  EventList list(2);
  Event scratch(3.0, 1.0, &G(0));
  list.Insert(&scratch);
  scratch.time = 99.0;
  list.Insert(static_cast<Event*>(nullptr));
  EXPECT_EQ(list.GetNumEvents(), 1);
  EXPECT_EQ((*Slot(0))->time, 3.0);
  EXPECT_NE(*Slot(0), &scratch);

  std::ostringstream out;
  list.PrintList(out);
  EXPECT_EQ(out.str(),
            "------------------Event List-----------------\n(g) 1 --> 3\n"
            "---------------------------------------------\n\n");
}

}  // namespace
