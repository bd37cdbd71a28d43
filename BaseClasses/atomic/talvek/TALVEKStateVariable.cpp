#include "BaseClasses/atomic/talvek/TALVEKStateVariable.h"

template class TALVEKStateVariable<bool>;
template class TALVEKStateVariable<char>;
template class TALVEKStateVariable<short>;
template class TALVEKStateVariable<float>;
