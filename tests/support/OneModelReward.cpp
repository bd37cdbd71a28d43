/*
 * Points the node's top-model slot at its own `model` field, fills its worker array from NewWorker
 * and deletes those workers itself; ShortStatePVModel finishes a short-state model before making
 * it the top.
 */
#include "tests/support/OneModelReward.h"

OneModelNode::OneModelNode()
{
  topModelSlot = &model;
}

OneModelNode::~OneModelNode()
{
  for (int i = 0; i < numWorkers; ++i)
    delete workers[i];
}

void OneModelNode::CreateWorkerList()
{
  for (int i = 0; i < numWorkers; ++i)
    workers[i] = NewWorker();
}

void ShortStatePVModel::Assemble(ShortStateModel* top, const char* pvModelName, int numPVs,
                                 bool expand)
{
  // Finish builds the model's action and group arrays before the model becomes the top one.
  top->Finish();
  topModel = top;
  DefineName(pvModelName);
  CreatePVList(numPVs, expand);
  Initialize();
}
