#include "tests/simulator/trace_sinks/TraceSinkFixture.h"

#include <cstring>

namespace {
BaseStudyClass* TheRunStudy = nullptr;
double RewardTimes[] = {1.0, 2.0, 4.0};
}  // namespace

SinkAction::SinkAction(const char* actionName, int group)
{
  BaseGroupClassInitialize(actionName, group, DistributionDefault, ExecutionPolicyDefault, 0, 0, false);
  selected = this;
}

bool SinkAction::Enabled()
{
  enabledBefore = enabledNow;
  enabledNow = enabledFn();
  return enabledNow;
}

BaseActionClass* SinkAction::Fire()
{
  effectFn();
  return this;
}

bool SinkAction::EnablingChange()
{
  Enabled();
  return enabledBefore != enabledNow;
}

SinkModel::SinkModel(const char* modelName, int modelType) : type(modelType)
{
  DefineName(modelName);
}

SinkModel::~SinkModel()
{
  for (SinkModel* c : children) delete c;
  for (SinkAction* a : leaves) delete a;
  for (SharableSV<short>* sv : svs) delete sv;
  delete[] actions;
  delete[] groups;
}

SharableSV<short>* SinkModel::AddSV(const char* svName, const char* prefix, short initial)
{
  SharableSV<short>* sv = new SharableSV<short>();
  sv->SetName(svName);
  sv->SetPrefix(prefix);
  *sv->sharedValue = initial;
  svs.push_back(sv);
  localArray.push_back(sv);
  NumStateVariables = static_cast<int>(svs.size());
  return sv;
}

SinkAction* SinkModel::AddAction(const char* actionName)
{
  SinkAction* action = new SinkAction(actionName, static_cast<int>(leaves.size()));
  action->model = this;
  leaves.push_back(action);
  return action;
}

void SinkModel::AddChild(SinkModel* child)
{
  children.push_back(child);
}

void SinkModel::AddSharedSV(SharableSV<short>* sv)
{
  sharedArray.push_back(sv);
  NumSharedStateVariables = static_cast<int>(sharedArray.size());
}

void SinkModel::Finish()
{
  delete[] actions;
  delete[] groups;
  NumActions = static_cast<int>(leaves.size());
  NumGroups = NumActions;
  actions = new BaseActionClass*[leaves.size() + 1];
  groups = new BaseGroupClass*[leaves.size() + 1];
  for (size_t i = 0; i < leaves.size(); ++i) {
    actions[i] = leaves[i];
    groups[i] = leaves[i];
  }
}

void SinkModel::listModels(const char* modelName, List<BaseModelClass>* list)
{
  if (std::strcmp(modelName, name) == 0) list->append(this);
}

void SinkModel::CurrentState(void* buffer)
{
  short* out = static_cast<short*>(buffer);
  for (size_t i = 0; i < svs.size(); ++i) out[i] = *svs[i]->sharedValue;
}

void SinkModel::SetState(void* buffer)
{
  const short* in = static_cast<const short*>(buffer);
  for (size_t i = 0; i < svs.size(); ++i) *svs[i]->sharedValue = in[i];
}

int SinkModel::StateSize()
{
  return static_cast<int>(svs.size() * sizeof(short));
}

int SinkModel::CompareState(void* a, void* b)
{
  return std::memcmp(a, b, static_cast<size_t>(StateSize())) == 0;
}

void SinkModel::listActions(List<BaseActionClass>* list)
{
  for (SinkAction* a : leaves) list->append(a);
}

void SinkModel::listGroups(List<BaseGroupClass>* list)
{
  for (SinkAction* a : leaves) list->append(a);
}

void SinkModel::listActions(const char* actionName, List<BaseActionClass>* list)
{
  for (SinkAction* a : leaves) {
    if (std::strcmp(a->name, actionName) == 0) list->append(a);
  }
}

void SinkModel::listSVs(const char* modelName, const char* svName, List<BaseStateVariableClass>* found,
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

BaseStateVariableClass** SinkModel::GetLocalStateVariables(std::ostream*)
{
  return offerLocalState && !localArray.empty() ? localArray.data() : nullptr;
}

BaseStateVariableClass** SinkModel::GetSharedStateVariables()
{
  return sharedArray.empty() ? nullptr : sharedArray.data();
}

// ---- the traced runs ----------------------------------------------------------

void DefaultRunModel(SinkModel& m)
{
  SharableSV<short>* stage = m.AddSV("Stage", "", 0);
  SharableSV<short>* access = m.AddSV("Access", "Host", 0);
  SinkAction* advance = m.AddAction("Advance");
  SinkAction* grant = m.AddAction("Grant");
  advance->enabledFn = [&m] { return m.Value(0) < 3; };
  advance->effectFn = [&m] { ++m.Value(0); };
  grant->enabledFn = [&m] { return m.Value(0) >= 1 && m.Value(1) == 0; };
  grant->delay = 0.5;
  grant->effectFn = [&m] { m.Value(1) = 1; };
  m.AddAffectArc(stage, advance);
  m.AddAffectArc(access, grant);
  m.AddEnableArc(stage, advance);
  m.AddEnableArc(stage, grant);
  m.AddEnableArc(access, grant);
}

std::function<void(SinkModel&)>& RunModelBuilder()
{
  static std::function<void(SinkModel&)> builder = DefaultRunModel;
  return builder;
}

RunPVNode::RunPVNode(int timeIndex)
{
  topModelSlot = &model;
  Initialize("StageAt", InstantOfTimeReward, 3, RewardTimes, RewardTimes, timeIndex, 0, 1, 1);
  AddVariableDependency("Stage", "Net");
}

RunPVNode::~RunPVNode()
{
  for (int i = 0; i < numWorkers; ++i) delete workers[i];
}

void RunPVNode::CreateWorkerList()
{
  for (int i = 0; i < numWorkers; ++i) workers[i] = new RunPVWorker();
}

RunPVWorker::RunPVWorker()
{
  numModelSlots = 1;
  modelSlots = new BaseModelClass**[1];
  modelSlots[0] = &model;
}

RunPVWorker::~RunPVWorker()
{
  delete[] name;
  name = nullptr;
  delete[] modelSlots;
}

double RunPVWorker::Reward_Function()
{
  return static_cast<SinkModel*>(model)->Value(0);
}

RunPVModel::RunPVModel(bool expand)
{
  SinkModel* top = new SinkModel("Net");
  RunModelBuilder()(*top);
  top->Finish();
  topModel = top;
  DefineName("RunPVModel");
  CreatePVList(1, expand);
  Initialize();
}

PerformanceVariableNode* RunPVModel::createPVNode(int pv, int timeIndex)
{
  return pv == 0 ? new RunPVNode(timeIndex) : nullptr;
}

RunStudy::RunStudy()
{
  experimentNames.push_back("Experiment 1");
  numExps = 1;
}

RunStudy::~RunStudy()
{
  delete pvModel;
  pvModel = nullptr;
}

PVModel* RunStudy::GetPVModel(bool expand)
{
  delete pvModel;
  pvModel = new RunPVModel(expand);
  return pvModel;
}

BaseStudyClass* GenerateStudy()
{
  if (TheRunStudy == nullptr) TheRunStudy = new RunStudy();
  return TheRunStudy;
}

void DestructStudy()
{
  delete TheRunStudy;
  TheRunStudy = nullptr;
}
