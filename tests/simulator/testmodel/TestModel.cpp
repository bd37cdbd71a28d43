#include "tests/simulator/testmodel/TestModel.h"

#include <cstdlib>
#include <cstring>

#include "BaseClasses/PostselectGroup.h"
#include "random/Distributions.h"

namespace {
const char* const ModelName = "TestModel";
}  // namespace

TestModel::TestModel() : ShortStateModel(ModelName) {}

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
  ScriptedAction* success = m.AddAction("AdvanceSuccess", 0);
  ScriptedAction* failure = m.AddAction("AdvanceFailure", 0);
  ScriptedAction* detect = m.AddAction("Detect", 1);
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
  // The same after 200 delays: the run has completed batches by then.
  if (variant != nullptr && std::strcmp(variant, "late-invalid-delay") == 0) {
    success->delayFn = [] {
      static int drawn = 0;
      return ++drawn > 200 ? TheDistribution->Deterministic(0.0)
                           : TheDistribution->Exponential(1.0);
    };
  }
  success->effectFn = [&m] { ++m.Value(0); };
  detect->enabledFn = [&m] { return m.Value(0) >= 1 && m.Value(1) == 0; };
  detect->delayFn = [] { return TheDistribution->Normal(3.0, 1.0); };
  detect->effectFn = [&m] { m.Value(1) = 1; };

  m.AddAffectArc(stage, success);
  m.AddAffectArc(alarm, detect);
  for (ScriptedAction* a : {success, failure, detect}) {
    m.AddEnableArc(stage, a);
    m.AddEnableArc(alarm, a);
  }
}

// ---- reward variable ---------------------------------------------------------------

TestPVModel::TestPVModel(bool expand)
{
  TestModel* top = new TestModel();
  CurrentTestModelSetup().build(*top);
  Assemble(top, "TestPVModel", 1, expand);
}

PerformanceVariableNode* TestPVModel::createPVNode(int pv, int timeIndex)
{
  if (pv != 0)
    return nullptr;
  const TestModelSetup& setup = CurrentTestModelSetup();
  return new InstantValueNode(
      {"StageAt", setup.rewardSV, ModelName, setup.rewardTimes, setup.steadyState}, timeIndex);
}

// ---- the program's study ----------------------------------------------------------------

BaseStudyClass* GenerateStudy()
{
  return ProgramStudy<TestStudy>::Get();
}

void DestructStudy()
{
  ProgramStudy<TestStudy>::Destroy();
}
