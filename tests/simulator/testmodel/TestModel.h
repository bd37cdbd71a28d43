#ifndef ENGINE_TESTMODEL_H
#define ENGINE_TESTMODEL_H

// A small model for the simulator's tests, built from a description: short
// state variables, leaf actions whose enabling, delay, weight, rank, effects
// and reactivation are given as functions, and groups (a leaf action may be
// a group by itself).  GenerateStudy builds the model that the current
// builder describes; the default builder is the model of the test program.

#include <functional>
#include <string>
#include <vector>

#include "BaseClasses/BaseGroupClass.h"
#include "BaseClasses/BaseModelClass.h"
#include "BaseClasses/state/SharableSV.h"
#include "reward/InstantOfTime.h"
#include "reward/PVModel.h"
#include "reward/PerformanceVariableNode.h"
#include "study/BaseStudyClass.h"

class TestModel;

// A leaf action acting as a group of itself (selected is the action).
class TestAction : public BaseGroupClass {
public:
  TestAction(const char* name, int group);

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

class TestModel : public BaseModelClass {
public:
  TestModel();
  ~TestModel() override;

  // Description (used by the builders).
  SharableSV<short>* AddSV(const char* svName, short initial);
  short& Value(int i) { return *svs[static_cast<size_t>(i)]->sharedValue; }
  // A leaf action in group `group` (the group's position in the group array).
  TestAction* AddAction(const char* actionName, int group);
  // Appends a group to the group array (not owned when `owned` is false).
  void AddGroup(BaseGroupClass* group, bool owned);
  void Finish();  // fills the action and group arrays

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
  // What the traces ask of an atomic model.
  int GetModelType() override { return 1; }
  int GetNumberOfChildren() override { return 0; }
  BaseModelClass* GetChild(int) override { return nullptr; }
  BaseStateVariableClass** GetLocalStateVariables(std::ostream* out) override;

  std::vector<SharableSV<short>*> svs;
  std::vector<BaseStateVariableClass*> svTable;
  std::vector<TestAction*> leaves;
  std::vector<BaseGroupClass*> groupVector;
  std::vector<BaseGroupClass*> ownedGroups;
};

// What GenerateStudy builds: the model, and the reward variable (the value
// of state variable `rewardSV` at the instants `rewardTimes`).
struct TestModelSetup {
  std::function<void(TestModel&)> build;
  std::string rewardSV = "Stage";
  std::vector<double> rewardTimes = {1.0, 2.0, 4.0};
  int steadyState = 0;
};
TestModelSetup& CurrentTestModelSetup();
void DefaultTestModel(TestModel& model);

class TestPVNode : public PerformanceVariableNode {
public:
  explicit TestPVNode(int timeIndex);
  ~TestPVNode() override;
  void CreateWorkerList() override;
  BaseModelClass* model = nullptr;
};

class TestPVWorker : public InstantOfTime {
public:
  TestPVWorker();
  ~TestPVWorker() override;
  double Reward_Function() override;
  BaseModelClass* model = nullptr;
  int svIndex = 0;
};

class TestPVModel : public PVModel {
public:
  explicit TestPVModel(bool expand);
  ~TestPVModel() override;
  PerformanceVariableNode* createPVNode(int pv, int timeIndex) override;
};

class TestStudy : public BaseStudyClass {
public:
  TestStudy();
  ~TestStudy() override;
  PVModel* GetPVModel(bool expand) override;
  void OverrideGVValue(char* gvName, void* value) override;
};

#endif
