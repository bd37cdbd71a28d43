// The uncached, tree-evaluated and bounded ways of choosing the next attack
// step, checked against the cached search and on small hand-built trees.

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <map>

#include "ToyModel.h"

namespace {

class DecisionModesTest : public ::testing::Test {
protected:
  void SetUp() override { TALVEKModel::cache.clear(); }
};

// Two steps that are worth nothing: X leaves only DoNothing applicable, Y
// leaves X and Y applicable, so Y's plan never idles and X's idles at the
// second level.
std::vector<RowDef> idleTieRows()
{
  auto fresh = [](ToyModel& m) { return *m.flag->secondValue == 0; };
  RowDef x{"X", 0.0, fresh, {{1.0, 0.0, [](ToyModel& m) { *m.flag->secondValue = 1; }}}};
  RowDef y{"Y", 0.0, fresh, {{1.0, 0.0, nullptr}}};
  return {x, y, doNothingRow()};
}

struct Fixture {
  const char* label;
  std::function<std::vector<RowDef>()> rows;
  int horizon;
  int detectionWeight;
  int expectedRow;
};

std::ostream& operator<<(std::ostream& out, const Fixture& f)
{
  return out << f.label << "/h" << f.horizon;
}

const Fixture kFixtures[] = {
    {"goal",
     [] {
       return std::vector<RowDef>{doNothingRow(), goalRow()};
     },
     1, 0, 1},
    {"goal",
     [] {
       return std::vector<RowDef>{doNothingRow(), goalRow()};
     },
     2, 0, 1},
    {"goal",
     [] {
       return std::vector<RowDef>{doNothingRow(), goalRow()};
     },
     3, 0, 1},
    {"detected",
     [] {
       return std::vector<RowDef>{doNothingRow(), goalRow("A", 0.5)};
     },
     2, 20000, 1},
    // Detection outweighs the goal: doing nothing is best.
    {"costly",
     [] {
       return std::vector<RowDef>{goalRow("A", 0.9), doNothingRow()};
     },
     2, 200000, 1},
    {"idleTie", idleTieRows, 2, 0, 1},
    {"idleTie", idleTieRows, 3, 0, 1},
};

// Undoes what a decision may write, so that the rest of the state can be
// compared with the state before it.
std::vector<unsigned char> stateWithoutDecision(ToyModel& m)
{
  std::vector<short> weights;
  for (StepWeight* w : m.weights) {
    weights.push_back(*w->secondValue);
    *w->secondValue = 0;
  }
  const short begin = *m.makeDecision->secondValue;
  *m.makeDecision->secondValue = 0;
  auto bytes = m.state();
  for (size_t i = 0; i < weights.size(); i++)
    *m.weights[i]->secondValue = weights[i];
  *m.makeDecision->secondValue = begin;
  return bytes;
}

void expectSameCandidates(const StateLookAheadNode& a, const StateLookAheadNode& b)
{
  ASSERT_EQ(a.children.size(), b.children.size());
  auto other = b.children.begin();
  for (StateLookAheadNode* child : a.children) {
    const StateLookAheadNode& c = **other++;
    EXPECT_EQ(child->stepIndex, c.stepIndex);
    EXPECT_EQ(child->attractiveness, c.attractiveness);
    EXPECT_EQ(child->searchPayoff, c.searchPayoff);
    EXPECT_EQ(child->searchCost, c.searchCost);
    EXPECT_EQ(child->searchDetection, c.searchDetection);
  }
}

class ModesAgreeTest : public DecisionModesTest, public ::testing::WithParamInterface<Fixture> {};

TEST_P(ModesAgreeTest, EveryModeChoosesWhatACacheMissChooses)
{
  const Fixture f = GetParam();
  ToyModel cached(f.rows(), f.horizon, f.detectionWeight, false);
  cached.recalculateAdversaryDecisionWeights(TALVEKModel::Cached);
  ASSERT_EQ(cached.weightedRow(), f.expectedRow);

  for (int mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    TALVEKModel::cache.clear();
    ToyModel m(f.rows(), f.horizon, f.detectionWeight, false);
    const auto before = m.state();
    m.recalculateAdversaryDecisionWeights(mode);

    EXPECT_EQ(m.weightedRow(), f.expectedRow);
    EXPECT_EQ(*m.makeDecision->secondValue, 1);
    EXPECT_EQ(stateWithoutDecision(m), before);
    EXPECT_TRUE(TALVEKModel::cache.empty());
    EXPECT_EQ(m.decisionTree.bestNextStep(), m.outcomes[f.expectedRow][0]);
    // The tree keeps its placeholder root, so the next decision builds again.
    EXPECT_TRUE(m.decisionTree.isEmpty());
    EXPECT_TRUE(m.decisionTree.current->state.equals(before.data()));
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ModesAgreeTest, ::testing::ValuesIn(kFixtures));

TEST_F(DecisionModesTest, ModeZeroRunsTheCachedSearchWithoutTheCache)
{
  for (const Fixture& f : kFixtures) {
    SCOPED_TRACE(::testing::PrintToString(f));
    TALVEKModel::cache.clear();
    ToyModel cached(f.rows(), f.horizon, f.detectionWeight, false);
    cached.recalculateAdversaryDecisionWeights(TALVEKModel::Cached);
    TALVEKModel::cache.clear();
    ToyModel m(f.rows(), f.horizon, f.detectionWeight, false);
    m.recalculateAdversaryDecisionWeights(TALVEKModel::Plain);

    // Every first step with the same values to the bit.  (Below the first
    // level the cached decision records a repeated (state, horizon) pair
    // only where it first solves it, so deeper levels may hold fewer nodes.)
    expectSameCandidates(*m.searchTree.root, *cached.searchTree.root);
    EXPECT_EQ(m.searchTree.bestNextStep(), nullptr);
    EXPECT_FALSE(m.decisionTree.hasChildren());
    EXPECT_TRUE(TALVEKModel::cache.empty());
  }
}

struct OtherModeCase {
  int mode;
  int horizon;
  bool decides;
};

TEST_F(DecisionModesTest, OtherModesDecideOnlyWithHorizonOne)
{
  const OtherModeCase cases[] = {{5, 2, false}, {-1, 2, false}, {4, 3, false},
                                 {5, 1, true},  {1, 1, true},   {2, 1, true}};
  for (const OtherModeCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " horizon " << c.horizon);
    TALVEKModel::cache.clear();
    ToyModel m({doNothingRow(), goalRow()}, c.horizon, 0, false);
    const auto before = m.state();
    m.recalculateAdversaryDecisionWeights(c.mode);
    EXPECT_TRUE(TALVEKModel::cache.empty());
    if (!c.decides) {
      EXPECT_EQ(m.state(), before);
      EXPECT_EQ(m.totalPreconditionCalls(), 0);
      EXPECT_EQ(m.decisionTree.root, nullptr);
      EXPECT_EQ(m.searchTree.root, nullptr);
      continue;
    }
    // As mode 0: the search tree holds the candidates, the decision tree
    // only the state and the choice.
    EXPECT_EQ(m.weightedRow(), 1);
    EXPECT_EQ(m.searchTree.root->children.size(), 2);
    EXPECT_FALSE(m.decisionTree.hasChildren());
    EXPECT_EQ(m.decisionTree.bestNextStep(), m.outcomes[1][0]);
  }
}

class ExpectedValuesTest : public DecisionModesTest,
                           public ::testing::WithParamInterface<Fixture> {};

// The tree evaluation computes the cached search's expected values exactly.
TEST_P(ExpectedValuesTest, TreeEvaluationMatchesTheSearchValues)
{
  const Fixture f = GetParam();
  ToyModel cached(f.rows(), f.horizon, f.detectionWeight, false);
  cached.recalculateAdversaryDecisionWeights(TALVEKModel::Cached);
  const StateLookAheadNode* candidate = cached.searchTree.root->children.find(f.expectedRow);

  ToyModel m(f.rows(), f.horizon, f.detectionWeight, false);
  m.decisionTree.reset(&m);
  m.CurrentState(m.decisionTree.current->state.data());
  int idle = INT_MAX;
  m.buildStateTree(m.decisionTree.current, f.horizon, &idle);
  const StateLookAheadNode* root = m.decisionTree.current;
  EXPECT_EQ(root->bestStep, m.outcomes[f.expectedRow][0]);
  EXPECT_EQ(root->expectedPayoff, candidate->searchPayoff);
  EXPECT_EQ(root->expectedCost, candidate->searchCost);
  EXPECT_EQ(root->expectedDetection, candidate->searchDetection);

  // Evaluating the built tree again gives the same plan.
  idle = INT_MAX;
  m.decisionTree.current->bestStep = nullptr;
  m.traverseStateTree(m.decisionTree.current, f.horizon, &idle);
  EXPECT_EQ(root->bestStep, m.outcomes[f.expectedRow][0]);
  EXPECT_EQ(root->expectedPayoff, candidate->searchPayoff);
  EXPECT_EQ(root->expectedCost, candidate->searchCost);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ExpectedValuesTest, ::testing::ValuesIn(kFixtures));

TEST_F(DecisionModesTest, TreeBuildRecordsEveryOutcomeWithItsValues)
{
  ToyModel m({doNothingRow(), goalRow()}, 2, 0, false);
  m.recalculateAdversaryDecisionWeights(1);
  ASSERT_EQ(m.weightedRow(), 1);

  // Level 1: DoNothing, A failed, A succeeded; each holds its state.
  StateLookAheadNode* root = m.decisionTree.current;
  EXPECT_EQ(root->expectedPayoff, 60000.0);
  EXPECT_EQ(root->expectedCost, 150.0);
  ASSERT_EQ(root->children.size(), 3);
  auto it = root->children.begin();
  StateLookAheadNode* idle = *it++;
  StateLookAheadNode* failed = *it++;
  StateLookAheadNode* succeeded = *it;
  EXPECT_EQ(idle->bestStep, m.outcomes[1][0]);
  EXPECT_EQ(idle->children.size(), 3);
  EXPECT_EQ(failed->cost, 100.0);
  // A later outcome records the row's cost accumulated up to it.
  EXPECT_EQ(succeeded->cost, 150.0);
  EXPECT_EQ(succeeded->payoff, 80000.0);
  EXPECT_EQ(succeeded->outcomeIndex, 1);
  EXPECT_EQ(succeeded->bestStep, m.outcomes[0][0]);
  ASSERT_TRUE(succeeded->state.allocated());
  *m.goal->secondValue = 1;
  *m.weights[1]->secondValue = 0;
  *m.makeDecision->secondValue = 0;
  EXPECT_TRUE(succeeded->state.equals(m.state().data()));

  // The next decision builds a new tree.
  const int calls = m.totalPreconditionCalls();
  *m.goal->secondValue = 0;
  m.recalculateAdversaryDecisionWeights(1);
  EXPECT_GT(m.totalPreconditionCalls(), calls);
}

TEST_F(DecisionModesTest, TreeModesPreferThePlanThatNeverIdles)
{
  ToyModel m(idleTieRows(), 2, 0, false);
  m.decisionTree.reset(&m);
  m.CurrentState(m.decisionTree.current->state.data());
  int idle = INT_MAX;
  m.buildStateTree(m.decisionTree.current, 2, &idle);
  EXPECT_EQ(m.decisionTree.current->bestStep, m.outcomes[1][0]);
  EXPECT_EQ(idle, -1);
  // X's plan does nothing at the last level: idle depth 1.
  StateLookAheadNode* afterX = m.decisionTree.current->children.find(0);
  EXPECT_EQ(afterX->bestStep, m.outcomes[2][0]);

  // Alone, an idle first step is marked with the remaining horizon.
  ToyModel idleOnly({doNothingRow()}, 3, 0, false);
  idleOnly.decisionTree.reset(&idleOnly);
  idle = INT_MAX;
  idleOnly.buildStateTree(idleOnly.decisionTree.current, 3, &idle);
  EXPECT_EQ(idle, 3);

  // X, then only DoNothing: its plan idles with two levels to go and beats
  // DoNothing's (three); evaluating the built tree again gives the same.
  ToyModel later({idleTieRows()[0], doNothingRow()}, 3, 0, false);
  later.decisionTree.reset(&later);
  later.CurrentState(later.decisionTree.current->state.data());
  idle = INT_MAX;
  later.buildStateTree(later.decisionTree.current, 3, &idle);
  EXPECT_EQ(later.decisionTree.current->bestStep, later.outcomes[0][0]);
  EXPECT_EQ(idle, 2);
  idle = INT_MAX;
  later.traverseStateTree(later.decisionTree.current, 3, &idle);
  EXPECT_EQ(later.decisionTree.current->bestStep, later.outcomes[0][0]);
  EXPECT_EQ(idle, 2);
}

TEST_F(DecisionModesTest, ComputeBoundsFoldsPathEndsIntoTheFirstStepsBounds)
{
  ToyModel m({doNothingRow()}, 2, 20000, false);
  m.decisionTree.reset(&m);
  StateLookAheadNode* root = m.decisionTree.current;
  struct End {
    double cost, detection, payoff, lower, upper;
  };
  // 80000 - 10 - 20000 * 0.5 = 69990; then a worse and a better path end.
  const End ends[] = {
      {10, 0.5, 80000, 69990, 69990}, {10, 0.5, 0, -10010, 69990}, {5, 0.0, 80000, -10010, 79995}};
  for (const End& e : ends) {
    StateLookAheadNode* end =
        m.decisionTree.appendTo(root, 0, 0, 1.0, e.detection, e.cost, e.payoff, &m);
    m.computeBounds(end, 0, 3);
    EXPECT_EQ(m.decisionTree.lowerBounds.at(3), e.lower);
    EXPECT_EQ(m.decisionTree.upperBounds.at(3), e.upper);
  }
  EXPECT_EQ(m.decisionTree.lowerBounds.size(), 1u);
}

TEST_F(DecisionModesTest, BoundedModeBoundsEveryFirstStep)
{
  ToyModel m({doNothingRow(), goalRow()}, 2, 0, false);
  m.recalculateAdversaryDecisionWeights(2);
  EXPECT_EQ(m.weightedRow(), 1);
  // Below DoNothing: idle again (0), A failed (-100), A succeeded (79900).
  // Below A: failed then DoNothing (-100), then A failed (-200) or
  // succeeded (79800); succeeded then DoNothing (79900).
  const std::map<int, double> lower{{0, -100.0}, {1, -200.0}};
  const std::map<int, double> upper{{0, 79900.0}, {1, 79900.0}};
  EXPECT_EQ(m.decisionTree.lowerBounds, lower);
  EXPECT_EQ(m.decisionTree.upperBounds, upper);
  // The path ends are two levels down.
  EXPECT_EQ(m.decisionTree.current->children.find(1)->children.size(), 3);
}

TEST_F(DecisionModesTest, BoundsOfAnotherStateAreDropped)
{
  ToyModel m({doNothingRow(), goalRow()}, 2, 0, false);
  // A bound for a step that does not exist and one far above any path.
  m.decisionTree.lowerBounds = {{0, 1e9}, {7, 1e9}};
  m.decisionTree.upperBounds = {{0, 1e9}, {7, 1e9}};
  m.recalculateAdversaryDecisionWeights(2);
  EXPECT_EQ(m.weightedRow(), 1);
  EXPECT_EQ(m.decisionTree.lowerBounds.count(7), 0u);
  EXPECT_EQ(m.decisionTree.lowerBounds.at(0), -100.0);
}

TEST_F(DecisionModesTest, BoundsCandidateWithoutChildrenIsSkipped)
{
  RowDef never{"Never", 0.0, [](ToyModel&) { return false; }, {{1.0, 0.0, nullptr}}};
  ToyModel m({doNothingRow(), goalRow(), never}, 2, 0, false);
  m.decisionTree.reset(&m);
  m.CurrentState(m.decisionTree.current->state.data());
  m.computePathAttractivenessBounds(2);
  m.decisionTree.lowerBounds[2] = -1e9;
  m.decisionTree.upperBounds[2] = 1e9;
  m.useBoundsToDecide(2);
  EXPECT_EQ(m.decisionTree.bestNextStep(), m.outcomes[1][0]);
}

TEST_F(DecisionModesTest, NoApplicableStepChoosesNothing)
{
  RowDef never{"Never", 0.0, [](ToyModel&) { return false; }, {{1.0, 0.0, nullptr}}};
  for (int mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    ToyModel m({never}, 2, 0, false);
    const auto before = m.state();
    m.recalculateAdversaryDecisionWeights(mode);
    EXPECT_EQ(m.state(), before);
    EXPECT_EQ(m.decisionTree.bestNextStep(), nullptr);
    EXPECT_TRUE(m.decisionTree.lowerBounds.empty());
  }
}

// A decision tree with a real root (as other code may leave it) whose
// current node stands for a state: deciding in that state again uses the
// recorded step; deciding in a child's state moves the root down to it.
class RootedTree : public DecisionModesTest, public ::testing::WithParamInterface<int> {
protected:
  ToyModel m{{doNothingRow(), goalRow()}, 2, 0, false};
  StateLookAheadNode* succeeded = nullptr;

  void SetUp() override
  {
    DecisionModesTest::SetUp();
    StateLookAheadNode* root = m.decisionTree.appendTo(nullptr, 1, 0, 1.0, 0.0, 0.0, 0.0, &m);
    m.CurrentState(root->state.data());
    int idle = INT_MAX;
    m.buildStateTree(root, 2, &idle);
    succeeded = root->children.find(1);
    while (succeeded->outcomeIndex != 1)
      succeeded = succeeded->nextSibling;
    m.decisionTree.bestNextStep(m.outcomes[1][0]);
  }
};

class SameStateTest : public RootedTree {};

TEST_P(SameStateTest, TakesTheRecordedStepWithoutSearching)
{
  const int calls = m.totalPreconditionCalls();
  m.recalculateAdversaryDecisionWeights(GetParam());
  EXPECT_EQ(m.totalPreconditionCalls(), calls);
  EXPECT_EQ(m.weightedRow(), 1);
  EXPECT_EQ(*m.makeDecision->secondValue, 1);
}

INSTANTIATE_TEST_SUITE_P(Modes, SameStateTest, ::testing::Values(0, 1, 2, 5));

class MovedStateTest : public RootedTree {};

TEST_P(MovedStateTest, MovesTheRootAndForgetsTheFormerChoice)
{
  m.decisionTree.lowerBounds = {{1, 1e9}};
  m.decisionTree.upperBounds = {{1, 1e9}};
  // The goal is reached: only DoNothing applies, whatever was recorded.
  m.SetState(succeeded->state.data());
  m.recalculateAdversaryDecisionWeights(GetParam());
  EXPECT_EQ(m.decisionTree.root, succeeded);
  EXPECT_EQ(m.weightedRow(), 0);
  EXPECT_EQ(m.decisionTree.bestNextStep(), m.outcomes[0][0]);
  EXPECT_EQ(m.decisionTree.upperBounds.count(1), GetParam() == 2 ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Modes, MovedStateTest, ::testing::Values(1, 2));

}  // namespace
