/*
 * Implements the small models declared in the fixture header. SinkModel owns its children and
 * exposes its shared variables as a raw array whose length is mirrored in NumSharedStateVariables.
 * DefaultRunModel wires the two-action net of the traced runs. RunModelBuilder holds a replaceable
 * builder, which RunPVModel calls when it assembles its top model. GenerateStudy and DestructStudy
 * give the simulator a RunStudy.
 */
#include "tests/simulator/trace_sinks/TraceSinkFixture.h"

SinkModel::SinkModel(const char* modelName, int modelType)
  : ShortStateModel(modelName), type(modelType)
{
}

SinkModel::~SinkModel()
{
  // Every child is deleted here, so children given to AddChild must come from new and must not be
  // freed elsewhere.
  for (SinkModel* c : children)
    delete c;
}

void SinkModel::AddChild(SinkModel* child)
{
  children.push_back(child);
}

void SinkModel::AddSharedSV(SharableSV<short>* sv)
{
  sharedArray.push_back(sv);
  // The count is updated on each push so readers of the array see its true length.
  NumSharedStateVariables = static_cast<int>(sharedArray.size());
}

BaseStateVariableClass** SinkModel::GetSharedStateVariables()
{
  // An empty list yields null rather than a dangling data pointer; a later AddSharedSV may move
  // the array, so a pointer must be fetched again after it.
  return sharedArray.empty() ? nullptr : sharedArray.data();
}

// ---- the traced runs ----------------------------------------------------------

void DefaultRunModel(SinkModel& m)
{
  SharableSV<short>* stage = m.AddSV("Stage", "", 0);
  SharableSV<short>* access = m.AddSV("Access", "Host", 0);
  ScriptedAction* advance = m.AddAction("Advance");
  ScriptedAction* grant = m.AddAction("Grant");
  // The lambdas capture the model by reference, and Value(0) and Value(1) are Stage and Access in
  // order of addition. Advance stays enabled while Stage < 3, so it fires three times.
  advance->enabledFn = [&m] { return m.Value(0) < 3; };
  advance->effectFn = [&m] { ++m.Value(0); };
  // Grant waits for Stage >= 1 and Access == 0, fires 0.5 later and sets Access to 1, which
  // disables it for the rest of the batch.
  grant->enabledFn = [&m] { return m.Value(0) >= 1 && m.Value(1) == 0; };
  grant->delayFn = [] { return 0.5; };
  grant->effectFn = [&m] { m.Value(1) = 1; };
  m.AddAffectArc(stage, advance);
  m.AddAffectArc(access, grant);
  m.AddEnableArc(stage, advance);
  m.AddEnableArc(stage, grant);
  m.AddEnableArc(access, grant);
}

std::function<void(SinkModel&)>& RunModelBuilder()
{
  // The function-local static keeps one builder for the whole process; a test may assign another
  // before a RunPVModel is built.
  static std::function<void(SinkModel&)> builder = DefaultRunModel;
  return builder;
}

RunPVModel::RunPVModel(bool expand)
{
  SinkModel* top = new SinkModel("Net");
  RunModelBuilder()(*top);
  Assemble(top, "RunPVModel", 1, expand);
}

PerformanceVariableNode* RunPVModel::createPVNode(int pv, int timeIndex)
{
  // Only reward variable 0 exists: the instant value of Stage in Net at times 1, 2 and 4. Other
  // indices yield null.
  return pv == 0 ? new InstantValueNode({"StageAt", "Stage", "Net", {1.0, 2.0, 4.0}}, timeIndex)
                 : nullptr;
}

// ---- the program's study -------------------------------------------------------

BaseStudyClass* GenerateStudy()
{
  // GenerateStudy and DestructStudy both go through ProgramStudy<RunStudy>, so the study the
  // program builds and the one it releases share one type.
  return ProgramStudy<RunStudy>::Get();
}

void DestructStudy()
{
  ProgramStudy<RunStudy>::Destroy();
}
