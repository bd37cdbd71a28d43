// The look-ahead search of the adversary's decision: the cached decision
// and the one recursion that serves it and the plain search.

#include <cfloat>
#include <climits>
#include <cstring>
#include <string_view>

#include "BaseClasses/ZilvexAssert.h"
#include "BaseClasses/atomic/talvek/TALVEKModel.h"

std::map<std::string, int, std::less<>> TALVEKModel::cache;

bool TALVEKModel::isDoNothing(const Step* s)
{
  return s->attackStepName != nullptr && std::strcmp(s->attackStepName, "DoNothing") == 0;
}

double TALVEKModel::calculatePayoff()
{
  double sum = 0.0;
  for (Goal* g : goals)
    if (*g->secondValue > 0)
      sum += g->payoff;
  return sum;
}

void TALVEKModel::prepareScratch(int bytes, int levels)
{
  if (bytes != scratchBytes) {
    scratch.clear();
    scratchBytes = bytes;
  }
  if (static_cast<int>(scratch.size()) < levels)
    scratch.resize(static_cast<size_t>(levels),
                   std::vector<unsigned char>(static_cast<size_t>(bytes)));
}

unsigned char* TALVEKModel::scratchLevel(int level)
{
  // Growing the outer vector moves the inner ones, whose buffers (and so the
  // pointers held by the levels above) stay where they are.
  if (static_cast<int>(scratch.size()) <= level)
    prepareScratch(scratchBytes, level + 1);
  return scratch[static_cast<size_t>(level)].data();
}

void TALVEKModel::decideCached()
{
  ZILVEX_ASSERT(horizon >= 1, "TALVEKModel", __LINE__);

  const int size = StateSize();
  prepareScratch(size, horizon + 1);
  unsigned char* key = scratchLevel(0);
  CurrentState(key);
  const std::string_view keyBytes(reinterpret_cast<const char*>(key), static_cast<size_t>(size));

  auto hit = cache.find(keyBytes);
  Step* chosen = hit != cache.end() ? getStep(hit->second) : nullptr;
  if (chosen == nullptr) {
    // A miss, or another model's entry naming a row this model lacks.  The
    // first level's snapshot goes to level 0's buffer, which holds the key:
    // the same bytes again.
    prepareMemo();
    chosen = searchFromCurrentState(&memo);
    if (chosen == nullptr)
      return;  // no applicable attack step: nothing to choose or remember
    if (hit == cache.end())
      cache.emplace(std::string(keyBytes), chosen->attackStepIndex);
  }

  searchTree.bestNextStep(chosen);
  decisionTree.bestNextStep(chosen);
  *chosen->weightSV->secondValue = 1;
  *beginDecision->secondValue = 1;
}

Step* TALVEKModel::searchFromCurrentState(LookAheadMemo* solved)
{
  searchTree.reset(this);
  // The first level is the continuation search at depth 0: an idle step
  // there has idle depth 0, any other INT_MAX.
  Plan best{-1, -1, 0, 0, 0};
  explore(horizon, searchTree.current, 0, &best, solved);
  return getStep(best.row);
}

void TALVEKModel::prepareMemo()
{
  const int size = StateSize();
  bool same = memo.stateBytes() == size && memoDetectionWeight == detectionWeight
              && memoPayoffs.size() == goals.size();
  for (size_t g = 0; same && g < goals.size(); g++)
    same = memoPayoffs[g] == goals[g]->payoff;
  size_t at = 0;
  for (const std::vector<Step*>& row : attackSteps) {
    for (Step* s : row) {
      same = same && at < memoSteps.size() && memoSteps[at] == s;
      at++;
    }
    same = same && at < memoSteps.size() && memoSteps[at] == nullptr;  // end of the row
    at++;
  }
  if (same && at == memoSteps.size())
    return;
  memo.clear(size);
  memoDetectionWeight = detectionWeight;
  memoPayoffs.clear();
  for (Goal* g : goals)
    memoPayoffs.push_back(g->payoff);
  memoSteps.clear();
  for (const std::vector<Step*>& row : attackSteps) {
    memoSteps.insert(memoSteps.end(), row.begin(), row.end());
    memoSteps.push_back(nullptr);
  }
}

// With a memo: a continuation search depends only on the state it starts in
// and the remaining horizon h (the step operations read nothing but
// state-variable values), so each (state, h) pair is solved once and its
// result reused wherever the pair comes up again, in this search or a later
// one of this model; the idle depth is kept relative to the depth of the
// call (LookAheadMemo).  A reused result was computed by the same
// operations in the same order, so it carries the same bits.
//
// The search tree records the subtree of a (state, h) pair only where it is
// solved: at a later occurrence the candidate node of the caller gets no
// children from it, and a pair solved in an earlier decision adds none at
// all.  The first level is always searched and recorded in full, so the
// root's children carry every first step's exact values.  Without a memo
// every candidate at every level is searched and recorded.
void TALVEKModel::explore(int h, StateLookAheadNode* node, int depth, Plan* best,
                          LookAheadMemo* solved)
{
  unsigned char* snapshot = scratchLevel(depth);
  CurrentState(snapshot);
  const bool memoised = solved != nullptr && depth > 0;
  if (memoised) {
    if (const Plan* known = solved->find(h, snapshot)) {
      if (known->row >= 0) {
        *best = *known;
        best->idle = LookAheadMemo::absoluteIdle(known->idle, depth);
      }
      return;
    }
  }
  double bestA = -DBL_MAX;

  forEachApplicableStep([&](int i, const std::vector<Step*>& row) {
    Step* s = row[0];
    Plan plan{i, isDoNothing(s) ? depth : INT_MAX, 0, 0, 0};
    StateLookAheadNode* child =
        node->addChild(i, 0, node->probability, node->detection, node->cost, node->payoff);
    plan.cost = s->getCost();
    forEachOutcome(row, snapshot, [&](int, double p, double d) {
      if (h == 1) {
        addOutcome(plan, p, d, calculatePayoff(), nullptr);
      } else {
        Plan next{-1, -1, 0, 0, 0};
        explore(h - 1, child, depth + 1, &next, solved);
        addOutcome(plan, p, d, 0, &next);
      }
    });
    const double a = attractiveness(plan.payoff, plan.cost, plan.detection);
    child->searchCost = plan.cost;
    child->searchDetection = plan.detection;
    child->searchPayoff = plan.payoff;
    child->attractiveness = a;
    if (beats(a, plan.idle, bestA, best->idle)) {
      bestA = a;
      *best = plan;
    }
  });
  if (memoised) {
    // Below the first level the caller's plan starts empty, so a pair
    // where nothing applies is remembered as such.
    Plan result = *best;
    result.idle = LookAheadMemo::relativeIdle(result.idle, depth);
    solved->insert(h, snapshot, result);
  }
}
