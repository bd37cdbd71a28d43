#ifndef ZILVEX_BASECLASSES_ATOMIC_TALVEK_STEPWEIGHT_H
#define ZILVEX_BASECLASSES_ATOMIC_TALVEK_STEPWEIGHT_H

// One per attack step: set to 1 when the look-ahead chooses the step and
// lowered by 1 when its adversary decision fires; the decision's weight.

#include "BaseClasses/atomic/talvek/TALVEKStateVariable.h"

class StepWeight : public TALVEKStateVariable<short> {
public:
  StepWeight() : TALVEKStateVariable<short>("default", 0) {}
  explicit StepWeight(const char* name) : TALVEKStateVariable<short>(name, 0) {}
  StepWeight(const char* name, short initial) : TALVEKStateVariable<short>(name, initial) {}
  ~StepWeight() override = default;
};

#endif  // ZILVEX_BASECLASSES_ATOMIC_TALVEK_STEPWEIGHT_H
