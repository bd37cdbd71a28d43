/*
 * Declares Skill, a short-valued TALVEK state variable; the default and name-only constructors
 * start it at 0, the default one named "default", and the third takes an initial value.
 */
#ifndef ZILVEX_BASECLASSES_ATOMIC_TALVEK_SKILL_H
#define ZILVEX_BASECLASSES_ATOMIC_TALVEK_SKILL_H

// A skill level of the adversary.

#include "BaseClasses/atomic/talvek/TALVEKStateVariable.h"

class Skill : public TALVEKStateVariable<short> {
public:
  Skill() : TALVEKStateVariable<short>("default", 0) {}
  explicit Skill(const char* name) : TALVEKStateVariable<short>(name, 0) {}
  Skill(const char* name, short initial) : TALVEKStateVariable<short>(name, initial) {}
  ~Skill() override = default;
};

#endif  // ZILVEX_BASECLASSES_ATOMIC_TALVEK_SKILL_H
