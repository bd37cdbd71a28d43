/*
 * Selection happens lazily. Enabled, the two reactivation queries, SampleDistribution and Rank
 * each select a member first if needSelection is set. A successful SelectAction clears the flag,
 * so later queries reuse the same member. Fire sets the flag again, so the next query after a
 * firing draws anew.
 */
#include "BaseClasses/PreselectGroup.h"

PreselectGroup::PreselectGroup() : BaseGroupClass(), needSelection(true) {}

PreselectGroup::PreselectGroup(int n) : BaseGroupClass(), needSelection(true)
{
  allocateArrays(n);
}

PreselectGroup::~PreselectGroup() = default;

bool PreselectGroup::Enabled()
{
  if (needSelection)
    SelectAction();
  return BaseGroupClass::Enabled();
}

bool PreselectGroup::ReactivationPredicate()
{
  if (needSelection)
    SelectAction();
  BaseActionClass* s = forwardTarget();
  // When no member is available, the answers fall back to the plain action defaults.
  return s != nullptr ? s->ReactivationPredicate() : BaseActionClass::ReactivationPredicate();
}

bool PreselectGroup::ReactivationFunction()
{
  if (needSelection)
    SelectAction();
  BaseActionClass* s = forwardTarget();
  return s != nullptr ? s->ReactivationFunction() : BaseActionClass::ReactivationFunction();
}

double PreselectGroup::SampleDistribution()
{
  if (needSelection)
    SelectAction();
  return BaseGroupClass::SampleDistribution();
}

// The choice is kept after firing; the next use selects anew.
BaseActionClass* PreselectGroup::Fire()
{
  needSelection = true;
  BaseActionClass* s = forwardTarget();
  return s != nullptr ? s->Fire() : nullptr;
}

int PreselectGroup::Rank()
{
  if (needSelection)
    SelectAction();
  return BaseGroupClass::Rank();
}

bool PreselectGroup::SelectAction()
{
  bool found = BaseGroupClass::SelectAction();
  // A failed selection leaves the flag set, so the next query tries again.
  needSelection = !found;
  return found;
}
