/*
 * Builds the GoalAchieved reward nodes and their workers; a worker reads the goal from its model,
 * which must be a FirewallTALVEKModel.
 */
#include "models/firewall/FirewallGoalNode.h"

#include "models/firewall/FirewallModelDescription.h"
#include "models/firewall/FirewallTALVEKModel.h"

FirewallGoalWorker::FirewallGoalWorker() : InstantOfTime(), model(nullptr)
{
  numModelSlots = 1;
  // The single model slot points at the worker's own field, so filling the slot sets model; the
  // destructor frees only this array.
  modelSlots = new BaseModelClass**[1];
  modelSlots[0] = &model;
}

FirewallGoalWorker::~FirewallGoalWorker()
{
  delete[] modelSlots;
}

double FirewallGoalWorker::Reward_Function()
{
  const Goal* goal = static_cast<FirewallTALVEKModel*>(model)->Goal_GainNetworkAccessOnScadaNetwork;
  return static_cast<double>(*goal->secondValue);
}

FirewallGoalNode::FirewallGoalNode(int timeIndex, const char* modelName)
  : PerformanceVariableNode(), model(nullptr)
{
  topModelSlot = &model;
  // Times 0, 2, ..., 24: entry i is 2 × i for the 13 points.
  double times[kTimePoints];
  for (int i = 0; i < kTimePoints; ++i)
    times[i] = 2.0 * i;
  Initialize("GoalAchieved", InstantOfTimeReward, kTimePoints, times, times, timeIndex, 0, 1, 1);
  AddVariableDependency(FirewallModelDescription::kGoalName, modelName);
}

FirewallGoalNode::~FirewallGoalNode()
{
  for (int i = 0; i < numWorkers; ++i) {
    // Entries left null are skipped.
    if (workers[i] == nullptr)
      continue;
    delete[] workers[i]->name;
    workers[i]->name = nullptr;
    delete workers[i];
    workers[i] = nullptr;
  }
}

void FirewallGoalNode::CreateWorkerList()
{
  for (int i = 0; i < numWorkers; ++i)
    workers[i] = newWorker();
}
