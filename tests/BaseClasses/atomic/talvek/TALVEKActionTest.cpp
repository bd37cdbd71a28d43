// The action bases of the formalism: enabling bookkeeping, self-selection
// and initialisation.

#include <gtest/gtest.h>

#include "ToyModel.h"

namespace {

class TALVEKActionTest : public ::testing::Test {
protected:
  // Clears the static cache shared across tests.
  void SetUp() override { TALVEKModel::cache.clear(); }
};

TEST_F(TALVEKActionTest, ConstructionMakesTheActionItsOwnSelection)
{
  ScriptedStep step;
  // A new action is its own selection; it starts disabled, with no model, name or members.
  EXPECT_EQ(step.selected, &step);
  EXPECT_TRUE(step.Disabled);
  EXPECT_FALSE(step.Reactivation);
  EXPECT_FALSE(step.enabledNow);
  EXPECT_FALSE(step.enabledBefore);
  EXPECT_EQ(step.talvekModel, nullptr);
  EXPECT_EQ(step.attackStepName, nullptr);
  EXPECT_EQ(step.memberCount, 0);

  ScriptedDecision decision;
  EXPECT_EQ(decision.selected, &decision);
}

TEST_F(TALVEKActionTest, CommonInitSetsIdentity)
{
  ScriptedStep step;
  // The id is taken before commonInit so the test can show commonInit keeps it.
  const int id = step.actionId;
  step.commonInit("CorpGainAccessSuccessStep", 27, DistributionNormal, ExecutionPolicyDefault, 51,
                  1, false);
  EXPECT_STREQ(step.name, "CorpGainAccessSuccessStep");
  EXPECT_EQ(step.groupId, 27);
  EXPECT_EQ(step.DistributionType, DistributionNormal);
  EXPECT_EQ(step.ExecutionPolicy, ExecutionPolicyDefault);
  EXPECT_EQ(step.actionId, id);
}

TEST_F(TALVEKActionTest, EnablingChangeComparesSuccessiveEvaluations)
{
  ToyModel m({doNothingRow()}, 1, 0, false);
  ScriptedStep* step = m.outcomes[0][0];
  short& chosen = *m.chosen[0]->secondValue;
  struct Case {
    short chosen;
    bool change;
  };
  // The first evaluation after construction reports a change exactly when enabled.
  const Case cases[] = {{0, false}, {0, false}, {1, true}, {1, false}, {0, true}};
  for (const Case& c : cases) {
    chosen = c.chosen;
    EXPECT_EQ(step->EnablingChange(), c.change) << "chosen " << c.chosen;
  }
  EXPECT_EQ(step->enabledCalls, 5);

  ScriptedStep fresh;
  fresh.chosenSV = m.chosen[0];
  chosen = 1;
  // The previous value starts as not enabled, so a step first seen enabled reports a change.
  EXPECT_TRUE(fresh.EnablingChange());
}

TEST_F(TALVEKActionTest, SelectionAndProbabilityConcernOnlyTheActionItself)
{
  ToyModel m({goalRow()}, 1, 0, false);
  ScriptedStep* failure = m.outcomes[0][0];
  ScriptedStep* success = m.outcomes[0][1];
  // An action's probability is 1 for itself and 0 for any other action.
  EXPECT_EQ(failure->Probability(failure), 1.0);
  EXPECT_EQ(failure->Probability(success), 0.0);

  EXPECT_FALSE(failure->SelectAction());
  *m.chosen[0]->secondValue = 1;
  EXPECT_TRUE(failure->SelectAction());
  // Each SelectAction call evaluates the enabling once, and its result follows the chosen flag.
  EXPECT_EQ(failure->enabledCalls, 2);
  EXPECT_EQ(failure->Rate(), 0.0);

  failure->setGroupId(45);
  EXPECT_EQ(failure->groupId, 45);
  // Setting the group id changes only that action.
  EXPECT_EQ(success->groupId, 0);
}

TEST_F(TALVEKActionTest, AffectingStateVariablesAreFoundByIdentity)
{
  ToyModel m({doNothingRow()}, 1, 0, false);
  ScriptedStep* step = m.outcomes[0][0];
  m.AddAffectArc(m.makeDecision, step);
  m.AddAffectArc(m.chosen[0], step);
  EXPECT_TRUE(step->IsAnAffectingStateVariable(m.chosen[0]));
  EXPECT_TRUE(step->IsAnAffectingStateVariable(m.makeDecision));
  // Affecting state variables are matched by pointer against the affect arcs; the goal has no arc.
  EXPECT_FALSE(step->IsAnAffectingStateVariable(m.goal));
}

}  // namespace
