/*
 * Implements the behaviour every action shares. Each constructed action takes the next id from the
 * static counter and owns a heap copy of its name. Links to state variables go into two lists; a
 * leaf variable is stored directly, and any other variable is handed back its own add or remove
 * method, so the variable decides what gets registered. The reward model sizes the per-node arrays
 * with the Allocate methods. The Erlang phase counts from 1 up to ErlangParamM. The virtual
 * queries give neutral defaults: not enabled, zero weight and rate, nothing fired.
 */
#include "BaseClasses/BaseActionClass.h"

#include <cstdlib>
#include <new>

#include "BaseClasses/BaseStateVariableClass.h"
#include "BaseClasses/CopyText.h"

// Starts at 0, so the first action built gets id 0. Each run of the default constructor takes the
// current value and then increments it.
int BaseActionClass::MaxID = 0;

BaseActionClass::BaseActionClass()
  : Disabled(true), Reactivation(false), affects(nullptr), fired(false),
    DistributionType(DistributionDefault), eventHandle(nullptr), model(nullptr),
    finishedNodeCount(0), ErlangPhase(1), ExecutionPolicy(ExecutionPolicyDefault), groupId(0),
    actionId(MaxID++), name(copyText("default")), impulseWorkerCounts(nullptr),
    impulseWorkerIndices(nullptr), rateWorkerSets(nullptr), impulseSets(nullptr)
{
}

// Delegating to the default constructor sets every field and consumes exactly one id before the
// given values overwrite the defaults.
BaseActionClass::BaseActionClass(const char* text, int group, Distribution d, ExecutionPolicyType p,
                                 int a, int b, bool reactivation)
  : BaseActionClass()
{
  BaseActionClassInitialize(text, group, d, p, a, b, reactivation);
}

BaseActionClass::~BaseActionClass()
{
  delete[] name;
}

// The two unnamed ints are accepted and ignored. The id, Disabled and the Erlang phase are left as
// they are.
void BaseActionClass::BaseActionClassInitialize(const char* text, int group, Distribution d,
                                                ExecutionPolicyType p, int, int, bool reactivation)
{
  defineName(text);
  Reactivation = reactivation;
  groupId = group;
  DistributionType = d;
  ExecutionPolicy = p;
}

void BaseActionClass::defineName(const char* text)
{
  // The new copy is made before the old name is freed, so passing the action's own name as text
  // still works.
  char* copy = copyText(text);
  delete[] name;
  name = copy;
}

void BaseActionClass::addEnablingSV(BaseStateVariableClass* sv)
{
  // The leaf test decides who registers. A non-leaf variable calls back into this method for
  // whatever it chooses to register.
  if (sv->isLeafNode())
    enablingSVs.append(sv);
  else
    sv->addSelfAsEnablingSVToAction(this);
}

void BaseActionClass::addAffectedSV(BaseStateVariableClass* sv)
{
  if (sv->isLeafNode())
    affectedSVs.append(sv);
  else
    sv->addSelfAsAffectedSVToAction(this);
}

void BaseActionClass::removeEnablingSV(BaseStateVariableClass* sv)
{
  if (sv->isLeafNode())
    enablingSVs.remove(sv);
  else
    sv->removeSelfFromEnablingSVOfAction(this);
}

void BaseActionClass::removeAffectedSV(BaseStateVariableClass* sv)
{
  if (sv->isLeafNode())
    affectedSVs.remove(sv);
  else
    sv->removeSelfFromAffectedSVOfAction(this);
}

bool BaseActionClass::IsPVRateDSAllocated() const
{
  return rateWorkerSets != nullptr;
}

bool BaseActionClass::IsPVImpulseDSAllocated() const
{
  return impulseSets != nullptr;
}

void BaseActionClass::AllocatePVRateDS(int n)
{
  try {
    // One FastSet per node, each default-constructed.
    rateWorkerSets = new FastSet[n];
  } catch (const std::bad_alloc&) {
    // An allocation failure prints a message and ends the process with status 1, so no exception
    // reaches the caller.
    std::cerr << "!! Memory allocation error in BaseActionClass::AllocatePVRateDS()" << std::endl;
    std::exit(1);
  }
}

void BaseActionClass::AllocatePVImpulseDS(int n)
{
  try {
    impulseSets = new FastSet[n];
    // The trailing () sets every per-node row to null, so an unfilled row can be told from a
    // filled one.
    impulseWorkerIndices = new int**[n]();
    impulseWorkerCounts = new int*[n]();
  } catch (const std::bad_alloc&) {
    std::cerr << "!! Memory allocation error in BaseActionClass::AllocatePVImpulseDS()"
              << std::endl;
    std::exit(1);
  }
}

// The pointers stay set: these run once, when the reward model goes away.
void BaseActionClass::DeallocatePVRateDS()
{
  delete[] rateWorkerSets;
}

void BaseActionClass::DeallocatePVImpulseDS()
{
  delete[] impulseSets;
  delete[] impulseWorkerIndices;
  delete[] impulseWorkerCounts;
}

void BaseActionClass::ResetPhase()
{
  ErlangPhase = 1;
}

void BaseActionClass::Age()
{
  // Phase is a short. The sum is computed as int and then cast back.
  ErlangPhase = static_cast<short>(ErlangPhase + 1);
}

bool BaseActionClass::ReadyToFire()
{
  // Readiness is exact equality with ErlangParamM. With the base M of 1.0, a reset action (phase
  // 1) is ready at once. If a subclass returns 3.0, it needs two Age calls after ResetPhase: 1,
  // then 2, then 3.
  return static_cast<double>(ErlangPhase) == ErlangParamM();
}

void BaseActionClass::PrintInfo()
{
  std::cout << "********* " << name << "**********" << std::endl;
  std::cout << std::endl;
  std::cout << "Enabled by:" << std::endl;
  for (int i = 0; i < enablingSVs.getNumItems(); i++)
    std::cout << "           " << enablingSVs.getItem(i)->name << std::endl;
  std::cout << "Affects:" << std::endl;
  for (int i = 0; i < affectedSVs.getNumItems(); i++)
    std::cout << "           " << affectedSVs.getItem(i)->name << std::endl;
  std::cout << "Group ID = " << groupId << std::endl;
  // The enum codes print as plain integers.
  std::cout << "Execution Policy = " << static_cast<int>(ExecutionPolicy) << std::endl;
  std::cout << "Disabled = " << (Disabled ? 1 : 0) << std::endl;
  std::cout << "Reactivation = " << (Reactivation ? 1 : 0) << std::endl;
  std::cout << "DistributionType = " << static_cast<int>(DistributionType) << std::endl;
}

bool BaseActionClass::isSync()
{
  // A base action is never synchronised and never enabled. Subclasses override these defaults.
  return false;
}
bool BaseActionClass::Enabled()
{
  return false;
}
double BaseActionClass::Weight()
{
  return 0.0;
}
double BaseActionClass::Rate()
{
  return 0.0;
}
bool BaseActionClass::ReactivationPredicate()
{
  return false;
}
bool BaseActionClass::ReactivationFunction()
{
  return false;
}
double BaseActionClass::SampleDistribution()
{
  return 0.0;
}
double* BaseActionClass::ReturnDistributionParameters()
{
  return nullptr;
}
void BaseActionClass::SetFired(int f)
{
  // Any nonzero value counts as fired.
  fired = (f != 0);
}
BaseActionClass* BaseActionClass::Fire()
{
  return nullptr;
}
int BaseActionClass::Rank()
{
  return 0;
}
bool BaseActionClass::EnablingChange()
{
  return false;
}
bool BaseActionClass::IsAMember(BaseActionClass* a)
{
  // A plain action contains only itself. Groups override this to search their members.
  return a == this;
}
double BaseActionClass::Probability(BaseActionClass*)
{
  // A plain action is its own only outcome. A group's Probability ends its recursion by
  // multiplying by this 1.0.
  return 1.0;
}

void BaseActionClass::printAffectedState(std::ostream* out)
{
  for (int i = 0; i < affectedSVs.getNumItems(); i++)
    affectedSVs.getItem(i)->printState(out);
}

void BaseActionClass::printEnablingState(std::ostream* out)
{
  for (int i = 0; i < enablingSVs.getNumItems(); i++)
    enablingSVs.getItem(i)->printState(out);
}

BaseActionClass* BaseActionClass::getPrintedAction()
{
  // Groups return their first member instead.
  return this;
}
double BaseActionClass::ErlangParamM()
{
  return 1.0;
}

BaseGroupClass* BaseActionClass::asGroup()
{
  // Null marks a non-group. BaseGroupClass returns itself.
  return nullptr;
}
