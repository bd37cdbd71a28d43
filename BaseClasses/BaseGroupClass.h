#ifndef ZILVEX_BASECLASSES_BASEGROUPCLASS_H
#define ZILVEX_BASECLASSES_BASEGROUPCLASS_H

// An action made of member actions: it fires exactly one enabled member,
// chosen among the enabled members of highest rank with probability
// proportional to their weights, using one uniform variate.

#include <iostream>
#include <type_traits>

#include "BaseClasses/BaseActionClass.h"
#include "random/Distributions.h"
#include "random/RandomNumberGenerator.h"

struct WeightEntry {
  double cumulativeWeight;
  BaseActionClass* member;
  double weight;  // the member's own weight, which the running sum may round away
};

class BaseGroupClass : public BaseActionClass {
public:
  BaseActionClass* selected;
  WeightEntry* table;
  int topRank;
  int memberCount;
  int tableEntries;
  BaseActionClass** members;
  int memberCapacity;

  BaseGroupClass();
  BaseGroupClass(const char* name, int groupId, Distribution d, ExecutionPolicyType p, int, int,
                 bool reactivation);
  BaseGroupClass(const char* name, int groupId, Distribution d, ExecutionPolicyType p, int, int,
                 bool reactivation, int n);
  ~BaseGroupClass() override;

  void BaseGroupClassInitialize(const char* name, int groupId, Distribution d,
                                ExecutionPolicyType p, int, int, bool reactivation);
  void initialize(int n, const char* name);
  void appendGroup(BaseGroupClass* g);
  void appendMembers(BaseGroupClass* g);
  void setMember(BaseGroupClass* g, int i);
  void enlargeArrays(int n);
  void replaceMember(BaseActionClass* oldMember, BaseActionClass* newMember);
  void Check();

  // Fills the cumulative-weight table of the enabled members of top rank;
  // -1.0 when no member is enabled, else the total weight.
  double CalculateWeightDistribution();

  void PrintInfo();
  void printGroup();
  void printGroup(const char* prefix, int indent);

  bool Enabled() override;
  double Weight() override;
  double Rate() override;
  bool ReactivationPredicate() override;
  bool ReactivationFunction() override;
  double SampleDistribution() override;
  BaseActionClass* Fire() override;
  int Rank() override;
  bool EnablingChange() override;
  bool IsAMember(BaseActionClass* a) override;
  double Probability(BaseActionClass* a) override;
  void printEnablingState(std::ostream* out) override;
  BaseActionClass* getPrintedAction() override;
  virtual bool SelectAction();
  virtual void setGroupId(int id);
  BaseGroupClass* asGroup() override;

  // Grows whenever the member operations above change the members, so that
  // a group that checks its members' classes knows when to check again.
  // (Writing to `members` directly bypasses it.)
  unsigned memberEdits;

protected:
  double calculateWeights(bool& anyEnabled) { return weighMembers<BaseActionClass>(anyEnabled); }

  // The walks over the members, for members that are all of class Member
  // (each member is cast to it): with a final Member the compiler binds the
  // members' calls directly instead of through their virtual tables.  The
  // calls themselves, their number and their order are the same for every
  // Member.  The calls of Enabled, Rank and Weight are part of the
  // behaviour (members may change their own state when asked), so they are
  // made exactly as often as listed: Enabled once per member, Weight once
  // per candidate, Rank once for the first enabled member and once, twice
  // or three times (lower, equal, higher) for each later enabled one.
  template <class Member>
  bool anyMemberEnabled();
  template <class Member>
  bool anyMemberEnablingChange();
  template <class Member>
  double weighMembers(bool& anyEnabled);
  template <class Member>
  bool selectMember();

  // Fresh, empty member and weight arrays for n members.
  void allocateArrays(int n);

  // The member the group forwards its timing questions to, or null when
  // forwarding would reach nothing or the group itself.
  BaseActionClass* forwardTarget() const;
};

template <class Member>
bool BaseGroupClass::anyMemberEnabled()
{
  bool any = false;
  for (int i = 0; i < memberCount; i++)
    if (static_cast<Member*>(members[i])->Enabled())
      any = true;
  return any;
}

template <class Member>
bool BaseGroupClass::anyMemberEnablingChange()
{
  bool any = false;
  for (int i = 0; i < memberCount; i++)
    if (static_cast<Member*>(members[i])->EnablingChange())
      any = true;
  return any;
}

template <class Member>
double BaseGroupClass::weighMembers(bool& anyEnabled)
{
  // The arrays, the count and the top rank are read once into locals: the
  // members' calls do not change the group, and the compiler cannot know
  // it once the calls are bound directly.
  BaseActionClass* const* const all = members;
  WeightEntry* const entries = table;
  const int count = memberCount;
  anyEnabled = false;
  int i = 0;
  int k = -1;
  int top = 0;
  for (; i < count; i++) {
    Member* m = static_cast<Member*>(all[i]);
    if (!m->Enabled()) {
      m->Disabled = true;
      continue;
    }
    top = m->Rank();
    topRank = top;
    m->Disabled = false;
    entries[0].weight = m->Weight();
    entries[0].cumulativeWeight = entries[0].weight;
    entries[0].member = m;
    k = 0;
    i++;
    break;
  }
  if (k < 0)
    return -1.0;
  anyEnabled = true;

  double cumulative = entries[0].cumulativeWeight;
  for (; i < count; i++) {
    Member* m = static_cast<Member*>(all[i]);
    if (!m->Enabled()) {
      m->Disabled = true;
      continue;
    }
    if (m->Rank() < top) {
      m->Disabled = true;
    } else if (m->Rank() == top) {
      k = k + 1;
      m->Disabled = false;
      const double w = m->Weight();
      cumulative = cumulative + w;
      entries[k] = {cumulative, m, w};
    } else {
      top = m->Rank();
      topRank = top;
      const double w = m->Weight();
      cumulative = w;
      entries[0] = {cumulative, m, w};
      m->Disabled = false;
      k = 0;
    }
  }
  tableEntries = k + 1;
  return entries[k].cumulativeWeight;
}

template <class Member>
bool BaseGroupClass::selectMember()
{
  double u = TheDistribution->generator->rnd();
  // "No member enabled" comes from the walk itself, not from the -1.0
  // result, which negative weights could also give.
  bool anyEnabled;
  double total = weighMembers<Member>(anyEnabled);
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
  if constexpr (std::is_base_of_v<BaseGroupClass, Member>) {
    Member* typed = static_cast<Member*>(chosen);
    typed->SelectAction();
    selected = typed->selected;
  } else if (BaseGroupClass* g = chosen->asGroup()) {
    g->SelectAction();
    selected = g->selected;
  } else {
    selected = chosen;
  }
  return true;
}

#endif  // ZILVEX_BASECLASSES_BASEGROUPCLASS_H
