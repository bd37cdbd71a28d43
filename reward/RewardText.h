#ifndef ZILVEX_REWARDTEXT_H
#define ZILVEX_REWARDTEXT_H

// Owned copies of names in the reward classes: allocated with new[] and
// released with delete[] (also by generated nodes that free worker names).

#include <cstring>

inline char* rewardCopyText(const char* text)
{
  if (text == nullptr)
    return nullptr;
  std::size_t n = std::strlen(text) + 1;
  char* copy = new char[n];
  std::memcpy(copy, text, n);
  return copy;
}

#endif
