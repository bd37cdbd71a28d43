#ifndef ZILVEX_REWARD_VARMODELPAIRCLASS_H
#define ZILVEX_REWARD_VARMODELPAIRCLASS_H

// Names a state variable a reward reads and the model that holds it.
// Both texts are owned copies (new[]/delete[]).

class VarModelPairClass {
public:
  char* modelName;
  char* varName;

  VarModelPairClass();
  ~VarModelPairClass();

  VarModelPairClass(const VarModelPairClass&) = delete;
  VarModelPairClass& operator=(const VarModelPairClass&) = delete;

  // Stores copies of both texts.
  void SetPair(const char* varName, const char* modelName);
};

#endif  // ZILVEX_REWARD_VARMODELPAIRCLASS_H
