/*
 * Sets each TALVEK action up as a group of itself and answers group queries from its own state. It
 * can select only itself, so its probability is 1 for itself and 0 for any other action.
 */
#include "BaseClasses/atomic/talvek/BaseTALVEKAction.h"

BaseTALVEKAction::BaseTALVEKAction()
  : BaseGroupClass(), enabledNow(false), enabledBefore(false), talvekModel(nullptr)
{
  // The action starts disabled, and without reactivation, until its concrete Enabled is first
  // called.
  Disabled = true;
  Reactivation = false;
  selected = this;
}

BaseTALVEKAction::BaseTALVEKAction(const char* name, int groupId, Distribution d,
                                   ExecutionPolicyType p, int a, int b, bool reactivation)
  : BaseTALVEKAction()
{
  // The delegating constructor has already set the flags and selected before the name and
  // distribution are stored.
  commonInit(name, groupId, d, p, a, b, reactivation);
}

BaseTALVEKAction::~BaseTALVEKAction() = default;

void BaseTALVEKAction::commonInit(const char* name, int groupId, Distribution d,
                                  ExecutionPolicyType p, int a, int b, bool reactivation)
{
  BaseGroupClassInitialize(name, groupId, d, p, a, b, reactivation);
}

bool BaseTALVEKAction::IsAnAffectingStateVariable(BaseStateVariableClass* sv)
{
  for (int i = 0; i < affectedSVs.getNumItems(); i++)
    if (affectedSVs.getItem(i) == sv)
      return true;
  return false;
}

bool BaseTALVEKAction::EnablingChange()
{
  // Enabled is called for its side effect of rolling enabledNow into enabledBefore, after which
  // the two flags are compared.
  Enabled();
  return enabledBefore != enabledNow;
}

double BaseTALVEKAction::Probability(BaseActionClass* a)
{
  return a == this ? 1.0 : 0.0;
}

bool BaseTALVEKAction::SelectAction()
{
  // Selection succeeds exactly when the action itself is enabled.
  return Enabled();
}

void BaseTALVEKAction::setGroupId(int id)
{
  groupId = id;
}
