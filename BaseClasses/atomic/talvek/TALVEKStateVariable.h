#ifndef ZILVEX_BASECLASSES_ATOMIC_TALVEK_TALVEKSTATEVARIABLE_H
#define ZILVEX_BASECLASSES_ATOMIC_TALVEK_TALVEKSTATEVARIABLE_H

// A sharable state variable with a second pointer to its value.  The pointer
// is registered with the sharing machinery, so it keeps designating the
// group's value when state variables are joined; the formalism's code and
// the generated operations read and write the value through it.

#include "BaseClasses/state/SharableSV.h"

template <class T>
class TALVEKStateVariable : public SharableSV<T> {
public:
  T* secondValue;

  TALVEKStateVariable(const char* name, T const& initial) : SharableSV<T>(), secondValue(nullptr)
  {
    this->SetName(name);
    this->Register(&secondValue);
    *secondValue = initial;
  }

  ~TALVEKStateVariable() override = default;
};

extern template class TALVEKStateVariable<bool>;
extern template class TALVEKStateVariable<char>;
extern template class TALVEKStateVariable<short>;
extern template class TALVEKStateVariable<float>;

#endif  // ZILVEX_BASECLASSES_ATOMIC_TALVEK_TALVEKSTATEVARIABLE_H
