#include "tests/simulator/testmodel/TestModel.h"

#include <cstdlib>
#include <cstring>
#include <iostream>

#include "BaseClasses/PostselectGroup.h"
#include "random/Distributions.h"

namespace {
const char* const ModelName = "TestModel";
BaseStudyClass* TheTestStudy = nullptr;
}  // namespace

// ---- TestAction ------------------------------------------------------------

TestAction::TestAction(const char* actionName, int group)
{
  BaseGroupClassInitialize(actionName, group, DistributionDefault, ExecutionPolicyDefault, 0, 0, false);
  selected = this;
}

bool TestAction::Enabled()
{
  enabledBefore = enabledNow;
  enabledNow = enabledFn();
  return enabledNow;
}

double TestAction::SampleDistribution()
{
  ++sampleCount;
  return delayFn();
}

BaseActionClass* TestAction::Fire()
{
  ++fireCount;
  effectFn();
  return this;
}

bool TestAction::EnablingChange()
{
  Enabled();
  return enabledBefore != enabledNow;
}

// ---- TestModel ---------------------------------------------------------------

TestModel::TestModel()
{
  DefineName(ModelName);
}

TestModel::~TestModel()
{
  for (TestAction* a : leaves) delete a;
  for (BaseGroupClass* g : ownedGroups) delete g;
  for (SharableSV<short>* sv : svs) delete sv;
  delete[] actions;
  delete[] groups;
}

SharableSV<short>* TestModel::AddSV(const char* svName, short initial)
{
  SharableSV<short>* sv = new SharableSV<short>();
  sv->SetName(svName);
  *sv->sharedValue = initial;
  svs.push_back(sv);
  NumStateVariables = static_cast<int>(svs.size());
  return sv;
}

TestAction* TestModel::AddAction(const char* actionName, int group)
{
  TestAction* action = new TestAction(actionName, group);
  action->model = this;
  leaves.push_back(action);
  return action;
}

void TestModel::AddGroup(BaseGroupClass* group, bool owned)
{
  group->model = this;
  groupVector.push_back(group);
  if (owned) ownedGroups.push_back(group);
}

void TestModel::Finish()
{
  NumActions = static_cast<int>(leaves.size());
  actions = new BaseActionClass*[leaves.empty() ? 1 : leaves.size()];
  for (size_t i = 0; i < leaves.size(); ++i) actions[i] = leaves[i];
  NumGroups = static_cast<int>(groupVector.size());
  groups = new BaseGroupClass*[groupVector.empty() ? 1 : groupVector.size()];
  for (size_t i = 0; i < groupVector.size(); ++i) groups[i] = groupVector[i];
}

void TestModel::listModels(const char* modelName, List<BaseModelClass>* list)
{
  if (std::strcmp(modelName, name) == 0) list->append(this);
}

void TestModel::CurrentState(void* buffer)
{
  short* out = static_cast<short*>(buffer);
  for (size_t i = 0; i < svs.size(); ++i) out[i] = *svs[i]->sharedValue;
}

void TestModel::SetState(void* buffer)
{
  const short* in = static_cast<const short*>(buffer);
  for (size_t i = 0; i < svs.size(); ++i) *svs[i]->sharedValue = in[i];
}

int TestModel::StateSize()
{
  return static_cast<int>(svs.size() * sizeof(short));
}

int TestModel::CompareState(void* a, void* b)
{
  return std::memcmp(a, b, static_cast<size_t>(StateSize())) == 0;
}

void TestModel::listActions(List<BaseActionClass>* list)
{
  for (TestAction* a : leaves) list->append(a);
}

void TestModel::listGroups(List<BaseGroupClass>* list)
{
  for (BaseGroupClass* g : groupVector) list->append(g);
}

void TestModel::listActions(const char* actionName, List<BaseActionClass>* list)
{
  for (TestAction* a : leaves) {
    if (std::strcmp(a->name, actionName) == 0) {
      list->append(a);
      return;
    }
  }
}

void TestModel::listSVs(const char* modelName, const char* svName, List<BaseStateVariableClass>* found,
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

BaseStateVariableClass** TestModel::GetLocalStateVariables(std::ostream*)
{
  svTable.assign(svs.begin(), svs.end());
  return svTable.empty() ? nullptr : svTable.data();
}

void TestModel::printState(std::ostream* out)
{
  for (SharableSV<short>* sv : svs) sv->printState(out);
}

// ---- the default model ---------------------------------------------------------

TestModelSetup& CurrentTestModelSetup()
{
  static TestModelSetup setup{DefaultTestModel};
  return setup;
}

// An attacker advances through three stages (each attempt succeeds with
// weight 0.7) until a detector, armed by the first stage, raises the alarm.
void DefaultTestModel(TestModel& m)
{
  SharableSV<short>* stage = m.AddSV("Stage", 0);
  SharableSV<short>* alarm = m.AddSV("Alarm", 0);

  PostselectGroup* advance = new PostselectGroup();
  advance->initialize(2, "AdvanceGroup");
  TestAction* success = m.AddAction("AdvanceSuccess", 0);
  TestAction* failure = m.AddAction("AdvanceFailure", 0);
  TestAction* detect = m.AddAction("Detect", 1);
  advance->appendGroup(success);
  advance->appendGroup(failure);
  m.AddGroup(advance, true);
  m.AddGroup(detect, false);

  auto canAdvance = [&m] { return m.Value(0) < 3 && m.Value(1) == 0; };
  success->enabledFn = canAdvance;
  failure->enabledFn = canAdvance;
  success->weight = 0.7;
  failure->weight = 0.3;
  success->delayFn = [] { return TheDistribution->Exponential(1.0); };
  // The end-to-end tests make the first delay invalid to see a run end
  // through an exception.
  const char* variant = std::getenv("ENGINE_TESTMODEL");
  if (variant != nullptr && std::strcmp(variant, "invalid-delay") == 0) {
    success->delayFn = [] { return TheDistribution->Deterministic(0.0); };
  }
  success->effectFn = [&m] { ++m.Value(0); };
  detect->enabledFn = [&m] { return m.Value(0) >= 1 && m.Value(1) == 0; };
  detect->delayFn = [] { return TheDistribution->Normal(3.0, 1.0); };
  detect->effectFn = [&m] { m.Value(1) = 1; };

  m.AddAffectArc(stage, success);
  m.AddAffectArc(alarm, detect);
  for (TestAction* a : {success, failure, detect}) {
    m.AddEnableArc(stage, a);
    m.AddEnableArc(alarm, a);
  }
}

// ---- reward variable ---------------------------------------------------------------

TestPVNode::TestPVNode(int timeIndex)
{
  topModelSlot = &model;
  std::vector<double> times = CurrentTestModelSetup().rewardTimes;
  Initialize("StageAt", InstantOfTimeReward, static_cast<int>(times.size()), times.data(), times.data(),
             timeIndex, 0, 1, 1);
  steadyState = CurrentTestModelSetup().steadyState;
  AddVariableDependency(CurrentTestModelSetup().rewardSV.c_str(), ModelName);
}

TestPVNode::~TestPVNode()
{
  for (int i = 0; i < numWorkers; ++i) delete workers[i];
}

void TestPVNode::CreateWorkerList()
{
  for (int i = 0; i < numWorkers; ++i) workers[i] = new TestPVWorker();
}

TestPVWorker::TestPVWorker()
{
  numModelSlots = 1;
  modelSlots = new BaseModelClass**[1];
  modelSlots[0] = &model;
}

TestPVWorker::~TestPVWorker()
{
  delete[] name;
  name = nullptr;
  delete[] modelSlots;
}

double TestPVWorker::Reward_Function()
{
  TestModel* m = static_cast<TestModel*>(model);
  const std::string& wanted = CurrentTestModelSetup().rewardSV;
  for (size_t i = 0; i < m->svs.size(); ++i) {
    if (wanted == m->svs[i]->name) return static_cast<double>(m->Value(static_cast<int>(i)));
  }
  return 0.0;
}

TestPVModel::TestPVModel(bool expand)
{
  TestModel* top = new TestModel();
  CurrentTestModelSetup().build(*top);
  top->Finish();
  topModel = top;
  DefineName("TestPVModel");
  CreatePVList(1, expand);
  Initialize();
}

TestPVModel::~TestPVModel() = default;

PerformanceVariableNode* TestPVModel::createPVNode(int pv, int timeIndex)
{
  return pv == 0 ? new TestPVNode(timeIndex) : nullptr;
}

// ---- study ---------------------------------------------------------------------------

TestStudy::TestStudy()
{
  experimentNames.push_back("Experiment 1");
  numExps = 1;
}

TestStudy::~TestStudy()
{
  delete pvModel;
  pvModel = nullptr;
}

PVModel* TestStudy::GetPVModel(bool expand)
{
  delete pvModel;
  pvModel = new TestPVModel(expand);
  return pvModel;
}

void TestStudy::OverrideGVValue(char* gvName, void*)
{
  std::cerr << "!! TestStudy::OverrideGVValue: Global Variable " << gvName << " does not exist."
            << std::endl;
}

BaseStudyClass* GenerateStudy()
{
  if (TheTestStudy == nullptr) TheTestStudy = new TestStudy();
  return TheTestStudy;
}

void DestructStudy()
{
  delete TheTestStudy;
  TheTestStudy = nullptr;
}
