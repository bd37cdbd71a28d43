#ifndef ZILVEX_TESTS_BASECLASSES_TESTDOUBLES_H
#define ZILVEX_TESTS_BASECLASSES_TESTDOUBLES_H

// Small concrete models, state variables and members for the framework tests.

#include <deque>
#include <string>

#include "BaseClasses/BaseGroupClass.h"
#include "BaseClasses/BaseModelClass.h"
#include "BaseClasses/BaseStateVariableClass.h"
#include "random/Distributions.h"
#include "random/RandomNumberGenerator.h"

class TestModel : public BaseModelClass {
public:
  void listModels(const char*, List<BaseModelClass>*) override {}
  void CurrentState(void*) override {}
  void listActions(List<BaseActionClass>*) override {}
  void listGroups(List<BaseGroupClass>*) override {}
  void SetState(void*) override {}
  int StateSize() override { return 0; }
  int CompareState(void*, void*) override { return 0; }
  void listActions(const char*, List<BaseActionClass>*) override {}
  void listSVs(const char*, const char*, List<BaseStateVariableClass>*,
               List<BaseModelClass>*) override
  {
  }
};

// A plain state variable whose printState shows its name.
class TestSV : public BaseStateVariableClass {
public:
  explicit TestSV(const char* n = "default") : BaseStateVariableClass(n, "") {}
  int StateSize() override { return 0; }
  void SetState(void*) override {}
  void CurrentState(void*) override {}
  void share(BaseStateVariableClass*) override {}
  void printState(std::ostream* out) override { *out << name << "\n"; }
};

// A member that answers like the formalism's actions: it is its own
// selection, and it counts how often it is asked.
class TestMember : public BaseGroupClass {
public:
  bool enabled = true;
  double weight = 1.0;
  int rank = 1;
  bool reactivation = false;
  double delay = 0.0;
  int enabledCalls = 0, rankCalls = 0, weightCalls = 0, fireCalls = 0;

  TestMember(const char* n, bool e, double w, int r) : enabled(e), weight(w), rank(r)
  {
    defineName(n);
    selected = this;
  }
  bool Enabled() override
  {
    enabledCalls++;
    return enabled;
  }
  double Weight() override
  {
    weightCalls++;
    return weight;
  }
  int Rank() override
  {
    rankCalls++;
    return rank;
  }
  double SampleDistribution() override { return delay; }
  bool ReactivationPredicate() override { return reactivation; }
  BaseActionClass* Fire() override
  {
    fireCalls++;
    return this;
  }
  bool SelectAction() override { return Enabled(); }
  double Probability(BaseActionClass* a) override { return a == this ? 1.0 : 0.0; }
  void setGroupId(int id) override { groupId = id; }
};

// Hands out a fixed sequence of uniforms and counts the draws.
class ScriptedGenerator : public RandomNumberGenerator {
public:
  std::deque<double> values;
  int draws = 0;
  double rnd() override
  {
    draws++;
    double v = values.empty() ? 0.0 : values.front();
    if (!values.empty())
      values.pop_front();
    return v;
  }
  void srnd(std::uint32_t) override {}
};

#endif  // ZILVEX_TESTS_BASECLASSES_TESTDOUBLES_H
