#include "reward/VarModelPairClass.h"

#include "BaseClasses/CopyText.h"

VarModelPairClass::VarModelPairClass() : modelName(nullptr), varName(nullptr) {}

VarModelPairClass::~VarModelPairClass()
{
  delete[] modelName;
  delete[] varName;
}

void VarModelPairClass::SetPair(const char* newVarName, const char* newModelName)
{
  // A second call replaces the pair instead of leaking the first copies.
  char* v = copyText(newVarName);
  char* m = copyText(newModelName);
  delete[] varName;
  delete[] modelName;
  varName = v;
  modelName = m;
}
