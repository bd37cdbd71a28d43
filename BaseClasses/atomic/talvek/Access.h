#ifndef ZILVEX_BASECLASSES_ATOMIC_TALVEK_ACCESS_H
#define ZILVEX_BASECLASSES_ATOMIC_TALVEK_ACCESS_H

// An access of the adversary to a part of the attacked system.

#include "BaseClasses/atomic/talvek/TALVEKStateVariable.h"

class Access : public TALVEKStateVariable<short> {
public:
  Access() : TALVEKStateVariable<short>("default", 0) {}
  explicit Access(const char* name) : TALVEKStateVariable<short>(name, 0) {}
  Access(const char* name, short initial) : TALVEKStateVariable<short>(name, initial) {}
  ~Access() override = default;
};

#endif  // ZILVEX_BASECLASSES_ATOMIC_TALVEK_ACCESS_H
