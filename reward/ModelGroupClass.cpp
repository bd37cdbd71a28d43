/*
 * Owns one array of model pointers, sized by CreateModelList, filled slot by slot through SetModel
 * and scanned by IsDependentOnModel.
 */
#include "reward/ModelGroupClass.h"

ModelGroupClass::ModelGroupClass() : models(nullptr), numModels(0) {}

ModelGroupClass::~ModelGroupClass()
{
  delete[] models;
}

void ModelGroupClass::CreateModelList(int n)
{
  // Old pointers are not carried over, so every slot must be set again.
  delete[] models;
  numModels = n;
  models = new BaseModelClass*[n];
}

void ModelGroupClass::SetModel(int i, BaseModelClass* m)
{
  models[i] = m;
}

bool ModelGroupClass::IsDependentOnModel(BaseModelClass* m) const
{
  for (int i = 0; i < numModels; i++)
    if (models[i] == m)
      return true;
  return false;
}
