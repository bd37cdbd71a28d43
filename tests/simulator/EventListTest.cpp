/*
 * Checks the event list, a binary min-heap of event pointers ordered by time and then by higher
 * rank. Ties among equally ranked events are settled by one weighted uniform draw from the
 * scripted generator. Each group's handle points back at its heap slot, so every insert, removal,
 * re-key, clear and growth must rewrite those slots, which IsValid returning 0 confirms. The
 * fixture owns the groups, their handles and a generator scope that counts draws, so tests can
 * prove when a tie was drawn. A randomized test compares the heap against a sorted shadow list.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <sstream>
#include <string>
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
    // Handles are assigned in full before any group takes an element's address, since growing the
    // vector afterwards would move the elements the groups point at.
    handles.assign(static_cast<size_t>(n), EventHandle());
    for (int i = 0; i < n; ++i) {
      groups.push_back(std::make_unique<ScriptedAction>("g", i));
      groups.back()->eventHandle = &handles[static_cast<size_t>(i)];
    }
  }
  ScriptedAction& G(int i) { return *groups[static_cast<size_t>(i)]; }
  // Null while group i has no event; otherwise the address of its entry in list.heap, so *Slot(i)
  // is the group's event.
  Event** Slot(int i) { return handles[static_cast<size_t>(i)].eventSlot; }
  // Every scheduled event carries 0 as its second value, so only the time and the group's rank and
  // weight decide the order.
  void Schedule(EventList& list, int i, double time) { list.Insert(Event(time, 0.0, &G(i))); }

  std::vector<EventHandle> handles;
  std::vector<std::unique_ptr<ScriptedAction>> groups;
  ScriptedGeneratorScope generator;
};

TEST_F(EventListTest, EmptyListHasNoEarliest)
{
  EventList list(3);
  // An empty heap still passes IsValid, which reports 0 when the entries and handles agree.
  EXPECT_EQ(list.Earliest(), nullptr);
  EXPECT_EQ(list.IsValid(), 0);
}

TEST_F(EventListTest, YieldsEventsInTimeOrderWithHandlesKeptAfterEveryMove)
{
  const std::vector<double> times = {5, 3, 8, 1, 4, 7, 2, 6};
  MakeGroups(static_cast<int>(times.size()));
  // Capacity 9 for 8 events means no extra event is ever made, so the pool still holds 9 once all
  // are removed.
  EventList list(static_cast<int>(times.size()) + 1);
  for (size_t i = 0; i < times.size(); ++i) {
    Schedule(list, static_cast<int>(i), times[i]);
    ASSERT_EQ(list.IsValid(), 0) << "after insert " << i;
  }
  std::vector<double> fired;
  // Each round removes the earliest event and expects that group's handle to be cleared; the times
  // are distinct, so no uniform is consumed.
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
  // Both events are at 1.0, so the larger rank 2 wins outright and no draw is needed.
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
    // Each case rebuilds the groups and the list so the single queued uniform is the only draw.
    // For example, u=0.24 gives 4u=0.96, below 1, so g0 is chosen; u=0.25 gives exactly 1, not
    // below, so g1.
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
    // The tie scratch list is left empty once the choice is made.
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
  // The three events at 1.0 sit at heap[0..2], and g3 at 2.0 sits at heap[3] below g1, outside the
  // tie. With every weight zero the test expects heap[2], the last tied entry in preorder, and one
  // draw is still consumed.
  generator->values = {0.0};
  Event** chosen = list.Earliest();
  EXPECT_EQ(chosen, &list.heap[2]) << "preorder 0, 1, 2";
  EXPECT_EQ(generator->draws, 1);
}

TEST_F(EventListTest, RemoveLastEntryOrRoot)
{
  MakeGroups(4);
  EventList list(5);
  // Times 1 to 4 inserted in rising order never sift, so group i sits at heap[i].
  for (int i = 0; i < 4; ++i)
    Schedule(list, i, 1.0 + i);
  // Positions: 0 -> g0, 1 -> g1, 2 -> g2, 3 -> g3.
  list.Remove(Slot(3));
  // Removing the last entry needs no sifting: its slot is nulled, its group's handle cleared, and
  // the other handles keep their positions.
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
  for (int i = 0; i < 5; ++i)
    Schedule(list, i, 10.0 * (i + 1));
  (*Slot(4))->time = 1.0;
  // Times 10 to 50 put g4 at heap[4]; lowering it to 1 must sift it up to the root, and raising it
  // to 100 must sift it back down, leaving g0 at 10 earliest.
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
    // The handles are first marked as in the reactivation list so the test can see ClearEventList
    // reset that flag as well as the slot.
    handles[static_cast<size_t>(i)].notInReactivationList = false;
    Schedule(list, i, 1.0 + i);
  }
  list.ClearEventList();
  EXPECT_EQ(list.GetNumEvents(), 0);
  // The pool equals the constructor's 4: the three used events came back and none were added.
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
  // Capacity 2 for six events, inserted latest first so each new one sifts to the root, forcing
  // both the heap storage and the pool to grow while the handles are rewritten.
  EventList list(2);
  for (int i = 5; i >= 0; --i) {
    Schedule(list, i, 1.0 + i);
    ASSERT_EQ(list.IsValid(), 0) << "handles must follow the grown storage";
  }
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ((*Slot(i))->action, &G(i));
  list.ClearEventList();
  EXPECT_EQ(list.GetPoolSize(), 6) << "events made on demand join the pool";
}

TEST_F(EventListTest, InsertCopiesTheCallersEventAndIgnoresNull)
{
  MakeGroups(1);
  EventList list(2);
  Event scratch(3.0, 1.0, &G(0));
  // The pointer overload stores its own copy, so changing scratch afterwards leaves the stored
  // time at 3, and a null pointer adds nothing.
  list.Insert(&scratch);
  scratch.time = 99.0;
  list.Insert(static_cast<Event*>(nullptr));
  EXPECT_EQ(list.GetNumEvents(), 1);
  EXPECT_EQ((*Slot(0))->time, 3.0);
  EXPECT_NE(*Slot(0), &scratch);

  std::ostringstream out;
  // The printed line shows the group name in parentheses, the event's second value 1 and then its
  // time 3, between dashed rules.
  list.PrintList(out);
  EXPECT_EQ(out.str(),
            "------------------Event List-----------------\n(g) 1 --> 3\n"
            "---------------------------------------------\n\n");
}

// Logs which group is asked for its rank, in order.
class RankLoggingAction : public ScriptedAction {
public:
  RankLoggingAction(const char* name, std::string* log) : ScriptedAction(name, 0), log(log) {}
  // Appends the group's name on every rank read, so the log records which comparisons the heap
  // made and in what order.
  int Rank() override
  {
    *log += name;
    return rank;
  }
  std::string* log;
};

TEST(EventListOrder, RanksAreAskedOnlyAtEqualTimesInAFixedOrder)
{
  std::string log;
  RankLoggingAction a("a", &log), b("b", &log), c("c", &log), d("d", &log);
  EventHandle ha, hb, hc, hd;
  a.eventHandle = &ha;
  b.eventHandle = &hb;
  c.eventHandle = &hc;
  d.eventHandle = &hd;
  ScriptedGeneratorScope generator;
  EventList list(5);
  list.Insert(Event(1.0, 0.0, &a));
  list.Insert(Event(2.0, 0.0, &b));
  EXPECT_EQ(log, "") << "different times: no rank";
  list.Insert(Event(1.0, 0.0, &c));
  EXPECT_EQ(log, "ca") << "sift up: the child first, then the parent";
  log.clear();
  list.Earliest();
  EXPECT_EQ(log, "ac") << "ties: the root before its child";
  log.clear();
  (*hc.eventSlot)->time = 2.0;
  // c, now at 2, stays at heap[2] because its parent a is at 1.
  list.ModifyKey(hc.eventSlot);
  list.Insert(Event(2.0, 0.0, &d));  // heap: a, b, c, d; all but a at 2
  // Cleared because d's sift up compared it with b, both at 2, and read their ranks.
  log.clear();
  list.Remove(ha.eventSlot);  // d replaces the root and sifts down
  EXPECT_EQ(log, "cbbd") << "the right child before the left, then the child before the entry";
  EXPECT_EQ(list.IsValid(), 0);
}

// Inserts, removes and re-keys events at random against a sorted shadow
// list: after every step the heap holds exactly the shadow's keys, no entry
// precedes its parent, every handle names its entry, and the earliest event
// has the shadow's first key.  Few distinct times and ranks make ties common.
TEST_F(EventListTest, RandomOperationsAgreeWithASortedShadowList)
{
  // Earlier time first, and at equal time the higher rank first, matching the heap's own order.
  struct Key {
    double time;
    int rank;
    bool operator<(const Key& o) const
    {
      return time < o.time || (time == o.time && rank > o.rank);
    }
    bool operator==(const Key& o) const { return time == o.time && rank == o.rank; }
  };
  const int numGroups = 64;
  MakeGroups(numGroups);
  // No values are queued, so every tie draw in this test returns 0.37.
  generator->fallback = 0.37;
  EventList list(8);  // small, so the heap vector and the pool grow too
  std::mt19937 rng(20240611);
  auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  // Only the twelve integer times 0 to 11 are used, so equal times are frequent.
  auto randomTime = [&] { return static_cast<double>(pick(12)); };
  std::vector<int> scheduled;  // groups with an event

  // Keys are read from the events because re-keying changes times in place; since a tie may be
  // settled for any of its members, only the earliest key is compared, not the group.
  auto check = [&](int step) {
    std::vector<Key> shadow;
    for (int g : scheduled)
      shadow.push_back({(*Slot(g))->time, G(g).rank});
    std::sort(shadow.begin(), shadow.end());
    ASSERT_EQ(list.GetNumEvents(), static_cast<int>(shadow.size())) << "step " << step;
    ASSERT_EQ(list.IsValid(), 0) << "step " << step;
    std::vector<Key> inHeap;
    for (int k = 0; k < list.GetNumEvents(); ++k) {
      const Event* e = list.heap[static_cast<size_t>(k)];
      inHeap.push_back({e->time, e->action->Rank()});
      if (k > 0) {
        const Event* parent = list.heap[static_cast<size_t>((k - 1) / 2)];
        const Key up{parent->time, parent->action->Rank()};
        ASSERT_FALSE(inHeap.back() < up)
            << "step " << step << ": entry " << k << " precedes its parent";
      }
    }
    std::sort(inHeap.begin(), inHeap.end());
    ASSERT_TRUE(inHeap == shadow) << "step " << step;
    if (!shadow.empty()) {
      Event** first = list.Earliest();
      ASSERT_NE(first, nullptr);
      ASSERT_TRUE((Key{(*first)->time, (*first)->action->Rank()} == shadow.front()))
          << "step " << step;
    } else {
      ASSERT_EQ(list.Earliest(), nullptr);
    }
  };

  for (int step = 0; step < 5000; ++step) {
    // Rolls 0-3 insert, 4-5 remove a random event, 6 removes the earliest and 7-9 re-key. With all
    // 64 groups scheduled, an insert roll falls through to a random remove; with nothing
    // scheduled, only an insert roll acts.
    const int op = pick(10);
    if (op < 4 && static_cast<int>(scheduled.size()) < numGroups) {
      int g;
      // This rejection loop ends because fewer than 64 groups are scheduled here.
      do
        g = pick(numGroups);
      while (Slot(g) != nullptr);
      // The rank is set before scheduling because the heap reads it while sifting.
      G(g).rank = 1 + pick(3);
      Schedule(list, g, randomTime());
      scheduled.push_back(g);
    } else if (op < 6 && !scheduled.empty()) {
      const size_t at = static_cast<size_t>(pick(static_cast<int>(scheduled.size())));
      list.Remove(Slot(scheduled[at]));
      ASSERT_EQ(Slot(scheduled[at]), nullptr);
      scheduled.erase(scheduled.begin() + static_cast<std::ptrdiff_t>(at));
    } else if (op < 7 && !scheduled.empty()) {
      Event** first = list.Earliest();
      // Maps the earliest event's action back to its group index by pointer search.
      const int g =
          static_cast<int>(std::find_if(groups.begin(), groups.end(),
                                        [&](const auto& p) { return p.get() == (*first)->action; })
                           - groups.begin());
      list.Remove(first);
      scheduled.erase(std::find(scheduled.begin(), scheduled.end(), g));
    } else if (!scheduled.empty()) {
      const int g = scheduled[static_cast<size_t>(pick(static_cast<int>(scheduled.size())))];
      (*Slot(g))->time = randomTime();
      // The time was changed in place, so ModifyKey must restore heap order from that slot.
      list.ModifyKey(Slot(g));
    }
    check(step);
    if (HasFatalFailure())
      return;
  }
  // While draining, the removed group is the only scheduled one whose slot is now null, and each
  // next earliest key must not precede the one just taken.
  while (!scheduled.empty()) {
    Event** first = list.Earliest();
    const Key k{(*first)->time, (*first)->action->Rank()};
    list.Remove(first);
    scheduled.erase(std::find_if(scheduled.begin(), scheduled.end(),
                                 [&](int g) { return Slot(g) == nullptr; }));
    check(-1);
    if (HasFatalFailure())
      return;
    if (!scheduled.empty()) {
      const Event* next = *list.Earliest();
      EXPECT_FALSE((Key{next->time, next->action->Rank()} < k)) << "drained out of order";
    }
  }
}

}  // namespace
