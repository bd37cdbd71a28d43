#ifndef ZILVEX_REWARD_ACTIONMODELPAIRCLASS_H
#define ZILVEX_REWARD_ACTIONMODELPAIRCLASS_H

// Names the action that triggers an impulse and the model that holds it.
// Both texts are owned copies (new[]/delete[]).

class ActionModelPairClass {
public:
  char* modelName;
  char* actionName;

  ActionModelPairClass();
  ~ActionModelPairClass();

  ActionModelPairClass(const ActionModelPairClass&) = delete;
  ActionModelPairClass& operator=(const ActionModelPairClass&) = delete;

  // Releases the old names and stores copies of the new ones.
  void SetPair(const char* actionName, const char* modelName);
};

#endif  // ZILVEX_REWARD_ACTIONMODELPAIRCLASS_H
