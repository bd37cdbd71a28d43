#ifndef ZILVEX_TESTS_SUPPORT_SCRIPTEDACTION_H
#define ZILVEX_TESTS_SUPPORT_SCRIPTEDACTION_H

// A leaf action acting as a group of itself (selected is the action), whose
// enabling, delay, effect and reactivation are given as functions; counts
// how often its delay was sampled and how often it fired.

#include <functional>

#include "BaseClasses/BaseGroupClass.h"

class ScriptedAction : public BaseGroupClass {
public:
  ScriptedAction(const char* name, int group);

  std::function<bool()> enabledFn = [] { return false; };
  std::function<double()> delayFn = [] { return 1.0; };
  std::function<void()> effectFn = [] {};
  std::function<bool()> reactivationPredicateFn = [] { return false; };
  std::function<bool()> reactivationFunctionFn = [] { return false; };
  double weight = 1.0;
  int rank = 1;
  int fireCount = 0;
  int sampleCount = 0;
  bool enabledNow = false;
  bool enabledBefore = false;

  bool Enabled() override;
  double Weight() override { return weight; }
  double Rate() override { return 0.0; }
  int Rank() override { return rank; }
  double SampleDistribution() override;
  BaseActionClass* Fire() override;
  bool EnablingChange() override;
  bool ReactivationPredicate() override { return reactivationPredicateFn(); }
  bool ReactivationFunction() override { return reactivationFunctionFn(); }
  bool SelectAction() override { return Enabled(); }
  void setGroupId(int id) override { groupId = id; }
};

#endif  // ZILVEX_TESTS_SUPPORT_SCRIPTEDACTION_H
