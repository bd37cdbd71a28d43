#ifndef ZILVEX_REWARD_PVMODEL_H
#define ZILVEX_REWARD_PVMODEL_H

// The reward model: a model that wraps the top model of a study and owns the
// reward-variable nodes.  It is the simulator's only handle on the model: it
// forwards listing, state copying and printing to the top model, and drives
// the nodes through Accumulate (before each firing), FireAction,
// EndAccumulate (end of a batch), PVReset (before the next batch) and
// ConsiderOnly (once, to choose the nodes of the simulation kind).
//
// A concrete reward model creates its top model in its constructor, names
// itself, calls CreatePVList and Initialize, and supplies createPVNode.

#include <iostream>
#include <vector>

#include "BaseClasses/BaseActionClass.h"
#include "BaseClasses/BaseModelClass.h"
#include "BaseClasses/FastSet.h"
#include "BaseClasses/List.h"
#include "reward/PerformanceVariableNode.h"

class PVModel : public BaseModelClass {
public:
  PerformanceVariableNode** nodes;
  int numNodes;
  BaseModelClass* topModel;
  BaseActionClass* lastFiredAction;
  BaseActionClass** topActions;
  double largestStop;
  BaseActionClass** rewardActions;
  FastSet** rewardActionSets;
  int numRateActions;
  int numImpulseActions;
  int numRewardActions;
  int stateIndexCount;
  int stateIndexOffset;
  int stateSize;
  int stateIndexBytes;
  int stateIndexOn;
  BaseActionClass** stateIndexActions;
  // The reward model's two own actions are built before the top model, so
  // they take the action ids 0 and 1 and the model's actions follow them.
  // noAction stands for the action "fired" before the first firing of a batch.
  BaseActionClass noAction;
  BaseActionClass secondAction;
  std::vector<PerformanceVariableNode*> activeNodes;
  int nodeCapacity;  // slots of the nodes array

  PVModel();
  ~PVModel() override;

  // Set-up, called by the concrete reward model's constructor in this order.
  void CreatePVList(int numPVs, bool expand);
  void Initialize();

  // Simulator hooks.
  void Accumulate(double now);
  void EndAccumulate(double now);
  BaseActionClass* FireAction(BaseActionClass* action, double now);
  void PVReset();
  void ConsiderOnly(int* indexes, int n);

  void Destruct();
  void SteadyState();

  // State-by-state use of the reward model (not used by the simulator).
  void FireAction(void* state, BaseActionClass* action);
  void PutPVState(void* state);
  void AgeAction(char* state, BaseActionClass* ignored);
  void GetPVState(void* state);
  int StateIndexLookup(void* state);
  int BytesFor(int count);
  void CreatePVStateIndex();

  void WritePVTypeFile(const char* fileName);

  // Steps of Initialize.
  void MakeAffectedLists();
  void MakeImpulseAffectedLists();
  void CreateAffectedLists();
  void CreateTotalPVAffectsList(BaseActionClass* action);
  void RemakeAffectedLists();

  void listModels(const char* name, List<BaseModelClass>* list) override;
  void CurrentState(void* buffer) override;
  void listActions(List<BaseActionClass>* list) override;
  void listGroups(List<BaseGroupClass>* list) override;
  void SetState(void* buffer) override;
  int StateSize() override;
  int CompareState(void* a, void* b) override;
  void listActions(const char* name, List<BaseActionClass>* list) override;
  void listSVs(const char* modelName, const char* svName, List<BaseStateVariableClass>* svs,
               List<BaseModelClass>* models) override;
  void printState(std::ostream* out) override;
  using BaseModelClass::printState;

  // A new node for reward variable pv at time point timeIndex, or null when
  // pv is not a reward variable of the model.
  virtual PerformanceVariableNode* createPVNode(int pv, int timeIndex) = 0;

private:
  BaseActionClass* ActionForIndex(int index);
  int IndexOfAction(BaseActionClass* action);
  static void Freeze(FastSet& set);
};

#endif  // ZILVEX_REWARD_PVMODEL_H
