#ifndef ZILVEX_REWARD_PERFORMANCEVARIABLENODE_H
#define ZILVEX_REWARD_PERFORMANCEVARIABLENODE_H

// A reward variable at one time point (or interval): accumulates, over one
// batch, the sum of the observed values and the sum of their squares.  The
// node depends on named state variables of named models; at set-up it finds
// every instance of those models under the top model, gives one worker to
// each combination of instances, and asks all workers at every accumulation.
// Optional impulses are rewards earned when a named action fires.
//
// A concrete node points topModelSlot at a model-pointer member of its own,
// calls Initialize and adds its dependencies in its constructor, supplies
// CreateWorkerList and deletes its workers in its destructor.

#include "reward/ActionModelPairClass.h"
#include "reward/ImpulseNodeClass.h"
#include "reward/ModelGroupClass.h"
#include "reward/PerformanceVariableWorker.h"
#include "reward/VarModelPairClass.h"

class BaseActionClass;
class BaseModelClass;

// 0 is an instant-of-time reward; any other value accumulates at every step.
enum RewardType : int { InstantOfTimeReward = 0, IntervalOfTimeReward = 1 };

class PerformanceVariableNode {
public:
  // Number of the next node; restarted by the reward model when it builds
  // its node list, so that a node's id is its position there.
  static int the_id;

  BaseModelClass** topModelSlot;
  char* name;
  double sum;
  double sumOfSquares;
  double start;
  double stop;
  int numTimePoints;
  double* startTimes;
  double* stopTimes;
  double impulseSum;
  double impulseSumOfSquares;
  double intervalLength;
  int steadyState;
  RewardType rewardType;
  int state;  // 0 idle, 1 accumulating, 2 done
  int id;
  BaseActionClass** affectingActions;  // released by the reward model
  int numAffectingActions;
  ModelGroupClass* modelGroups;  // [numWorkers]
  int numWorkers;
  PerformanceVariableWorker** workers;  // [numWorkers]; the workers belong to the concrete node
  VarModelPairClass* varDependencies;
  int numVarDependencies;
  int numImpulses;
  int* impulseDependencyCounts;
  int* numImpulseWorkers;
  int* impulseOwnInstances;
  ImpulseNodeClass** impulses;  // definitions are not owned
  ImpulseNodeClass*** impulseWorkers;  // inner arrays are not owned
  ActionModelPairClass* impulseActions;
  char*** impulseModelDependencies;
  ModelGroupClass** impulseModelGroups;
  char** modelDependencies;
  int numModelDependencies;

  PerformanceVariableNode();
  virtual ~PerformanceVariableNode();

  PerformanceVariableNode(const PerformanceVariableNode&) = delete;
  PerformanceVariableNode& operator=(const PerformanceVariableNode&) = delete;

  // Set-up by the concrete node's constructor.  The capacities are initial
  // sizes: the dependency records grow when more are added.
  void Initialize(const char* name, RewardType type, int numTimes, double* starts, double* stops,
                  int timeIndex, int maxImpulses, int maxModelDependencies, int maxVarDependencies);
  void InitializeTimeArrays(int n, double* starts, double* stops);
  void AddVariableDependency(const char* varName, const char* modelName);
  void AddModelDependency(const char* modelName);
  void AddImpulse(const char* actionName, const char* modelName, ImpulseNodeClass* impulse);
  void AddImpulseActionDependency(const char* actionName, const char* modelName, int k);
  void AddImpulseModelDependency(const char* modelName, ImpulseNodeClass* impulse);
  void AddImpulseModelDependency(const char* modelName, int k);

  // Set-up by the reward model, in this order.
  void FixReferences(BaseModelClass* top);
  void CreateModelGroupList();
  virtual void CreateWorkerList() = 0;
  void FixWorkerList();
  void AddPVWorkersToAction(BaseActionClass* action, BaseModelClass* model);
  void CreateImpulseModelGroupList();
  void CreateImpulseWorkerLists();
  void FixImpulseWorkerLists();
  void GetNumberOfImpulseWorkers();

  // Run time.
  void Accumulate(double now, double lastChange, BaseActionClass* lastFired);
  // Whether Accumulate at `now` would do anything: the node is not done and
  // its interval has begun.  Lets the reward model pass over the other
  // nodes without a call.
  bool accumulatesAt(double now) const { return state != 2 && now >= start; }
  void EndAccumulate(double now, double lastChange, BaseActionClass* lastFired);
  virtual void Reset();
  void CurrentReward(BaseActionClass* action);
  void CommonAccumulate(double now, double lastChange, BaseActionClass* action);
  void TotalAccumulation();
  void UpdateAccumulate(double now);
  void UpdateDependencies();

  // Queries.
  RewardType GetRewardType() const { return rewardType; }
  int GetNumTimePoints() const { return numTimePoints; }
  double GetStartTime(int i) const { return startTimes[i]; }
  double GetStopTime(int i) const { return stopTimes[i]; }
  int GetNumberOfWorkers();
  bool IsDependentOnModel(const char* modelName) const;
  bool IsDependentOnImpulseModel(const char* modelName, int k) const;
  int GetImpulseNumber(ImpulseNodeClass* impulse) const;
  bool ImpulseAffectedBy(BaseActionClass* action) const;

  // Renames every worker and impulse worker after text.
  void DefineName(const char* text);

private:
  // Room of the growable records (beyond the capacities given to Initialize).
  int varDependencyCapacity;
  int modelDependencyCapacity;
  int impulseCapacity;
  int* impulseDependencyCapacity;
  BaseModelClass* top;

  int CountModels(const char* modelName) const;
  void GrowImpulses(int needed);
  void AppendImpulseModelName(int k, const char* modelName);
  [[noreturn]] void ReportMissingModel(const char* modelName, int count) const;
};

#endif  // ZILVEX_REWARD_PERFORMANCEVARIABLENODE_H
