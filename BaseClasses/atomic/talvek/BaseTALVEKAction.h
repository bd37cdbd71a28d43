#ifndef ZILVEX_BASECLASSES_ATOMIC_TALVEK_BASETALVEKACTION_H
#define ZILVEX_BASECLASSES_ATOMIC_TALVEK_BASETALVEKACTION_H

// Base of the formalism's two kinds of action, the adversary decision and
// the attack-step outcome.  Each is a group of itself: it has no members and
// its `selected` is the action itself, so a group holding such actions ends
// its selection at them without a further draw.

#include "BaseClasses/BaseGroupClass.h"

class BaseStateVariableClass;
class TALVEKModel;

class BaseTALVEKAction : public BaseGroupClass {
public:
  // The concrete Enabled() rolls enabledNow into enabledBefore before it
  // stores its new answer; EnablingChange compares the two.
  bool enabledNow;
  bool enabledBefore;
  TALVEKModel* talvekModel;

  BaseTALVEKAction();
  BaseTALVEKAction(const char* name, int groupId, Distribution d, ExecutionPolicyType p, int a,
                   int b, bool reactivation);
  ~BaseTALVEKAction() override;

  void commonInit(const char* name, int groupId, Distribution d, ExecutionPolicyType p, int a,
                  int b, bool reactivation);

  // Whether firing this action changes sv (identity, first entry first).
  bool IsAnAffectingStateVariable(BaseStateVariableClass* sv);

  BaseActionClass* Fire() override = 0;
  bool EnablingChange() override;
  double Probability(BaseActionClass* a) override;
  bool SelectAction() override;
  void setGroupId(int id) override;

  virtual void LinkVariables() = 0;
};

#endif  // ZILVEX_BASECLASSES_ATOMIC_TALVEK_BASETALVEKACTION_H
