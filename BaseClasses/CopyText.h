#ifndef ZILVEX_BASECLASSES_COPYTEXT_H
#define ZILVEX_BASECLASSES_COPYTEXT_H

// Owned copies of names: objects keep their own copy of every name they are
// given, allocated with new[] and released with delete[].

#include <cstring>

inline char* copyText(const char* text)
{
  if (text == nullptr)
    return nullptr;
  std::size_t n = std::strlen(text) + 1;
  char* copy = new char[n];
  std::memcpy(copy, text, n);
  return copy;
}

#endif  // ZILVEX_BASECLASSES_COPYTEXT_H
