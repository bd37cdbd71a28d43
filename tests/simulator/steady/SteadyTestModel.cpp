/*
 * Builds the steady-state test model and its reward variables from the process-wide setup that
 * CurrentSteadySetup returns. SteadyPVModel's constructor makes a SteadyModel, runs setup.build on
 * it, assembles one reward variable per setup reward and records itself as pvModel. createPVNode
 * then turns each SteadyReward into a SteadyPVNode, whose IntegralWorkers integrate the named
 * state variable over the node's window. The setup must be filled in before the study builds its
 * reward model, because both the constructor and createPVNode read it at that time.
 */
#include "tests/simulator/steady/SteadyTestModel.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "random/Distributions.h"

namespace {
const char* const ModelName = "SteadyModel";
}  // namespace

// ---- model ------------------------------------------------------------------------

SteadyModel::SteadyModel() : ShortStateModel(ModelName) {}

void TickingModel(SteadyModel& m, double period, int ticks, short initial)
{
  SharableSV<short>* level = m.AddSV("Level", initial);
  ScriptedAction* tick = m.AddAction("Tick");
  // Value(0) is read as the level. With initial 0 and ticks 3 the action fires at levels 0, 1 and
  // 2, and level 3 disables it, so three firings end in an absorbing state; ticks 0 never disables
  // it.
  tick->enabledFn = [&m, ticks, initial] { return ticks == 0 || m.Value(0) < initial + ticks; };
  tick->delayFn = [period] { return period; };
  tick->effectFn = [&m] { ++m.Value(0); };
  m.AddAffectArc(level, tick);
  m.AddEnableArc(level, tick);
}

// ---- setup ------------------------------------------------------------------------

SteadySetup DefaultSteadySetup()
{
  SteadySetup setup;
  setup.build = [](SteadyModel& m) { TickingModel(m, 4.0, 0); };
  setup.rewards = {{"LevelTen", "Level", 0.0, 10.0}, {"LevelTwentyFour", "Level", 0.0, 24.0}};
  const char* variant = std::getenv("STEADY_TESTMODEL");
  if (variant != nullptr && std::strcmp(variant, "terminating-only") == 0) {
    for (SteadyReward& r : setup.rewards)
      r.steadyState = 0;
  } else if (variant != nullptr && std::strcmp(variant, "zero-window") == 0) {
    setup.rewards.push_back({"LevelAtFive", "Level", 5.0, 5.0});
  } else if (variant != nullptr && std::strcmp(variant, "edge-window") == 0) {
    // A window of 1 just below 2^53, where doubles are 1 apart, and the
    // first event far beyond: the second slide rounds back to 2^53.
    setup.build = [](SteadyModel& m) { TickingModel(m, 0x1p54, 0, 1); };
    setup.rewards = {{"LevelAtTheEdge", "Level", 0x1p53 - 2.0, 0x1p53 - 1.0}};
  } else if (variant != nullptr && std::strcmp(variant, "late-invalid-delay") == 0) {
    // The delay drawn after the 50th firing (at 200) is invalid: the run
    // ends through an exception with windows closed since its last report.
    setup.build = [](SteadyModel& m) {
      TickingModel(m, 4.0, 0);
      m.leaves[0]->delayFn = [] {
        // The static counter is shared by every model built in the process, so draws are counted
        // across runs, not per model.
        static int drawn = 0;
        // Draws 1 to 50 give 4, so the 50th firing happens at 200, and every later draw is the
        // Deterministic(0.0) delay.
        return ++drawn > 50 ? TheDistribution->Deterministic(0.0) : 4.0;
      };
    };
  } else if (variant != nullptr && std::strcmp(variant, "infinite-delay") == 0) {
    setup.build = [](SteadyModel& m) {
      TickingModel(m, std::numeric_limits<double>::infinity(), 0);
    };
  }
  return setup;
}

SteadySetup& CurrentSteadySetup()
{
  // Initialized from the environment on the first call only; tests reset it by assigning
  // DefaultSteadySetup().
  static SteadySetup setup = DefaultSteadySetup();
  return setup;
}

// ---- reward variables ---------------------------------------------------------------

double IntegralWorker::Reward_Function()
{
  return static_cast<SteadyModel*>(model)->ValueOf(sv);
}

// The state has held since the last firing: its share of the node's
// current window is added.
void IntegralWorker::Accumulate(double now, double lastChange)
{
  weight = 1.0;
  // Clips the span [lastChange, now] to the window [start, stop]. For a window [0,10], lastChange
  // 8, now 12 and level 2: from is 8, to is 10, and value is 4.
  const double from = lastChange > node->start ? lastChange : node->start;
  const double to = now < node->stop ? now : node->stop;
  value = to > from ? Reward_Function() * (to - from) : 0.0;
  square = value * value;
  // Runs after value is set, so a hook that stops the run still lets this window's share count.
  if (CurrentSteadySetup().onAccumulate)
    CurrentSteadySetup().onAccumulate(node, now);
}

SteadyPVNode::SteadyPVNode(const SteadyReward& reward) : sv(reward.sv)
{
  double start = reward.start;
  double stop = reward.stop;
  // Start and stop are passed as one-element arrays, giving a single window per node.
  Initialize(reward.name.c_str(), IntervalOfTimeReward, 1, &start, &stop, 0, 0, 1, 1);
  steadyState = reward.steadyState;
  AddVariableDependency(reward.sv.c_str(), ModelName);
}

PerformanceVariableWorker* SteadyPVNode::NewWorker()
{
  IntegralWorker* worker = new IntegralWorker();
  worker->sv = sv;
  return worker;
}

SteadyPVModel::SteadyPVModel()
{
  SteadyModel* top = new SteadyModel();
  CurrentSteadySetup().build(*top);
  Assemble(top, "SteadyPVModel", static_cast<int>(CurrentSteadySetup().rewards.size()), true);
  // The destructor clears this only while it still points here, so destroying an older model does
  // not clear a newer one.
  CurrentSteadySetup().pvModel = this;
}

SteadyPVModel::~SteadyPVModel()
{
  if (CurrentSteadySetup().pvModel == this)
    CurrentSteadySetup().pvModel = nullptr;
}

PerformanceVariableNode* SteadyPVModel::createPVNode(int pv, int)
{
  const std::vector<SteadyReward>& rewards = CurrentSteadySetup().rewards;
  // An index outside the rewards gives nullptr.
  return pv >= 0 && pv < static_cast<int>(rewards.size())
             ? new SteadyPVNode(rewards[static_cast<size_t>(pv)])
             : nullptr;
}

// ---- the program's study ------------------------------------------------------------------

BaseStudyClass* GenerateStudy()
{
  return ProgramStudy<SteadyStudy>::Get();
}

void DestructStudy()
{
  ProgramStudy<SteadyStudy>::Destroy();
}
