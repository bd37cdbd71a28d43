// The decision modes on `decisionTree`: the plain search recorded there,
// the full outcome tree and the path-attractiveness bounds.

#include <cfloat>
#include <climits>

#include "BaseClasses/ZilvexAssert.h"
#include "BaseClasses/atomic/talvek/TALVEKModel.h"

namespace {

// The trees' public idle depth counts the horizon remaining where a plan
// first does nothing, -1 when it never does and INT_MAX before a candidate
// is taken, and prefers the smaller.  Inside, the trees use the search's
// count (the depth below the public call with horizon h), so both share one
// candidate comparison; these convert at the public edge, for the values a
// tree call makes or starts from (-1, INT_MAX and 0 to h).
int depthFromRemaining(int remaining, int h)
{
  if (remaining == INT_MAX)
    return -1;
  if (remaining == -1)
    return INT_MAX;
  return h - remaining;
}

int remainingFromDepth(int depth, int h)
{
  if (depth == -1)
    return INT_MAX;
  if (depth == INT_MAX)
    return -1;
  return h - depth;
}

// End of the run of children that share the attack-step index of `first`.
StateLookAheadNode::Children::iterator runEnd(StateLookAheadNode::Children::iterator first,
                                              StateLookAheadNode::Children::iterator end)
{
  const int k = (*first)->stepIndex;
  auto it = first;
  while (it != end && (*it)->stepIndex == k)
    ++it;
  return it;
}

}  // namespace

TALVEKModel::Plan TALVEKModel::nodePlan(const StateLookAheadNode* node, int idle)
{
  return {-1, idle, node->expectedPayoff, node->expectedCost, node->expectedDetection};
}

bool TALVEKModel::isIdleRow(int row)
{
  Step* s = getStep(row);
  return s != nullptr && isDoNothing(s);
}

// Runs under the caller's ValueCellMap::Scope; `mode` is not Cached.
void TALVEKModel::decideBounded(int mode)
{
  std::vector<unsigned char> entry(static_cast<size_t>(StateSize()));
  CurrentState(entry.data());

  StateLookAheadNode* at = decisionTree.current;
  const bool needed = decisionTree.isEmpty() || at == nullptr
                      || at->state.size() != static_cast<int>(entry.size())
                      || !at->state.equals(entry.data());
  Step* chosen = nullptr;
  if (!needed) {
    SetState(entry.data());
    chosen = decisionTree.bestNextStep();
  } else if (mode == Plain || horizon == 1) {
    ZILVEX_ASSERT(horizon >= 1, "TALVEKModel", __LINE__);
    // The cached decision's search without the cache and the memo: every
    // candidate at every level is searched and recorded, as the reference
    // the memoised search must match.
    prepareScratch(StateSize(), horizon + 1);
    chosen = searchFromCurrentState(nullptr);
    decisionTree.reset(this);
    CurrentState(decisionTree.current->state.data());
    decisionTree.bestNextStep(chosen);
    SetState(entry.data());
  } else if (mode == FullTree || mode == Bounded) {
    ZILVEX_ASSERT(horizon >= 1, "TALVEKModel", __LINE__);
    const bool fresh = decisionTree.isEmpty();
    if (fresh) {
      decisionTree.reset(this);
      CurrentState(decisionTree.current->state.data());
    } else {
      decisionTree.updateCurrentState(this);
      // A step recorded for the former state must not stand for this one.
      decisionTree.bestNextStep(nullptr);
    }
    if (mode == FullTree) {
      int idle = INT_MAX;
      if (fresh)
        buildStateTree(decisionTree.current, horizon, &idle);
      else
        traverseStateTree(decisionTree.current, horizon, &idle);
    } else {
      // Bounds found in another state may name steps that do not apply here.
      decisionTree.clearAttractivenessFactors();
      computePathAttractivenessBounds(horizon);
      useBoundsToDecide(horizon);
    }
    SetState(entry.data());
    chosen = decisionTree.bestNextStep();
  } else {
    return;
  }

  if (chosen == nullptr)
    return;  // no applicable attack step: nothing to weight
  *chosen->weightSV->secondValue = 1;
  *beginDecision->secondValue = 1;
}

void TALVEKModel::buildStateTree(StateLookAheadNode* node, int h, int* idle)
{
  int depthIdle = depthFromRemaining(*idle, h);
  if (buildTree(node, h, 0, &depthIdle))
    *idle = remainingFromDepth(depthIdle, h);
}

void TALVEKModel::traverseStateTree(StateLookAheadNode* node, int h, int* idle)
{
  int depthIdle = depthFromRemaining(*idle, h);
  if (traverseTree(node, h, 0, &depthIdle))
    *idle = remainingFromDepth(depthIdle, h);
}

bool TALVEKModel::takeForNode(StateLookAheadNode* node, const Plan& plan, double* best,
                              int* idleDepth)
{
  const double a = attractiveness(plan.payoff, plan.cost, plan.detection);
  if (!beats(a, plan.idle, *best, *idleDepth))
    return false;
  *idleDepth = plan.idle;
  node->bestStep = getStep(plan.row);
  node->expectedCost = plan.cost;
  node->expectedDetection = plan.detection;
  node->expectedPayoff = plan.payoff;
  *best = a;
  return true;
}

bool TALVEKModel::buildTree(StateLookAheadNode* node, int h, int depth, int* idleDepth)
{
  if (node == nullptr || h < 1)
    return false;
  void* state = node->state.data();
  SetState(state);
  double best = -DBL_MAX;
  bool taken = false;

  forEachApplicableStep([&](int i, const std::vector<Step*>& row) {
    Plan plan{i, isDoNothing(row[0]) ? depth : INT_MAX, 0, row[0]->getCost(), 0};
    forEachOutcome(row, state, [&](int j, double p, double d) {
      const double v = calculatePayoff();
      // The child records the row's cost as accumulated so far.
      StateLookAheadNode* child = node->addChild(i, j, p, d, plan.cost, v);
      CurrentState(child->state.data());
      if (h == 1) {
        addOutcome(plan, p, d, v, nullptr);
      } else {
        int childIdle = -1;
        buildTree(child, h - 1, depth + 1, &childIdle);
        const Plan next = nodePlan(child, childIdle);
        addOutcome(plan, p, d, 0, &next);
      }
    });
    taken = takeForNode(node, plan, &best, idleDepth) || taken;
  });
  return taken;
}

TALVEKModel::Plan TALVEKModel::evaluateChildren(StateLookAheadNode::Children::iterator first,
                                                StateLookAheadNode::Children::iterator last, int h,
                                                int depth)
{
  const int k = (*first)->stepIndex;
  Plan plan{k, isIdleRow(k) ? depth : INT_MAX, 0, (*first)->cost, 0};
  for (auto it = first; it != last; ++it) {
    StateLookAheadNode* m = *it;
    if (h == 1) {
      addOutcome(plan, m->probability, m->detection, m->payoff, nullptr);
    } else {
      int childIdle = -1;
      traverseTree(m, h - 1, depth + 1, &childIdle);
      const Plan next = nodePlan(m, childIdle);
      addOutcome(plan, m->probability, m->detection, 0, &next);
    }
  }
  return plan;
}

bool TALVEKModel::traverseTree(StateLookAheadNode* node, int h, int depth, int* idleDepth)
{
  if (node == nullptr || h < 1)
    return false;
  if (node->children.empty())
    return buildTree(node, h, depth, idleDepth);
  double best = -DBL_MAX;
  bool taken = false;
  const auto end = node->children.end();
  for (auto first = node->children.begin(); first != end;) {
    const auto last = runEnd(first, end);
    taken = takeForNode(node, evaluateChildren(first, last, h, depth), &best, idleDepth) || taken;
    first = last;
  }
  return taken;
}

void TALVEKModel::buildStateTreeNoAttractCalc(StateLookAheadNode* node, int h)
{
  if (node == nullptr || h < 1)
    return;
  void* state = node->state.data();
  SetState(state);
  forEachApplicableStep([&](int i, const std::vector<Step*>& row) {
    const double c = row[0]->getCost();
    forEachOutcome(row, state, [&](int j, double p, double d) {
      const double v = calculatePayoff();
      StateLookAheadNode* child = decisionTree.appendTo(node, i, j, p, d, c, v, this);
      CurrentState(child->state.data());
      if (h != 1)
        buildStateTreeNoAttractCalc(child, h - 1);
    });
  });
}

void TALVEKModel::computeBounds(StateLookAheadNode* node, int h, int step)
{
  if (node == nullptr || h < 0)
    return;
  if (h != 0) {
    if (node->children.empty())
      buildStateTreeNoAttractCalc(node, h);
    for (StateLookAheadNode* child : node->children)
      computeBounds(child, h - 1, step);
    return;
  }
  const double x = attractiveness(node->payoff, node->pathCost, node->pathDetection);
  auto upper = decisionTree.upperBounds.try_emplace(step, x);
  if (!upper.second && x > upper.first->second)
    upper.first->second = x;
  auto lower = decisionTree.lowerBounds.try_emplace(step, x);
  if (!lower.second && x < lower.first->second)
    lower.first->second = x;
}

void TALVEKModel::computePathAttractivenessBounds(int h)
{
  StateLookAheadNode* at = decisionTree.current;
  if (at == nullptr)
    return;
  if (at->children.empty())
    buildStateTreeNoAttractCalc(at, h);
  // The children are ordered by attack-step index, so this visits the
  // indices in ascending order.
  for (StateLookAheadNode* child : at->children)
    computeBounds(child, h - 1, child->stepIndex);
}

void TALVEKModel::useBoundsToDecide(int h)
{
  const std::map<int, double>& lower = decisionTree.lowerBounds;
  const std::map<int, double>& upper = decisionTree.upperBounds;
  if (lower.empty())
    return;  // nothing applicable below the current node: no choice to record

  int bestKey = lower.begin()->first;
  double bestLower = lower.begin()->second;
  for (const auto& [k, bound] : lower) {
    if (bound > bestLower) {
      bestKey = k;
      bestLower = bound;
    }
  }

  // The candidates are the steps whose upper bound reaches the best lower
  // bound, in ascending order.  computeBounds folds every path end into both
  // bounds of its step, so the best key is always among them.
  double best = -DBL_MAX;
  int bestIdle = -1;  // the trees' INT_MAX: nothing taken yet
  StateLookAheadNode* at = decisionTree.current;
  for (const auto& [k, bound] : upper) {
    if (!(bound >= bestLower))
      continue;
    if (at == nullptr)
      break;
    const auto end = at->children.end();
    auto first = at->children.begin();
    while (first != end && (*first)->stepIndex != k)
      ++first;
    if (first == end)
      continue;  // no children with this index: nothing to evaluate
    const Plan plan = evaluateChildren(first, runEnd(first, end), h, 0);
    const double a = attractiveness(plan.payoff, plan.cost, plan.detection);
    if (beats(a, plan.idle, best, bestIdle)) {
      best = a;
      bestKey = k;
      bestIdle = plan.idle;
    }
  }
  decisionTree.bestNextStep(getStep(bestKey));
}
