#ifndef ZILVEX_BASECLASSES_ATOMIC_TALVEK_BEGINADVERSARYDECISION_H
#define ZILVEX_BASECLASSES_ATOMIC_TALVEK_BEGINADVERSARYDECISION_H

// Set to 1 after each choice of attack step; while above 0 the adversary
// decisions are enabled.

#include "BaseClasses/atomic/talvek/TALVEKStateVariable.h"

class BeginAdversaryDecision : public TALVEKStateVariable<short> {
public:
  BeginAdversaryDecision() : TALVEKStateVariable<short>("default", 0) {}
  explicit BeginAdversaryDecision(const char* name) : TALVEKStateVariable<short>(name, 0) {}
  BeginAdversaryDecision(const char* name, short initial)
    : TALVEKStateVariable<short>(name, initial)
  {
  }
  ~BeginAdversaryDecision() override = default;
};

#endif  // ZILVEX_BASECLASSES_ATOMIC_TALVEK_BEGINADVERSARYDECISION_H
