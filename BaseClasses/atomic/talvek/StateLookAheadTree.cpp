/*
 * Keeps the node for the model's current state and the subtree explored from it. reset and
 * updateCurrentState start over from a placeholder root with step and outcome index -1, while
 * updateCurrentState and makeRoot reuse a child's subtree when the model reaches that child's
 * state. Deleting root frees every node, so current, which points into the tree, is cleared along
 * with it.
 */
#include "BaseClasses/atomic/talvek/StateLookAheadTree.h"

#include <vector>

#include "BaseClasses/atomic/talvek/Step.h"
#include "BaseClasses/atomic/talvek/TALVEKModel.h"

StateLookAheadTree::StateLookAheadTree() : root(nullptr), current(nullptr), bestNext(nullptr) {}

StateLookAheadTree::~StateLookAheadTree()
{
  deleteNodes();
  bestNext = nullptr;
}

void StateLookAheadTree::deleteNodes()
{
  delete root;
  root = nullptr;
  current = nullptr;
}

bool StateLookAheadTree::isPlaceholder(const StateLookAheadNode* node)
{
  return node->stepIndex == -1 && node->outcomeIndex == -1;
}

// The node constructor sets root through its reference parameter.
void StateLookAheadTree::reset(TALVEKModel* model)
{
  deleteNodes();
  bestNext = nullptr;
  if (model != nullptr) {
    new StateLookAheadNode(root, nullptr, -1, -1, 0, 0, 0, 0, model);
    current = root;
  }
}

bool StateLookAheadTree::isEmpty() const
{
  return root == nullptr || isPlaceholder(root);
}

unsigned char* StateLookAheadTree::getState()
{
  return current != nullptr ? current->state.data() : nullptr;
}

// A step set explicitly takes precedence over the current node's own best step.
Step* StateLookAheadTree::bestNextStep() const
{
  if (bestNext != nullptr)
    return bestNext;
  return current != nullptr ? current->bestStep : nullptr;
}

void StateLookAheadTree::bestNextStep(Step* s)
{
  bestNext = s;
}

bool StateLookAheadTree::hasChildren() const
{
  return current != nullptr && !current->children.empty();
}

// current must not be null here.
StateLookAheadNode::Children& StateLookAheadTree::getChildren()
{
  return current->children;
}

// With no parent, the old tree is deleted first, so current is null and the new root becomes
// current; with a parent, the node takes the tree's root as its own root.
StateLookAheadNode* StateLookAheadTree::appendTo(StateLookAheadNode* parent, int stepIndex,
                                                 int outcomeIndex, double probability,
                                                 double detection, double cost, double payoff,
                                                 TALVEKModel* model)
{
  if (parent == nullptr) {
    // The new node replaces the root; the tree owns only one.
    deleteNodes();
  }
  StateLookAheadNode* node = new StateLookAheadNode(root, parent, stepIndex, outcomeIndex,
                                                    probability, detection, cost, payoff, model);
  if (current == nullptr)
    current = node;
  return node;
}

void StateLookAheadTree::makeRoot(StateLookAheadNode* node)
{
  // The node is unlinked before the old root is deleted, because deleting the root deletes every
  // node still linked below it.
  if (node->parent != nullptr) {
    node->parent->children.erase(node);
    node->parent = nullptr;
  }
  if (root != node)
    delete root;
  root = current = node;

  // The kept nodes must not refer to the deleted root any more.
  std::vector<StateLookAheadNode*> pending{node};
  while (!pending.empty()) {
    StateLookAheadNode* n = pending.back();
    pending.pop_back();
    n->root = node;
    for (StateLookAheadNode* child : n->children)
      pending.push_back(child);
  }
}

// A child whose state was never written compares equal to an all-zero state. Only the current
// node's direct children are checked.
void StateLookAheadTree::updateCurrentState(TALVEKModel* model)
{
  std::vector<unsigned char> captured(static_cast<size_t>(model->StateSize()));
  model->CurrentState(captured.data());
  if (current != nullptr) {
    for (StateLookAheadNode* child : current->children) {
      if (child->state.size() == static_cast<int>(captured.size())
          && child->state.equals(captured.data())) {
        makeRoot(child);
        return;
      }
    }
  }
  deleteNodes();
  new StateLookAheadNode(root, nullptr, -1, -1, 0, 0, 0, 0, model);
  current = root;
  model->CurrentState(current->state.data());
}

void StateLookAheadTree::clearAttractivenessFactors()
{
  lowerBounds.clear();
  upperBounds.clear();
}

std::string to_string(StateLookAheadTree const& tree)
{
  Step* best = tree.bestNextStep();
  if (tree.isEmpty() && best == nullptr)
    return "SLAT is empty";
  std::string text = "Best Next Step = ";
  if (best != nullptr && best->attackStepName != nullptr)
    text += best->attackStepName;
  text += "\n";
  const StateLookAheadNode* node = tree.current;
  // A placeholder current node prints as empty after the best-step line.
  if (node == nullptr || (node->stepIndex == -1 && node->outcomeIndex == -1)) {
    text += "SLAT is empty";
    return text;
  }
  // Level 0 draws the current node as level 1 does, its children at level 1.
  text += to_string(0, *node);
  return text;
}
