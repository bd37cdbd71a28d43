#ifndef ZILVEX_BASECLASSES_BASEACTIONCLASS_H
#define ZILVEX_BASECLASSES_BASEACTIONCLASS_H

// Root of everything that can fire: groups, the formalism's actions and
// plain actions.  Carries the identity of an action, its delay-law and
// execution-policy codes, the state variables that link it to the model,
// the simulator's scheduling hooks and the reward model's bookkeeping.

#include <iostream>

#include "BaseClasses/Distribution.h"
#include "BaseClasses/ExecutionPolicyType.h"
#include "BaseClasses/FastSet.h"
#include "BaseClasses/List.h"

class BaseGroupClass;
class BaseModelClass;
class BaseStateVariableClass;
struct AffectsNode;  // simulator record
struct EventHandle;  // simulator record

class BaseActionClass {
public:
  bool Disabled;
  bool Reactivation;
  AffectsNode* affects;
  bool fired;
  Distribution DistributionType;
  EventHandle* eventHandle;
  BaseModelClass* model;
  FastSet AffectedNodesByImpulseReward;
  int finishedNodeCount;
  FastSet AffectedNodes;
  FastSet AffectedNodesByRateReward;
  short ErlangPhase;
  ExecutionPolicyType ExecutionPolicy;
  int groupId;
  int actionId;
  char* name;
  int** impulseWorkerCounts;  // [node][impulse] -> number of workers
  int*** impulseWorkerIndices;  // [node][impulse] -> array of worker indices
  FastSet* rateWorkerSets;  // [node]
  FastSet* impulseSets;  // [node]
  List<BaseStateVariableClass> affectedSVs;
  List<BaseStateVariableClass> enablingSVs;

  // Id of the next action constructed; never reset.
  static int MaxID;

  BaseActionClass();
  BaseActionClass(const char* name, int groupId, Distribution d, ExecutionPolicyType p, int, int,
                  bool reactivation);
  virtual ~BaseActionClass();

  BaseActionClass(const BaseActionClass&) = delete;
  BaseActionClass& operator=(const BaseActionClass&) = delete;

  void BaseActionClassInitialize(const char* name, int groupId, Distribution d,
                                 ExecutionPolicyType p, int, int, bool reactivation);
  void defineName(const char* text);

  void addEnablingSV(BaseStateVariableClass* sv);
  void addAffectedSV(BaseStateVariableClass* sv);
  void removeEnablingSV(BaseStateVariableClass* sv);
  void removeAffectedSV(BaseStateVariableClass* sv);

  bool IsPVRateDSAllocated() const;
  bool IsPVImpulseDSAllocated() const;
  void AllocatePVRateDS(int n);
  void AllocatePVImpulseDS(int n);
  void DeallocatePVRateDS();
  void DeallocatePVImpulseDS();

  void ResetPhase();
  void Age();
  bool ReadyToFire();

  void PrintInfo();

  virtual bool isSync();
  virtual bool Enabled();
  virtual double Weight();
  virtual double Rate();
  virtual bool ReactivationPredicate();
  virtual bool ReactivationFunction();
  virtual double SampleDistribution();
  virtual double* ReturnDistributionParameters();
  virtual void SetFired(int f);
  virtual BaseActionClass* Fire();
  virtual int Rank();
  virtual bool EnablingChange();
  virtual bool IsAMember(BaseActionClass* a);
  virtual double Probability(BaseActionClass* a);
  virtual void printAffectedState(std::ostream* out);
  virtual void printEnablingState(std::ostream* out);
  virtual BaseActionClass* getPrintedAction();
  virtual double ErlangParamM();
  // This action as a group, or null: how the code asks whether an action is
  // a group (a virtual call, cheaper than a type query on every firing).
  virtual BaseGroupClass* asGroup();
};

#endif  // ZILVEX_BASECLASSES_BASEACTIONCLASS_H
