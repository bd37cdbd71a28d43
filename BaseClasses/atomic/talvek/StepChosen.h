#ifndef ZILVEX_BASECLASSES_ATOMIC_TALVEK_STEPCHOSEN_H
#define ZILVEX_BASECLASSES_ATOMIC_TALVEK_STEPCHOSEN_H

// One per attack step: above 0 while the adversary carries the step out;
// it enables the step's outcomes.

#include "BaseClasses/atomic/talvek/TALVEKStateVariable.h"

class StepChosen : public TALVEKStateVariable<short> {
public:
  StepChosen() : TALVEKStateVariable<short>("default", 0) {}
  explicit StepChosen(const char* name) : TALVEKStateVariable<short>(name, 0) {}
  StepChosen(const char* name, short initial) : TALVEKStateVariable<short>(name, initial) {}
  ~StepChosen() override = default;
};

#endif  // ZILVEX_BASECLASSES_ATOMIC_TALVEK_STEPCHOSEN_H
