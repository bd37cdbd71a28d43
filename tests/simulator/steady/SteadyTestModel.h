#ifndef ZILVEX_TESTS_SIMULATOR_STEADY_STEADYTESTMODEL_H
#define ZILVEX_TESTS_SIMULATOR_STEADY_STEADYTESTMODEL_H

// A small model for the steady-state tests: short state variables, actions
// that are groups of themselves with scripted enabling, delay and effect,
// and reward variables that integrate a state variable over their windows.
// GenerateStudy builds what CurrentSteadySetup() describes.

#include <functional>
#include <string>
#include <vector>

#include "reward/PerformanceVariableWorker.h"
#include "tests/support/OneExperimentStudy.h"
#include "tests/support/OneModelReward.h"
#include "tests/support/ShortStateModel.h"

class SteadyModel : public ShortStateModel {
public:
  SteadyModel();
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
// "terminating-only", "zero-window", "edge-window" or "infinite-delay".
SteadySetup DefaultSteadySetup();

// "Level" starts at `initial` and one action "Tick" raises it every
// `period` time units, `ticks` times (0: for ever); then nothing is enabled.
void TickingModel(SteadyModel& model, double period, int ticks, short initial = 0);

class IntegralWorker : public OneModelWorker<PerformanceVariableWorker> {
public:
  double Reward_Function() override;
  void Accumulate(double now, double lastChange) override;
  std::string sv;
};

class SteadyPVNode : public OneModelNode {
public:
  explicit SteadyPVNode(const SteadyReward& reward);
  std::string sv;

protected:
  PerformanceVariableWorker* NewWorker() override;
};

class SteadyPVModel : public ShortStatePVModel {
public:
  SteadyPVModel();
  ~SteadyPVModel() override;
  PerformanceVariableNode* createPVNode(int pv, int timeIndex) override;
};

class SteadyStudy : public OneExperimentStudy {
public:
  SteadyStudy() : OneExperimentStudy("SteadyStudy") {}

protected:
  PVModel* NewPVModel(bool) override { return new SteadyPVModel(); }
};

#endif  // ZILVEX_TESTS_SIMULATOR_STEADY_STEADYTESTMODEL_H
