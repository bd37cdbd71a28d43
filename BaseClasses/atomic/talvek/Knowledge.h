/*
 * Declares Knowledge, a short-valued TALVEK state variable; the default and name-only constructors
 * start it at 0, the default one named "default", and the third takes an initial value.
 */
#ifndef ZILVEX_BASECLASSES_ATOMIC_TALVEK_KNOWLEDGE_H
#define ZILVEX_BASECLASSES_ATOMIC_TALVEK_KNOWLEDGE_H

// A piece of knowledge of the adversary.

#include "BaseClasses/atomic/talvek/TALVEKStateVariable.h"

class Knowledge : public TALVEKStateVariable<short> {
public:
  Knowledge() : TALVEKStateVariable<short>("default", 0) {}
  explicit Knowledge(const char* name) : TALVEKStateVariable<short>(name, 0) {}
  Knowledge(const char* name, short initial) : TALVEKStateVariable<short>(name, initial) {}
  ~Knowledge() override = default;
};

#endif  // ZILVEX_BASECLASSES_ATOMIC_TALVEK_KNOWLEDGE_H
