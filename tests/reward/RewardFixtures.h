/*
 * Builds models, nodes and workers that stand in for generated code in the reward tests. Cell and
 * Composed answer the lookups by name (listModels, listSVs, listActions), which is how a node's
 * dependencies are resolved against a top model. Node points the base's topModelSlot at its own
 * model field and fills the base's worker array with Workers. Each Worker's modelSlots point into
 * its models vector, so the model pointers the node writes through those slots are what
 * Reward_Function reads. Impulse and RewardModel do the same for impulse rewards and for the whole
 * reward model, with RewardModel taking its nodes from a test-supplied factory.
 */
#ifndef ZILVEX_TESTS_REWARD_REWARDFIXTURES_H
#define ZILVEX_TESTS_REWARD_REWARDFIXTURES_H

// A small model for the reward tests: atomic "cells" of short state
// variables and plain actions, a composed model holding several cells, a
// node whose workers read one state variable per model dependency, and a
// reward model that wraps any top model.

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "BaseClasses/BaseActionClass.h"
#include "BaseClasses/BaseGroupClass.h"
#include "BaseClasses/BaseModelClass.h"
#include "BaseClasses/List.h"
#include "BaseClasses/state/SharableSV.h"
#include "reward/ImpulseNodeClass.h"
#include "reward/InstantOfTime.h"
#include "reward/PVModel.h"
#include "reward/PerformanceVariableNode.h"

namespace fixture {

// Counts Cell and Composed objects alive, raised in their constructors and lowered in their
// destructors. Because it is a static inside an inline function, every file that includes this
// header shares one counter.
inline int& liveModels()
{
  static int n = 0;
  return n;
}

// The same kind of counter for Node objects.
inline int& liveNodes()
{
  static int n = 0;
  return n;
}

// Sets one state variable to a value when it fires; returns itself, or null
// when told to (an action whose firing reports nothing).
class SetAction : public BaseActionClass {
public:
  SetAction(const char* name, SharableSV<short>* target, short value, bool returnsNull = false)
    : target_(target), value_(value), returnsNull_(returnsNull)
  {
    defineName(name);
  }
  bool Enabled() override { return true; }
  BaseActionClass* Fire() override
  {
    // A null target makes an action that changes no state, such as "silent".
    if (target_ != nullptr)
      *target_->sharedValue = value_;
    // The simulator's caller sees a null result when returnsNull_ is set.
    return returnsNull_ ? nullptr : this;
  }

private:
  SharableSV<short>* target_;
  short value_;
  bool returnsNull_;
};

// A group of one member that fires it, as the simulator fires groups.
class OneMemberGroup : public BaseGroupClass {
public:
  // Firing the group returns whatever its member's Fire returns, including null for "silent".
  explicit OneMemberGroup(BaseActionClass* member) : member_(member) { defineName("group"); }
  BaseActionClass* Fire() override { return member_->Fire(); }

private:
  BaseActionClass* member_;
};

class Cell : public BaseModelClass {
public:
  std::vector<SharableSV<short>*> svs;
  std::vector<BaseActionClass*> acts;
  std::vector<BaseGroupClass*> grps;

  // State variables "goal" and "other"; actions "raise" (goal := 1),
  // "touch" (other := 5), "silent" (returns null from Fire), each in a
  // group of its own.
  explicit Cell(const char* name = "Cell")
  {
    liveModels()++;
    DefineName(name);
    svs.push_back(makeSV("goal"));
    svs.push_back(makeSV("other"));
    // The order fixes the indices the tests rely on: raise is 0, touch is 1 and silent is 2, and
    // the groups follow the same order.
    acts.push_back(new SetAction("raise", svs[0], 1));
    acts.push_back(new SetAction("touch", svs[1], 5));
    acts.push_back(new SetAction("silent", nullptr, 0, true));
    // Only raise and touch get affect arcs; silent affects no state variable.
    AddAffectArc(svs[0], acts[0]);
    AddAffectArc(svs[1], acts[1]);
    for (BaseActionClass* a : acts)
      grps.push_back(new OneMemberGroup(a));
    // The base class's counts and arrays describe these vectors. actions and groups point at the
    // vectors' storage, so growing acts or grps after this would reallocate and leave those
    // pointers stale.
    NumStateVariables = static_cast<int>(svs.size());
    NumActions = static_cast<int>(acts.size());
    NumGroups = static_cast<int>(grps.size());
    actions = acts.data();
    groups = grps.data();
  }

  ~Cell() override
  {
    for (BaseGroupClass* g : grps)
      delete g;
    for (BaseActionClass* a : acts)
      delete a;
    for (SharableSV<short>* sv : svs)
      delete sv;
    // actions and groups pointed into vectors destroyed with this object, so they are nulled here.
    actions = nullptr;
    groups = nullptr;
    liveModels()--;
  }

  // Reads and writes the shared value of "goal" directly, which lets tests set a model's state
  // without firing an action.
  short& goal() { return *svs[0]->sharedValue; }

  void listModels(const char* n, List<BaseModelClass>* list) override
  {
    if (std::strcmp(n, name) == 0)
      list->append(this);
  }
  // Writes each variable's state in vector order, goal then other, and advances by each StateSize.
  // SetState reads the buffer back in the same order.
  void CurrentState(void* buffer) override
  {
    char* at = static_cast<char*>(buffer);
    for (auto* sv : svs) {
      sv->CurrentState(at);
      at += sv->StateSize();
    }
  }
  void SetState(void* buffer) override
  {
    char* at = static_cast<char*>(buffer);
    for (auto* sv : svs) {
      sv->SetState(at);
      at += sv->StateSize();
    }
  }
  // Two variables of sizeof(short) each.
  int StateSize() override { return static_cast<int>(svs.size() * sizeof(short)); }
  int CompareState(void* a, void* b) override
  {
    // Returns 1 when the two buffers hold the same bytes and 0 otherwise, which is the opposite
    // sense of memcmp's 0.
    return std::memcmp(a, b, static_cast<std::size_t>(StateSize())) == 0;
  }
  void listActions(List<BaseActionClass>* list) override
  {
    for (auto* a : acts)
      list->append(a);
  }
  void listGroups(List<BaseGroupClass>* list) override
  {
    for (auto* g : grps)
      list->append(g);
  }
  void listActions(const char* n, List<BaseActionClass>* list) override
  {
    for (auto* a : acts)
      if (std::strcmp(a->name, n) == 0)
        list->append(a);
  }
  // Nothing is added unless the model name matches. When it does, the model is appended even if no
  // variable named svName exists in it.
  void listSVs(const char* modelName, const char* svName, List<BaseStateVariableClass>* list,
               List<BaseModelClass>* models) override
  {
    if (std::strcmp(modelName, name) != 0)
      return;
    for (auto* sv : svs)
      if (std::strcmp(sv->name, svName) == 0)
        list->append(sv);
    models->append(this);
  }

private:
  static SharableSV<short>* makeSV(const char* n)
  {
    auto* sv = new SharableSV<short>();
    sv->SetName(n);
    return sv;
  }
};

// A composed model: its children answer for their own names.
class Composed : public BaseModelClass {
public:
  // Owned: the destructor deletes every child.
  std::vector<Cell*> children;
  std::vector<BaseActionClass*> acts;

  // Takes ownership of the cells and gathers all their actions into its own list, so its actions
  // array spans every child. A null name leaves DefineName uncalled, which the death test prints
  // as "NULL".
  Composed(const char* name, std::vector<Cell*> cells) : children(std::move(cells))
  {
    liveModels()++;
    if (name != nullptr)
      DefineName(name);
    for (Cell* c : children)
      for (BaseActionClass* a : c->acts)
        acts.push_back(a);
    NumActions = static_cast<int>(acts.size());
    actions = acts.data();
  }
  ~Composed() override
  {
    for (Cell* c : children)
      delete c;
    actions = nullptr;
    liveModels()--;
  }

  void listModels(const char* n, List<BaseModelClass>* list) override
  {
    // A null name is skipped, so only the children can match.
    if (name != nullptr && std::strcmp(n, name) == 0)
      list->append(this);
    for (Cell* c : children)
      c->listModels(n, list);
  }
  void CurrentState(void* buffer) override
  {
    char* at = static_cast<char*>(buffer);
    for (Cell* c : children) {
      c->CurrentState(at);
      at += c->StateSize();
    }
  }
  void SetState(void* buffer) override
  {
    char* at = static_cast<char*>(buffer);
    for (Cell* c : children) {
      c->SetState(at);
      at += c->StateSize();
    }
  }
  // For example, five cells give five times one Cell's StateSize.
  int StateSize() override
  {
    int n = 0;
    for (Cell* c : children)
      n += c->StateSize();
    return n;
  }
  int CompareState(void* a, void* b) override
  {
    return std::memcmp(a, b, static_cast<std::size_t>(StateSize())) == 0;
  }
  void listActions(List<BaseActionClass>* list) override
  {
    for (auto* a : acts)
      list->append(a);
  }
  // Groups stay in the children and are not listed here.
  void listGroups(List<BaseGroupClass>*) override {}
  void listActions(const char* n, List<BaseActionClass>* list) override
  {
    for (Cell* c : children)
      c->listActions(n, list);
  }
  void listSVs(const char* modelName, const char* svName, List<BaseStateVariableClass>* list,
               List<BaseModelClass>* models) override
  {
    for (Cell* c : children)
      c->listSVs(modelName, svName, list, models);
  }
};

// Reads, for each model dependency, the "goal" variable of its model and
// sums them; `reward` overrides that when set.
class Worker : public InstantOfTime {
public:
  // One entry per model dependency. modelSlots entries point at these elements, so whatever the
  // node stores through a slot appears here.
  std::vector<BaseModelClass*> models;
  std::function<double(Worker&)> reward;
  // Stays -1 until Accumulate is first called, which lets a test see that the worker was never
  // evaluated.
  double lastChangeSeen = -1.0;

  // The vector is sized before its element addresses are taken and is never resized afterwards, so
  // those addresses stay valid.
  explicit Worker(int slots) : models(static_cast<std::size_t>(slots), nullptr)
  {
    numModelSlots = slots;
    modelSlots = new BaseModelClass**[static_cast<std::size_t>(slots)];
    for (int d = 0; d < slots; d++)
      modelSlots[d] = &models[static_cast<std::size_t>(d)];
  }
  ~Worker() override { delete[] modelSlots; }

  void Accumulate(double now, double lastChange) override
  {
    lastChangeSeen = lastChange;
    InstantOfTime::Accumulate(now, lastChange);
  }

  // Sums goal over the models that are Cells. A Composed contributes nothing, and a null entry
  // fails dynamic_cast and is skipped. For example, two Cells with goals 2 and 3 give 5.
  double Reward_Function() override
  {
    if (reward)
      return reward(*this);
    double total = 0.0;
    for (BaseModelClass* m : models)
      if (Cell* c = dynamic_cast<Cell*>(m))
        total += c->goal();
    return total;
  }
};

// The defaults give an instant-of-time node named "PV" with one time point at 10.0.
struct NodeSpec {
  std::string name = "PV";
  std::vector<double> starts{10.0};
  std::vector<double> stops{10.0};
  int timeIndex = 0;
  RewardType type = InstantOfTimeReward;
  // (variable, model) pairs; each model also becomes a model dependency.
  std::vector<std::pair<std::string, std::string>> vars;
  std::vector<std::string> models;  // further model dependencies
  // The same value is passed for both capacity arguments of Initialize.
  int capacity = 1;  // capacities given to Initialize
};

class Node : public PerformanceVariableNode {
public:
  // The base class writes the top model here through topModelSlot.
  BaseModelClass* model = nullptr;
  // Copied into each Worker as it is created, so it must be set before setUp to take effect.
  std::function<double(Worker&)> reward;

  // Variable dependencies are added before the extra model dependencies, so the models named in
  // vars come first in the model dependency list. The spec must outlive nothing here, since the
  // time points are read during Initialize.
  explicit Node(const NodeSpec& s)
  {
    liveNodes()++;
    topModelSlot = &model;
    Initialize(s.name.c_str(), s.type, static_cast<int>(s.starts.size()),
               const_cast<double*>(s.starts.data()), const_cast<double*>(s.stops.data()),
               s.timeIndex, 0, s.capacity, s.capacity);
    for (auto& v : s.vars)
      AddVariableDependency(v.first.c_str(), v.second.c_str());
    for (auto& m : s.models)
      AddModelDependency(m.c_str());
  }
  ~Node() override
  {
    // Skips a missing array or empty slots. Each worker's name is released with delete[] before
    // the worker itself.
    for (int i = 0; workers != nullptr && i < numWorkers; i++) {
      if (workers[i] == nullptr)
        continue;
      delete[] workers[i]->name;
      delete workers[i];
    }
    liveNodes()--;
  }

  // Fills every slot of the workers array with a Worker that has as many model slots as the node
  // has model dependencies.
  void CreateWorkerList() override
  {
    for (int i = 0; i < numWorkers; i++) {
      Worker* w = new Worker(numModelDependencies);
      w->reward = reward;
      workers[i] = w;
    }
  }

  // The cast holds because CreateWorkerList puts only Workers into the array.
  Worker* worker(int i) { return static_cast<Worker*>(workers[i]); }
};

// An impulse that earns `amount` whenever its action fires.
class Impulse : public ImpulseNodeClass {
public:
  double amount;
  std::vector<BaseModelClass*> models;
  // When set, every worker built by CreateWorkers is also appended here so a test can inspect it.
  std::vector<Impulse*>* created = nullptr;
  int accumulations = 0;

  // At least one slot pointer is allocated even when there are no dependencies.
  Impulse(double amt, int dependencies)
    : amount(amt), models(static_cast<std::size_t>(dependencies))
  {
    numDependencies = dependencies;
    modelSlots =
        new BaseModelClass**[static_cast<std::size_t>(dependencies > 0 ? dependencies : 1)];
    for (int d = 0; d < dependencies; d++)
      modelSlots[d] = &models[static_cast<std::size_t>(d)];
  }
  ~Impulse() override { delete[] modelSlots; }

  void EndAccumulate(double) override {}
  double ImpulseFunction() override { return amount; }
  // Counts calls, then takes the fixed amount as value, with square = amount*amount.
  void Accumulate(double, double) override
  {
    accumulations++;
    value = ImpulseFunction();
    square = value * value;
  }
  void CurrentReward() override
  {
    value = ImpulseFunction();
    square = value * value;
  }
  void ResetImpulse() override { Reset(); }
  // Returns a new array of n impulses, each with this impulse's amount and dependency count.
  ImpulseNodeClass** CreateWorkers(int n) override
  {
    auto** list = new ImpulseNodeClass*[static_cast<std::size_t>(n)];
    for (int i = 0; i < n; i++) {
      auto* w = new Impulse(amount, numDependencies);
      if (created != nullptr)
        created->push_back(w);
      list[i] = w;
    }
    return list;
  }
};

// Wraps a given top model; createPVNode comes from the test.
class RewardModel : public PVModel {
public:
  std::function<PerformanceVariableNode*(int, int)> factory;

  // The top model is set before CreatePVList and Initialize run. Passing initialize = false stops
  // after CreatePVList.
  RewardModel(BaseModelClass* top, std::function<PerformanceVariableNode*(int, int)> f, int numPVs,
              bool expand, bool initialize = true)
    : factory(std::move(f))
  {
    topModel = top;
    DefineName("FixtureRewardModel");
    CreatePVList(numPVs, expand);
    if (initialize)
      Initialize();
  }

  PerformanceVariableNode* createPVNode(int pv, int timeIndex) override
  {
    // Node creation is left to the test, which receives the reward-variable index and the time
    // index.
    return factory(pv, timeIndex);
  }
};

// Each time point is an instant because starts and stops are the same list. For example, ({10.0},
// 0) gives start = stop = 10.0, with one variable dependency on "goal" of the given model.
inline NodeSpec goalSpec(std::vector<double> times, int timeIndex, const char* model = "Cell")
{
  NodeSpec s;
  s.name = "GoalAchieved";
  s.starts = times;
  s.stops = times;
  s.timeIndex = timeIndex;
  s.vars = {{"goal", model}};
  return s;
}

}  // namespace fixture

#endif  // ZILVEX_TESTS_REWARD_REWARDFIXTURES_H
