#ifndef ZILVEX_TESTS_SIMULATOR_TESTMODEL_TESTMODEL_H
#define ZILVEX_TESTS_SIMULATOR_TESTMODEL_TESTMODEL_H

// A small model for the simulator's tests, built from a description: short
// state variables, leaf actions whose enabling, delay, weight, rank, effects
// and reactivation are given as functions, and groups (a leaf action may be
// a group by itself).  GenerateStudy builds the model that the current
// builder describes; the default builder is the model of the test program.

#include <functional>
#include <string>
#include <vector>

#include "tests/support/InstantValueReward.h"
#include "tests/support/OneExperimentStudy.h"
#include "tests/support/OneModelReward.h"
#include "tests/support/ShortStateModel.h"

class TestModel : public ShortStateModel {
public:
  TestModel();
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

// Its one reward variable, "StageAt", is what CurrentTestModelSetup() says.
class TestPVModel : public ShortStatePVModel {
public:
  explicit TestPVModel(bool expand);
  PerformanceVariableNode* createPVNode(int pv, int timeIndex) override;
};

class TestStudy : public OneExperimentStudy {
public:
  TestStudy() : OneExperimentStudy("TestStudy") {}

protected:
  PVModel* NewPVModel(bool expand) override { return new TestPVModel(expand); }
};

#endif  // ZILVEX_TESTS_SIMULATOR_TESTMODEL_TESTMODEL_H
