// Absolute numbering, which only holds for the first objects of a program:
// this executable builds nothing else.

#include <gtest/gtest.h>

#include "RewardFixtures.h"

using namespace fixture;

namespace {

// Creates its top model in its own constructor, as a generated reward model does.
class OwnTopRewardModel : public PVModel {
public:
  OwnTopRewardModel()
  {
    topModel = new Cell();
    CreatePVList(1, true);
    Initialize();
  }
  PerformanceVariableNode* createPVNode(int pv, int t) override
  {
    return pv == 0 ? new Node(goalSpec({0.0, 2.0, 4.0}, t)) : nullptr;
  }
};

}  // namespace

TEST(RewardNumbering, RewardModelTakesTheFirstModelIdAndTheActionIdsZeroAndOne)
{
  ASSERT_EQ(BaseActionClass::MaxID, 0);
  OwnTopRewardModel rm;
  EXPECT_EQ(rm.modelId, 1);
  EXPECT_EQ(rm.topModel->modelId, 2);
  EXPECT_EQ(rm.noAction.actionId, 0);
  EXPECT_EQ(rm.secondAction.actionId, 1);
  EXPECT_EQ(rm.topActions[0]->actionId, 2);
  for (int p = 0; p < rm.numNodes; p++)
    EXPECT_EQ(rm.nodes[p]->id, p);
}
