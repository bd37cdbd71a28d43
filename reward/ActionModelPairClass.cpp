#include "reward/ActionModelPairClass.h"

#include "reward/RewardText.h"

ActionModelPairClass::ActionModelPairClass() : modelName(nullptr), actionName(nullptr) {}

ActionModelPairClass::~ActionModelPairClass()
{
  delete[] modelName;
  delete[] actionName;
}

void ActionModelPairClass::SetPair(const char* newActionName, const char* newModelName)
{
  // Copy first: the new texts may be the old ones.
  char* a = rewardCopyText(newActionName);
  char* m = rewardCopyText(newModelName);
  delete[] actionName;
  delete[] modelName;
  actionName = a;
  modelName = m;
}
