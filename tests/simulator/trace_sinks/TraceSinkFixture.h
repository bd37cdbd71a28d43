#ifndef ZILVEX_TESTS_SIMULATOR_TRACE_SINKS_TRACESINKFIXTURE_H
#define ZILVEX_TESTS_SIMULATOR_TRACE_SINKS_TRACESINKFIXTURE_H

// Small models for the trace sinks' tests: an atomic model of short state
// variables (with or without prefix) and actions that are groups of
// themselves, and a composed model whose children share state with it.
// A reward model and a study around an atomic model let a whole simulator
// run be traced (GenerateStudy builds the model that RunModelBuilder
// describes).

#include <functional>
#include <vector>

#include "tests/support/InstantValueReward.h"
#include "tests/support/OneExperimentStudy.h"
#include "tests/support/OneModelReward.h"
#include "tests/support/ShortStateModel.h"

class SinkModel : public ShortStateModel {
public:
  // type 1: atomic; any other: composed.
  explicit SinkModel(const char* name, int type = 1);
  ~SinkModel() override;

  void AddChild(SinkModel* child);  // owned
  void AddSharedSV(SharableSV<short>* sv);  // composed: offered as shared state

  int type;
  std::vector<BaseStateVariableClass*> sharedArray;
  std::vector<SinkModel*> children;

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

class RunPVModel : public ShortStatePVModel {
public:
  explicit RunPVModel(bool expand);
  PerformanceVariableNode* createPVNode(int pv, int timeIndex) override;
};

class RunStudy : public OneExperimentStudy {
public:
  RunStudy() : OneExperimentStudy("RunStudy") {}

protected:
  PVModel* NewPVModel(bool expand) override { return new RunPVModel(expand); }
};

#endif  // ZILVEX_TESTS_SIMULATOR_TRACE_SINKS_TRACESINKFIXTURE_H
