#ifndef ZILVEX_SIMULATOR_AFFECTSNODE_H
#define ZILVEX_SIMULATOR_AFFECTSNODE_H

class BaseActionClass;

// One entry of an action's affects list: a group whose event the action's
// firing may change.
struct AffectsNode {
  BaseActionClass* group = nullptr;
  AffectsNode* next = nullptr;
};

#endif  // ZILVEX_SIMULATOR_AFFECTSNODE_H
