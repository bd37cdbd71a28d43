/*
 * Drives single firing steps of the simulator on small scripted models and checks how the event
 * list, the reactivation list and the affects lists change. Each test builds a SimulatorClass
 * through MakeSimulator with a builder that adds state variables, actions, groups and arcs.
 * StartBatch then resets the batch and makes the earliest event current before SimStep is called.
 * The SIMTEST environment variable, set before construction, selects how affects lists are built,
 * and with 7 none are built.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "BaseClasses/PostselectGroup.h"
#include "simulator/Event.h"
#include "simulator/EventList.h"
#include "tests/simulator/EngineTestSupport.h"

namespace {

// Prepares a batch as the terminating loop does and makes the first event
// current.
void StartBatch(SimulatorClass& sim)
{
  sim.scratchEvent = new Event();
  sim.placeholderAction = new BaseActionClass();
  sim.lastFired = sim.placeholderAction;
  sim.now = 0.0;
  sim.eventList->ClearEventList();
  sim.GenerateInitialEnabledList();
  sim.GenerateCompleteEventList();
  sim.nextEventSlot = sim.eventList->Earliest();
  // With no event at all, now stays 0 and actionToFire keeps its previous value.
  if (sim.nextEventSlot != nullptr) {
    sim.now = (*sim.nextEventSlot)->time;
    sim.actionToFire = (*sim.nextEventSlot)->action;
  }
}

double EventTime(BaseActionClass* group)
{
  // Returns -1 when the group has no event, a time no test schedules.
  return group->eventHandle->eventSlot != nullptr ? (*group->eventHandle->eventSlot)->time : -1.0;
}

std::vector<BaseActionClass*> AffectsOf(BaseActionClass* action)
{
  std::vector<BaseActionClass*> out;
  // Walks the group's affects list in stored order, so tests compare order as well as membership.
  for (AffectsNode* n = action->affects; n != nullptr; n = n->next)
    out.push_back(n->group);
  return out;
}

// Each leaf is a group by itself: P ticks x, Q needs x < 1, R is unrelated.
struct ThreeActions {
  ScriptedAction* p = nullptr;
  ScriptedAction* q = nullptr;
  ScriptedAction* r = nullptr;
};
ThreeActions three;

void BuildThree(TestModel& m)
{
  SharableSV<short>* x = m.AddSV("Stage", 0);
  three.p = m.AddAction("P", 0);
  three.q = m.AddAction("Q", 1);
  three.r = m.AddAction("R", 2);
  for (ScriptedAction* a : {three.p, three.q, three.r})
    m.AddGroup(a, false);
  three.p->enabledFn = [] { return true; };
  three.p->effectFn = [&m] { ++m.Value(0); };
  three.q->enabledFn = [&m] { return m.Value(0) < 1; };
  three.q->delayFn = [] { return 5.0; };
  three.r->enabledFn = [] { return true; };
  three.r->delayFn = [] { return 10.0; };
  // P changes x and Q depends on x, so P's firing leads to Q being re-checked; R has no arc, and
  // its event is expected to stay as sampled.
  m.AddAffectArc(x, three.p);
  m.AddEnableArc(x, three.q);
}

TEST(FiringStep, RefreshesTheFiredGroupRemovesDisabledOnesAndKeepsTheRest)
{
  auto sim = MakeSimulator({"-N", "1"}, BuildThree);
  StartBatch(*sim);
  ASSERT_EQ(sim->actionToFire, three.p);
  const int before = sim->actionsFired;

  // P fires at 1 and sets x to 1. Q, scheduled at 5, no longer holds x < 1 and loses its event. P
  // is re-sampled from the firing time to 2, which is now the earliest, so now moves to 2.
  EXPECT_TRUE(sim->SimStep());
  EXPECT_EQ(sim->actionsFired, before + 1);
  EXPECT_EQ(sim->lastFired, three.p);
  EXPECT_EQ(EventTime(three.p), 2.0) << "fresh delay from the firing time";
  EXPECT_EQ(three.p->sampleCount, 2);
  EXPECT_EQ(EventTime(three.q), -1.0) << "disabled by the firing";
  EXPECT_EQ(EventTime(three.r), 10.0) << "untouched event keeps its time";
  EXPECT_EQ(three.r->sampleCount, 1);
  EXPECT_EQ(sim->now, 2.0);
  EXPECT_EQ(sim->eventList->IsValid(), 0);
}

// S reactivates (its predicate and function hold) and is not in P's affects
// list; P's second firing disables it.
ScriptedAction* reactivating = nullptr;
ScriptedAction* ticker = nullptr;

void BuildReactivation(TestModel& m)
{
  SharableSV<short>* x = m.AddSV("Stage", 0);
  reactivating = m.AddAction("S", 0);
  ticker = m.AddAction("P", 1);
  m.AddGroup(reactivating, false);
  m.AddGroup(ticker, false);
  // S has no enable arc, so P's affects list does not hold it; the test expects the reactivation
  // list to re-check it after each firing.
  reactivating->enabledFn = [&m] { return m.Value(0) < 2; };
  reactivating->reactivationPredicateFn = [] { return true; };
  reactivating->reactivationFunctionFn = [] { return true; };
  reactivating->delayFn = [] { return 7.0; };
  ticker->enabledFn = [] { return true; };
  ticker->effectFn = [&m] { ++m.Value(0); };
  m.AddAffectArc(x, ticker);
}

TEST(FiringStep, ReactivatingGroupIsResampledWhileEnabledAndLeavesWhenDisabled)
{
  auto sim = MakeSimulator({"-N", "1"}, BuildReactivation);
  StartBatch(*sim);
  ASSERT_EQ(sim->reactivationList.size(), 1u);
  EXPECT_TRUE(reactivating->Reactivation);
  EXPECT_FALSE(reactivating->eventHandle->notInReactivationList);

  // At 1, x becomes 1 and S still holds x < 2, so it is re-sampled to 1 + 7 = 8 rather than
  // keeping its first event at 7.
  ASSERT_TRUE(sim->SimStep());  // P at 1
  EXPECT_EQ(EventTime(reactivating), 8.0) << "re-sampled at the firing time";
  EXPECT_EQ(reactivating->sampleCount, 2);
  EXPECT_EQ(sim->reactivationList.size(), 1u) << "re-joined after the re-sampling";
  EXPECT_EQ(sim->eventList->IsValid(), 0);

  // At 2, x reaches 2, so S loses its event and its reactivation mark and leaves the list.
  ASSERT_TRUE(sim->SimStep());  // P at 2: x becomes 2
  EXPECT_EQ(EventTime(reactivating), -1.0);
  EXPECT_TRUE(sim->reactivationList.empty());
  EXPECT_FALSE(reactivating->Reactivation);
  EXPECT_TRUE(reactivating->eventHandle->notInReactivationList);
  EXPECT_EQ(sim->eventList->IsValid(), 0);
}

TEST(FiringStep, LastEventEndsTheStep)
{
  auto sim = MakeSimulator({"-N", "1"}, [](TestModel& m) {
    SharableSV<short>* x = m.AddSV("Stage", 0);
    ScriptedAction* once = m.AddAction("Once", 0);
    m.AddGroup(once, false);
    once->enabledFn = [&m] { return m.Value(0) == 0; };
    once->effectFn = [&m] { m.Value(0) = 1; };
    m.AddAffectArc(x, once);
    m.AddEnableArc(x, once);
  });
  StartBatch(*sim);
  // Once is enabled only while x is 0 and sets x to 1, so after its single firing no event remains
  // and SimStep returns false.
  EXPECT_FALSE(sim->SimStep());
  EXPECT_EQ(sim->nextEventSlot, nullptr);
}

// A0 changes a and b; A1 needs a, A2 needs b, A3 needs both.
std::vector<ScriptedAction*> fan;

// Each action is its own group; the arcs on a and b make A1, A2 and A3 depend on what A0 changes.
void BuildFan(TestModel& m)
{
  SharableSV<short>* a = m.AddSV("Stage", 0);
  SharableSV<short>* b = m.AddSV("Other", 0);
  fan.clear();
  for (int i = 0; i < 4; ++i) {
    const char* names[] = {"A0", "A1", "A2", "A3"};
    fan.push_back(m.AddAction(names[i], i));
    m.AddGroup(fan.back(), false);
  }
  m.AddAffectArc(a, fan[0]);
  m.AddAffectArc(b, fan[0]);
  m.AddEnableArc(a, fan[1]);
  m.AddEnableArc(b, fan[2]);
  m.AddEnableArc(a, fan[3]);
  m.AddEnableArc(b, fan[3]);
}

TEST(ConnectivityLists, OrderOfEachBuilder)
{
  struct Case {
    const char* simtest;  // null: unset
    std::vector<int> expected;
  };
  const std::vector<Case> cases = {
      {nullptr, {2, 3, 1, 0}},  // newest discovery first
      {"2", {2, 3, 1, 0}},
      {"1", {3, 2, 1, 0}},  // older builder, matrix of pairs
      {"0", {0, 1, 2, 3}},  // older builder, order of discovery
      {"7", {}},  // no builder
  };
  // Each case sets or clears the variable and then builds a fresh simulator, whose affects lists
  // are checked against that setting.
  for (const Case& c : cases) {
    if (c.simtest != nullptr) {
      setenv("SIMTEST", c.simtest, 1);
    } else {
      unsetenv("SIMTEST");
    }
    auto sim = MakeSimulator({"-N", "1"}, BuildFan);
    std::vector<BaseActionClass*> expected;
    for (int i : c.expected)
      expected.push_back(fan[static_cast<size_t>(i)]);
    EXPECT_EQ(AffectsOf(fan[0]), expected) << "SIMTEST=" << (c.simtest ? c.simtest : "unset");
    if (!c.expected.empty()) {
      // A3 changes nothing, so its list holds only itself.
      EXPECT_EQ(AffectsOf(fan[3]), std::vector<BaseActionClass*>{fan[3]});
    }
  }
  unsetenv("SIMTEST");
}

TEST(FiringStep, GroupWithNoEnabledMemberFiresNothingWithoutLists)
{
  ScriptedAction* member = nullptr;
  ScriptedAction* killer = nullptr;
  // SIMTEST is set only around construction; with 7 no affects lists exist, so Killer's firing
  // does not remove the group's event.
  setenv("SIMTEST", "7", 1);
  auto sim = MakeSimulator({"-N", "1"}, [&](TestModel& m) {
    SharableSV<short>* x = m.AddSV("Stage", 0);
    // Member belongs to a postselect group that is registered as the group, with true as the
    // second argument, while Killer is a plain group.
    PostselectGroup* group = new PostselectGroup();
    group->initialize(1, "Group");
    member = m.AddAction("Member", 0);
    group->appendGroup(member);
    m.AddGroup(group, true);
    killer = m.AddAction("Killer", 1);
    m.AddGroup(killer, false);
    member->enabledFn = [&m] { return m.Value(0) == 0; };
    member->delayFn = [] { return 2.0; };
    killer->enabledFn = [] { return true; };
    killer->effectFn = [&m] { m.Value(0) = 1; };
    m.AddAffectArc(x, killer);
    m.AddEnableArc(x, member);
  });
  unsetenv("SIMTEST");
  StartBatch(*sim);
  const int before = sim->actionsFired;
  ASSERT_TRUE(sim->SimStep());  // Killer at 1 disables Member; no list tells
  EXPECT_FALSE(sim->SimStep());  // the group's stale event at 2
  // Both steps count a firing, yet Member itself never fires, since the group's event at 2 finds
  // it disabled.
  EXPECT_EQ(sim->actionsFired, before + 2);
  EXPECT_EQ(member->fireCount, 0);
}

TEST(FiringStep, InitialEnabledListHoldsTheEnabledGroupsInOrder)
{
  // At x = 0, P, Q and R are all enabled, and initialEnabled keeps the order in which they were
  // added.
  auto sim = MakeSimulator({"-N", "1"}, BuildThree);
  sim->GenerateInitialEnabledList();
  ASSERT_EQ(sim->numInitialEnabled, 3);
  EXPECT_EQ(sim->initialEnabled[0], three.p);
  EXPECT_EQ(sim->initialEnabled[2], three.r);
}

}  // namespace
