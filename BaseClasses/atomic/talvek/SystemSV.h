#ifndef ZILVEX_BASECLASSES_ATOMIC_TALVEK_SYSTEMSV_H
#define ZILVEX_BASECLASSES_ATOMIC_TALVEK_SYSTEMSV_H

// A value of the attacked system's configuration (a component's type, a
// strength, a flag).

#include "BaseClasses/atomic/talvek/TALVEKStateVariable.h"

template <class T>
class SystemSV : public TALVEKStateVariable<T> {
public:
  SystemSV(const char* name, T const& initial) : TALVEKStateVariable<T>(name, initial) {}
  ~SystemSV() override = default;
};

extern template class SystemSV<bool>;
extern template class SystemSV<char>;
extern template class SystemSV<float>;

#endif  // ZILVEX_BASECLASSES_ATOMIC_TALVEK_SYSTEMSV_H
