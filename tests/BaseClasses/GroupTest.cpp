/*
 * Exercises the group classes that pick one member action. Each fixture test swaps a scripted
 * generator into the shared distribution, so every uniform draw is known and each choice can be
 * traced. Selection keeps only enabled members of the highest rank, builds a table of cumulative
 * weights over them and maps one draw onto it. Post-select groups choose when fired; pre-select
 * groups choose on first use and keep that choice until fired. Further tests cover membership
 * editing, probability, printing, and a typed group whose calls and choices must match a plain
 * one.
 */
#include "BaseClasses/BaseGroupClass.h"
#include "BaseClasses/PostselectGroup.h"
#include "BaseClasses/PreselectGroup.h"
#include "BaseClasses/TypedPostselectGroup.h"
#include "TestDoubles.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

class GroupTest : public ::testing::Test {
protected:
  // SetUp swaps in the scripted generator and TearDown restores the saved one, so the global
  // generator is never left pointing at a destroyed fixture member.
  void SetUp() override
  {
    saved = TheDistribution->generator;
    TheDistribution->generator = &gen;
  }
  void TearDown() override { TheDistribution->generator = saved; }

  // Loads the single variate u and clears selected, so a stale choice cannot pass the check, then
  // returns what SelectAction chose. The EXPECT_TRUE fails when no member was enabled.
  BaseActionClass* selectWith(BaseGroupClass& g, double u)
  {
    gen.values = {u};
    g.selected = nullptr;
    EXPECT_TRUE(g.SelectAction());
    return g.selected;
  }

  ScriptedGenerator gen;
  RandomNumberGenerator* saved = nullptr;
};

// With weights 0.3 and 0.7 the total is 1.0 and x = u * 1.0. The first candidate whose cumulative
// weight exceeds x wins: u = 0.2 picks a, while u = 0.5 and u = 0.3 pick b. Each selection draws
// once, giving four draws.
TEST_F(GroupTest, SelectionIsProportionalToWeight)
{
  TestMember a("a", true, 0.3, 1), b("b", true, 0.7, 1);
  PostselectGroup g;
  g.initialize(2, "G");
  g.appendGroup(&a);
  g.appendGroup(&b);
  EXPECT_EQ(selectWith(g, 0.2), &a);
  EXPECT_EQ(selectWith(g, 0.5), &b);
  EXPECT_EQ(selectWith(g, 0.3), &b);  // x = 0.3 * 1.0 is not below 0.3
  EXPECT_EQ(selectWith(g, 0.0), &a);
  EXPECT_EQ(gen.draws, 4);
}

// Weights 1 and 3 give cumulative weights 1 and 4. u = 0.25 gives x = 1.0, which is not below 1.0,
// so b wins. u = 0.24 gives x = 0.96, so a wins.
TEST_F(GroupTest, ExactCumulativeWeightTakesTheNextCandidate)
{
  TestMember a("a", true, 1.0, 1), b("b", true, 3.0, 1);
  BaseGroupClass g;
  g.initialize(2, "G");
  g.appendGroup(&a);
  g.appendGroup(&b);
  EXPECT_EQ(selectWith(g, 0.25), &b);  // x = 1.0 exactly
  EXPECT_EQ(selectWith(g, 0.24), &a);
}

// Ranks are compared as the members are scanned. a (rank 1) comes first; b (rank 2) outranks it
// and restarts the table; c ties b and is appended; d is disabled, so it is never ranked or
// weighed. The table ends as b at 1.0 and c at 1.0 + 3.0 = 4.0.
TEST_F(GroupTest, OnlyTopRankCountsAndCallCountsAreExact)
{
  TestMember a("a", true, 5.0, 1), b("b", true, 1.0, 2), c("c", true, 3.0, 2),
      d("d", false, 9.0, 3);
  BaseGroupClass g;
  g.initialize(4, "G");
  g.appendGroup(&a);
  g.appendGroup(&b);
  g.appendGroup(&c);
  g.appendGroup(&d);
  EXPECT_EQ(g.CalculateWeightDistribution(), 4.0);
  EXPECT_EQ(g.topRank, 2);
  EXPECT_EQ(g.tableEntries, 2);
  EXPECT_EQ(g.table[0].member, &b);
  EXPECT_EQ(g.table[0].cumulativeWeight, 1.0);
  EXPECT_EQ(g.table[1].cumulativeWeight, 4.0);
  EXPECT_FALSE(a.Disabled);  // an earlier candidate keeps its flag
  EXPECT_TRUE(d.Disabled);
  // Enabled once each; Rank 1 (first), 3 (higher), 2 (equal); Weight per candidate.
  EXPECT_EQ(a.enabledCalls + b.enabledCalls + c.enabledCalls + d.enabledCalls, 4);
  EXPECT_EQ(a.rankCalls, 1);
  EXPECT_EQ(b.rankCalls, 3);
  EXPECT_EQ(c.rankCalls, 2);
  EXPECT_EQ(d.rankCalls, 0);
  EXPECT_EQ(a.weightCalls + b.weightCalls + c.weightCalls, 3);

  // A fifth member in a group initialized for four grows memberCapacity to 5. Its rank 0 is below
  // the top rank 2, so after a single Rank call it is disabled.
  TestMember low("low", true, 1.0, 0);
  g.appendGroup(&low);  // lower rank: asked once, disabled
  g.CalculateWeightDistribution();
  EXPECT_TRUE(low.Disabled);
  EXPECT_EQ(low.rankCalls, 1);
  EXPECT_EQ(g.memberCapacity, 5);
}

TEST_F(GroupTest, ZeroWeightsAndUnitVariate)
{
  TestMember a("a", true, 0.0, 1), b("b", true, 0.0, 1);
  BaseGroupClass zeros;
  zeros.initialize(2, "Z");
  zeros.appendGroup(&a);
  zeros.appendGroup(&b);
  // With total weight 0, every u yields b, the last enabled candidate.
  for (double u : {0.0, 0.5, 1.0})
    EXPECT_EQ(selectWith(zeros, u), &b);

  // u = 1.0 (possible from one generator) must not pick a weight-0 member.
  TestMember p("p", true, 2.0, 1), q("q", true, 0.0, 1);
  BaseGroupClass g;
  g.initialize(2, "G");
  g.appendGroup(&p);
  g.appendGroup(&q);
  // u = 1.0 gives x = 2.0, which equals p's cumulative weight, yet the weight-0 q is still not
  // chosen.
  EXPECT_EQ(selectWith(g, 1.0), &p);
  EXPECT_EQ(selectWith(g, 0.999), &p);

  // A positive weight that the running sum rounds away still counts as
  // positive: the last such candidate is taken.
  TestMember big("big", true, 1.0, 1), tiny("tiny", true, 1e-20, 1);
  BaseGroupClass h;
  h.initialize(2, "H");
  h.appendGroup(&big);
  h.appendGroup(&tiny);
  EXPECT_EQ(selectWith(h, 1.0), &tiny);
  // u = 0.5 gives x of about 0.5, below big's cumulative weight 1.0.
  EXPECT_EQ(selectWith(h, 0.5), &big);
}

// With no enabled member, SelectAction still draws once, returns false and leaves selected as it
// was, and both candidates end up disabled.
TEST_F(GroupTest, NoEnabledMemberStillConsumesTheVariate)
{
  TestMember a("a", false, 1.0, 1), b("b", false, 1.0, 1), keep("keep", true, 1.0, 1);
  BaseGroupClass g;
  g.initialize(2, "G");
  g.appendGroup(&a);
  g.appendGroup(&b);
  g.selected = &keep;
  gen.values = {0.0};
  EXPECT_FALSE(g.SelectAction());
  EXPECT_EQ(g.selected, &keep);
  EXPECT_EQ(gen.draws, 1);
  EXPECT_TRUE(a.Disabled && b.Disabled);
  EXPECT_FALSE(g.Enabled());

  BaseGroupClass empty;
  EXPECT_FALSE(empty.SelectAction());
  // The empty group raises the draw count from 1 to 2, so it draws even with no members at all.
  EXPECT_EQ(gen.draws, 2);
  EXPECT_FALSE(empty.Enabled());
}

TEST_F(GroupTest, NestedGroupDrawsItsOwnVariate)
{
  TestMember a("a", true, 1.0, 1), b("b", true, 1.0, 1);
  BaseGroupClass inner;
  inner.initialize(2, "inner");
  inner.appendGroup(&a);
  inner.appendGroup(&b);
  // An unselected nested group answers rank and weight 0; it still wins
  // as the only candidate and then draws its own variate.
  BaseGroupClass outer;
  outer.initialize(1, "outer");
  outer.appendGroup(&inner);
  // The first variate goes to the outer group's choice among its one candidate. The second, 0.9,
  // goes to the inner group: with weights 1 and 1, x = 1.8 is not below 1.0, so b is picked.
  gen.values = {0.1, 0.9};
  EXPECT_TRUE(outer.SelectAction());
  EXPECT_EQ(outer.selected, &b);
  EXPECT_EQ(gen.draws, 2);
  // Firing the outer group fires b once and clears the outer selection.
  EXPECT_EQ(outer.Fire(), &b);
  EXPECT_EQ(outer.selected, nullptr);
  EXPECT_EQ(outer.Fire(), nullptr);  // nothing selected: nothing fires
  EXPECT_EQ(b.fireCalls, 1);
}

// With no selection, the forwarding calls return zero defaults. A group selected as itself also
// reports weight 0 and fires nothing. A real selection passes its Weight and Rank through.
TEST_F(GroupTest, ForwardingWithoutSelectionGivesDefaults)
{
  BaseGroupClass g;
  EXPECT_EQ(g.Weight(), 0.0);
  EXPECT_EQ(g.Rate(), 0.0);
  EXPECT_EQ(g.Rank(), 0);
  EXPECT_EQ(g.SampleDistribution(), 0.0);
  g.selected = &g;  // as the formalism's actions do
  EXPECT_EQ(g.Weight(), 0.0);
  EXPECT_EQ(g.Fire(), nullptr);
  TestMember m("m", true, 2.5, 4);
  g.selected = &m;
  EXPECT_EQ(g.Weight(), 2.5);
  EXPECT_EQ(g.Rank(), 4);
}

// A post-select group takes its delay and reactivation from its first member even while that
// member is disabled. Enabled is still true because second is enabled. Fire consumes the scripted
// 0.7, fires second once and leaves selected null.
TEST_F(GroupTest, PostselectTimingComesFromFirstMember)
{
  TestMember first("first", false, 1.0, 1), second("second", true, 1.0, 1);
  first.delay = 3.5;
  first.reactivation = true;
  PostselectGroup g;
  g.initialize(2, "G");
  g.appendGroup(&first);
  g.appendGroup(&second);
  EXPECT_TRUE(g.Enabled());
  EXPECT_EQ(g.SampleDistribution(), 3.5);
  EXPECT_TRUE(g.ReactivationPredicate());
  EXPECT_EQ(g.Weight(), 1.0);
  EXPECT_EQ(g.Rank(), 1);
  gen.values = {0.7};
  EXPECT_EQ(g.Fire(), &second);
  EXPECT_EQ(second.fireCalls, 1);
  EXPECT_EQ(g.selected, nullptr);

  // An empty post-select group reports delay 0, no reactivation, and fires nothing.
  PostselectGroup empty;
  EXPECT_EQ(empty.SampleDistribution(), 0.0);
  EXPECT_FALSE(empty.ReactivationFunction());
  EXPECT_EQ(empty.Fire(), nullptr);
}

TEST_F(GroupTest, PreselectKeepsItsChoiceUntilFired)
{
  TestMember a("a", true, 1.0, 1), b("b", true, 1.0, 1);
  b.delay = 2.0;
  PreselectGroup g;
  g.initialize(2, "G");
  g.appendGroup(&a);
  g.appendGroup(&b);
  gen.values = {0.9};
  EXPECT_TRUE(g.needSelection);
  EXPECT_EQ(g.SampleDistribution(), 2.0);
  EXPECT_FALSE(g.needSelection);
  EXPECT_EQ(g.Rank(), 1);
  EXPECT_TRUE(g.Enabled());
  EXPECT_EQ(gen.draws, 1);
  EXPECT_EQ(g.Fire(), &b);
  EXPECT_EQ(g.selected, &b);
  EXPECT_TRUE(g.needSelection);

  // With every member disabled the selection fails and needSelection stays set, so each Rank call
  // selects again. The earlier draw plus these two makes three.
  a.enabled = b.enabled = false;
  g.Rank();
  g.Rank();
  EXPECT_EQ(gen.draws, 3);  // no member found: selects again on every use
  EXPECT_TRUE(g.needSelection);
}

TEST_F(GroupTest, MembershipEditing)
{
  TestMember a("a", true, 1.0, 1), b("b", true, 1.0, 1), c("c", true, 1.0, 1);
  BaseGroupClass g;
  g.initialize(2, "G");
  g.appendGroup(&a);
  g.appendGroup(&b);
  g.appendGroup(&c);
  // Appending three members to a group initialized for two grows memberCapacity to 3.
  EXPECT_EQ(g.memberCapacity, 3);
  EXPECT_EQ(g.memberCount, 3);

  // setGroupId passes the id to every member but leaves the group's own groupId at 0.
  g.setGroupId(45);
  EXPECT_EQ(a.groupId, 45);
  EXPECT_EQ(c.groupId, 45);
  EXPECT_EQ(g.groupId, 0);

  // replaceMember swaps the pointer in place, and moves selected as well when it pointed at the
  // replaced member.
  g.selected = &a;
  g.replaceMember(&a, &c);
  EXPECT_EQ(g.members[0], &c);
  EXPECT_EQ(g.selected, &c);
  EXPECT_TRUE(g.IsAMember(&c));
  EXPECT_FALSE(g.IsAMember(&a));

  // Index 3, which equals memberCount, and -1 are both out of range; each writes the bounds
  // message to stderr.
  for (int i : {3, -1}) {
    testing::internal::CaptureStderr();
    g.setMember(&a, i);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Array out of bounds error at Array out of bounds (BaseGroupClass::setMember()\n");
  }
  g.setMember(&a, 0);
  EXPECT_EQ(g.members[0], &a);

  // appendMembers copies g's three members in order into an empty group and sizes its capacity to
  // 3. enlargeArrays then raises the capacity to 6 and keeps the existing entries in place.
  BaseGroupClass h;
  h.appendMembers(&g);
  EXPECT_EQ(h.memberCount, 3);
  EXPECT_EQ(h.memberCapacity, 3);
  EXPECT_EQ(h.members[2], &c);
  h.enlargeArrays(6);
  EXPECT_EQ(h.memberCapacity, 6);
  EXPECT_EQ(h.members[1], &b);

  // Constructing with a count presets memberCount to 2, so setMember can fill slot 1 directly.
  PostselectGroup fixed(2);
  EXPECT_EQ(fixed.memberCount, 2);
  fixed.setMember(&a, 1);
  EXPECT_EQ(fixed.members[1], &a);
}

// Probability is the member's weight over the total weight of the enabled top-rank members:
// 1/(1+3) = 0.25 and 3/4 = 0.75. A non-member gets 0, and so does a once b outranks it. A group
// nesting g gives b the same 0.75. With a total of zero, a notice is printed to stdout.
TEST_F(GroupTest, Probability)
{
  TestMember a("a", true, 1.0, 1), b("b", true, 3.0, 1), other("other", true, 1.0, 1);
  PostselectGroup g;
  g.initialize(2, "G");
  g.appendGroup(&a);
  g.appendGroup(&b);
  EXPECT_DOUBLE_EQ(g.Probability(&a), 0.25);
  EXPECT_DOUBLE_EQ(g.Probability(&b), 0.75);
  EXPECT_EQ(g.Probability(&other), 0.0);
  b.rank = 2;
  EXPECT_EQ(g.Probability(&a), 0.0);

  BaseGroupClass outer;
  outer.appendGroup(&g);
  b.rank = 1;
  EXPECT_DOUBLE_EQ(outer.Probability(&b), 0.75);

  a.weight = b.weight = 0.0;
  testing::internal::CaptureStdout();
  g.Probability(&a);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "BaseGroupClass::Probability() TotalWeight is zero.\n");
}

// printGroup indents each nesting level by two spaces and labels members by their dotted index
// path, so a appears as [1.0.0] under top. PrintInfo prints the member count and then each name.
TEST_F(GroupTest, Printing)
{
  TestMember a("a", true, 1.0, 1), b("b", true, 1.0, 1), c("c", true, 1.0, 1);
  BaseGroupClass inner;
  inner.initialize(2, "inner");
  inner.appendGroup(&a);
  inner.appendGroup(&b);
  BaseGroupClass mid;
  mid.initialize(2, "mid");
  mid.appendGroup(&inner);
  mid.appendGroup(&c);
  BaseGroupClass top;
  top.initialize(2, "top");
  top.appendGroup(&c);
  top.appendGroup(&mid);

  testing::internal::CaptureStdout();
  top.printGroup();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "** Members of Group top\n[0] c\n[1] mid\n  [1.0] inner\n    [1.0.0] a\n"
            "    [1.0.1] b\n  [1.1] c\n");

  testing::internal::CaptureStdout();
  inner.PrintInfo();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "************ Group: inner ****************\nContains the following actions:\n2\n"
            "  a\n  b\n");

  // The enabling output shows only a's variable x, and getPrintedAction returns a; an empty group
  // returns itself.
  TestSV x("x");
  a.addEnablingSV(&x);
  std::ostringstream out;
  inner.printEnablingState(&out);
  EXPECT_EQ(out.str(), "x\n");
  EXPECT_EQ(inner.getPrintedAction(), &a);
  BaseGroupClass empty;
  EXPECT_EQ(empty.getPrintedAction(), &empty);
}

// Writes every call the group makes into a shared log.
class LoggedMember : public TestMember {
public:
  std::vector<std::string>* log;
  LoggedMember(std::vector<std::string>* l, const char* n, bool e, double w, int r)
    : TestMember(n, e, w, r), log(l)
  {
  }
  bool Enabled() override
  {
    log->push_back(std::string(name) + ".Enabled");
    return TestMember::Enabled();
  }
  double Weight() override
  {
    log->push_back(std::string(name) + ".Weight");
    return TestMember::Weight();
  }
  int Rank() override
  {
    log->push_back(std::string(name) + ".Rank");
    return TestMember::Rank();
  }
  bool EnablingChange() override
  {
    log->push_back(std::string(name) + ".EnablingChange");
    return enabled;
  }
};

// Declared final so it can be the single member class the typed group is instantiated with.
class FinalLoggedMember final : public LoggedMember {
public:
  using LoggedMember::LoggedMember;
};

// A member of another class, whose calls say so.
class OtherMember : public LoggedMember {
public:
  using LoggedMember::LoggedMember;
  bool Enabled() override
  {
    log->push_back("another class: Enabled");
    return enabled;
  }
  int Rank() override
  {
    log->push_back("another class: Rank");
    return rank;
  }
};

struct MemberSpec {
  bool enabled;
  double weight;
  int rank;
};

// Enabled, EnablingChange and a selection by u: the log of the members'
// calls, the variates drawn and the member chosen (by its name).
template <class Member, class Group>
std::vector<std::string> runGroup(const std::vector<MemberSpec>& specs, double u,
                                  bool addOtherMember)
{
  // Names are taken by position, so a spec list may hold at most five entries.
  static const char* names[] = {"m0", "m1", "m2", "m3", "m4"};
  std::vector<std::string> log;
  std::vector<std::unique_ptr<LoggedMember>> members;
  Group g;
  g.initialize(static_cast<int>(specs.size()), "G");
  for (size_t i = 0; i < specs.size(); i++) {
    members.push_back(
        std::make_unique<Member>(&log, names[i], specs[i].enabled, specs[i].weight, specs[i].rank));
    g.appendGroup(members.back().get());
  }
  // Enabled is asked before the other-class member joins and EnablingChange after it, so the walk
  // counts can tell the two apart.
  log.push_back(g.Enabled() ? "enabled" : "disabled");
  if (addOtherMember) {
    members.push_back(std::make_unique<OtherMember>(&log, "other", true, 2.0, 9));
    g.appendGroup(members.back().get());
  }
  log.push_back(g.EnablingChange() ? "changed" : "unchanged");
  ScriptedGenerator gen;
  gen.values = {u};
  // The scripted generator is active only around SelectAction and is restored right after, so the
  // global pointer never outlives the local gen.
  RandomNumberGenerator* saved = TheDistribution->generator;
  TheDistribution->generator = &gen;
  log.push_back(g.SelectAction() ? "selected" : "none");
  TheDistribution->generator = saved;
  log.push_back(g.selected != nullptr ? g.selected->name : "null");
  log.push_back("draws " + std::to_string(gen.draws));
  return log;
}

// Counts the walks that bind the members' calls directly.
struct CountingProbe {
  static inline int typedWalks = 0;
  static void typedWalk() { typedWalks++; }
};

// A group of one final member class makes the same calls, in the same
// order, draws the same variate and chooses the same member as a plain one;
// after a member of another class joins it, it still does.  Its three walks
// bind the calls directly while every member is of that class.
TEST(TypedPostselectGroupTest, CallsAndChoiceMatchAPlainGroup)
{
  const std::vector<std::vector<MemberSpec>> cases = {
      {{true, 0.3, 1}, {true, 0.7, 1}},
      {{true, 5.0, 1}, {true, 1.0, 2}, {true, 3.0, 2}, {false, 9.0, 3}},
      {{false, 1.0, 1}, {false, 1.0, 1}},
      {{true, 0.0, 1}, {true, 0.0, 1}, {true, 2.0, 3}, {true, 1.0, 3}},
  };
  // Every case runs with three variates, with and without the other-class member. The logs must
  // match exactly: call order, selection result, chosen name and draw count. Without the other
  // member all three walks bind directly; once it joins, only the Enabled walk that ran earlier
  // does.
  for (size_t c = 0; c < cases.size(); c++) {
    for (double u : {0.0, 0.4, 0.99}) {
      for (bool addOther : {false, true}) {
        SCOPED_TRACE(testing::Message() << "case " << c << ", u " << u << ", other " << addOther);
        const int before = CountingProbe::typedWalks;
        EXPECT_EQ(
            (runGroup<FinalLoggedMember, TypedPostselectGroup<FinalLoggedMember, CountingProbe>>(
                cases[c], u, addOther)),
            (runGroup<LoggedMember, PostselectGroup>(cases[c], u, addOther)));
        // Enabled alone runs before the member of another class joins.
        EXPECT_EQ(CountingProbe::typedWalks - before, addOther ? 1 : 3);
      }
    }
  }
}

}  // namespace
