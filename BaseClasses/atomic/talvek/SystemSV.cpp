/*
 * Instantiates SystemSV here for bool, char and float values.
 */
#include "BaseClasses/atomic/talvek/SystemSV.h"

template class SystemSV<bool>;
template class SystemSV<char>;
template class SystemSV<float>;
