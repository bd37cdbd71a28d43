/*
 * Builds the model from the parts a generated model hands over and makes this model the owner of
 * each action and group. It exposes the flat state through the value-cell map and answers the
 * simulator's listing and hierarchy queries. The decision entry points open a ValueCellMap::Scope
 * and dispatch: Cached goes to decideCached, every other mode to decideBounded, and
 * exploreStateSpace to the shared explore search. commonInit must run before any state or decision
 * call, because it lays out the value cells and sizes the attack-step rows that setSteps fills.
 */
#include "BaseClasses/atomic/talvek/TALVEKModel.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <ostream>
#include <set>
#include <string_view>
#include <unordered_set>

#include "BaseClasses/BaseGroupClass.h"
#include "BaseClasses/BaseStateVariableClass.h"
#include "BaseClasses/ZilvexAssert.h"

namespace {

// A null name on either side never matches, so an unnamed model or state variable is never listed.
bool sameName(const char* a, const char* b)
{
  return a != nullptr && b != nullptr && std::strcmp(a, b) == 0;
}

}  // namespace

TALVEKModel::TALVEKModel() : BaseModelClass()
{
  initMembers();
}

TALVEKModel::TALVEKModel(const char* name, unsigned long long nSVs, BaseStateVariableClass** svs,
                         unsigned long long nActions, BaseTALVEKAction** actions,
                         unsigned long long nGroups, BaseGroupClass** groups,
                         unsigned long long nAttackSteps, const int* outcomesPerStep, Step** steps,
                         unsigned long long nGoals, Goal** goals)
  : BaseModelClass()
{
  initMembers();
  commonInit(name, nSVs, svs, nActions, actions, nGroups, groups, nAttackSteps, outcomesPerStep,
             steps, nGoals, goals);
}

void TALVEKModel::initMembers()
{
  // A horizon of 1 means a one-step look-ahead until the concrete model sets another.
  horizon = 1;
  detectionWeight = 0;
  beginDecision = nullptr;
  scratchBytes = 0;
  memoDetectionWeight = 0;
  NumStateVariables = 0;
  NumSharedStateVariables = 0;
  NumActions = 0;
  NumGroups = 0;
}

TALVEKModel::~TALVEKModel()
{
  // Only the state variables are deleted; for actions and groups just the pointer arrays go, not
  // the objects they point to.
  for (BaseStateVariableClass* sv : stateVariables)
    delete sv;
  stateVariables.clear();
  delete[] actions;
  actions = nullptr;
  NumActions = 0;
  delete[] groups;
  groups = nullptr;
  NumGroups = 0;
  // The members (state-variable vector, decision tree, search tree, goals,
  // attack-step table) go in reverse declaration order.
}

void TALVEKModel::commonInit(const char* name, unsigned long long nSVs,
                             BaseStateVariableClass** svs, unsigned long long nActions,
                             BaseTALVEKAction** actionArray, unsigned long long nGroups,
                             BaseGroupClass** groupArray, unsigned long long nAttackSteps,
                             const int* outcomesPerStep, Step** steps, unsigned long long nGoals,
                             Goal** goalArray)
{
  DefineName(name);
  NumStateVariables = static_cast<int>(nSVs);
  NumSharedStateVariables = 0;
  NumActions = 0;
  NumGroups = 0;
  stateVariables.assign(svs, svs + nSVs);
  // The layout must follow the fill of stateVariables, since valueCells is bound to that vector
  // and StateSize and the state copies depend on the layout.
  valueCells.layOut();
  setActions(actionArray, nActions);
  setGroups(groupArray, nGroups);
  attackSteps.assign(nAttackSteps, std::vector<Step*>());
  // Each row gets its step's outcome count, and a negative count gives an empty row, which getStep
  // treats as absent and forEachApplicableStep skips.
  for (unsigned long long i = 0; i < nAttackSteps; i++)
    attackSteps[i].resize(static_cast<size_t>(std::max(outcomesPerStep[i], 0)));
  // setSteps takes the flat steps array row by row, so the sizing must come first: counts {2,3}
  // give steps[0..1] to row 0 and steps[2..4] to row 1.
  setSteps(steps, nAttackSteps);
  setGoals(goalArray, nGoals);
  horizon = 1;
  detectionWeight = 0;
}

void TALVEKModel::setSVs(BaseStateVariableClass** svs, unsigned long long n)
{
  NumStateVariables = static_cast<int>(n);
  stateVariables.assign(svs, svs + n);
  valueCells.layOut();
}

namespace {

// Replaces `list` by the `n` entries of `given`, each now of `owner`.
template <class Entry, class Given>
void Adopt(Entry**& list, int& count, Given** given, unsigned long long n, BaseModelClass* owner)
{
  // Frees only the old pointer array, not the entries it held.
  delete[] list;
  list = new Entry*[n];
  count = static_cast<int>(n);
  for (unsigned long long i = 0; i < n; i++) {
    list[i] = given[i];
    list[i]->model = owner;
  }
}

}  // namespace

void TALVEKModel::setActions(BaseTALVEKAction** a, unsigned long long n)
{
  Adopt(actions, NumActions, a, n, this);
}

void TALVEKModel::setGroups(BaseGroupClass** g, unsigned long long n)
{
  Adopt(groups, NumGroups, g, n, this);
}

void TALVEKModel::setSteps(Step** steps, unsigned long long nRows)
{
  // Rows beyond the sized table would be out of range.
  ZILVEX_ASSERT(nRows <= attackSteps.size(), "TALVEKModel", __LINE__);
  size_t next = 0;
  for (unsigned long long row = 0; row < nRows; row++) {
    for (Step*& entry : attackSteps[row]) {
      entry = steps[next++];
      // Each outcome records the row, meaning the attack step, it belongs to.
      entry->attackStepIndex = static_cast<int>(row);
    }
  }
}

void TALVEKModel::setGoals(Goal** g, unsigned long long n)
{
  goals.assign(g, g + n);
}

Step* TALVEKModel::getStep(int i)
{
  // An out-of-range index or an empty row gives null.
  if (i < 0 || static_cast<size_t>(i) >= attackSteps.size() || attackSteps[i].empty())
    return nullptr;
  return attackSteps[i][0];
}

Step* TALVEKModel::getOutcome(int i, int j)
{
  if (i < 0 || static_cast<size_t>(i) >= attackSteps.size())
    return nullptr;
  const std::vector<Step*>& row = attackSteps[i];
  // Entry 0 stands for the step itself, so a row of 3 entries accepts only j = 1 or 2.
  if (j < 1 || static_cast<size_t>(j) >= row.size())
    return nullptr;
  return row[j];
}

// ---------------------------------------------------------------- state

int TALVEKModel::StateSize()
{
  return valueCells.stateSize();
}

void TALVEKModel::CurrentState(void* buffer)
{
  valueCells.copyOut(static_cast<unsigned char*>(buffer));
}

void TALVEKModel::SetState(void* buffer)
{
  valueCells.copyIn(static_cast<unsigned char*>(buffer));
}

int TALVEKModel::CompareState(void* a, void* b)
{
  const int size = StateSize();
  // An empty state counts as equal; otherwise 1 means byte-identical and 0 any difference, the
  // reverse of memcmp's convention.
  if (size <= 0)
    return 1;
  return std::memcmp(a, b, static_cast<size_t>(size)) == 0 ? 1 : 0;
}

// ---------------------------------------------------------------- listing

void TALVEKModel::listModels(const char* modelName, List<BaseModelClass>* list)
{
  if (sameName(modelName, name))
    list->append(this);
}

void TALVEKModel::listActions(List<BaseActionClass>* list)
{
  for (int i = 0; i < NumActions; i++)
    list->append(actions[i]);
}

void TALVEKModel::listActions(const char* actionName, List<BaseActionClass>* list)
{
  for (int i = 0; i < NumActions; i++) {
    // Only the first action with the name is listed.
    if (sameName(actions[i]->name, actionName)) {
      list->append(actions[i]);
      return;
    }
  }
}

void TALVEKModel::listGroups(List<BaseGroupClass>* list)
{
  for (int i = 0; i < NumGroups; i++)
    list->append(groups[i]);
}

void TALVEKModel::listSVs(const char* modelName, const char* svName,
                          List<BaseStateVariableClass>* svs, List<BaseModelClass>* models)
{
  if (!sameName(modelName, name))
    return;
  for (BaseStateVariableClass* sv : stateVariables) {
    // Every matching state variable is appended together with this model, so the two lists stay
    // index-aligned.
    if (sameName(sv->name, svName)) {
      svs->append(sv);
      models->append(this);
    }
  }
}

void TALVEKModel::printState(std::ostream* out)
{
  *out << "Model: (" << modelId << ")" << (name != nullptr ? name : "") << std::endl;
  for (BaseStateVariableClass* sv : stateVariables) {
    *out << "  ";
    sv->printState(out);
  }
}

// ---------------------------------------------------------------- hierarchy

int TALVEKModel::GetModelType()
{
  return 1;
}

int TALVEKModel::GetNumberOfChildren()
{
  // The model is atomic: it reports no children, and GetChild asserts.
  return 0;
}

BaseModelClass* TALVEKModel::GetChild(int)
{
  ZILVEX_ASSERT(false, "TALVEKModel", 1038);
  return nullptr;
}

void TALVEKModel::collectGlobalActions(std::vector<BaseActionClass*>& found)
{
  // Only this model's own actions can be reported, each once, in the order first found.
  std::unordered_set<BaseActionClass*> own(actions, actions + NumActions);
  std::unordered_set<BaseActionClass*> seen;
  auto consider = [&](List<BaseActionClass>* list) {
    if (list == nullptr)
      return;
    for (int i = 0; i < list->getNumItems(); i++) {
      BaseActionClass* a = list->getItem(i);
      if (own.count(a) != 0 && seen.insert(a).second)
        found.push_back(a);
    }
  };
  for (BaseStateVariableClass* sv : stateVariables) {
    // Stored state variables are skipped; actions affecting or enabled by any other state variable
    // count as global.
    if (sv->getStored())
      continue;
    consider(sv->getAffectingActions());
    consider(sv->getEnabledActions());
  }
}

void TALVEKModel::GetGlobalActions(std::forward_list<BaseActionClass*>& out)
{
  std::vector<BaseActionClass*> found;
  collectGlobalActions(found);
  // push_front leaves out in the reverse of the found order.
  for (BaseActionClass* a : found)
    out.push_front(a);
}

void TALVEKModel::GetLocalActions(std::forward_list<BaseActionClass*>& out)
{
  std::vector<BaseActionClass*> found;
  collectGlobalActions(found);
  std::unordered_set<BaseActionClass*> global(found.begin(), found.end());
  // Local actions are the own actions not found global, so the two lists never overlap.
  for (int i = 0; i < NumActions; i++)
    if (global.count(actions[i]) == 0)
      out.push_front(actions[i]);
}

// ---------------------------------------------------------------- decision

void TALVEKModel::recalculateAdversaryDecisionWeights()
{
  // The no-argument form decides with the cache.
  recalculateAdversaryDecisionWeights(Cached);
}

void TALVEKModel::recalculateAdversaryDecisionWeights(int mode)
{
  // The scope spans the whole decision, which both decide paths run under.
  ValueCellMap::Scope cells(valueCells);
  if (mode == Cached)
    decideCached();
  else
    decideBounded(mode);
}

void TALVEKModel::exploreStateSpace(int h, Step** bestStep, double* payoff, double* cost,
                                    double* detection, StateLookAheadNode* node, int depth,
                                    int* idleDepth)
{
  // One scratch buffer for each level from 0 to depth, sized before the scope opens.
  prepareScratch(StateSize(), depth + 1);
  ValueCellMap::Scope cells(valueCells);
  // The caller's values and idle depth form the starting plan to beat; row -1 marks that nothing
  // is taken yet.
  Plan best{-1, *idleDepth, *payoff, *cost, *detection};
  // Passing no memo means every candidate is searched and recorded below node.
  explore(h, node, depth, &best, nullptr);
  if (best.row < 0)
    return;  // nothing taken: the out-parameters stay as they were
  *bestStep = getStep(best.row);
  *payoff = best.payoff;
  *cost = best.cost;
  *detection = best.detection;
  *idleDepth = best.idle;
}
