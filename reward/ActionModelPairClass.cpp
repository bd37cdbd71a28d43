#include "reward/ActionModelPairClass.h"

#include "BaseClasses/CopyText.h"

ActionModelPairClass::ActionModelPairClass() : modelName(nullptr), actionName(nullptr) {}

ActionModelPairClass::~ActionModelPairClass()
{
  delete[] modelName;
  delete[] actionName;
}

void ActionModelPairClass::SetPair(const char* newActionName, const char* newModelName)
{
  // Copy first: the new texts may be the old ones.
  char* a = copyText(newActionName);
  char* m = copyText(newModelName);
  delete[] actionName;
  delete[] modelName;
  actionName = a;
  modelName = m;
}
