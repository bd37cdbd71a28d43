/*
 * Implements a group action over an array of member pointers, which may be groups themselves, plus
 * a parallel weight table. SelectAction fills the table with the enabled members of the highest
 * rank and draws one. When the draw lands on a subgroup, it descends into it and takes that
 * subgroup's own selection. Weight, Rate, SampleDistribution, Rank and Fire forward to the
 * selection, so SelectAction must run first. Fire clears the selection, so every firing needs a
 * new one. Each member-changing method bumps memberEdits.
 */
#include "BaseClasses/BaseGroupClass.h"

#include <string>

#include "BaseClasses/BaseStateVariableClass.h"
#include "BaseClasses/ErrorReporters.h"
#include "random/Distributions.h"
#include "random/RandomNumberGenerator.h"

// No arrays yet and capacity 0, so the first appendGroup enlarges to one slot.
BaseGroupClass::BaseGroupClass()
  : BaseActionClass(), selected(nullptr), table(nullptr), topRank(0), memberCount(0),
    tableEntries(0), members(nullptr), memberCapacity(0), memberEdits(0)
{
}

BaseGroupClass::BaseGroupClass(const char* text, int group, Distribution d, ExecutionPolicyType p,
                               int a, int b, bool reactivation)
  : BaseGroupClass()
{
  BaseActionClassInitialize(text, group, d, p, a, b, reactivation);
}

BaseGroupClass::BaseGroupClass(const char* text, int group, Distribution d, ExecutionPolicyType p,
                               int a, int b, bool reactivation, int n)
  : BaseGroupClass(text, group, d, p, a, b, reactivation)
{
  allocateArrays(n);
}

// The group frees only its arrays, never the member actions they point to.
BaseGroupClass::~BaseGroupClass()
{
  delete[] members;
  delete[] table;
}

void BaseGroupClass::allocateArrays(int n)
{
  // Slots start null.
  members = new BaseActionClass*[n]();
  table = new WeightEntry[n]();
  memberCapacity = n;
  memberEdits++;
}

void BaseGroupClass::BaseGroupClassInitialize(const char* text, int group, Distribution d,
                                              ExecutionPolicyType p, int a, int b,
                                              bool reactivation)
{
  BaseActionClassInitialize(text, group, d, p, a, b, reactivation);
}

void BaseGroupClass::initialize(int n, const char* text)
{
  // On a second call, enlargeArrays keeps the current members and raises n to memberCount if n is
  // smaller. Either way the name is replaced and the selection and table are cleared.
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
  // When full, the array grows by one slot at a time: 2 members in capacity 2 become capacity 3.
  // The enlargement also discards the weight table.
  if (memberCount == memberCapacity)
    enlargeArrays(memberCapacity + 1);
  members[memberCount] = g;
  memberCount++;
  memberEdits++;
}

// Copies g's member pointers, not g itself, which flattens g one level. For example, 2 members
// plus g's 3 need capacity 5.
void BaseGroupClass::appendMembers(BaseGroupClass* g)
{
  int added = g->memberCount;
  int total = memberCount + added;
  if (memberCapacity < total)
    enlargeArrays(total);
  for (int i = 0; i < added; i++)
    members[memberCount + i] = g->members[i];
  memberCount = total;
  memberEdits++;
}

void BaseGroupClass::setMember(BaseGroupClass* g, int i)
{
  // Only existing slots can be replaced. An out-of-range index is reported and leaves the group
  // unchanged.
  if (i < 0 || i >= memberCount) {
    ArrayOutOfBoundsError("Array out of bounds (BaseGroupClass::setMember()");
    return;
  }
  members[i] = g;
  memberEdits++;
}

void BaseGroupClass::enlargeArrays(int n)
{
  // Raising n to memberCount means no member is ever dropped, though capacity may shrink to
  // exactly memberCount.
  if (n < memberCount)
    n = memberCount;
  BaseActionClass** fresh = new BaseActionClass*[n]();
  for (int i = 0; i < memberCount; i++)
    fresh[i] = members[i];
  delete[] members;
  members = fresh;
  // The table is rebuilt empty. Weights must be recomputed, which SelectAction does.
  delete[] table;
  table = new WeightEntry[n]();
  tableEntries = 0;
  memberCapacity = n;
  memberEdits++;
}

void BaseGroupClass::replaceMember(BaseActionClass* oldMember, BaseActionClass* newMember)
{
  // Every occurrence is replaced, along with the selection if it pointed at the old member.
  if (selected == oldMember)
    selected = newMember;
  for (int i = 0; i < memberCount; i++)
    if (members[i] == oldMember)
      members[i] = newMember;
  memberEdits++;
}

void BaseGroupClass::Check() {}

double BaseGroupClass::CalculateWeightDistribution()
{
  bool anyEnabled;
  // The enabled flag is discarded. The caller sees -1.0 when nothing is enabled.
  return calculateWeights(anyEnabled);
}

bool BaseGroupClass::SelectAction()
{
  return selectMember<BaseActionClass>();
}

BaseGroupClass* BaseGroupClass::asGroup()
{
  return this;
}

BaseActionClass* BaseGroupClass::forwardTarget() const
{
  // Forwarding to the group itself would make Weight, Rate and the others call themselves without
  // end.
  return (selected == nullptr || selected == this) ? nullptr : selected;
}

bool BaseGroupClass::Enabled()
{
  // Every member is asked, with no early exit, because members may change state when asked.
  return anyMemberEnabled<BaseActionClass>();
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

bool BaseGroupClass::ReactivationPredicate()
{
  return false;
}
bool BaseGroupClass::ReactivationFunction()
{
  return false;
}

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
  // Cleared after the member fires, so the next firing needs a new selection.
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
  return anyMemberEnablingChange<BaseActionClass>();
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
  // r and t track the highest enabled rank and the total weight at that rank. found is the last
  // member that is a or contains a.
  int r = 0;
  double t = 0.0;
  BaseActionClass* found = nullptr;
  for (int i = 0; i < memberCount; i++) {
    BaseActionClass* m = members[i];
    if (m->Enabled()) {
      if (m->Rank() > r) {
        r = m->Rank();
        // A higher rank discards the weight summed at the lower one.
        t = 0.0;
      }
      if (m->Rank() == r)
        t += m->Weight();
    }
    if (m == a || m->IsAMember(a))
      found = m;
  }
  // a is unreachable, or it sits under a member outranked by the top rank: probability 0.
  if (found == nullptr)
    return 0.0;
  if (found->Rank() < r)
    return 0.0;
  double w = found->Weight();
  if (t == 0.0)
    std::cout << "BaseGroupClass::Probability() TotalWeight is zero.\n";
  // Example: enabled rank-1 members weigh 2 and 6, and a is the plain second one. That gives 6/8 ×
  // 1 = 0.75.
  double p = w / t;
  return p * found->Probability(a);
}

void BaseGroupClass::printEnablingState(std::ostream* out)
{
  // The first member stands in for the group. With no members, the group's own list is used.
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
    // Recurses so that only leaf actions receive the id. The groups' own groupId fields are left
    // unchanged.
    if (BaseGroupClass* g = members[i]->asGroup())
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

// Labels show the path: member 1 of member 0 prints as [0.1] with indent 2. Subgroups with one
// member or none are not expanded.
void BaseGroupClass::printGroup(const char* prefix, int indent)
{
  for (int i = 0; i < memberCount; i++) {
    std::cout << std::string(indent > 0 ? indent : 0, ' ') << "[" << prefix << i << "] "
              << members[i]->name << std::endl;
    BaseGroupClass* g = members[i]->asGroup();
    if (g != nullptr && g->memberCount > 1)
      g->printGroup((std::string(prefix) + std::to_string(i) + ".").c_str(), indent + 2);
  }
}
