#include "tests/simulator/steady/SteadyTestModel.h"

#include <cstdlib>
#include <cstring>
#include <iostream>

namespace {
const char* const ModelName = "SteadyModel";
BaseStudyClass* TheSteadyStudy = nullptr;
}  // namespace

// ---- actions and model ----------------------------------------------------------

SteadyAction::SteadyAction(const char* actionName, int group)
{
  BaseGroupClassInitialize(actionName, group, DistributionDefault, ExecutionPolicyDefault, 0, 0, false);
  selected = this;
}

bool SteadyAction::Enabled()
{
  enabledBefore = enabledNow;
  enabledNow = enabledFn();
  return enabledNow;
}

BaseActionClass* SteadyAction::Fire()
{
  effectFn();
  return this;
}

bool SteadyAction::EnablingChange()
{
  Enabled();
  return enabledBefore != enabledNow;
}

SteadyModel::SteadyModel()
{
  DefineName(ModelName);
}

SteadyModel::~SteadyModel()
{
  for (SteadyAction* a : steps) delete a;
  for (SharableSV<short>* sv : svs) delete sv;
  delete[] actions;
  delete[] groups;
}

SharableSV<short>* SteadyModel::AddSV(const char* svName, short initial)
{
  SharableSV<short>* sv = new SharableSV<short>();
  sv->SetName(svName);
  *sv->sharedValue = initial;
  svs.push_back(sv);
  NumStateVariables = static_cast<int>(svs.size());
  return sv;
}

SteadyAction* SteadyModel::AddAction(const char* actionName)
{
  SteadyAction* action = new SteadyAction(actionName, static_cast<int>(steps.size()));
  action->model = this;
  steps.push_back(action);
  return action;
}

void SteadyModel::Finish()
{
  NumActions = static_cast<int>(steps.size());
  NumGroups = NumActions;
  actions = new BaseActionClass*[steps.empty() ? 1 : steps.size()];
  groups = new BaseGroupClass*[steps.empty() ? 1 : steps.size()];
  for (size_t i = 0; i < steps.size(); ++i) {
    actions[i] = steps[i];
    groups[i] = steps[i];
  }
}

void SteadyModel::listModels(const char* modelName, List<BaseModelClass>* list)
{
  if (std::strcmp(modelName, name) == 0) list->append(this);
}

void SteadyModel::CurrentState(void* buffer)
{
  short* out = static_cast<short*>(buffer);
  for (size_t i = 0; i < svs.size(); ++i) out[i] = *svs[i]->sharedValue;
}

void SteadyModel::SetState(void* buffer)
{
  const short* in = static_cast<const short*>(buffer);
  for (size_t i = 0; i < svs.size(); ++i) *svs[i]->sharedValue = in[i];
}

int SteadyModel::StateSize()
{
  return static_cast<int>(svs.size() * sizeof(short));
}

int SteadyModel::CompareState(void* a, void* b)
{
  return std::memcmp(a, b, static_cast<size_t>(StateSize())) == 0;
}

void SteadyModel::listActions(List<BaseActionClass>* list)
{
  for (SteadyAction* a : steps) list->append(a);
}

void SteadyModel::listGroups(List<BaseGroupClass>* list)
{
  for (SteadyAction* a : steps) list->append(a);
}

void SteadyModel::listActions(const char* actionName, List<BaseActionClass>* list)
{
  for (SteadyAction* a : steps) {
    if (std::strcmp(a->name, actionName) == 0) {
      list->append(a);
      return;
    }
  }
}

void SteadyModel::listSVs(const char* modelName, const char* svName, List<BaseStateVariableClass>* found,
                          List<BaseModelClass>* models)
{
  if (std::strcmp(modelName, name) != 0) return;
  for (SharableSV<short>* sv : svs) {
    if (std::strcmp(sv->name, svName) == 0) {
      found->append(sv);
      models->append(this);
    }
  }
}

void SteadyModel::printState(std::ostream* out)
{
  for (SharableSV<short>* sv : svs) sv->printState(out);
}

BaseStateVariableClass** SteadyModel::GetLocalStateVariables(std::ostream*)
{
  svTable.assign(svs.begin(), svs.end());
  return svTable.empty() ? nullptr : svTable.data();
}

void TickingModel(SteadyModel& m, double period, int ticks, short initial)
{
  SharableSV<short>* level = m.AddSV("Level", initial);
  SteadyAction* tick = m.AddAction("Tick");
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
    for (SteadyReward& r : setup.rewards) r.steadyState = 0;
  } else if (variant != nullptr && std::strcmp(variant, "zero-window") == 0) {
    setup.rewards.push_back({"LevelAtFive", "Level", 5.0, 5.0});
  }
  return setup;
}

SteadySetup& CurrentSteadySetup()
{
  static SteadySetup setup = DefaultSteadySetup();
  return setup;
}

// ---- reward variables ---------------------------------------------------------------

IntegralWorker::IntegralWorker()
{
  numModelSlots = 1;
  modelSlots = new BaseModelClass**[1];
  modelSlots[0] = &model;
}

IntegralWorker::~IntegralWorker()
{
  delete[] name;
  name = nullptr;
  delete[] modelSlots;
}

double IntegralWorker::Reward_Function()
{
  SteadyModel* m = static_cast<SteadyModel*>(model);
  for (size_t i = 0; i < m->svs.size(); ++i) {
    if (sv == m->svs[i]->name) return static_cast<double>(m->Value(static_cast<int>(i)));
  }
  return 0.0;
}

// The state has held since the last firing: its share of the node's
// current window is added.
void IntegralWorker::Accumulate(double now, double lastChange)
{
  weight = 1.0;
  const double from = lastChange > node->start ? lastChange : node->start;
  const double to = now < node->stop ? now : node->stop;
  value = to > from ? Reward_Function() * (to - from) : 0.0;
  square = value * value;
  if (CurrentSteadySetup().onAccumulate) CurrentSteadySetup().onAccumulate(node, now);
}

SteadyPVNode::SteadyPVNode(const SteadyReward& reward) : sv(reward.sv)
{
  topModelSlot = &model;
  double start = reward.start;
  double stop = reward.stop;
  Initialize(reward.name.c_str(), IntervalOfTimeReward, 1, &start, &stop, 0, 0, 1, 1);
  steadyState = reward.steadyState;
  AddVariableDependency(reward.sv.c_str(), ModelName);
}

SteadyPVNode::~SteadyPVNode()
{
  for (int i = 0; i < numWorkers; ++i) delete workers[i];
}

void SteadyPVNode::CreateWorkerList()
{
  for (int i = 0; i < numWorkers; ++i) {
    IntegralWorker* worker = new IntegralWorker();
    worker->sv = sv;
    workers[i] = worker;
  }
}

SteadyPVModel::SteadyPVModel()
{
  SteadyModel* top = new SteadyModel();
  CurrentSteadySetup().build(*top);
  top->Finish();
  topModel = top;
  DefineName("SteadyPVModel");
  CreatePVList(static_cast<int>(CurrentSteadySetup().rewards.size()), true);
  Initialize();
  CurrentSteadySetup().pvModel = this;
}

SteadyPVModel::~SteadyPVModel()
{
  if (CurrentSteadySetup().pvModel == this) CurrentSteadySetup().pvModel = nullptr;
}

PerformanceVariableNode* SteadyPVModel::createPVNode(int pv, int)
{
  const std::vector<SteadyReward>& rewards = CurrentSteadySetup().rewards;
  return pv >= 0 && pv < static_cast<int>(rewards.size()) ? new SteadyPVNode(rewards[static_cast<size_t>(pv)])
                                                          : nullptr;
}

// ---- study ------------------------------------------------------------------------------

SteadyStudy::SteadyStudy()
{
  experimentNames.push_back("Experiment 1");
  numExps = 1;
}

SteadyStudy::~SteadyStudy()
{
  delete pvModel;
  pvModel = nullptr;
}

PVModel* SteadyStudy::GetPVModel(bool)
{
  delete pvModel;
  pvModel = new SteadyPVModel();
  return pvModel;
}

void SteadyStudy::OverrideGVValue(char* gvName, void*)
{
  std::cerr << "!! SteadyStudy::OverrideGVValue: Global Variable " << gvName << " does not exist."
            << std::endl;
}

BaseStudyClass* GenerateStudy()
{
  if (TheSteadyStudy == nullptr) TheSteadyStudy = new SteadyStudy();
  return TheSteadyStudy;
}

void DestructStudy()
{
  delete TheSteadyStudy;
  TheSteadyStudy = nullptr;
}
