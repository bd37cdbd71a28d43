#ifndef ENGINE_STEADY_TESTMODEL_H
#define ENGINE_STEADY_TESTMODEL_H

// A small model for the steady-state tests: short state variables, actions
// that are groups of themselves with scripted enabling, delay and effect,
// and reward variables that integrate a state variable over their windows.
// GenerateStudy builds what CurrentSteadySetup() describes.

#include <functional>
#include <string>
#include <vector>

#include "BaseClasses/BaseGroupClass.h"
#include "BaseClasses/BaseModelClass.h"
#include "BaseClasses/state/SharableSV.h"
#include "reward/PVModel.h"
#include "reward/PerformanceVariableNode.h"
#include "reward/PerformanceVariableWorker.h"
#include "study/BaseStudyClass.h"

class SteadyAction : public BaseGroupClass {
public:
  SteadyAction(const char* name, int group);

  std::function<bool()> enabledFn = [] { return true; };
  std::function<double()> delayFn = [] { return 1.0; };
  std::function<void()> effectFn = [] {};
  bool enabledNow = false;
  bool enabledBefore = false;

  bool Enabled() override;
  double Weight() override { return 1.0; }
  double Rate() override { return 0.0; }
  int Rank() override { return 1; }
  double SampleDistribution() override { return delayFn(); }
  BaseActionClass* Fire() override;
  bool EnablingChange() override;
  bool SelectAction() override { return Enabled(); }
  void setGroupId(int id) override { groupId = id; }
};

class SteadyModel : public BaseModelClass {
public:
  SteadyModel();
  ~SteadyModel() override;

  SharableSV<short>* AddSV(const char* svName, short initial);
  short& Value(int i) { return *svs[static_cast<size_t>(i)]->sharedValue; }
  // A new action, which is also the next group.
  SteadyAction* AddAction(const char* actionName);
  void Finish();

  void listModels(const char* modelName, List<BaseModelClass>* list) override;
  void CurrentState(void* buffer) override;
  void listActions(List<BaseActionClass>* list) override;
  void listGroups(List<BaseGroupClass>* list) override;
  void SetState(void* buffer) override;
  int StateSize() override;
  int CompareState(void* a, void* b) override;
  void listActions(const char* actionName, List<BaseActionClass>* list) override;
  void listSVs(const char* modelName, const char* svName, List<BaseStateVariableClass>* found,
               List<BaseModelClass>* models) override;
  void printState(std::ostream* out) override;
  using BaseModelClass::printState;
  int GetModelType() override { return 1; }
  int GetNumberOfChildren() override { return 0; }
  BaseModelClass* GetChild(int) override { return nullptr; }
  BaseStateVariableClass** GetLocalStateVariables(std::ostream* out) override;

  std::vector<SharableSV<short>*> svs;
  std::vector<BaseStateVariableClass*> svTable;
  std::vector<SteadyAction*> steps;
};

// One reward variable: the time integral of state variable `sv` over the
// window [start, stop] (one time point).
struct SteadyReward {
  std::string name;
  std::string sv;
  double start;
  double stop;
  int steadyState = 1;
};

struct SteadySetup {
  std::function<void(SteadyModel&)> build;
  std::vector<SteadyReward> rewards;
  // Called by every worker evaluation with the time it is asked for.
  std::function<void(PerformanceVariableNode*, double)> onAccumulate;
  PVModel* pvModel = nullptr;  // the reward model last built
};
SteadySetup& CurrentSteadySetup();
// The setup of the test program, chosen by STEADY_TESTMODEL: unset, "",
// "terminating-only" or "zero-window".
SteadySetup DefaultSteadySetup();

// "Level" starts at `initial` and one action "Tick" raises it every
// `period` time units, `ticks` times (0: for ever); then nothing is enabled.
void TickingModel(SteadyModel& model, double period, int ticks, short initial = 0);

class IntegralWorker : public PerformanceVariableWorker {
public:
  IntegralWorker();
  ~IntegralWorker() override;
  double Reward_Function() override;
  void Accumulate(double now, double lastChange) override;
  BaseModelClass* model = nullptr;
  std::string sv;
};

class SteadyPVNode : public PerformanceVariableNode {
public:
  explicit SteadyPVNode(const SteadyReward& reward);
  ~SteadyPVNode() override;
  void CreateWorkerList() override;
  BaseModelClass* model = nullptr;
  std::string sv;
};

class SteadyPVModel : public PVModel {
public:
  SteadyPVModel();
  ~SteadyPVModel() override;
  PerformanceVariableNode* createPVNode(int pv, int timeIndex) override;
};

class SteadyStudy : public BaseStudyClass {
public:
  SteadyStudy();
  ~SteadyStudy() override;
  PVModel* GetPVModel(bool expand) override;
  void OverrideGVValue(char* gvName, void* value) override;
};

#endif
