// The cached look-ahead that chooses the adversary's next attack step.

#include <gtest/gtest.h>

#include <cstring>

#include "OwnStateAccess.h"
#include "ToyModel.h"

namespace {

// Clears the static decision cache before each test. The cache is shared by all models, so one
// test's decisions would otherwise answer another's.
class AdversaryDecisionTest : public ::testing::Test {
protected:
  void SetUp() override { TALVEKModel::cache.clear(); }
};

// The candidate recorded under the search root for a row.
StateLookAheadNode* candidate(ToyModel& m, int row)
{
  // Returns the search root's child keyed by the row index.
  return m.searchTree.root->children.find(row);
}

// One horizon and detection setting, with the values the search must record for goal step A and
// for DoNothing.
struct HorizonCase {
  int horizon;
  int detectionWeight;
  double detection;
  double attractiveness;
  double expectedDetection;
  double doNothing;  // DoNothing, then the best continuation
};

class GoalHorizonTest : public AdversaryDecisionTest,
                        public ::testing::WithParamInterface<HorizonCase> {};

// For each horizon, the decision marks A's row as weighted and sets the decision flag. It records
// both candidates, makes A's first outcome the best next step in both trees, and caches row 1
// under the state bytes taken before deciding.
TEST_P(GoalHorizonTest, ChoosesTheGoalStepWithItsAttractiveness)
{
  const HorizonCase c = GetParam();
  ToyModel m({doNothingRow(), goalRow("A", c.detection)}, c.horizon, c.detectionWeight, false);
  const auto before = m.state();
  m.recalculateAdversaryDecisionWeights();

  EXPECT_EQ(m.weightedRow(), 1);
  EXPECT_EQ(*m.makeDecision->secondValue, 1);
  EXPECT_DOUBLE_EQ(candidate(m, 1)->attractiveness, c.attractiveness);
  EXPECT_DOUBLE_EQ(candidate(m, 1)->searchDetection, c.expectedDetection);
  EXPECT_DOUBLE_EQ(candidate(m, 0)->attractiveness, c.doNothing);
  EXPECT_EQ(m.searchTree.bestNextStep(), m.outcomes[1][0]);
  EXPECT_EQ(m.decisionTree.bestNextStep(), m.outcomes[1][0]);
  ASSERT_EQ(TALVEKModel::cache.size(), 1u);
  EXPECT_EQ(TALVEKModel::cache.begin()->first,
            std::string(reinterpret_cast<const char*>(before.data()), before.size()));
  EXPECT_EQ(TALVEKModel::cache.begin()->second, 1);
}

// Without detection, A's attractiveness grows with the horizon: 39900, 59850, 69825. DoNothing at
// each horizon scores what A scored one level shallower. With detection weight 20000 and detection
// 0.5, A scores 29900 at horizon 1 and 47350 at horizon 2, where the expected detection rises to
// 0.625.
INSTANTIATE_TEST_SUITE_P(Cases, GoalHorizonTest,
                         ::testing::Values(HorizonCase{1, 0, 0.0, 39900, 0.0, 0},
                                           HorizonCase{2, 0, 0.0, 59850, 0.0, 39900},
                                           HorizonCase{3, 0, 0.0, 69825, 0.0, 59850},
                                           HorizonCase{1, 20000, 0.5, 29900, 0.5, 0},
                                           HorizonCase{2, 20000, 0.5, 47350, 0.625, 29900}));

TEST_F(AdversaryDecisionTest, SearchRecordsEachSolvedCandidateAndRestoresTheState)
{
  // Level 1: DoNothing, A.  Below DoNothing (goal 0): DoNothing, A.  Below A:
  // DoNothing and A after the failure, DoNothing after the success.  The
  // failure leaves the state that DoNothing left, with the same horizon, so
  // the cached decision reuses that result and records its candidates once;
  // the uncached search (mode 0) records them again.
  struct Case {
    int mode;
    std::vector<int> belowA;
  };
  for (const Case& c : {Case{TALVEKModel::Cached, {0}}, Case{TALVEKModel::Plain, {0, 0, 1}}}) {
    SCOPED_TRACE(c.mode);
    TALVEKModel::cache.clear();
    ToyModel m({doNothingRow(), goalRow()}, 2, 0, false);
    const auto before = m.state();
    m.recalculateAdversaryDecisionWeights(c.mode);

    StateLookAheadNode* root = m.searchTree.root;
    EXPECT_TRUE(m.searchTree.isEmpty());
    EXPECT_EQ(root->children.size(), 2);
    EXPECT_EQ(candidate(m, 0)->children.size(), 2);
    StateLookAheadNode* a = candidate(m, 1);
    std::vector<int> keys;
    for (StateLookAheadNode* n : a->children)
      keys.push_back(n->stepIndex);
    EXPECT_EQ(keys, c.belowA);
    // A's node records outcome 0, cost 150 and payoff 60000, and its saved state has been
    // released.
    EXPECT_EQ(a->outcomeIndex, 0);
    EXPECT_EQ(a->searchCost, 150.0);
    EXPECT_EQ(a->searchPayoff, 60000.0);
    EXPECT_FALSE(a->state.allocated());

    // Only the chosen weight and the decision flag differ.  Layout: Goal,
    // Flag, MakeDecision, then per row its Chosen and Weight (two bytes each).
    auto after = m.state();
    // Goal, Flag and MakeDecision take two bytes each, so MakeDecision starts at byte 4. Row 1's
    // Weight follows row 0's four bytes and its own Chosen, at 6 + 4 + 2 = 12.
    for (size_t at : {size_t{4}, size_t{6 + 4 * 1 + 2}}) {
      EXPECT_NE(std::vector<unsigned char>(after.begin() + at, after.begin() + at + 2),
                std::vector<unsigned char>(before.begin() + at, before.begin() + at + 2));
      after[at] = before[at];
      after[at + 1] = before[at + 1];
    }
    // With those two pairs copied back, every other byte equals the state before the search, so
    // the search restored everything it touched.
    EXPECT_EQ(after, before);
  }
}

// Adds float, char and bool variables and one with its own state access. Scramble's second outcome
// changes all of them and the goal, and after the decision each must hold its value from before
// the search.
TEST_F(AdversaryDecisionTest, SearchRestoresStateVariablesOfEveryKind)
{
  auto* strength = new SystemSV<float>("strength", 4.0f);
  auto* type = new SystemSV<char>("type", 'S');
  auto* open = new SystemSV<bool>("open", false);
  auto* counted = new OwnStateAccess("counted", 3);
  RowDef scramble{"Scramble", 1.0, nullptr, {{0.5, 0.0, nullptr}, {0.5, 0.0, [=](ToyModel& m) {
                                                                     *strength->secondValue = 0.5f;
                                                                     *type->secondValue = 'N';
                                                                     *open->secondValue = true;
                                                                     *counted->secondValue = 9;
                                                                     *m.goal->secondValue = 1;
                                                                   }}}};
  ToyModel m({doNothingRow(), scramble}, 3, 0, false);
  std::vector<BaseStateVariableClass*> svs = m.stateVariables;
  for (BaseStateVariableClass* sv :
       {static_cast<BaseStateVariableClass*>(strength), static_cast<BaseStateVariableClass*>(type),
        static_cast<BaseStateVariableClass*>(open), static_cast<BaseStateVariableClass*>(counted)})
    svs.push_back(sv);
  // setSVs hands the model the longer list, so the look-ahead saves and restores the extra
  // variables as well.
  m.setSVs(svs.data(), svs.size());

  m.recalculateAdversaryDecisionWeights();
  EXPECT_EQ(m.weightedRow(), 1);
  EXPECT_EQ(*strength->secondValue, 4.0f);
  EXPECT_EQ(*type->secondValue, 'S');
  EXPECT_FALSE(*open->secondValue);
  EXPECT_EQ(*counted->secondValue, 3);
  EXPECT_EQ(*m.goal->secondValue, 0);
  EXPECT_GT(counted->restores, 0);  // its own SetState restored it
}

TEST_F(AdversaryDecisionTest, TiesFavourTheRowThatIdlesLaterOrTheEarlierRow)
{
  auto free = [](const char* name) { return RowDef{name, 0.0, nullptr, {{1.0, 0.0, nullptr}}}; };
  // Both applicable while the flag is down; the finisher raises it, which
  // leaves only DoNothing.
  auto whileDown = [](ToyModel& m) { return *m.flag->secondValue == 0; };
  auto finisher = [whileDown](const char* name) {
    return RowDef{
        name, 0.0, whileDown, {{1.0, 0.0, [](ToyModel& m) { *m.flag->secondValue = 1; }}}};
  };
  auto keeper = [whileDown](const char* name) {
    return RowDef{name, 0.0, whileDown, {{1.0, 0.0, nullptr}}};
  };
  struct Case {
    std::vector<RowDef> rows;
    int horizon;
    int expectedRow;
  };
  // In case 5 (horizon 2), choosing X raises the flag, so the next level can only idle (idle depth
  // 1). Y keeps its row open and never idles, so Y, row 2, wins although it comes later.
  const std::vector<Case> cases = {
      {{doNothingRow(), free("B")}, 1, 1},  // DoNothing at the first level loses
      {{free("B"), doNothingRow()}, 1, 0},
      {{free("B"), free("C")}, 1, 0},  // neither idles: the earlier row
      {{free("B"), free("C"), doNothingRow()}, 2, 0},
      {{doNothingRow(), finisher("X"), keeper("Y")}, 2, 2},  // X idles at depth 1, Y never
      {{doNothingRow(), keeper("Y"), finisher("X")}, 2, 1},
  };
  for (size_t i = 0; i < cases.size(); i++) {
    TALVEKModel::cache.clear();
    // Built without the fourth argument, the model has already decided when weightedRow is read.
    // The tests that pass false call recalculateAdversaryDecisionWeights themselves.
    ToyModel m(cases[i].rows, cases[i].horizon, 0);
    EXPECT_EQ(m.weightedRow(), cases[i].expectedRow) << "case " << i;
  }
}

// Resetting the weight and the flag gives back the state bytes that were decided, so the second
// decision is answered from the cache. There are no new precondition calls, the search root stays
// the same, and there is still one entry.
TEST_F(AdversaryDecisionTest, SecondDecisionInADecidedStateDoesNoSearch)
{
  ToyModel m({doNothingRow(), goalRow()}, 3, 0);
  ASSERT_EQ(m.weightedRow(), 1);
  StateLookAheadNode* root = m.searchTree.root;
  const int calls = m.totalPreconditionCalls();

  // Undo what the decision wrote: the state is the decided one again.
  *m.weights[1]->secondValue = 0;
  *m.makeDecision->secondValue = 0;
  // Clearing the best step first shows that the cached answer sets it again, rather than a
  // leftover value.
  m.decisionTree.bestNextStep(nullptr);
  m.recalculateAdversaryDecisionWeights();

  EXPECT_EQ(m.totalPreconditionCalls(), calls);
  EXPECT_EQ(m.searchTree.root, root);
  EXPECT_EQ(*m.weights[1]->secondValue, 1);
  EXPECT_EQ(*m.makeDecision->secondValue, 1);
  EXPECT_EQ(m.decisionTree.bestNextStep(), m.outcomes[1][0]);
  EXPECT_EQ(TALVEKModel::cache.size(), 1u);
}

TEST_F(AdversaryDecisionTest, CacheIsSharedByModelsWithEqualStates)
{
  // The second model starts from the same state bytes, so its decision comes from the first
  // model's cache entry, with no precondition calls and no search tree.
  ToyModel first({doNothingRow(), goalRow()}, 2, 0);
  ToyModel second({doNothingRow(), goalRow()}, 2, 0);
  EXPECT_EQ(second.totalPreconditionCalls(), 0);
  EXPECT_EQ(second.weightedRow(), 1);
  EXPECT_EQ(second.searchTree.root, nullptr);
}

TEST_F(AdversaryDecisionTest, EntryNamingAMissingRowIsSearchedButKept)
{
  ToyModel m({doNothingRow(), goalRow()}, 1, 0, false);
  const auto key = m.state();
  const std::string keyText(reinterpret_cast<const char*>(key.data()), key.size());
  // A cached row that does not exist (7 or -1) is not used: the search runs and picks row 1, while
  // the foreign entry stays as it was and no second entry is added.
  for (int foreign : {7, -1}) {
    TALVEKModel::cache.clear();
    TALVEKModel::cache[keyText] = foreign;
    *m.weights[1]->secondValue = 0;
    *m.makeDecision->secondValue = 0;
    m.recalculateAdversaryDecisionWeights();
    EXPECT_EQ(m.weightedRow(), 1);
    EXPECT_EQ(TALVEKModel::cache.at(keyText), foreign);
    EXPECT_EQ(TALVEKModel::cache.size(), 1u);
  }
}

TEST_F(AdversaryDecisionTest, NoApplicableStepChoosesNothing)
{
  RowDef never{"Never", 0.0, [](ToyModel&) { return false; }, {{1.0, 0.0, nullptr}}};
  // With no applicable row, the decision writes nothing (MakeDecision stays 3), caches nothing and
  // leaves no best step.
  ToyModel m({never}, 2, 0, false);
  *m.makeDecision->secondValue = 3;
  const auto before = m.state();
  m.recalculateAdversaryDecisionWeights();
  EXPECT_EQ(m.state(), before);
  EXPECT_TRUE(TALVEKModel::cache.empty());
  EXPECT_EQ(m.decisionTree.bestNextStep(), nullptr);
}

TEST_F(AdversaryDecisionTest, UnknownModesChangeNothing)
{
  ToyModel m({doNothingRow(), goalRow()}, 2, 0, false);
  const auto before = m.state();
  // Modes other than the known ones, here -1, 4 and 5, leave the state and the cache unchanged.
  for (int mode : {-1, 4, 5})
    m.recalculateAdversaryDecisionWeights(mode);
  EXPECT_EQ(m.state(), before);
  EXPECT_TRUE(TALVEKModel::cache.empty());
}

// Each reached goal is worth 40000, so goal 2 yields 80000; a negative goal count yields 0.
TEST_F(AdversaryDecisionTest, CalculatePayoffSumsTheReachedGoals)
{
  ToyModel m({doNothingRow()}, 1, 0, false);
  EXPECT_EQ(m.calculatePayoff(), 0.0);
  *m.goal->secondValue = 2;
  EXPECT_EQ(m.calculatePayoff(), 80000.0);
  *m.goal->secondValue = -1;
  EXPECT_EQ(m.calculatePayoff(), 0.0);
}

TEST_F(AdversaryDecisionTest, ExploreWritesOnlyWhenItTakesACandidate)
{
  ToyModel m({doNothingRow(), goalRow()}, 1, 0, false);
  m.searchTree.reset(&m);
  Step* best = nullptr;
  double payoff = 0, cost = 0, detection = 0;
  int idle = -1;
  // At depth 1 with the goal open, the explorer takes A's first outcome and writes payoff 40000
  // and cost 100. It reports INT_MAX as the idle depth because this step does not idle.
  m.exploreStateSpace(1, &best, &payoff, &cost, &detection, m.searchTree.current, 1, &idle);
  EXPECT_EQ(best, m.outcomes[1][0]);
  EXPECT_EQ(payoff, 40000.0);
  EXPECT_EQ(cost, 100.0);
  EXPECT_EQ(idle, INT_MAX);

  // With the goal reached only DoNothing applies; its idle depth is the depth.
  *m.goal->secondValue = 1;
  best = nullptr;
  idle = -1;
  m.exploreStateSpace(1, &best, &payoff, &cost, &detection, m.searchTree.current, 4, &idle);
  EXPECT_EQ(best, m.outcomes[0][0]);
  EXPECT_EQ(idle, 4);
  EXPECT_EQ(payoff, 80000.0);
}

// One full cycle through the groups, as the simulator drives it.
TEST_F(AdversaryDecisionTest, OutcomeFiringMakesTheNextDecision)
{
  ToyModel m({doNothingRow(), goalRow()}, 1, 0);
  // groups[2] is the decision group. Firing it returns row 1's decision action, clears
  // MakeDecision and marks row 1 as chosen, leaving no weighted row until the next decision.
  BaseGroupClass* decisions = m.groups[2];
  ASSERT_TRUE(decisions->Enabled());
  EXPECT_EQ(decisions->Fire(), m.decisions[1].get());
  EXPECT_EQ(*m.makeDecision->secondValue, 0);
  EXPECT_EQ(*m.chosen[1]->secondValue, 1);
  EXPECT_EQ(m.weightedRow(), -1);

  // The success outcome fires: A ends, the goal is reached, DoNothing next.
  ScriptedStep* success = m.outcomes[1][1];
  // Firing the outcome does not ask its own Enabled. It reaches the goal, clears chosen, and
  // starts a new decision that weights DoNothing and raises MakeDecision.
  const int enabledCalls = success->enabledCalls;
  EXPECT_EQ(success->Fire(), success);
  EXPECT_EQ(success->enabledCalls, enabledCalls);
  EXPECT_EQ(*m.goal->secondValue, 1);
  EXPECT_EQ(*m.chosen[1]->secondValue, 0);
  EXPECT_EQ(m.weightedRow(), 0);
  EXPECT_EQ(*m.makeDecision->secondValue, 1);
}

TEST_F(AdversaryDecisionTest, FireClearsTheChosenValueEvenWhenTheEffectSetsIt)
{
  RowDef selfChoosing{
      "S", 0.0, nullptr, {{1.0, 0.0, [](ToyModel& m) { *m.chosen[0]->secondValue = 5; }}}};
  ToyModel m({selfChoosing}, 1, 0);
  *m.chosen[0]->secondValue = 1;
  // The chosen value is cleared after the effect runs, so the 5 the effect writes ends as 0.
  m.outcomes[0][0]->Fire();
  EXPECT_EQ(*m.chosen[0]->secondValue, 0);
}

}  // namespace
