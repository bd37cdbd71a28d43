#include "BaseClasses/BaseGroupClass.h"

#include <string>

#include "BaseClasses/BaseStateVariableClass.h"
#include "BaseClasses/ErrorReporters.h"
#include "random/Distributions.h"
#include "random/RandomNumberGenerator.h"

BaseGroupClass::BaseGroupClass()
  : BaseActionClass(), selected(nullptr), table(nullptr), topRank(0), memberCount(0),
    tableEntries(0), members(nullptr), memberCapacity(0)
{
}

BaseGroupClass::BaseGroupClass(const char* text, int group, Distribution d,
                               ExecutionPolicyType p, int a, int b, bool reactivation)
  : BaseGroupClass()
{
  BaseActionClassInitialize(text, group, d, p, a, b, reactivation);
}

BaseGroupClass::BaseGroupClass(const char* text, int group, Distribution d,
                               ExecutionPolicyType p, int a, int b, bool reactivation, int n)
  : BaseGroupClass(text, group, d, p, a, b, reactivation)
{
  allocateArrays(n);
}

BaseGroupClass::~BaseGroupClass()
{
  delete[] members;
  delete[] table;
}

void BaseGroupClass::allocateArrays(int n)
{
  members = new BaseActionClass*[n]();
  table = new WeightEntry[n]();
  memberCapacity = n;
}

void BaseGroupClass::BaseGroupClassInitialize(const char* text, int group, Distribution d,
                                              ExecutionPolicyType p, int a, int b,
                                              bool reactivation)
{
  BaseActionClassInitialize(text, group, d, p, a, b, reactivation);
}

void BaseGroupClass::initialize(int n, const char* text)
{
  if (members != nullptr || table != nullptr) {
    // Sized a second time: keep the members already held, never leak.
    enlargeArrays(n);
  } else {
    allocateArrays(n);
  }
  defineName(text);
  selected = nullptr;
  topRank = 0;
  tableEntries = 0;
}

void BaseGroupClass::appendGroup(BaseGroupClass* g)
{
  if (memberCount == memberCapacity)
    enlargeArrays(memberCapacity + 1);
  members[memberCount] = g;
  memberCount++;
}

void BaseGroupClass::appendMembers(BaseGroupClass* g)
{
  int added = g->memberCount;
  int total = memberCount + added;
  if (memberCapacity < total)
    enlargeArrays(total);
  for (int i = 0; i < added; i++)
    members[memberCount + i] = g->members[i];
  memberCount = total;
}

void BaseGroupClass::setMember(BaseGroupClass* g, int i)
{
  if (i < 0 || i >= memberCount) {
    ArrayOutOfBoundsError("Array out of bounds (BaseGroupClass::setMember()");
    return;
  }
  members[i] = g;
}

void BaseGroupClass::enlargeArrays(int n)
{
  if (n < memberCount)
    n = memberCount;
  BaseActionClass** fresh = new BaseActionClass*[n]();
  for (int i = 0; i < memberCount; i++)
    fresh[i] = members[i];
  delete[] members;
  members = fresh;
  delete[] table;
  table = new WeightEntry[n]();
  tableEntries = 0;
  memberCapacity = n;
}

void BaseGroupClass::replaceMember(BaseActionClass* oldMember, BaseActionClass* newMember)
{
  if (selected == oldMember)
    selected = newMember;
  for (int i = 0; i < memberCount; i++)
    if (members[i] == oldMember)
      members[i] = newMember;
}

void BaseGroupClass::Check() {}

// The calls of Enabled, Rank and Weight below are part of the behaviour
// (members may change their own state when asked), so they are made exactly
// as often as listed: Enabled once per member, Weight once per candidate,
// Rank once for the first enabled member and once, twice or three times
// (lower, equal, higher) for each later enabled one.
double BaseGroupClass::CalculateWeightDistribution()
{
  bool anyEnabled;
  return calculateWeights(anyEnabled);
}

double BaseGroupClass::calculateWeights(bool& anyEnabled)
{
  anyEnabled = false;
  int i = 0;
  int k = -1;
  for (; i < memberCount; i++) {
    BaseActionClass* m = members[i];
    if (!m->Enabled()) {
      m->Disabled = true;
      continue;
    }
    topRank = m->Rank();
    m->Disabled = false;
    table[0].weight = m->Weight();
    table[0].cumulativeWeight = table[0].weight;
    table[0].member = m;
    k = 0;
    i++;
    break;
  }
  if (k < 0)
    return -1.0;
  anyEnabled = true;

  for (; i < memberCount; i++) {
    BaseActionClass* m = members[i];
    if (!m->Enabled()) {
      m->Disabled = true;
      continue;
    }
    if (m->Rank() < topRank) {
      m->Disabled = true;
    } else if (m->Rank() == topRank) {
      k = k + 1;
      m->Disabled = false;
      table[k].weight = m->Weight();
      table[k].cumulativeWeight = table[k - 1].cumulativeWeight + table[k].weight;
      table[k].member = m;
    } else {
      topRank = m->Rank();
      table[0].weight = m->Weight();
      table[0].cumulativeWeight = table[0].weight;
      table[0].member = m;
      m->Disabled = false;
      k = 0;
    }
  }
  tableEntries = k + 1;
  return table[k].cumulativeWeight;
}

bool BaseGroupClass::SelectAction()
{
  double u = TheDistribution->generator->rnd();
  // "No member enabled" comes from the walk itself, not from the -1.0
  // result, which negative weights could also give.
  bool anyEnabled;
  double total = calculateWeights(anyEnabled);
  if (!anyEnabled)
    return false;
  double x = total * u;
  if (x < 0)
    return false;

  int lo = 0;
  int hi = tableEntries - 1;
  while (lo < hi) {
    int mid = (lo + hi) / 2;
    if (table[mid].cumulativeWeight > x)
      hi = mid;
    else
      lo = mid + 1;
  }
  // u = 1.0 makes x equal the total, which no cumulative weight exceeds:
  // take the last candidate of positive weight, never one of weight 0.
  if (total > 0 && !(table[lo].cumulativeWeight > x)) {
    for (int j = tableEntries - 1; j >= 0; j--) {
      if (table[j].weight > 0) {
        lo = j;
        break;
      }
    }
  }

  BaseActionClass* chosen = table[lo].member;
  if (BaseGroupClass* g = dynamic_cast<BaseGroupClass*>(chosen)) {
    g->SelectAction();
    selected = g->selected;
  } else {
    selected = chosen;
  }
  return true;
}

BaseActionClass* BaseGroupClass::forwardTarget() const
{
  return (selected == nullptr || selected == this) ? nullptr : selected;
}

bool BaseGroupClass::Enabled()
{
  bool any = false;
  for (int i = 0; i < memberCount; i++)
    if (members[i]->Enabled())
      any = true;
  return any;
}

double BaseGroupClass::Weight()
{
  BaseActionClass* s = forwardTarget();
  return s != nullptr ? s->Weight() : BaseActionClass::Weight();
}

double BaseGroupClass::Rate()
{
  BaseActionClass* s = forwardTarget();
  return s != nullptr ? s->Rate() : BaseActionClass::Rate();
}

bool BaseGroupClass::ReactivationPredicate() { return false; }
bool BaseGroupClass::ReactivationFunction() { return false; }

double BaseGroupClass::SampleDistribution()
{
  BaseActionClass* s = forwardTarget();
  return s != nullptr ? s->SampleDistribution() : BaseActionClass::SampleDistribution();
}

BaseActionClass* BaseGroupClass::Fire()
{
  // Nothing selected (or only the action itself): nothing fires.
  BaseActionClass* s = forwardTarget();
  if (s == nullptr)
    return nullptr;
  BaseActionClass* fired = s->Fire();
  selected = nullptr;
  return fired;
}

int BaseGroupClass::Rank()
{
  BaseActionClass* s = forwardTarget();
  return s != nullptr ? s->Rank() : BaseActionClass::Rank();
}

bool BaseGroupClass::EnablingChange()
{
  bool any = false;
  for (int i = 0; i < memberCount; i++)
    if (members[i]->EnablingChange())
      any = true;
  return any;
}

bool BaseGroupClass::IsAMember(BaseActionClass* a)
{
  for (int i = 0; i < memberCount; i++)
    if (members[i] == a)
      return true;
  return false;
}

double BaseGroupClass::Probability(BaseActionClass* a)
{
  int r = 0;
  double t = 0.0;
  BaseActionClass* found = nullptr;
  for (int i = 0; i < memberCount; i++) {
    BaseActionClass* m = members[i];
    if (m->Enabled()) {
      if (m->Rank() > r) {
        r = m->Rank();
        t = 0.0;
      }
      if (m->Rank() == r)
        t += m->Weight();
    }
    if (m == a || m->IsAMember(a))
      found = m;
  }
  if (found == nullptr)
    return 0.0;
  if (found->Rank() < r)
    return 0.0;
  double w = found->Weight();
  if (t == 0.0)
    std::cout << "BaseGroupClass::Probability() TotalWeight is zero.\n";
  double p = w / t;
  return p * found->Probability(a);
}

void BaseGroupClass::printEnablingState(std::ostream* out)
{
  List<BaseStateVariableClass>& svs = memberCount > 0 ? members[0]->enablingSVs : enablingSVs;
  for (int i = 0; i < svs.getNumItems(); i++)
    svs.getItem(i)->printState(out);
}

BaseActionClass* BaseGroupClass::getPrintedAction()
{
  return memberCount > 0 ? members[0] : this;
}

void BaseGroupClass::setGroupId(int id)
{
  for (int i = 0; i < memberCount; i++) {
    if (BaseGroupClass* g = dynamic_cast<BaseGroupClass*>(members[i]))
      g->setGroupId(id);
    else
      members[i]->groupId = id;
  }
}

void BaseGroupClass::PrintInfo()
{
  std::cout << "************ Group: " << name << " ****************" << std::endl;
  std::cout << "Contains the following actions:" << std::endl;
  std::cout << memberCount << std::endl;
  for (int i = 0; i < memberCount; i++)
    std::cout << "  " << members[i]->name << std::endl;
}

void BaseGroupClass::printGroup()
{
  std::cout << "** Members of Group " << name << std::endl;
  printGroup("", 0);
}

void BaseGroupClass::printGroup(const char* prefix, int indent)
{
  for (int i = 0; i < memberCount; i++) {
    std::cout << std::string(indent > 0 ? indent : 0, ' ') << "[" << prefix << i << "] "
              << members[i]->name << std::endl;
    BaseGroupClass* g = dynamic_cast<BaseGroupClass*>(members[i]);
    if (g != nullptr && g->memberCount > 1)
      g->printGroup((std::string(prefix) + std::to_string(i) + ".").c_str(), indent + 2);
  }
}
