// The cached decision reuses solved (state, remaining horizon) pairs within
// and across its searches; it must choose exactly what the plain search
// (mode 0) chooses, with the same first-level values to the bit.  Both are
// held against two references that share no search code with them: the
// look-ahead written out from its rules (ReferenceLookAhead) and the
// full-tree mode, whose chosen plan has the search's values.  Small random
// models with many ties (costs and payoffs of few distinct values) put the
// idle-depth tie rule to work at every depth.

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <ostream>
#include <random>

#include "ToyModel.h"
#include "tests/support/ReferenceLookAhead.h"

namespace {

class FastSearchTest : public ::testing::Test {
protected:
  void SetUp() override { TALVEKModel::cache.clear(); }
};

struct Candidate {
  int row;
  double attractiveness, payoff, cost, detection;
  bool operator==(const Candidate& o) const
  {
    // Bit for bit, so that -0.0 and 0.0 would differ.
    return row == o.row && std::memcmp(&attractiveness, &o.attractiveness, sizeof(double)) == 0
           && std::memcmp(&payoff, &o.payoff, sizeof(double)) == 0
           && std::memcmp(&cost, &o.cost, sizeof(double)) == 0
           && std::memcmp(&detection, &o.detection, sizeof(double)) == 0;
  }
};

void PrintTo(const Candidate& c, std::ostream* out)
{
  *out << "row " << c.row << std::hexfloat << ": attractiveness " << c.attractiveness << ", payoff "
       << c.payoff << ", cost " << c.cost << ", detection " << c.detection << std::defaultfloat;
}

struct Decision {
  int row;
  std::vector<Candidate> firstLevel;
};

// Decides in `state` with `mode`, then puts the state back.
Decision decide(ToyModel& m, const std::vector<unsigned char>& state, int mode)
{
  m.SetState(const_cast<unsigned char*>(state.data()));
  TALVEKModel::cache.clear();
  m.recalculateAdversaryDecisionWeights(mode);
  Decision d{m.weightedRow(), {}};
  for (StateLookAheadNode* c : m.searchTree.root->children)
    d.firstLevel.push_back(
        {c->stepIndex, c->attractiveness, c->searchPayoff, c->searchCost, c->searchDetection});
  m.SetState(const_cast<unsigned char*>(state.data()));
  return d;
}

// The full-tree decision in `state`: the row taken and its plan's values
// (the tree keeps no attractiveness: 0).
Candidate decideByTree(ToyModel& m, const std::vector<unsigned char>& state)
{
  m.SetState(const_cast<unsigned char*>(state.data()));
  m.recalculateAdversaryDecisionWeights(TALVEKModel::FullTree);
  StateLookAheadNode* at = m.decisionTree.current;
  const Candidate built{m.weightedRow(), 0, at->expectedPayoff, at->expectedCost,
                        at->expectedDetection};
  // Evaluating the built tree again, over its nodes, gives the same plan.
  at->bestStep = nullptr;
  int idle = INT_MAX;
  m.traverseStateTree(at, m.horizon, &idle);
  const Candidate traversed{at->bestStep != nullptr ? at->bestStep->attackStepIndex : -1, 0,
                            at->expectedPayoff, at->expectedCost, at->expectedDetection};
  EXPECT_EQ(traversed, built);
  m.SetState(const_cast<unsigned char*>(state.data()));
  return built;
}

// The reference's decision in `state`, in the form of decide's.
Decision decideByReference(ToyModel& m, const std::vector<unsigned char>& state)
{
  m.SetState(const_cast<unsigned char*>(state.data()));
  const ReferenceLookAhead::Decision r = ReferenceLookAhead(m).decide(m.horizon);
  EXPECT_EQ(m.state(), state) << "the reference puts the state back";
  Decision d{r.row, {}};
  for (const ReferenceLookAhead::Candidate& c : r.firstLevel)
    d.firstLevel.push_back({c.row, c.attractiveness, c.payoff, c.cost, c.detection});
  return d;
}

// The candidate of `d` that it chose, its attractiveness set to 0.
Candidate chosenPlan(const Decision& d)
{
  for (Candidate c : d.firstLevel) {
    if (c.row == d.row) {
      c.attractiveness = 0;
      return c;
    }
  }
  return {-1, 0, 0, 0, 0};
}

// A random model over three extra three-valued variables: each row needs one
// variable at one value and its outcomes set variables (one may reach the
// goal); probabilities, costs and detections come from short lists.
struct RandomModel {
  std::vector<Access*> vars;
  std::unique_ptr<ToyModel> model;

  // `rounding`: values that binary fractions do not hold exactly, so that
  // sums in another order or grouping would differ in their last bits.
  RandomModel(std::mt19937& rng, int horizon, bool rounding)
  {
    for (const char* n : {"V0", "V1", "V2"})
      vars.push_back(new Access(n, 0));
    auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const double exactCosts[] = {0.0, 0.0, 10.0, 25.0};
    const double exactDetections[] = {0.0, 0.0, 0.5};
    const double exactSplits[] = {1.0, 0.5, 0.25};
    const double roundedCosts[] = {0.0, 0.0, 10.1, 25.3};
    const double roundedDetections[] = {0.0, 0.1, 0.35};
    const double roundedSplits[] = {1.0, 0.3, 0.9};
    const double* costs = rounding ? roundedCosts : exactCosts;
    const double* detections = rounding ? roundedDetections : exactDetections;
    const double* splits = rounding ? roundedSplits : exactSplits;
    std::vector<RowDef> rows;
    const int nRows = 3 + pick(4);
    const int idleAt = pick(nRows + 1);
    for (int r = 0; r < nRows; r++) {
      if (r == idleAt)
        rows.push_back(doNothingRow());
      Access* need = vars[pick(3)];
      const short needValue = static_cast<short>(pick(3));
      RowDef row{"R" + std::to_string(r),
                 costs[pick(4)],
                 [need, needValue](ToyModel&) { return *need->secondValue == needValue; },
                 {}};
      const double p = splits[pick(3)];
      for (double q : {p, 1.0 - p}) {
        if (q == 0.0)
          continue;
        Access* target = vars[pick(3)];
        const short value = static_cast<short>(pick(3));
        const bool reachesGoal = pick(5) == 0;
        row.outcomes.push_back({q, detections[pick(3)], [=](ToyModel& m) {
                                  *target->secondValue = value;
                                  if (reachesGoal)
                                    *m.goal->secondValue = 1;
                                }});
      }
      rows.push_back(row);
    }
    if (idleAt == nRows)
      rows.push_back(doNothingRow());
    model = std::make_unique<ToyModel>(rows, horizon, pick(2) == 0 ? 0 : 20000, false);
    std::vector<BaseStateVariableClass*> svs = model->stateVariables;
    svs.insert(svs.end(), vars.begin(), vars.end());
    model->setSVs(svs.data(), svs.size());
  }
};

TEST_F(FastSearchTest, ChoosesAsThePlainSearchAndTheReferencesInEveryStateOfRandomModels)
{
  std::mt19937 rng(2024);
  int decisions = 0;
  int ties = 0;
  // 200 models of exact values, then 200 of rounded ones.
  for (int trial = 0; trial < 400; trial++) {
    RandomModel r(rng, 2, trial >= 200);
    ToyModel& m = *r.model;
    // One model, many states: the cached decision keeps its solved pairs
    // from one state to the next.  Within a search a pair with h levels to
    // go always sits at depth horizon - h; changing the horizon brings
    // stored pairs back at other depths.
    for (int k = 0; k < 12; k++) {
      m.horizon = 2 + (k + trial) % 3;
      for (Access* v : r.vars)
        *v->secondValue = static_cast<short>(rng() % 3);
      *m.goal->secondValue = static_cast<short>(rng() % 4 == 0);
      const std::vector<unsigned char> state = m.state();
      SCOPED_TRACE(::testing::Message() << "trial " << trial << " state " << k);
      const Decision fast = decide(m, state, TALVEKModel::Cached);
      const Decision plain = decide(m, state, TALVEKModel::Plain);
      ASSERT_EQ(fast.row, plain.row);
      ASSERT_EQ(fast.firstLevel, plain.firstLevel);
      const Decision reference = decideByReference(m, state);
      ASSERT_EQ(plain.row, reference.row);
      ASSERT_EQ(plain.firstLevel, reference.firstLevel);
      ASSERT_EQ(decideByTree(m, state), chosenPlan(plain));
      decisions++;
      for (size_t a = 0; a < plain.firstLevel.size(); a++)
        for (size_t b = a + 1; b < plain.firstLevel.size(); b++)
          ties += plain.firstLevel[a].attractiveness == plain.firstLevel[b].attractiveness;
    }
  }
  EXPECT_EQ(decisions, 4800);
  EXPECT_GT(ties, 100);  // the tie rule decided often
}

TEST_F(FastSearchTest, ReusedResultsFollowTheDetectionWeightAndPayoffs)
{
  // The first search stores results under weight 0 and payoff 80000; with
  // another weight or payoff they no longer hold.
  ToyModel m({doNothingRow(), goalRow("A", 0.5)}, 3, 0, false);
  const std::vector<unsigned char> state = m.state();
  EXPECT_EQ(decide(m, state, TALVEKModel::Cached).row, 1);
  m.detectionWeight = 200000;
  EXPECT_EQ(decide(m, state, TALVEKModel::Cached).row, 0);
  EXPECT_EQ(decide(m, state, TALVEKModel::Plain).row, 0);
  m.detectionWeight = 0;
  m.goal->payoff = 10.0;
  const Decision fast = decide(m, state, TALVEKModel::Cached);
  EXPECT_EQ(fast.row, 0);
  EXPECT_EQ(fast.firstLevel, decide(m, state, TALVEKModel::Plain).firstLevel);
}

TEST_F(FastSearchTest, RepeatedPairsAreSolvedOnceAcrossDecisions)
{
  ToyModel m({doNothingRow(), goalRow()}, 4, 0, false);
  const std::vector<unsigned char> state = m.state();
  decide(m, state, TALVEKModel::Cached);
  const int calls = m.totalPreconditionCalls();
  // DoNothing keeps the state, so each level below the first repeats the
  // pair (state, h) of the level before: one search of h levels solves h - 1
  // pairs with goal 0 and h - 1 with goal 1, two preconditions each.
  EXPECT_EQ(calls, 2 + 2 * 3 + 2 * 3);
  // A second decision in the same state searches only the first level.
  decide(m, state, TALVEKModel::Cached);
  EXPECT_EQ(m.totalPreconditionCalls(), calls + 2);
}

}  // namespace
