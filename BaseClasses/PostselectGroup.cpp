#include "BaseClasses/PostselectGroup.h"

PostselectGroup::PostselectGroup() : BaseGroupClass() {}

PostselectGroup::PostselectGroup(int n) : BaseGroupClass()
{
  allocateArrays(n);
  memberCount = n;
}

PostselectGroup::~PostselectGroup() = default;

double PostselectGroup::Weight()
{
  return 1.0;
}

// The timing and reactivation of the group are those of its first member,
// whichever member fires; an empty group answers the action defaults.
bool PostselectGroup::ReactivationPredicate()
{
  return memberCount > 0 ? members[0]->ReactivationPredicate()
                         : BaseActionClass::ReactivationPredicate();
}

bool PostselectGroup::ReactivationFunction()
{
  return memberCount > 0 ? members[0]->ReactivationFunction()
                         : BaseActionClass::ReactivationFunction();
}

double PostselectGroup::SampleDistribution()
{
  return memberCount > 0 ? members[0]->SampleDistribution() : BaseActionClass::SampleDistribution();
}

BaseActionClass* PostselectGroup::Fire()
{
  SelectAction();
  return BaseGroupClass::Fire();
}

int PostselectGroup::Rank()
{
  return 1;
}
