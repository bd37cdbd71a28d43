#ifndef ZILVEX_TESTS_SUPPORT_ONEMODELREWARD_H
#define ZILVEX_TESTS_SUPPORT_ONEMODELREWARD_H

// Reward pieces for test models: a worker and a node that read one model
// (the top model), and a reward model around a short-state model that it
// builds itself.

#include "reward/PVModel.h"
#include "reward/PerformanceVariableNode.h"
#include "reward/PerformanceVariableWorker.h"
#include "tests/support/ShortStateModel.h"

// A worker of kind `Worker` whose only model slot is `model`.
template <class Worker>
class OneModelWorker : public Worker {
public:
  OneModelWorker()
  {
    this->numModelSlots = 1;
    this->modelSlots = new BaseModelClass**[1];
    this->modelSlots[0] = &model;
  }
  ~OneModelWorker() override
  {
    delete[] this->name;
    this->name = nullptr;
    delete[] this->modelSlots;
  }
  BaseModelClass* model = nullptr;
};

// A node on the top model (`model`) that owns the workers NewWorker makes.
class OneModelNode : public PerformanceVariableNode {
public:
  OneModelNode();
  ~OneModelNode() override;
  void CreateWorkerList() override;
  BaseModelClass* model = nullptr;

protected:
  virtual PerformanceVariableWorker* NewWorker() = 0;
};

class ShortStatePVModel : public PVModel {
protected:
  // Called by the constructor once `top` is described: it becomes the top
  // model (owned), and `numPVs` reward variables are made.
  void Assemble(ShortStateModel* top, const char* pvModelName, int numPVs, bool expand);
};

#endif  // ZILVEX_TESTS_SUPPORT_ONEMODELREWARD_H
