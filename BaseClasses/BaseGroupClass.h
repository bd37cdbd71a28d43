#ifndef ZILVEX_BASEGROUPCLASS_H
#define ZILVEX_BASEGROUPCLASS_H

// An action made of member actions: it fires exactly one enabled member,
// chosen among the enabled members of highest rank with probability
// proportional to their weights, using one uniform variate.

#include <iostream>

#include "BaseClasses/BaseActionClass.h"

struct WeightEntry
{
  double cumulativeWeight;
  BaseActionClass* member;
  double weight;  // the member's own weight, which the running sum may round away
};

class BaseGroupClass : public BaseActionClass
{
public:
  BaseActionClass* selected;
  WeightEntry* table;
  int topRank;
  int memberCount;
  int tableEntries;
  BaseActionClass** members;
  int memberCapacity;

  BaseGroupClass();
  BaseGroupClass(const char* name, int groupId, Distribution d, ExecutionPolicyType p,
                 int, int, bool reactivation);
  BaseGroupClass(const char* name, int groupId, Distribution d, ExecutionPolicyType p,
                 int, int, bool reactivation, int n);
  ~BaseGroupClass() override;

  void BaseGroupClassInitialize(const char* name, int groupId, Distribution d,
                                ExecutionPolicyType p, int, int, bool reactivation);
  void initialize(int n, const char* name);
  void appendGroup(BaseGroupClass* g);
  void appendMembers(BaseGroupClass* g);
  void setMember(BaseGroupClass* g, int i);
  void enlargeArrays(int n);
  void replaceMember(BaseActionClass* oldMember, BaseActionClass* newMember);
  void Check();

  // Fills the cumulative-weight table of the enabled members of top rank;
  // -1.0 when no member is enabled, else the total weight.
  double CalculateWeightDistribution();

  void PrintInfo();
  void printGroup();
  void printGroup(const char* prefix, int indent);

  bool Enabled() override;
  double Weight() override;
  double Rate() override;
  bool ReactivationPredicate() override;
  bool ReactivationFunction() override;
  double SampleDistribution() override;
  BaseActionClass* Fire() override;
  int Rank() override;
  bool EnablingChange() override;
  bool IsAMember(BaseActionClass* a) override;
  double Probability(BaseActionClass* a) override;
  void printEnablingState(std::ostream* out) override;
  BaseActionClass* getPrintedAction() override;
  virtual bool SelectAction();
  virtual void setGroupId(int id);

protected:
  double calculateWeights(bool& anyEnabled);

  // Fresh, empty member and weight arrays for n members.
  void allocateArrays(int n);

  // The member the group forwards its timing questions to, or null when
  // forwarding would reach nothing or the group itself.
  BaseActionClass* forwardTarget() const;
};

#endif
