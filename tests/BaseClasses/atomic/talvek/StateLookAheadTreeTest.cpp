// The look-ahead tree: node creation and path values, re-rooting, names and
// the text forms.

#include <gtest/gtest.h>

#include "ToyModel.h"

namespace {

class StateLookAheadTreeTest : public ::testing::Test {
protected:
  // The cache is static and shared by all tests, so each test starts from an empty one.
  void SetUp() override { TALVEKModel::cache.clear(); }
  ToyModel model{{doNothingRow(), goalRow()}, 1, 0, false};
  StateLookAheadTree tree;

  std::vector<StateLookAheadNode*> childrenOf(StateLookAheadNode* n)
  {
    // Copies the children in their stored order, so tests can compare the order directly.
    return {n->children.begin(), n->children.end()};
  }
};

TEST_F(StateLookAheadTreeTest, ResetMakesAnEmptyPlaceholderRoot)
{
  // A best step and a lower bound set before reset show that reset clears them: lowerBounds is
  // left with one entry.
  tree.bestNextStep(model.outcomes[0][0]);
  tree.lowerBounds[1] = 2.0;
  tree.reset(&model);
  EXPECT_TRUE(tree.isEmpty());
  ASSERT_NE(tree.root, nullptr);
  EXPECT_EQ(tree.current, tree.root);
  EXPECT_EQ(tree.root->root, tree.root);
  EXPECT_EQ(tree.root->stepIndex, -1);
  EXPECT_EQ(tree.bestNextStep(), nullptr);
  EXPECT_EQ(tree.lowerBounds.size(), 1u);

  // The state copy costs nothing until it is read, and then reads as zeros.
  EXPECT_FALSE(tree.root->state.allocated());
  unsigned char* state = tree.getState();
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(std::vector<unsigned char>(state, state + model.StateSize()),
            std::vector<unsigned char>(static_cast<size_t>(model.StateSize()), 0));

  // Resetting without a model leaves no root, no current node and no state.
  tree.reset(nullptr);
  EXPECT_EQ(tree.root, nullptr);
  EXPECT_EQ(tree.current, nullptr);
  EXPECT_EQ(tree.getState(), nullptr);
  EXPECT_TRUE(tree.isEmpty());
}

TEST_F(StateLookAheadTreeTest, PathValuesAccumulateFromTheRoot)
{
  tree.reset(&model);
  // As the sums show, the fifth argument acts as the step's cost and the fourth as its detection:
  // b's detection is 1 - 0.5*0.5 = 0.75, and its escape is 0.25.
  StateLookAheadNode* a = tree.root->addChild(1, 1, 0.5, 0.5, 2, 0);
  EXPECT_EQ(a->pathCost, 2.0);
  EXPECT_EQ(a->pathDetection, 0.5);
  StateLookAheadNode* b = a->addChild(1, 1, 0.5, 0.5, 3, 0);
  EXPECT_EQ(b->pathCost, 5.0);
  EXPECT_EQ(b->pathDetection, 0.75);
  EXPECT_EQ(b->root, tree.root);
  EXPECT_EQ(b->computePathEscapeDetection(), 0.25);
  StateLookAheadNode* c = b->addChild(0, 0, 1.0, 0.2, 0, 0);
  // Escapes multiply along the path: (1 - 0.2) * 0.25 = 0.2.
  EXPECT_DOUBLE_EQ(c->computePathEscapeDetection(), 0.8 * 0.25);

  // A root detected for sure: the path detection is 1 minus the escape.
  StateLookAheadTree other;
  // With a null parent, appendTo makes the node the root and the current node.
  StateLookAheadNode* top = other.appendTo(nullptr, 0, 0, 1.0, 1.0, 4, 0, &model);
  EXPECT_EQ(other.root, top);
  EXPECT_EQ(other.current, top);
  EXPECT_EQ(top->pathCost, 4.0);
  EXPECT_EQ(top->pathDetection, 1.0);
  StateLookAheadNode* below = other.appendTo(top, 1, 1, 0.5, 0.5, 6, 0, &model);
  // The root's own cost 4 and detection 1 are not carried into its child's path values, which are
  // 6 and 0.5; current stays on the root.
  EXPECT_EQ(below->pathCost, 6.0);
  EXPECT_EQ(below->pathDetection, 0.5);
  EXPECT_EQ(other.current, top);
}

TEST_F(StateLookAheadTreeTest, MakeRootKeepsOnlyTheChosenSubtree)
{
  tree.reset(&model);
  StateLookAheadNode* first = tree.root->addChild(1, 1, 0.5, 0, 1, 0);
  StateLookAheadNode* early = tree.root->addChild(0, 0, 1, 0, 0, 0);
  StateLookAheadNode* second = tree.root->addChild(1, 1, 0.5, 0, 1, 0);
  StateLookAheadNode* lateEarly = tree.root->addChild(0, 0, 1, 0, 0, 0);
  // Ordered by step index, equal indices in insertion order.
  EXPECT_EQ(childrenOf(tree.root),
            (std::vector<StateLookAheadNode*>{early, lateEarly, first, second}));
  // Children are keyed by step index: count sees both index-1 nodes, and find returns the first
  // one inserted.
  EXPECT_EQ(tree.root->children.count(1), 2);
  EXPECT_EQ(tree.root->children.find(1), first);
  StateLookAheadNode* grandchild = second->addChild(0, 0, 1, 0, 0, 0);

  // makeRoot drops the siblings, detaches the chosen node and points every kept node's root at it.
  tree.makeRoot(second);
  EXPECT_EQ(tree.root, second);
  EXPECT_EQ(tree.current, second);
  EXPECT_EQ(second->parent, nullptr);
  EXPECT_EQ(second->root, second);
  EXPECT_EQ(grandchild->root, second);
  EXPECT_EQ(childrenOf(second), (std::vector<StateLookAheadNode*>{grandchild}));
  EXPECT_FALSE(tree.isEmpty());

  // A node made later below the kept ones reads the new root's values.
  StateLookAheadNode* later = grandchild->addChild(1, 1, 0.5, 0, 3, 0);
  // Worked numbers: grandchild's pathCost was 1 (second's cost 1 plus 0); after re-rooting,
  // second's cost drops out, giving 1 - 1 + 3 = 3.
  EXPECT_EQ(later->pathCost, grandchild->pathCost - second->cost + 3);
}

TEST_F(StateLookAheadTreeTest, UpdateCurrentStateMovesToTheMatchingChild)
{
  tree.reset(&model);
  *model.goal->secondValue = 2;
  // A copy never touched stands for the all-zero state, which is not this one.
  tree.root->addChild(0, 0, 1, 0, 0, 0);
  // The matching child's copy is filled from the model, so its bytes equal the model's current
  // state.
  StateLookAheadNode* match = tree.root->addChild(1, 1, 0.5, 0, 1, 0);
  model.CurrentState(match->state.data());
  tree.updateCurrentState(&model);
  EXPECT_EQ(tree.root, match);
  EXPECT_EQ(tree.current, match);

  *model.goal->secondValue = 0;
  match->addChild(0, 0, 1, 0, 0, 0);  // untouched copy: all zeros, no match
  *model.goal->secondValue = 3;
  // No child matches state 3, so the tree falls back to an empty placeholder root that holds the
  // model's current state.
  tree.updateCurrentState(&model);
  EXPECT_EQ(tree.root->stepIndex, -1);
  EXPECT_TRUE(tree.isEmpty());
  EXPECT_EQ(tree.current, tree.root);
  EXPECT_EQ(std::vector<unsigned char>(tree.getState(), tree.getState() + model.StateSize()),
            model.state());

  // Now an all-zero model state matches a child whose copy was never touched.
  StateLookAheadNode* zero = tree.root->addChild(0, 0, 1, 0, 0, 0);
  *model.goal->secondValue = 0;
  tree.updateCurrentState(&model);
  EXPECT_EQ(tree.root, zero);
}

TEST_F(StateLookAheadTreeTest, NamesComeFromTheModelTables)
{
  tree.reset(&model);
  EXPECT_STREQ(tree.root->getName(), "");
  // Names come from the model's outcome table by step and outcome index; indices outside the table
  // give an empty name.
  EXPECT_STREQ(tree.root->addChild(1, 0, 0, 0, 0, 0)->getName(), "A");
  EXPECT_STREQ(tree.root->addChild(1, 1, 0, 0, 0, 0)->getName(), "AOutcome1");
  EXPECT_STREQ(tree.root->addChild(1, 2, 0, 0, 0, 0)->getName(), "");
  EXPECT_STREQ(tree.root->addChild(9, 0, 0, 0, 0, 0)->getName(), "");
}

TEST_F(StateLookAheadTreeTest, NodeTextIndentsByLevel)
{
  tree.reset(&model);
  StateLookAheadNode* a = tree.root->addChild(1, 0, 0, 0, 0, 0);
  a->attractiveness = 2.5;
  // At level L a node prints "+" and 2*(L-1) dashes, then name:attractiveness with six decimals
  // and a newline. Level 3 gives four dashes.
  EXPECT_EQ(to_string(3, *a), "+----A:2.500000\n");
  StateLookAheadNode* nameless = tree.root->addChild(7, 0, 0, 0, 0, 0);
  EXPECT_EQ(to_string(1, *nameless), "+");
  StateLookAheadNode* d = a->addChild(0, 0, 0, 0, 0, 0);
  d->attractiveness = -1;
  // A nameless node prints only its prefix, with no newline. Children print below their parent one
  // level deeper: the root "+", A at level 2, DoNothing at level 3, then the nameless child "+--".
  EXPECT_EQ(to_string(1, *tree.root), "++--A:2.500000\n+----DoNothing:-1.000000\n+--");
}

TEST_F(StateLookAheadTreeTest, TreeTextShowsTheBestStepAndTheCurrentNode)
{
  EXPECT_EQ(to_string(tree), "SLAT is empty");
  tree.reset(&model);
  EXPECT_EQ(to_string(tree), "SLAT is empty");
  tree.bestNextStep(model.outcomes[1][0]);
  // The best-step line comes before the tree text, even when the tree itself is empty.
  EXPECT_EQ(to_string(tree), "Best Next Step = A\nSLAT is empty");

  StateLookAheadNode* a = tree.root->addChild(1, 0, 0, 0, 0, 0);
  a->attractiveness = 3;
  a->addChild(0, 0, 0, 0, 0, 0);
  tree.makeRoot(a);
  tree.bestNextStep(nullptr);
  // With no best step the header stays, with nothing after "=".
  EXPECT_EQ(to_string(tree), "Best Next Step = \n+A:3.000000\n+DoNothing:0.000000\n");
}

TEST_F(StateLookAheadTreeTest, BestNextStepFallsBackToTheCurrentNode)
{
  tree.reset(&model);
  tree.current->bestStep = model.outcomes[0][0];
  // Without a tree-level best step, the current node's bestStep is returned; a step set on the
  // tree then takes over.
  EXPECT_EQ(tree.bestNextStep(), model.outcomes[0][0]);
  tree.bestNextStep(model.outcomes[1][0]);
  EXPECT_EQ(tree.bestNextStep(), model.outcomes[1][0]);
  EXPECT_FALSE(tree.hasChildren());
  tree.root->addChild(0, 0, 0, 0, 0, 0);
  EXPECT_TRUE(tree.hasChildren());
  EXPECT_EQ(tree.getChildren().size(), 1);
  tree.upperBounds[0] = 1;
  tree.clearAttractivenessFactors();
  // clearAttractivenessFactors empties upperBounds.
  EXPECT_TRUE(tree.upperBounds.empty());
}

}  // namespace
