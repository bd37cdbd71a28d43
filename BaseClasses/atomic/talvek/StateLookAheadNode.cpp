/*
 * Implements the look-ahead node. Released nodes are recycled through a free list capped at
 * 65,536, each node's children form a chain sorted by step index, and state bytes are allocated
 * zero-filled on first access. A node links itself into its parent and computes its path cost and
 * detection from its parent and the root when it is built, so the parent's path values must be
 * final before a child is created. Deleting a node deletes its whole subtree.
 */
#include "BaseClasses/atomic/talvek/StateLookAheadNode.h"

#include <cstdio>
#include <cstring>

#include "BaseClasses/atomic/talvek/Step.h"
#include "BaseClasses/atomic/talvek/TALVEKModel.h"

namespace {

// Released nodes, linked through their own storage.  The pool is plain
// data, so nodes released while the program ends (by static models) still
// find it; what it holds at the end goes with the process.  It keeps at
// most kPooledNodes: after a search of millions of nodes the rest go back.
// Like the decision cache it has no lock: the models run on one thread.
struct PooledNode {
  PooledNode* next;
};
PooledNode* pooledNodes = nullptr;
std::size_t pooledCount = 0;
constexpr std::size_t kPooledNodes = std::size_t{1} << 16;

}  // namespace

// Only requests of exactly the node's size are served from the pool; any other size goes to the
// global allocator.
void* StateLookAheadNode::operator new(std::size_t size)
{
  if (size == sizeof(StateLookAheadNode) && pooledNodes != nullptr) {
    PooledNode* n = pooledNodes;
    pooledNodes = n->next;
    pooledCount--;
    return n;
  }
  return ::operator new(size);
}

// Blocks of the node's size are pushed onto the pool until it holds 65,536; after that they go
// back to the global allocator.
void StateLookAheadNode::operator delete(void* p, std::size_t size) noexcept
{
  if (p == nullptr)
    return;
  if (size == sizeof(StateLookAheadNode) && pooledCount < kPooledNodes) {
    PooledNode* n = static_cast<PooledNode*>(p);
    n->next = pooledNodes;
    pooledNodes = n;
    pooledCount++;
    return;
  }
  ::operator delete(p);
}

unsigned char* StateLookAheadNode::StateBytes::data()
{
  if (bytes == nullptr)
    bytes = new unsigned char[count]();
  return bytes;
}

bool StateLookAheadNode::StateBytes::equals(const unsigned char* other) const
{
  if (bytes != nullptr)
    return std::memcmp(bytes, other, count) == 0;
  for (int i = 0; i < count; i++)
    if (other[i] != 0)
      return false;
  return true;
}

int StateLookAheadNode::Children::size() const
{
  int n = 0;
  for (StateLookAheadNode* c = first; c != nullptr; c = c->nextSibling)
    n++;
  return n;
}

int StateLookAheadNode::Children::count(int key) const
{
  int n = 0;
  for (StateLookAheadNode* c = first; c != nullptr && c->stepIndex <= key; c = c->nextSibling)
    if (c->stepIndex == key)
      n++;
  return n;
}

StateLookAheadNode* StateLookAheadNode::Children::find(int key) const
{
  for (StateLookAheadNode* c = first; c != nullptr && c->stepIndex <= key; c = c->nextSibling)
    if (c->stepIndex == key)
      return c;
  return nullptr;
}

void StateLookAheadNode::Children::insert(StateLookAheadNode* child)
{
  const int key = child->stepIndex;
  child->nextSibling = nullptr;
  if (first == nullptr) {
    first = last = child;
  } else if (last->stepIndex <= key) {
    // The searches add children in ascending key order: this is the usual case.
    last->nextSibling = child;
    last = child;
  } else if (key < first->stepIndex) {
    child->nextSibling = first;
    first = child;
  } else {
    // This branch is reached only when first key <= key < last key, so the walk stops before the
    // end. With keys 1, 3, 3, 5, a new 3 goes after both 3s and before 5.
    StateLookAheadNode* prev = first;
    while (prev->nextSibling->stepIndex <= key)
      prev = prev->nextSibling;
    child->nextSibling = prev->nextSibling;
    prev->nextSibling = child;
  }
}

bool StateLookAheadNode::Children::erase(StateLookAheadNode* child)
{
  StateLookAheadNode* prev = nullptr;
  for (StateLookAheadNode* c = first; c != nullptr; prev = c, c = c->nextSibling) {
    if (c != child)
      continue;
    if (prev == nullptr)
      first = c->nextSibling;
    else
      prev->nextSibling = c->nextSibling;
    if (last == c)
      last = prev;
    c->nextSibling = nullptr;
    return true;
  }
  return false;
}

void StateLookAheadNode::Children::clear()
{
  StateLookAheadNode* c = first;
  first = last = nullptr;
  while (c != nullptr) {
    StateLookAheadNode* next = c->nextSibling;
    // Each delete runs the child's destructor, which clears that child's own children, so the
    // whole subtree goes.
    delete c;
    c = next;
  }
}

// A root (no parent) passes null here and becomes its own root in the common constructor; a child
// takes rootRef when it is set, otherwise its parent's root. The state size is read from the
// model, and is 0 without one.
StateLookAheadNode::StateLookAheadNode(StateLookAheadNode*& rootRef, StateLookAheadNode* parent,
                                       int stepIndex, int outcomeIndex, double probability,
                                       double detection, double cost, double payoff,
                                       TALVEKModel* model)
  : StateLookAheadNode(parent == nullptr ? nullptr : (rootRef != nullptr ? rootRef : parent->root),
                       parent, stepIndex, outcomeIndex, probability, detection, cost, payoff, model,
                       model != nullptr ? model->StateSize() : 0)
{
  if (parent == nullptr)
    rootRef = this;
}

StateLookAheadNode::StateLookAheadNode(StateLookAheadNode* rootNode, StateLookAheadNode* parentNode,
                                       int step, int outcome, double p, double d, double c,
                                       double v, TALVEKModel* owner, int stateBytes)
  : bestStep(nullptr), expectedCost(0), expectedDetection(0), expectedPayoff(0), pathCost(0),
    pathDetection(0), searchCost(0), searchDetection(0), searchPayoff(0), attractiveness(0),
    root(parentNode != nullptr ? rootNode : this), parent(parentNode), children(),
    nextSibling(nullptr), state(stateBytes), stepIndex(step), outcomeIndex(outcome), probability(p),
    detection(d), cost(c), payoff(v), model(owner)
{
  if (parent != nullptr)
    parent->children.insert(this);
  computePathValues();
}

StateLookAheadNode::~StateLookAheadNode()
{
  children.clear();
}

void StateLookAheadNode::computePathValues()
{
  if (parent == nullptr) {
    pathCost = cost;
    pathDetection = detection;
    return;
  }
  // The root's own cost and detection are left out of every path. Root cost 2, child 3 and
  // grandchild 4 give path costs 3 and 5, and a child of the root gets a pathDetection equal to
  // its own detection.
  pathCost = parent->pathCost - root->cost + cost;
  // A root detection of 1 would divide by zero, so detection is rebuilt as a product of escapes:
  // detections 0.1 then 0.2 give 1 - 0.9 * 0.8 = 0.28.
  if (root->pathDetection == 1.0 || root->detection == 1.0)
    pathDetection = 1 - computePathEscapeDetection();
  else
    pathDetection = 1 - (1 - parent->pathDetection) * (1 - detection) / (1 - root->detection);
}

StateLookAheadNode* StateLookAheadNode::addChild(int step, int outcome, double p, double d,
                                                 double c, double v)
{
  // The child's state size is copied from this node, not read from the model's current
  // StateSize().
  return new StateLookAheadNode(root, this, step, outcome, p, d, c, v, model, state.size());
}

const char* StateLookAheadNode::findName() const
{
  if (model == nullptr)
    return nullptr;
  if (outcomeIndex != 0) {
    Step* outcome = model->getOutcome(stepIndex, outcomeIndex);
    return outcome != nullptr ? outcome->name : nullptr;
  }
  Step* step = model->getStep(stepIndex);
  return step != nullptr ? step->attackStepName : nullptr;
}

const char* StateLookAheadNode::getName() const
{
  const char* n = findName();
  return n != nullptr ? n : "";
}

double StateLookAheadNode::computePathEscapeDetection() const
{
  // A child of the root ends the product, so the root's detection is never included.
  if (parent == nullptr || parent->parent == nullptr)
    return 1 - detection;
  // Escaping along a path means escaping at every node of it.
  return (1 - detection) * parent->computePathEscapeDetection();
}

// Levels 0 and 1 both print no dashes, and level 3 prints "+----". A nameless node still prints
// its "+" and dashes, with no name or newline, before its children.
std::string to_string(int level, StateLookAheadNode const& node)
{
  std::string text = "+";
  for (int i = 1; i < level; i++)
    text += "--";
  if (const char* name = node.findName()) {
    char value[512];
    std::snprintf(value, sizeof value, "%f", node.attractiveness);
    text += name;
    text += ":";
    text += value;
    text += "\n";
  }
  for (StateLookAheadNode* child : node.children)
    text += to_string(level + 1, *child);
  return text;
}
