#ifndef TRACE_SINKS_FIXTURE_H
#define TRACE_SINKS_FIXTURE_H

// Small models for the trace sinks' tests: an atomic model of short state
// variables (with or without prefix) and actions that are groups of
// themselves, and a composed model whose children share state with it.
// A reward model and a study around an atomic model let a whole simulator
// run be traced (GenerateStudy builds the model that RunModelBuilder
// describes).

#include <functional>
#include <vector>

#include "BaseClasses/BaseGroupClass.h"
#include "BaseClasses/BaseModelClass.h"
#include "BaseClasses/state/SharableSV.h"
#include "reward/InstantOfTime.h"
#include "reward/PVModel.h"
#include "reward/PerformanceVariableNode.h"
#include "study/BaseStudyClass.h"

class SinkAction : public BaseGroupClass {
public:
  SinkAction(const char* name, int group);

  std::function<bool()> enabledFn = [] { return false; };
  double delay = 1.0;
  std::function<void()> effectFn = [] {};
  bool enabledNow = false;
  bool enabledBefore = false;

  bool Enabled() override;
  double Weight() override { return 1.0; }
  double Rate() override { return 0.0; }
  int Rank() override { return 1; }
  double SampleDistribution() override { return delay; }
  BaseActionClass* Fire() override;
  bool EnablingChange() override;
  bool ReactivationPredicate() override { return false; }
  bool ReactivationFunction() override { return false; }
  bool SelectAction() override { return Enabled(); }
  void setGroupId(int id) override { groupId = id; }
};

class SinkModel : public BaseModelClass {
public:
  // type 1: atomic; any other: composed.
  explicit SinkModel(const char* name, int type = 1);
  ~SinkModel() override;

  SharableSV<short>* AddSV(const char* svName, const char* prefix, short initial);
  SinkAction* AddAction(const char* actionName);
  void AddChild(SinkModel* child);                 // owned
  void AddSharedSV(SharableSV<short>* sv);         // composed: offered as shared state
  void Finish();
  short& Value(int i) { return *svs[static_cast<size_t>(i)]->sharedValue; }

  int type;
  bool offerLocalState = true;
  std::vector<SharableSV<short>*> svs;
  std::vector<BaseStateVariableClass*> localArray;
  std::vector<BaseStateVariableClass*> sharedArray;
  std::vector<SinkAction*> leaves;
  std::vector<SinkModel*> children;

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
  BaseStateVariableClass** GetLocalStateVariables(std::ostream* out) override;
  BaseStateVariableClass** GetSharedStateVariables() override;
  int GetModelType() override { return type; }
  int GetNumberOfChildren() override { return static_cast<int>(children.size()); }
  BaseModelClass* GetChild(int i) override { return children[static_cast<size_t>(i)]; }
};

// A reward model without reward variables around a given top model (owned).
class BarePVModel : public PVModel {
public:
  explicit BarePVModel(BaseModelClass* top) { topModel = top; }
  PerformanceVariableNode* createPVNode(int, int) override { return nullptr; }
};

// The model of the traced runs: "Net" with Stage (no prefix) and
// Host.Access.  Advance fires at 1, 2 and 3 and raises Stage; Grant fires
// 0.5 after Stage reaches 1 and sets Host.Access.  Observed at 1, 2 and 4.
void DefaultRunModel(SinkModel& model);
std::function<void(SinkModel&)>& RunModelBuilder();

class RunPVNode : public PerformanceVariableNode {
public:
  explicit RunPVNode(int timeIndex);
  ~RunPVNode() override;
  void CreateWorkerList() override;
  BaseModelClass* model = nullptr;
};

class RunPVWorker : public InstantOfTime {
public:
  RunPVWorker();
  ~RunPVWorker() override;
  double Reward_Function() override;
  BaseModelClass* model = nullptr;
};

class RunPVModel : public PVModel {
public:
  explicit RunPVModel(bool expand);
  PerformanceVariableNode* createPVNode(int pv, int timeIndex) override;
};

class RunStudy : public BaseStudyClass {
public:
  RunStudy();
  ~RunStudy() override;
  PVModel* GetPVModel(bool expand) override;
  void OverrideGVValue(char*, void*) override {}
};

#endif
