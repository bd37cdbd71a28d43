#ifndef ZILVEX_REWARD_MODELGROUPCLASS_H
#define ZILVEX_REWARD_MODELGROUPCLASS_H

// The model instances chosen for one reward worker: one instance per model
// dependency of the owning node, in the order of its dependencies.

class BaseModelClass;

class ModelGroupClass {
public:
  BaseModelClass** models;  // owned array of numModels entries
  int numModels;

  ModelGroupClass();
  ~ModelGroupClass();

  ModelGroupClass(const ModelGroupClass&) = delete;
  ModelGroupClass& operator=(const ModelGroupClass&) = delete;

  // Allocates n slots (not initialised); replaces an earlier list.
  void CreateModelList(int n);
  // No bound check: i must be below numModels.
  void SetModel(int i, BaseModelClass* m);
  // Whether m is one of the models (compared by address).
  bool IsDependentOnModel(BaseModelClass* m) const;
};

#endif  // ZILVEX_REWARD_MODELGROUPCLASS_H
