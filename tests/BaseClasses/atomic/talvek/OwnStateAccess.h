#ifndef ZILVEX_TESTS_BASECLASSES_ATOMIC_TALVEK_OWNSTATEACCESS_H
#define ZILVEX_TESTS_BASECLASSES_ATOMIC_TALVEK_OWNSTATEACCESS_H

// A state variable with state operations of its own, which counts their
// calls (`restores`: those of SetState alone): the state walks must call
// them, in their place in the state.

#include "BaseClasses/atomic/talvek/Access.h"

class OwnStateAccess : public Access {
public:
  int calls = 0;
  int restores = 0;
  OwnStateAccess(const char* name, short v) : Access(name, v) {}
  void CurrentState(void* buffer) override
  {
    calls++;
    Access::CurrentState(buffer);
  }
  void SetState(void* buffer) override
  {
    calls++;
    restores++;
    Access::SetState(buffer);
  }
};

#endif  // ZILVEX_TESTS_BASECLASSES_ATOMIC_TALVEK_OWNSTATEACCESS_H
