/*
 * Wraps a top model and the performance-variable nodes measured on it. CreatePVList builds the
 * node array, and then Initialize, which needs topModel and the nodes, borrows the top model's
 * actions and groups and links each action to the nodes its rate and impulse rewards affect. At
 * run time FireAction records the fired action and its time, which Accumulate and EndAccumulate
 * hand to the nodes picked by ConsiderOnly. In the state-by-state path, an index of the last fired
 * action can follow the top model's bytes in each state buffer.
 */
#include "reward/PVModel.h"

#include <cstring>
#include <fstream>

#include "BaseClasses/BaseGroupClass.h"
#include "BaseClasses/BaseStateVariableClass.h"
#include "BaseClasses/ZilvexAssert.h"

PVModel::PVModel()
  : BaseModelClass(), nodes(nullptr), numNodes(0), topModel(nullptr), lastFiredAction(nullptr),
    topActions(nullptr), largestStop(0.0), rewardActions(nullptr), rewardActionSets(nullptr),
    numRateActions(0), numImpulseActions(0), numRewardActions(0), stateIndexCount(0),
    stateIndexOffset(0), stateSize(0), stateIndexBytes(0), stateIndexOn(0),
    stateIndexActions(nullptr), noAction(), secondAction(), activeNodes(), nodeCapacity(0)
{
  // noAction stands in for the last fired action until something fires, so lastFiredAction is
  // never null.
  noAction.defineName("No Action Fired Yet");
  lastFiredAction = &noAction;
  BaseModelClass::LastActionTime = 0.0;
}

PVModel::~PVModel()
{
  Destruct();
}

void PVModel::Freeze(FastSet& set)
{
  // An action listed twice must not be frozen twice.
  if (!set.is_vec_rep)
    set.NoMoreModifications();
}

// ---------------------------------------------------------------- set-up

void PVModel::CreatePVList(int numPVs, bool expand)
{
  // Node ids index the actions' reward tables by position in this array, so
  // every reward model numbers its nodes from 0.
  PerformanceVariableNode::the_id = 0;
  delete[] nodes;
  nodeCapacity = 100;
  // Value-initialised, so slots not yet filled read as null.
  nodes = new PerformanceVariableNode*[nodeCapacity]();
  int used = 0;
  for (int j = 0; j < numPVs; j++) {
    PerformanceVariableNode* node = createPVNode(j, 0);
    // Nodes are packed, so a skipped index leaves no gap and a node's position can differ from j.
    if (node == nullptr)
      continue;
    int k = node->GetNumTimePoints();
    // Keeps room for this node and its k - 1 extra time-point nodes: with capacity 100, used 98
    // and k 3, 101 >= 100 grows the array to 2 * 103 = 206.
    if (used + k >= nodeCapacity) {
      int capacity = 2 * (nodeCapacity + k);
      PerformanceVariableNode** fresh = new PerformanceVariableNode*[capacity]();
      for (int i = 0; i < used; i++)
        fresh[i] = nodes[i];
      delete[] nodes;
      nodes = fresh;
      nodeCapacity = capacity;
    }
    nodes[used++] = node;
    // Without expand, a node with several time points still takes only one slot.
    if (k > 1 && expand) {
      for (int l = 1; l < k; l++) {
        PerformanceVariableNode* more = createPVNode(j, l);
        if (more != nullptr)
          nodes[used++] = more;
      }
    }
  }
  numNodes = used;
}

void PVModel::Initialize()
{
  // noAction gets the same per-node tables as a real action, frozen while they are empty.
  noAction.AllocatePVRateDS(numNodes);
  noAction.AllocatePVImpulseDS(numNodes);
  for (int i = 0; i < numNodes; i++) {
    Freeze(noAction.rateWorkerSets[i]);
    Freeze(noAction.impulseSets[i]);
  }
  Freeze(noAction.AffectedNodesByRateReward);
  Freeze(noAction.AffectedNodesByImpulseReward);

  // These arrays belong to the top model; PVModel only borrows them.
  groups = topModel->groups;
  actions = topModel->actions;
  topActions = actions;
  NumActions = topModel->NumActions;
  NumGroups = topModel->NumGroups;
  NumStateVariables = topModel->getNumStateVariables();
  NumSharedStateVariables = 0;

  for (int i = 0; i < numNodes; i++)
    nodes[i]->FixReferences(topModel);

  // largestStop ends as the largest node stop, or 0 when no node stops after 0.
  largestStop = 0.0;
  for (int i = 0; i < numNodes; i++)
    if (nodes[i]->stop > largestStop)
      largestStop = nodes[i]->stop;

  // Both Make passes count affecting actions per node and count the rate and impulse actions;
  // CreateAffectedLists sizes its arrays from those counts, so it must run after them.
  MakeAffectedLists();
  MakeImpulseAffectedLists();
  CreateAffectedLists();

  // Runs last because it reads NumActions and topActions, set above, and the top model's state
  // size.
  CreatePVStateIndex();
}

void PVModel::MakeAffectedLists()
{
  for (int p = 0; p < numNodes; p++) {
    PerformanceVariableNode* node = nodes[p];
    // The node's model groups and workers are built before any action is given workers of this
    // node.
    node->CreateModelGroupList();
    node->CreateWorkerList();
    node->FixWorkerList();

    for (int v = 0; v < node->numVarDependencies; v++) {
      List<BaseStateVariableClass> svs;
      List<BaseModelClass> models;
      topModel->listSVs(node->varDependencies[v].modelName, node->varDependencies[v].varName, &svs,
                        &models);
      int numModels = models.getNumItems();
      for (int s = 0; s < svs.getNumItems(); s++) {
        // With 3 variables and 2 models, s = 0, 1, 2 pick models 0, 1, 1; with no models, m is
        // null.
        BaseStateVariableClass* sv = svs.getItem(s);
        // Each model lists its matching variables and then itself once.
        BaseModelClass* m =
            numModels == 0 ? nullptr : models.getItem(s < numModels ? s : numModels - 1);
        int count = sv->getNumAffectingActions();
        for (int a = 0; a < count; a++) {
          BaseActionClass* action = sv->getAffectingAction(a);
          // An action first met here gets its per-node tables and is counted once in
          // numRateActions, which later sizes rewardActions.
          if (!action->IsPVRateDSAllocated()) {
            action->AllocatePVRateDS(numNodes);
            numRateActions += 1;
          }
          // While the action has no rate workers for node p, p joins its affected set and the node
          // counts the action; the check expects the insert to report a new entry.
          if (action->rateWorkerSets[p].empty()) {
            bool inserted = action->AffectedNodesByRateReward.insert(p) != 0;
            ZILVEX_CHECK(inserted, "Action->AffectedNodesByRateReward.insert(PVCounter)", "PVModel",
                         __LINE__);
            node->numAffectingActions++;
          }
          node->AddPVWorkersToAction(action, m);
        }
      }
    }
  }

  // Every top action, linked or not, leaves with allocated and frozen per-node rate tables.
  for (int i = 0; i < NumActions; i++) {
    BaseActionClass* action = topActions[i];
    if (!action->IsPVRateDSAllocated())
      action->AllocatePVRateDS(numNodes);
    for (int p = 0; p < numNodes; p++)
      Freeze(action->rateWorkerSets[p]);
    Freeze(action->AffectedNodesByRateReward);
  }
}

void PVModel::MakeImpulseAffectedLists()
{
  for (int p = 0; p < numNodes; p++) {
    PerformanceVariableNode* node = nodes[p];
    // Mirrors the rate pass: model groups and workers first, then the links from actions.
    node->CreateImpulseModelGroupList();
    node->CreateImpulseWorkerLists();
    node->FixImpulseWorkerLists();

    for (int j = 0; j < node->numImpulses; j++) {
      const char* modelName = node->impulseActions[j].modelName;
      const char* actionName = node->impulseActions[j].actionName;
      // An impulse without both names set links to nothing.
      if (modelName == nullptr || actionName == nullptr)
        continue;
      List<BaseModelClass> instances;
      // Each instance of the named model is searched, and only its first matching action is
      // linked.
      topModel->listModels(modelName, &instances);
      for (int mi = 0; mi < instances.getNumItems(); mi++) {
        BaseModelClass* m = instances.getItem(mi);
        List<BaseActionClass> found;
        m->listActions(actionName, &found);
        if (found.getNumItems() == 0)
          continue;
        BaseActionClass* action = found.getItem(0);

        // Counts each action once in numImpulseActions, as the rate pass does for rate actions.
        if (!action->IsPVImpulseDSAllocated()) {
          action->AllocatePVImpulseDS(numNodes);
          numImpulseActions += 1;
        }
        // On the first impulse of node p for this action, p is recorded, the node counts the
        // action, and value-initialised per-impulse arrays are made, where a null entry means the
        // impulse is not linked yet.
        if (action->impulseSets[p].empty()) {
          action->AffectedNodesByImpulseReward.insert(p);
          node->numAffectingActions++;
          action->impulseWorkerIndices[p] = new int*[node->numImpulses]();
          action->impulseWorkerCounts[p] = new int[node->numImpulses]();
        }
        // Impulse j's index array holds at most as many worker indexes as the impulse has workers.
        int capacity = node->numImpulseWorkers[j];
        if (action->impulseWorkerIndices[p][j] == nullptr) {
          action->impulseSets[p].insert(j);
          action->impulseWorkerIndices[p][j] = new int[capacity];
        }
        int* indexes = action->impulseWorkerIndices[p][j];
        int& count = action->impulseWorkerCounts[p][j];
        // Only workers whose model is this instance are recorded: with 4 workers of which this
        // instance owns 0 and 2, the array gets 0 and 2 and the count becomes 2. The count is kept
        // on the action, so later matches append and stop at capacity.
        for (int w = 0; w < capacity && node->impulseWorkers[j] != nullptr; w++)
          if (node->impulseWorkers[j][w]->model == m && count < capacity)
            indexes[count++] = w;
      }
    }
  }

  for (int i = 0; i < NumActions; i++) {
    BaseActionClass* action = topActions[i];
    List<BaseActionClass> todo;
    todo.append(action);
    // A synchronised action's members carry their own bookkeeping.
    for (int t = 0; t < todo.getNumItems(); t++) {
      BaseActionClass* a = todo.getItem(t);
      if (!a->IsPVImpulseDSAllocated())
        a->AllocatePVImpulseDS(numNodes);
      for (int p = 0; p < numNodes; p++)
        Freeze(a->impulseSets[p]);
      Freeze(a->AffectedNodesByImpulseReward);
      if (a->isSync()) {
        BaseGroupClass* group = a->asGroup();
        if (group != nullptr)
          for (int k = 0; k < group->memberCount; k++)
            todo.append(group->members[k]);
      }
    }
  }
}

void PVModel::CreateAffectedLists()
{
  for (int p = 0; p < numNodes; p++) {
    PerformanceVariableNode* node = nodes[p];
    // Each array is sized by the counts from the Make passes; the count then goes back to 0 and is
    // reused as the fill position.
    if (node->numAffectingActions > 0) {
      delete[] node->affectingActions;
      node->affectingActions = new BaseActionClass*[node->numAffectingActions]();
      node->numAffectingActions = 0;
    }
  }

  // An action counted by both passes fills only one slot, so trailing slots can stay null.
  int n = numRateActions + numImpulseActions;
  // Without reward actions, both arrays stay null.
  if (n == 0)
    return;
  rewardActions = new BaseActionClass*[n]();
  rewardActionSets = new FastSet*[n]();

  for (int i = 0; i < NumActions; i++) {
    BaseActionClass* action = topActions[i];
    if (action->AffectedNodesByRateReward.size() > 0
        || action->AffectedNodesByImpulseReward.size() > 0)
      CreateTotalPVAffectsList(action);
  }
}

void PVModel::CreateTotalPVAffectsList(BaseActionClass* action)
{
  // AffectedNodes must be empty on entry; it becomes the merge of the rate and impulse node
  // indexes and is then frozen.
  bool emptyBefore = action->AffectedNodes.empty();
  ZILVEX_CHECK(emptyBefore, "Action->AffectedNodes.empty()", "PVModel", __LINE__);
  FastSet& rate = action->AffectedNodesByRateReward;
  for (int i = 0; i < rate.size(); i++)
    action->AffectedNodes.insert(rate[i]);
  FastSet& impulse = action->AffectedNodesByImpulseReward;
  for (int i = 0; i < impulse.size(); i++)
    action->AffectedNodes.insert(impulse[i]);
  action->AffectedNodes.NoMoreModifications();

  // rewardActions and rewardActionSets stay parallel: slot i holds an action and its merged node
  // set.
  rewardActions[numRewardActions] = action;
  rewardActionSets[numRewardActions] = &action->AffectedNodes;
  numRewardActions += 1;

  FastSet& all = action->AffectedNodes;
  // Each affected node records the action. Its array was sized by the Make passes, which count a
  // node once in each pass, so it has room.
  for (int i = 0; i < all.size(); i++) {
    PerformanceVariableNode* node = nodes[all[i]];
    node->affectingActions[node->numAffectingActions++] = action;
  }
}

void PVModel::RemakeAffectedLists() {}

// ---------------------------------------------------------------- hooks

void PVModel::Accumulate(double now)
{
  // Only nodes picked by ConsiderOnly are visited; each gets the time and the action recorded by
  // the latest FireAction.
  for (PerformanceVariableNode* node : activeNodes)
    if (node->accumulatesAt(now))
      node->Accumulate(now, BaseModelClass::LastActionTime, lastFiredAction);
}

void PVModel::EndAccumulate(double now)
{
  // Nodes in state 2 are left out of the final evaluation.
  for (PerformanceVariableNode* node : activeNodes)
    if (node->state != 2)
      node->EndAccumulate(now, BaseModelClass::LastActionTime, lastFiredAction);
}

BaseActionClass* PVModel::FireAction(BaseActionClass* action, double now)
{
  // The time is recorded before firing, so it is updated even when nothing fires.
  BaseModelClass::LastActionTime = now;
  BaseActionClass* fired = action->Fire();
  // The nodes must always be handed an action; the caller learns that
  // nothing fired from the null result.
  lastFiredAction = fired != nullptr ? fired : &noAction;
  return fired;
}

void PVModel::PVReset()
{
  // Only nodes in state 1 or 2 are reset; the rest are left untouched.
  for (int i = 0; i < numNodes; i++)
    if (nodes[i]->state == 1 || nodes[i]->state == 2)
      nodes[i]->Reset();
  // Restores the constructor's starting point: no action fired, at time 0.
  lastFiredAction = &noAction;
  BaseModelClass::LastActionTime = 0.0;
}

void PVModel::ConsiderOnly(int* indexes, int n)
{
  // activeNodes is appended to and never cleared here: a null index list adds every node, and a
  // second call adds to the first selection.
  if (indexes == nullptr) {
    for (int i = 0; i < numNodes; i++)
      activeNodes.push_back(nodes[i]);
    return;
  }
  if (n > 0 && activeNodes.capacity() < static_cast<std::size_t>(n))
    activeNodes.reserve(static_cast<std::size_t>(n));
  // Out-of-range indexes are dropped, while order and repeats are kept: with 3 nodes, indexes 2,
  // 5, -1, 2 select node 2 twice.
  for (int k = 0; k < n; k++)
    if (indexes[k] >= 0 && indexes[k] < numNodes)
      activeNodes.push_back(nodes[indexes[k]]);
}

void PVModel::SteadyState()
{
  // All nodes are reset first; then the nodes marked for steady state are put in state 1.
  PVReset();
  for (int i = 0; i < numNodes; i++)
    if (nodes[i]->steadyState == 1)
      nodes[i]->state = 1;
}

// ---------------------------------------------------------------- tear-down

void PVModel::Destruct()
{
  // Each freed pointer is set to null and each count to 0, so the loops below find nothing on a
  // later call.
  if (noAction.IsPVRateDSAllocated()) {
    noAction.DeallocatePVRateDS();
    noAction.rateWorkerSets = nullptr;
  }
  if (noAction.IsPVImpulseDSAllocated()) {
    noAction.DeallocatePVImpulseDS();
    noAction.impulseSets = nullptr;
    noAction.impulseWorkerIndices = nullptr;
    noAction.impulseWorkerCounts = nullptr;
  }

  for (int i = 0; topActions != nullptr && i < NumActions; i++) {
    BaseActionClass* action = topActions[i];
    if (action->IsPVRateDSAllocated()) {
      action->DeallocatePVRateDS();
      action->rateWorkerSets = nullptr;
    }
    if (action->IsPVImpulseDSAllocated()) {
      // The per-impulse arrays made in MakeImpulseAffectedLists go first. This reads
      // nodes[p]->numImpulses, so it must run before the nodes are deleted below.
      for (int p = 0; p < numNodes; p++) {
        if (action->impulseWorkerIndices[p] != nullptr) {
          for (int j = 0; j < nodes[p]->numImpulses; j++)
            delete[] action->impulseWorkerIndices[p][j];
          delete[] action->impulseWorkerIndices[p];
        }
        delete[] action->impulseWorkerCounts[p];
      }
      action->DeallocatePVImpulseDS();
      action->impulseSets = nullptr;
      action->impulseWorkerIndices = nullptr;
      action->impulseWorkerCounts = nullptr;
    }
  }

  // These arrays were made in CreateAffectedLists and are freed before the nodes that hold them.
  for (int p = 0; p < numNodes; p++) {
    delete[] nodes[p]->affectingActions;
    nodes[p]->affectingActions = nullptr;
    nodes[p]->numAffectingActions = 0;
  }
  delete[] rewardActions;
  rewardActions = nullptr;
  delete[] rewardActionSets;
  rewardActionSets = nullptr;
  numRewardActions = 0;

  // activeNodes is cleared before the nodes are deleted, so it keeps no pointers to freed nodes.
  activeNodes.clear();
  for (int p = 0; p < numNodes; p++)
    delete nodes[p];
  delete[] nodes;
  nodes = nullptr;
  numNodes = 0;

  // The top model goes last, after every table hung on its actions has been released.
  delete topModel;
  topModel = nullptr;
  // The arrays were the top model's; they went with it.
  topActions = nullptr;
  actions = nullptr;
  groups = nullptr;
  NumActions = 0;
  NumGroups = 0;
  lastFiredAction = &noAction;
}

// ---------------------------------------------------------------- state

void PVModel::listModels(const char* name, List<BaseModelClass>* list)
{
  topModel->listModels(name, list);
}

void PVModel::CurrentState(void* buffer)
{
  // The buffer must hold StateSize() bytes: the top model's state, then the action index when the
  // index is on.
  topModel->CurrentState(buffer);
  if (stateIndexOn == 1)
    GetPVState(buffer);
}

void PVModel::listActions(List<BaseActionClass>* list)
{
  for (int i = 0; i < NumActions; i++)
    list->append(topActions[i]);
}

void PVModel::listGroups(List<BaseGroupClass>* list)
{
  for (int i = 0; i < NumGroups; i++)
    list->append(groups[i]);
}

void PVModel::SetState(void* buffer)
{
  topModel->SetState(buffer);
}

int PVModel::StateSize()
{
  // Set by CreatePVStateIndex, and 0 until Initialize has run.
  return stateSize;
}

int PVModel::CompareState(void* a, void* b)
{
  // States match only if their top-model parts match and, with the index on, their index bytes
  // match too, so equal model states reached by different actions differ.
  int equal = topModel->CompareState(a, b);
  if (equal && stateIndexOn == 1 && stateIndexBytes > 0)
    equal = std::memcmp(static_cast<char*>(a) + stateIndexOffset,
                        static_cast<char*>(b) + stateIndexOffset, stateIndexBytes)
            == 0;
  return equal;
}

void PVModel::listActions(const char* name, List<BaseActionClass>* list)
{
  topModel->listActions(name, list);
}

void PVModel::listSVs(const char* modelName, const char* svName, List<BaseStateVariableClass>* svs,
                      List<BaseModelClass>* models)
{
  topModel->listSVs(modelName, svName, svs, models);
}

void PVModel::printState(std::ostream* out)
{
  topModel->printState(out);
}

// ---------------------------------------------------------------- state by state

void PVModel::FireAction(void* state, BaseActionClass* action)
{
  // Unlike the other FireAction, this records the given action even when Fire returns null, before
  // the nodes take their rewards and the state is written.
  action->Fire();
  lastFiredAction = action;
  for (PerformanceVariableNode* node : activeNodes)
    node->CurrentReward(action);
  CurrentState(state);
}

void PVModel::PutPVState(void* state)
{
  // Without an index, the buffer holds no last action, so nodes see noAction and their impulse
  // sums are cleared.
  if (stateIndexOn == 0) {
    for (PerformanceVariableNode* node : activeNodes) {
      node->CurrentReward(&noAction);
      node->impulseSum = 0.0;
    }
    return;
  }
  // With the index on, the action stored in the buffer is restored before the nodes evaluate it.
  lastFiredAction = ActionForIndex(StateIndexLookup(state));
  for (PerformanceVariableNode* node : activeNodes)
    node->CurrentReward(lastFiredAction);
}

void PVModel::AgeAction(char* state, BaseActionClass* /*ignored*/)
{
  // Index 0, or having no index bytes, maps to noAction.
  int index = (stateIndexOn == 1 && stateIndexBytes > 0) ? StateIndexLookup(state) : 0;
  lastFiredAction = ActionForIndex(index);
  for (PerformanceVariableNode* node : activeNodes)
    node->CurrentReward(lastFiredAction);
}

// The index is the 1-based position of the action in stateIndexActions
// (0 for noAction or an action not found), little-endian in stateIndexBytes
// bytes after the top model's state.
int PVModel::IndexOfAction(BaseActionClass* action)
{
  // A linear search; an action listed twice gets its first position.
  for (int i = 0; i < stateIndexCount; i++)
    if (stateIndexActions[i] == action)
      return i + 1;
  return 0;
}

BaseActionClass* PVModel::ActionForIndex(int index)
{
  // Any index outside 1 .. stateIndexCount, including 0, yields noAction.
  if (index <= 0 || index > stateIndexCount || stateIndexActions == nullptr)
    return &noAction;
  return stateIndexActions[index - 1];
}

void PVModel::GetPVState(void* state)
{
  if (stateIndexOn != 1)
    return;
  unsigned int index = static_cast<unsigned int>(IndexOfAction(lastFiredAction));
  unsigned char* at = static_cast<unsigned char*>(state) + stateIndexOffset;
  // The index is written low byte first: 300 in 2 bytes is written as 0x2C, then 0x01.
  for (int b = 0; b < stateIndexBytes; b++)
    at[b] = static_cast<unsigned char>((index >> (8 * b)) & 0xFFu);
}

int PVModel::StateIndexLookup(void* state)
{
  const unsigned char* at = static_cast<const unsigned char*>(state) + stateIndexOffset;
  unsigned int index = 0;
  // Reverses GetPVState: the bytes 0x2C, 0x01 give 300.
  for (int b = 0; b < stateIndexBytes; b++)
    index |= static_cast<unsigned int>(at[b]) << (8 * b);
  return static_cast<int>(index);
}

// 100 actions need 1 byte and 300 need 2, since 300 is not below 0xFF but is below 0xFFFF.
int PVModel::BytesFor(int count)
{
  // Room for the indexes 0 .. count.
  if (count < 0xFF)
    return 1;
  if (count < 0xFFFF)
    return 2;
  if (count < 0xFFFFFF)
    return 3;
  return 4;
}

void PVModel::CreatePVStateIndex()
{
  // An index is built only if stateIndexOn is already 1 here; otherwise stateIndexBytes keeps its
  // earlier value, which is 0 from the constructor.
  if (stateIndexOn == 1) {
    stateIndexCount = NumActions;
    // The index of top action i is i + 1.
    stateIndexActions = topActions;
    stateIndexBytes = BytesFor(stateIndexCount);
  }
  // The index bytes follow right after the top model's state.
  stateIndexOffset = topModel->StateSize();
  stateSize = stateIndexOffset + stateIndexBytes;
}

// ---------------------------------------------------------------- description file

void PVModel::WritePVTypeFile(const char* fileName)
{
  std::ofstream out(fileName, std::ios::out | std::ios::trunc);
  // A file that cannot be opened is skipped without any report.
  if (!out.is_open())
    return;
  out << "Version:1"
      << "\n";
  out << "NumPV:" << numNodes << "\n";
  // Each node writes its name, reward type and time count, then one Start line and one Stop line
  // per time point; a null name is written as empty.
  for (int p = 0; p < numNodes; p++) {
    PerformanceVariableNode* node = nodes[p];
    out << "Name:" << (node->name != nullptr ? node->name : "") << "\n";
    out << "Type:" << static_cast<int>(node->rewardType) << "\n";
    out << "NumTimes:" << node->numTimePoints << "\n";
    for (int i = 0; i < node->numTimePoints; i++) {
      out << "Start:" << node->startTimes[i] << "\n";
      out << "Stop:" << node->stopTimes[i] << "\n";
    }
  }
}
