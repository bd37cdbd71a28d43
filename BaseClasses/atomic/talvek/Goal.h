#ifndef ZILVEX_BASECLASSES_ATOMIC_TALVEK_GOAL_H
#define ZILVEX_BASECLASSES_ATOMIC_TALVEK_GOAL_H

// An adversary goal: achieved while its value is above 0, and then worth
// `payoff` to the look-ahead.

#include "BaseClasses/atomic/talvek/TALVEKStateVariable.h"

class Goal : public TALVEKStateVariable<short> {
public:
  double payoff;

  Goal() : TALVEKStateVariable<short>("default", 0), payoff(0.0) {}
  explicit Goal(const char* name) : TALVEKStateVariable<short>(name, 0), payoff(0.0) {}
  Goal(const char* name, short initial) : TALVEKStateVariable<short>(name, initial), payoff(0.0) {}
  ~Goal() override = default;
};

#endif  // ZILVEX_BASECLASSES_ATOMIC_TALVEK_GOAL_H
