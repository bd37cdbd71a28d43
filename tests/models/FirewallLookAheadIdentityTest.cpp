// The cached decision of the firewall models against the plain search
// (mode 0): the same chosen step and the same first-level values, to the
// bit, in the initial state and in states reached by random sequences of
// attack-step outcomes.  One model serves all states, so the cached
// decision reuses what it solved in earlier states, as in a run.  The
// full-tree mode, which builds and evaluates every outcome instead of
// searching, is the reference for both at horizon 3: the same step, and
// its plan's expected values to the bit.
//
// The plain search at the models' horizon of 5 takes seconds per state, so
// the initial state is checked at horizons 5 and 3 and the random states at
// horizon 3, every tenth also at 4.  ZILVEX_FULL_IDENTITY=1 in the
// environment checks every state at horizon 5 (minutes);
// ZILVEX_IDENTITY_STATES=n checks only the first n of the 200 random states
// (the sanitizer build, several times slower, uses it).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "models/strong_firewalls/SystemConfiguration_StrongFirewallsTALVEK.h"
#include "models/weak_firewalls/SystemConfiguration_WeakFirewallsTALVEK.h"

namespace {

struct Candidate {
  int row;
  double values[4];  // attractiveness, payoff, cost, detection
  bool operator==(const Candidate& o) const
  {
    return row == o.row && std::memcmp(values, o.values, sizeof values) == 0;
  }
};

struct Decision {
  Step* chosen;
  std::vector<Candidate> firstLevel;
};

void clearDecision(TALVEKModel& m)
{
  for (const std::vector<Step*>& row : m.attackSteps)
    *row[0]->weightSV->secondValue = 0;
  *m.beginDecision->secondValue = 0;
}

Decision decide(TALVEKModel& m, std::vector<unsigned char>& state, int mode)
{
  m.SetState(state.data());
  TALVEKModel::cache.clear();
  m.recalculateAdversaryDecisionWeights(mode);
  Decision d{m.decisionTree.bestNextStep(), {}};
  for (StateLookAheadNode* c : m.searchTree.root->children)
    d.firstLevel.push_back(
        {c->stepIndex, {c->attractiveness, c->searchPayoff, c->searchCost, c->searchDetection}});
  m.SetState(state.data());
  return d;
}

// The full-tree decision in `state`: the step taken and its plan's
// payoff, cost and detection (the tree keeps no attractiveness: 0).
Candidate decideByTree(TALVEKModel& m, std::vector<unsigned char>& state, Step** chosen)
{
  m.SetState(state.data());
  m.recalculateAdversaryDecisionWeights(TALVEKModel::FullTree);
  const StateLookAheadNode* at = m.decisionTree.current;
  *chosen = m.decisionTree.bestNextStep();
  const Candidate c{*chosen != nullptr ? (*chosen)->attackStepIndex : -1,
                    {0, at->expectedPayoff, at->expectedCost, at->expectedDetection}};
  m.decisionTree.reset(&m);  // frees the tree's nodes now
  m.SetState(state.data());
  return c;
}

void expectSameDecision(TALVEKModel& m, std::vector<unsigned char>& state, int horizon)
{
  SCOPED_TRACE(::testing::Message() << "horizon " << horizon);
  m.horizon = horizon;
  const Decision fast = decide(m, state, TALVEKModel::Cached);
  const Decision plain = decide(m, state, TALVEKModel::Plain);
  ASSERT_NE(plain.chosen, nullptr);
  EXPECT_EQ(fast.chosen, plain.chosen)
      << fast.chosen->attackStepName << " instead of " << plain.chosen->attackStepName;
  EXPECT_FALSE(plain.firstLevel.empty());
  EXPECT_TRUE(fast.firstLevel == plain.firstLevel);

  // A horizon-5 tree keeps millions of nodes, each with a copy of the state
  // (gigabytes), and horizon-4 trees would double the test's time: the tree
  // is the reference at horizon 3, in every state checked.
  if (horizon > 3)
    return;
  Step* treeChosen = nullptr;
  const Candidate tree = decideByTree(m, state, &treeChosen);
  EXPECT_EQ(treeChosen, plain.chosen);
  Candidate plan{-1, {0, 0, 0, 0}};
  for (Candidate c : plain.firstLevel)
    if (c.row == plain.chosen->attackStepIndex)
      plan = {c.row, {0, c.values[1], c.values[2], c.values[3]}};
  EXPECT_TRUE(tree == plan);
}

// Applies 1 to 10 outcomes, each of an attack step applicable at that point.
void applyRandomOutcomes(TALVEKModel& m, std::mt19937& rng)
{
  const int length = 1 + static_cast<int>(rng() % 10);
  for (int k = 0; k < length; k++) {
    std::vector<size_t> applicable;
    for (size_t r = 0; r < m.attackSteps.size(); r++)
      if (m.attackSteps[r][0]->preconditionsMet())
        applicable.push_back(r);
    const std::vector<Step*>& row = m.attackSteps[applicable[rng() % applicable.size()]];
    row[rng() % row.size()]->executeEffects();
  }
}

template <class Model>
void checkModel()
{
  const bool full = std::getenv("ZILVEX_FULL_IDENTITY") != nullptr
                    && std::strcmp(std::getenv("ZILVEX_FULL_IDENTITY"), "1") == 0;
  auto model = std::make_unique<Model>();
  TALVEKModel& m = *model;
  ASSERT_EQ(m.horizon, 5);
  clearDecision(m);
  std::vector<unsigned char> initial(static_cast<size_t>(m.StateSize()));
  m.CurrentState(initial.data());
  {
    SCOPED_TRACE("initial state");
    expectSameDecision(m, initial, 5);
    expectSameDecision(m, initial, 3);  // with the tree
  }

  int states = 200;
  if (const char* text = std::getenv("ZILVEX_IDENTITY_STATES");
      text != nullptr && std::atoi(text) > 0)
    states = std::min(states, std::atoi(text));
  std::mt19937 rng(4711);
  std::vector<unsigned char> state(initial.size());
  for (int k = 1; k <= states; k++) {
    SCOPED_TRACE(::testing::Message() << "state " << k);
    m.SetState(initial.data());
    applyRandomOutcomes(m, rng);
    m.CurrentState(state.data());
    if (full) {
      expectSameDecision(m, state, 5);
      continue;
    }
    expectSameDecision(m, state, 3);
    if (k % 10 == 0)
      expectSameDecision(m, state, 4);
  }
}

TEST(FirewallLookAheadIdentity, StrongModel)
{
  checkModel<SystemConfiguration_StrongFirewallsTALVEK>();
}

TEST(FirewallLookAheadIdentity, WeakModel)
{
  checkModel<SystemConfiguration_WeakFirewallsTALVEK>();
}

}  // namespace
