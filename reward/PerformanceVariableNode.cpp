/*
 * Keeps one reward variable's dependency records, builds its workers, and folds their values into
 * per-batch sums. Set-up runs in two halves. First the concrete node's constructor calls
 * Initialize and the Add methods, which record model, variable and impulse dependencies in arrays
 * that grow by doubling. Then the reward model calls FixReferences, CreateModelGroupList,
 * FixWorkerList and the impulse builders, which count the instances of each named model under the
 * top model and give every worker one instance per dependency. At run time Accumulate and
 * EndAccumulate move state from 0 through 1 to 2, TotalAccumulation adds the batch's totals once,
 * and Reset returns the node to 0.
 */
#include "reward/PerformanceVariableNode.h"

#include <cstdlib>
#include <cstring>
#include <iostream>

#include "BaseClasses/BaseActionClass.h"
#include "BaseClasses/BaseGroupClass.h"
#include "BaseClasses/BaseModelClass.h"
#include "BaseClasses/CopyText.h"
#include "BaseClasses/List.h"

// Starts at 0; each Initialize takes the current value as the node's id and advances it, so ids
// follow the order of initialization.
int PerformanceVariableNode::the_id = 0;

namespace {

// Capacity for `needed` entries when `capacity` is too small.
int grownCapacity(int capacity, int needed)
{
  // Doubles from the old capacity, or from 1 when it is 0, until needed fits: capacity 0 and
  // needed 3 give 1, 2, then 4.
  int c = capacity > 0 ? capacity : 1;
  while (c < needed)
    c *= 2;
  return c;
}

// Replaces array with one of newCapacity entries, keeping the first used entries and setting the
// rest to fill; the old array is freed, so pointers into it go stale.
template <class T>
void growPlainArray(T*& array, int used, int newCapacity, T fill)
{
  T* fresh = new T[newCapacity];
  for (int i = 0; i < newCapacity; i++)
    fresh[i] = i < used ? array[i] : fill;
  delete[] array;
  array = fresh;
}

// Whether a frozen or unfrozen set holds v.
bool setHolds(const FastSet& set, int v)
{
  // An unfrozen set answers through its own lookup; a frozen set keeps vec_size ints at rep,
  // searched here by halving, which relies on them being in ascending order.
  if (!set.is_vec_rep)
    return set.find(v);
  const int* a = static_cast<const int*>(set.rep);
  int lo = 0;
  int hi = set.vec_size - 1;
  while (lo <= hi) {
    // Taking the half of hi - lo keeps lo + hi from overflowing.
    int mid = lo + (hi - lo) / 2;
    if (a[mid] == v)
      return true;
    if (a[mid] < v)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  return false;
}

}  // namespace

// Every pointer starts null and every count at zero, so the destructor and the Add methods work on
// a node that set-up never reached; start and stop stay -1 until Initialize picks the time point.
PerformanceVariableNode::PerformanceVariableNode()
  : topModelSlot(nullptr), name(nullptr), sum(0.0), sumOfSquares(0.0), start(-1.0), stop(-1.0),
    numTimePoints(0), startTimes(nullptr), stopTimes(nullptr), impulseSum(0.0),
    impulseSumOfSquares(0.0), intervalLength(0.0), steadyState(0), rewardType(InstantOfTimeReward),
    state(0), id(-1), affectingActions(nullptr), numAffectingActions(0), modelGroups(nullptr),
    numWorkers(0), workers(nullptr), varDependencies(nullptr), numVarDependencies(0),
    numImpulses(0), impulseDependencyCounts(nullptr), numImpulseWorkers(nullptr),
    impulseOwnInstances(nullptr), impulses(nullptr), impulseWorkers(nullptr),
    impulseActions(nullptr), impulseModelDependencies(nullptr), impulseModelGroups(nullptr),
    modelDependencies(nullptr), numModelDependencies(0), varDependencyCapacity(0),
    modelDependencyCapacity(0), impulseCapacity(0), impulseDependencyCapacity(nullptr), top(nullptr)
{
}

// Frees the arrays the node allocated and the model-name texts it copied; the worker objects, the
// impulse definitions and the inner impulse worker arrays are not deleted here.
PerformanceVariableNode::~PerformanceVariableNode()
{
  delete[] name;
  delete[] startTimes;
  delete[] stopTimes;
  delete[] varDependencies;
  for (int d = 0; d < numModelDependencies; d++)
    delete[] modelDependencies[d];
  delete[] modelDependencies;
  delete[] modelGroups;
  delete[] workers;
  // Only the first impulseDependencyCounts[k] names of an impulse were stored, so only those are
  // freed; an impulse whose name list was never allocated is passed over.
  for (int k = 0; k < numImpulses; k++) {
    if (impulseModelDependencies != nullptr && impulseModelDependencies[k] != nullptr) {
      for (int d = 0; d < impulseDependencyCounts[k]; d++)
        delete[] impulseModelDependencies[k][d];
      delete[] impulseModelDependencies[k];
    }
    if (impulseModelGroups != nullptr)
      delete[] impulseModelGroups[k];
  }
  delete[] impulseModelDependencies;
  delete[] impulseModelGroups;
  delete[] impulseDependencyCounts;
  delete[] impulseDependencyCapacity;
  delete[] numImpulseWorkers;
  delete[] impulseOwnInstances;
  delete[] impulses;
  delete[] impulseWorkers;
  delete[] impulseActions;
}

// ---------------------------------------------------------------- set-up

void PerformanceVariableNode::Initialize(const char* text, RewardType type, int numTimes,
                                         double* starts, double* stops, int timeIndex,
                                         int maxImpulses, int maxModelDependencies,
                                         int maxVarDependencies)
{
  // The actions' per-node tables are indexed by this id, so it must match the node's position in
  // the reward model's list.
  id = the_id;
  the_id = the_id + 1;
  rewardType = type;
  InitializeTimeArrays(numTimes, starts, stops);
  // timeIndex must lie in 0..numTimes-1; it chooses this node's window from the copied arrays, and
  // intervalLength keeps the window's length for the steady-state shift in Reset.
  start = startTimes[timeIndex];
  stop = stopTimes[timeIndex];
  intervalLength = stop - start;
  delete[] name;
  name = copyText(text);

  // A capacity of 0 leaves the record unallocated; the Add methods allocate it on first use, since
  // grownCapacity treats 0 as 1.
  if (maxVarDependencies != 0) {
    varDependencies = new VarModelPairClass[maxVarDependencies];
    varDependencyCapacity = maxVarDependencies;
  }
  if (maxModelDependencies != 0) {
    modelDependencies = new char*[maxModelDependencies]();
    modelDependencyCapacity = maxModelDependencies;
  }
  if (maxImpulses != 0)
    GrowImpulses(maxImpulses);
}

// Copies n starts and stops, so the caller keeps its own arrays; earlier copies are freed first.
void PerformanceVariableNode::InitializeTimeArrays(int n, double* starts, double* stops)
{
  numTimePoints = n;
  delete[] startTimes;
  delete[] stopTimes;
  startTimes = new double[n];
  stopTimes = new double[n];
  for (int i = 0; i < n; i++) {
    startTimes[i] = starts[i];
    stopTimes[i] = stops[i];
  }
}

void PerformanceVariableNode::AddVariableDependency(const char* varName, const char* modelName)
{
  // Grows to the next doubling when full: with 2 records at capacity 2, the third record first
  // raises the capacity to 4.
  if (numVarDependencies >= varDependencyCapacity) {
    int capacity = grownCapacity(varDependencyCapacity, numVarDependencies + 1);
    VarModelPairClass* fresh = new VarModelPairClass[capacity];
    for (int i = 0; i < numVarDependencies; i++) {
      // Hand the owned texts over to the new records.
      fresh[i].varName = varDependencies[i].varName;
      fresh[i].modelName = varDependencies[i].modelName;
      varDependencies[i].varName = nullptr;
      varDependencies[i].modelName = nullptr;
    }
    delete[] varDependencies;
    varDependencies = fresh;
    varDependencyCapacity = capacity;
  }
  // Each variable also records its model once: two variables of the same model leave one model
  // dependency, and so one worker dimension.
  varDependencies[numVarDependencies].SetPair(varName, modelName);
  numVarDependencies++;
  AddModelDependency(modelName);
}

void PerformanceVariableNode::AddModelDependency(const char* modelName)
{
  // Names are compared by text, so a repeated model adds nothing; a new one is stored as the
  // node's own copy.
  if (IsDependentOnModel(modelName))
    return;
  if (numModelDependencies >= modelDependencyCapacity) {
    int capacity = grownCapacity(modelDependencyCapacity, numModelDependencies + 1);
    growPlainArray<char*>(modelDependencies, numModelDependencies, capacity, nullptr);
    modelDependencyCapacity = capacity;
  }
  modelDependencies[numModelDependencies++] = copyText(modelName);
}

// Grows every per-impulse array to one capacity so that index k means the same impulse in each;
// slots past numImpulses start null or zero.
void PerformanceVariableNode::GrowImpulses(int needed)
{
  if (needed <= impulseCapacity)
    return;
  int capacity = grownCapacity(impulseCapacity, needed);
  int used = numImpulses;
  growPlainArray<ImpulseNodeClass*>(impulses, used, capacity, nullptr);
  growPlainArray<ImpulseNodeClass**>(impulseWorkers, used, capacity, nullptr);
  growPlainArray<int>(numImpulseWorkers, used, capacity, 0);
  growPlainArray<char**>(impulseModelDependencies, used, capacity, nullptr);
  growPlainArray<int>(impulseDependencyCounts, used, capacity, 0);
  growPlainArray<int>(impulseDependencyCapacity, used, capacity, 0);
  growPlainArray<int>(impulseOwnInstances, used, capacity, 0);
  growPlainArray<ModelGroupClass*>(impulseModelGroups, used, capacity, nullptr);
  // The action-model records are moved by pointer, as in AddVariableDependency, rather than having
  // their texts copied again.
  ActionModelPairClass* fresh = new ActionModelPairClass[capacity];
  for (int i = 0; i < used; i++) {
    fresh[i].actionName = impulseActions[i].actionName;
    fresh[i].modelName = impulseActions[i].modelName;
    impulseActions[i].actionName = nullptr;
    impulseActions[i].modelName = nullptr;
  }
  delete[] impulseActions;
  impulseActions = fresh;
  impulseCapacity = capacity;
}

void PerformanceVariableNode::AppendImpulseModelName(int k, const char* modelName)
{
  // Each impulse has its own name list and capacity; a list left null by AddImpulse is grown from
  // 0, that is, to 1 entry.
  int used = impulseDependencyCounts[k];
  if (used >= impulseDependencyCapacity[k]) {
    int capacity = grownCapacity(impulseDependencyCapacity[k], used + 1);
    growPlainArray<char*>(impulseModelDependencies[k], used, capacity, nullptr);
    impulseDependencyCapacity[k] = capacity;
  }
  impulseModelDependencies[k][used] = copyText(modelName);
  impulseDependencyCounts[k] = used + 1;
}

void PerformanceVariableNode::AddImpulse(const char* actionName, const char* modelName,
                                         ImpulseNodeClass* impulse)
{
  // Impulses are matched by pointer; an unknown one is appended, with its name list presized to
  // the definition's numDependencies.
  int k = GetImpulseNumber(impulse);
  if (k < 0) {
    GrowImpulses(numImpulses + 1);
    k = numImpulses;
    impulses[k] = impulse;
    if (impulse->numDependencies > 0) {
      impulseModelDependencies[k] = new char*[impulse->numDependencies]();
      impulseDependencyCapacity[k] = impulse->numDependencies;
    }
    numImpulses++;
  }
  // Calling again with a known impulse overwrites its action and model pair; the action's own
  // model is then added to the impulse's dependencies unless it is already listed.
  impulseActions[k].SetPair(actionName, modelName);
  AddImpulseModelDependency(modelName, impulse);
}

void PerformanceVariableNode::AddImpulseActionDependency(const char* actionName,
                                                         const char* modelName, int k)
{
  impulseActions[k].SetPair(actionName, modelName);
}

void PerformanceVariableNode::AddImpulseModelDependency(const char* modelName,
                                                        ImpulseNodeClass* impulse)
{
  // Only impulses already added through AddImpulse are accepted; any other ends the process with
  // exit status 1.
  int k = GetImpulseNumber(impulse);
  if (k < 0) {
    std::cerr << "Model Dependency requested on undefined impulse."
              << "  Check code generator.  Error code GP0001.\n";
    std::cerr.flush();
    // A generator fault: the run cannot be trusted, and must not look successful.
    std::exit(1);
  }
  if (IsDependentOnImpulseModel(modelName, k))
    return;
  AppendImpulseModelName(k, modelName);
}

// Unlike the pointer overload, this one neither checks that k is an added impulse nor skips a name
// already listed.
void PerformanceVariableNode::AddImpulseModelDependency(const char* modelName, int k)
{
  AppendImpulseModelName(k, modelName);
}

// Counts the instances of the named model that the top model lists, so FixReferences must have set
// top first.
int PerformanceVariableNode::CountModels(const char* modelName) const
{
  List<BaseModelClass> list;
  top->listModels(modelName, &list);
  return list.getNumItems();
}

void PerformanceVariableNode::FixReferences(BaseModelClass* topModel)
{
  // Stores the top model, also in the concrete node's own member when it registered one, then
  // sizes the workers array, which stays all null until CreateWorkerList fills it.
  top = topModel;
  if (topModelSlot != nullptr)
    *topModelSlot = topModel;
  numWorkers = GetNumberOfWorkers();
  GetNumberOfImpulseWorkers();
  delete[] workers;
  workers = new PerformanceVariableWorker*[numWorkers]();
}

int PerformanceVariableNode::GetNumberOfWorkers()
{
  // Multiplies the instance counts of the dependencies: models with 3 and 2 instances give 6
  // workers. With no dependency the count is 0, and a model without instances also makes it 0.
  int count = numModelDependencies > 0 ? 1 : 0;
  for (int d = 0; d < numModelDependencies; d++)
    count *= CountModels(modelDependencies[d]);
  numWorkers = count;
  return count;
}

void PerformanceVariableNode::GetNumberOfImpulseWorkers()
{
  for (int k = 0; k < numImpulses; k++) {
    // The count is the product over the impulse's dependencies, times the own model's instances
    // unless that model is already listed. An own model of 3 listed beside a model of 2 gives 3·2
    // = 6; left unlisted, it gives 2 and then ·3 below. With no own model the count is 0.
    int count = 1;
    for (int d = 0; d < impulseDependencyCounts[k]; d++)
      count *= CountModels(impulseModelDependencies[k][d]);
    const char* ownModel = impulseActions[k].modelName;
    impulseOwnInstances[k] = ownModel != nullptr ? CountModels(ownModel) : 0;
    if (ownModel == nullptr || !IsDependentOnImpulseModel(ownModel, k))
      count *= impulseOwnInstances[k];
    numImpulseWorkers[k] = count;
  }
}

void PerformanceVariableNode::ReportMissingModel(const char* modelName, int count) const
{
  std::cerr << "Number of " << modelName << "'s was " << count << ".  Model cannot be created.\n";
  std::cerr.flush();
  if (top != nullptr && top->name != nullptr)
    std::cerr << "Model Name was: " << top->name << "\n";
  else
    std::cerr << "Model Name was: NULL\n";
  std::cerr.flush();
  // The reward variable cannot be evaluated: a failed set-up, not a success.
  std::exit(1);
}

void PerformanceVariableNode::CreateModelGroupList()
{
  delete[] modelGroups;
  // Each worker gets a group with one model slot per dependency, filled below by mixed-radix
  // counting over the instance lists.
  modelGroups = new ModelGroupClass[numWorkers];
  for (int h = 0; h < numWorkers; h++)
    modelGroups[h].CreateModelList(numModelDependencies);

  // stride shrinks by each dependency's instance count. With 6 workers, A of 3 and B of 2, A gets
  // stride 2 (A0 A0 A1 A1 A2 A2) and B stride 1 (B0 B1 B0 B1 B0 B1), so every worker holds a
  // distinct pair.
  int stride = numWorkers;
  for (int d = 0; d < numModelDependencies; d++) {
    List<BaseModelClass> list;
    top->listModels(modelDependencies[d], &list);
    int size = list.getNumItems();
    // A dependency without instances cannot be given to any worker, so set-up ends the process
    // here.
    if (size == 0)
      ReportMissingModel(modelDependencies[d], size);
    stride = stride / size;
    int j = -1;
    BaseModelClass* current = nullptr;
    for (int h = 0; h < numWorkers; h++) {
      // The first dependency varies slowest: each instance holds for a run
      // of `stride` consecutive workers.
      if (stride == 0 || h % stride == 0) {
        j = j + 1;
        // Wrapping to instance 0 lets later dependencies cycle through their list once per run of
        // the earlier ones.
        if (j == size)
          j = 0;
        current = list.getItem(j);
      }
      modelGroups[h].models[d] = current;
    }
  }
}

void PerformanceVariableNode::FixWorkerList()
{
  // Runs after CreateWorkerList, skipping any worker it left null; only as many model slots are
  // written as both the worker and its group have.
  for (int i = 0; i < numWorkers; i++) {
    PerformanceVariableWorker* w = workers[i];
    if (w == nullptr)
      continue;
    w->start = start;
    w->stop = stop;
    w->DefineName(name, i);
    w->nodeId = id;
    w->SetPerformanceVariableNodePtr(this);
    for (int d = 0; d < numModelDependencies && d < w->numModelSlots; d++)
      *(w->modelSlots[d]) = modelGroups[i].models[d];
  }
}

void PerformanceVariableNode::AddPVWorkersToAction(BaseActionClass* action, BaseModelClass* model)
{
  // Records, under this node's id, the index of every worker whose group includes model; the
  // groups must already exist from CreateModelGroupList.
  for (int i = 0; i < numWorkers; i++)
    if (modelGroups[i].IsDependentOnModel(model))
      action->rateWorkerSets[id].insert(i);
}

void PerformanceVariableNode::CreateImpulseModelGroupList()
{
  for (int k = 0; k < numImpulses; k++) {
    int count = numImpulseWorkers[k];
    int deps = impulseDependencyCounts[k];
    // Groups are rebuilt for each impulse, even one without workers, so repeating this call leaves
    // no stale groups.
    delete[] impulseModelGroups[k];
    impulseModelGroups[k] = new ModelGroupClass[count];
    for (int j = 0; j < count; j++)
      impulseModelGroups[k][j].CreateModelList(deps);
    if (count == 0)
      continue;

    const char* ownModel = impulseActions[k].modelName;
    int ownCount = impulseOwnInstances[k];
    List<BaseModelClass> ownList;
    if (ownModel != nullptr)
      top->listModels(ownModel, &ownList);

    // Workers come in blocks, one per instance of the impulse's own model;
    // inside a block the other dependencies enumerate their combinations
    // with the first dependency varying slowest.
    for (int m = 0; m < ownCount; m++) {
      // Block m covers workers first..last-1: 6 workers over 3 own instances give 0-1, 2-3 and
      // 4-5.
      int first = count * m / ownCount;
      int last = count * (m + 1) / ownCount;
      int stride = last - first;
      for (int d = 0; d < deps; d++) {
        const char* depName = impulseModelDependencies[k][d];
        // The own model's slot holds instance m across the whole block and does not divide stride,
        // because the block already stands for it.
        if (ownModel != nullptr && std::strcmp(depName, ownModel) == 0) {
          for (int j = first; j < last; j++)
            impulseModelGroups[k][j].models[d] = ownList.getItem(m);
          continue;
        }
        List<BaseModelClass> list;
        top->listModels(depName, &list);
        int size = list.getNumItems();
        if (size == 0)
          ReportMissingModel(depName, size);
        // The other dependencies divide the block's length in turn, as in CreateModelGroupList: a
        // block of 2 with a model of 2 instances gives stride 1, instances 0 then 1.
        stride = stride / size;
        for (int j = first; j < last; j++) {
          int pos = j - first;
          // Once stride reaches 0, positions cycle through the list one by one.
          int which = stride > 0 ? (pos / stride) % size : pos % size;
          impulseModelGroups[k][j].models[d] = list.getItem(which);
        }
      }
    }
  }
}

void PerformanceVariableNode::CreateImpulseWorkerLists()
{
  // Must follow GetNumberOfImpulseWorkers, whose counts size these arrays.
  for (int k = 0; k < numImpulses; k++)
    impulseWorkers[k] = impulses[k]->CreateWorkers(numImpulseWorkers[k]);
}

void PerformanceVariableNode::FixImpulseWorkerLists()
{
  for (int k = 0; k < numImpulses; k++) {
    int count = numImpulseWorkers[k];
    int ownCount = impulseOwnInstances[k];
    if (impulseWorkers[k] == nullptr)
      continue;
    List<BaseModelClass> ownList;
    if (impulseActions[k].modelName != nullptr)
      top->listModels(impulseActions[k].modelName, &ownList);
    // Gives every worker in block m the own model's instance m, using the same block bounds as
    // CreateImpulseModelGroupList; j <= last - 1 is the same bound as j < last.
    for (int m = 0; m < ownCount && m < ownList.getNumItems(); m++)
      for (int j = count * m / ownCount; j <= count * (m + 1) / ownCount - 1; j++)
        impulseWorkers[k][j]->model = ownList.getItem(m);
    for (int j = 0; j < count; j++) {
      ImpulseNodeClass* w = impulseWorkers[k][j];
      w->start = start;
      w->stop = stop;
      w->nodeId = id;
      w->DefineName(name, k, j);
      // Workers without model slots receive only the window, id and name.
      if (w->modelSlots == nullptr)
        continue;
      ModelGroupClass& group = impulseModelGroups[k][j];
      for (int d = 0; d < group.numModels && d < w->numDependencies; d++)
        *(w->modelSlots[d]) = group.models[d];
    }
  }
}

// ---------------------------------------------------------------- run time

void PerformanceVariableNode::CommonAccumulate(double now, double lastChange,
                                               BaseActionClass* action)
{
  // S is the workers' summed value. Only non-instant rewards add it here, weighted by the first
  // worker's weight: S = 3 with weight 0.5 adds 1.5 to sum and 4.5 to sumOfSquares.
  if (numWorkers > 0 && workers != nullptr) {
    double S = 0.0;
    for (int i = 0; i < numWorkers; i++) {
      workers[i]->Accumulate(now, lastChange);
      S += workers[i]->value;
    }
    if (rewardType != InstantOfTimeReward) {
      double w = workers[0]->weight;
      sum += w * S;
      sumOfSquares += S * S * w;
    }
  }
  if (action == nullptr)
    return;
  // Only the impulse workers listed for this action under the node's id are told: impulseSets[id]
  // gives the impulse numbers, and the count and index tables give which of their workers.
  if (ImpulseAffectedBy(action)) {
    FastSet& set = action->impulseSets[id];
    int n = set.size();
    for (int i = 0; i < n; i++) {
      int k = set[i];
      int c = action->impulseWorkerCounts[id][k];
      int* indexes = action->impulseWorkerIndices[id][k];
      for (int j = 0; j < c; j++)
        impulseWorkers[k][indexes[j]]->Accumulate(now, lastChange);
    }
  }
  // For a synchronized action the whole pass is repeated for each member action, so the members'
  // impulses are reached too.
  if (action->isSync()) {
    BaseGroupClass* group = action->asGroup();
    if (group != nullptr)
      for (int i = 0; i < group->memberCount; i++)
        CommonAccumulate(now, lastChange, group->members[i]);
  }
}

void PerformanceVariableNode::Accumulate(double now, double lastChange, BaseActionClass* lastFired)
{
  // Passes over a finished node and one whose window has not begun; a null lastFired accumulates
  // only the workers.
  if (!accumulatesAt(now))
    return;
  CommonAccumulate(now, lastChange, lastFired);
  UpdateAccumulate(now);
}

void PerformanceVariableNode::UpdateAccumulate(double now)
{
  // Past stop the node finishes and totals once; accumulatesAt then fails, so later firings leave
  // it alone until Reset.
  if (now > stop) {
    state = 2;
    TotalAccumulation();
  } else {
    state = 1;
  }
}

void PerformanceVariableNode::EndAccumulate(double now, double lastChange,
                                            BaseActionClass* lastFired)
{
  // A finished node keeps its totals; otherwise the batch end brings a last accumulation and every
  // impulse worker's EndAccumulate.
  if (state == 2)
    return;
  CommonAccumulate(now, lastChange, lastFired);
  for (int k = 0; k < numImpulses; k++)
    if (impulseWorkers[k] != nullptr)
      for (int j = 0; j < numImpulseWorkers[k]; j++)
        impulseWorkers[k][j]->EndAccumulate(now);
  // One time unit of slack: a stop just beyond the end time completes too.
  if (now + 1.0 > stop) {
    // With stop 10, now 9.5 finishes the node (10.5 > 10), while now 8 leaves it at state 1 with
    // no total.
    state = 2;
    TotalAccumulation();
  } else {
    state = 1;
  }
}

void PerformanceVariableNode::TotalAccumulation()
{
  // An instant-of-time reward is counted once here, from the workers' values at completion,
  // weighted as in CommonAccumulate.
  if (rewardType == InstantOfTimeReward && numWorkers > 0 && workers != nullptr) {
    double S = 0.0;
    for (int i = 0; i < numWorkers; i++)
      S += workers[i]->value;
    double w = workers[0]->weight;
    sum += w * S;
    sumOfSquares += S * S * w;
  }
  // The impulse totals are recomputed over all impulse workers, not only the last action's; each
  // worker adds its own square, so values 1 and 2 add 3 to sum and 5 to sumOfSquares.
  impulseSum = 0.0;
  impulseSumOfSquares = 0.0;
  for (int k = 0; k < numImpulses; k++)
    if (impulseWorkers[k] != nullptr)
      for (int j = 0; j < numImpulseWorkers[k]; j++) {
        double v = impulseWorkers[k][j]->value;
        impulseSum += v;
        impulseSumOfSquares += v * v;
      }
  sum += impulseSum;
  sumOfSquares += impulseSumOfSquares;
}

void PerformanceVariableNode::Reset()
{
  // Clears the batch totals and every worker; the window stays the same outside steady state.
  state = 0;
  sum = 0.0;
  sumOfSquares = 0.0;
  if (workers != nullptr)
    for (int i = 0; i < numWorkers; i++)
      if (workers[i] != nullptr)
        workers[i]->Reset();
  impulseSum = 0.0;
  impulseSumOfSquares = 0.0;
  for (int k = 0; k < numImpulses; k++)
    if (impulseWorkers[k] != nullptr)
      for (int j = 0; j < numImpulseWorkers[k]; j++)
        impulseWorkers[k][j]->ResetImpulse();
  if (steadyState == 1) {
    // The next window of the same length follows without a gap.
    start = stop;
    // A window 0..10 becomes 10..20, then 20..30 after the next reset.
    stop = stop + intervalLength;
  }
}

void PerformanceVariableNode::CurrentReward(BaseActionClass* action)
{
  // Replaces sum and sumOfSquares with the workers' current rewards, adding each worker's own
  // square rather than the square of the total; the impulse part goes only to impulseSum and
  // impulseSumOfSquares.
  sum = 0.0;
  sumOfSquares = 0.0;
  if (workers != nullptr)
    for (int i = 0; i < numWorkers; i++) {
      workers[i]->CurrentReward();
      sum += workers[i]->value;
      sumOfSquares += workers[i]->square;
    }
  impulseSum = 0.0;
  impulseSumOfSquares = 0.0;
  if (action != nullptr && ImpulseAffectedBy(action)) {
    FastSet& set = action->impulseSets[id];
    int n = set.size();
    for (int i = 0; i < n; i++) {
      int k = set[i];
      int c = action->impulseWorkerCounts[id][k];
      // An impulse of the action with no listed worker is passed over.
      if (c <= 0)
        continue;
      int* indexes = action->impulseWorkerIndices[id][k];
      for (int j = 0; j < c; j++) {
        ImpulseNodeClass* w = impulseWorkers[k][indexes[j]];
        w->CurrentReward();
        impulseSum += w->value;
        impulseSumOfSquares += w->square;
      }
    }
  }
}

void PerformanceVariableNode::UpdateDependencies()
{
  // Only a node outside steady state marks its affecting actions. When an action's count of
  // finished nodes reaches the size of its AffectedNodes, that set is emptied; the count itself is
  // not reset here.
  if (steadyState != 0)
    return;
  for (int i = 0; i < numAffectingActions; i++) {
    BaseActionClass* a = affectingActions[i];
    a->finishedNodeCount += 1;
    if (a->finishedNodeCount == a->AffectedNodes.size())
      a->AffectedNodes.clear();
  }
}

// ---------------------------------------------------------------- queries

bool PerformanceVariableNode::IsDependentOnModel(const char* modelName) const
{
  // Compares by text in the order of adding; with no model dependency the answer is false.
  for (int d = 0; d < numModelDependencies; d++)
    if (std::strcmp(modelDependencies[d], modelName) == 0)
      return true;
  return false;
}

bool PerformanceVariableNode::IsDependentOnImpulseModel(const char* modelName, int k) const
{
  // An impulse without a name list depends on nothing; k is not range-checked.
  if (impulseModelDependencies == nullptr || impulseModelDependencies[k] == nullptr)
    return false;
  for (int d = 0; d < impulseDependencyCounts[k]; d++)
    if (std::strcmp(impulseModelDependencies[k][d], modelName) == 0)
      return true;
  return false;
}

int PerformanceVariableNode::GetImpulseNumber(ImpulseNodeClass* impulse) const
{
  // Matches by pointer identity; -1 means the impulse was never added.
  for (int k = 0; k < numImpulses; k++)
    if (impulses[k] == impulse)
      return k;
  return -1;
}

bool PerformanceVariableNode::ImpulseAffectedBy(BaseActionClass* action) const
{
  if (action == nullptr)
    return false;
  // True when the node's id is in the action's impulse-reward set or, for a synchronized action,
  // in that of any member, searched recursively.
  if (setHolds(action->AffectedNodesByImpulseReward, id))
    return true;
  if (action->isSync()) {
    BaseGroupClass* group = action->asGroup();
    if (group != nullptr)
      for (int i = 0; i < group->memberCount; i++)
        if (ImpulseAffectedBy(group->members[i]))
          return true;
  }
  return false;
}

void PerformanceVariableNode::DefineName(const char* text)
{
  // Workers are numbered by their index and impulse workers by impulse and index, as in
  // FixWorkerList and FixImpulseWorkerLists.
  if (workers != nullptr)
    for (int i = 0; i < numWorkers; i++)
      if (workers[i] != nullptr)
        workers[i]->DefineName(text, i);
  for (int k = 0; k < numImpulses; k++)
    if (impulseWorkers[k] != nullptr)
      for (int j = 0; j < numImpulseWorkers[k]; j++)
        impulseWorkers[k][j]->DefineName(text, k, j);
}
