#ifndef ZILVEX_REWARDTEXT_H
#define ZILVEX_REWARDTEXT_H

// Owned copies of names in the reward classes (also freed with delete[] by
// generated nodes that free worker names).

#include "BaseClasses/CopyText.h"

inline char* rewardCopyText(const char* text) { return copyText(text); }

#endif
