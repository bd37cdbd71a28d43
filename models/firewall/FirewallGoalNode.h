#ifndef ZILVEX_MODELS_FIREWALL_FIREWALLGOALNODE_H
#define ZILVEX_MODELS_FIREWALL_FIREWALLGOALNODE_H

// The reward variable "GoalAchieved" of a firewall configuration: whether
// the adversary holds network access on the SCADA network, observed at the
// instants 0, 2, ..., 24.  A node is one instant; its worker reads the
// model's goal.  The configurations' node and worker classes derive from
// these and only name their model.

#include "BaseClasses/BaseModelClass.h"
#include "reward/InstantOfTime.h"
#include "reward/PerformanceVariableNode.h"

class FirewallGoalWorker : public InstantOfTime {
public:
  // The worker's model, set by the node when the reward model is set up.
  BaseModelClass* model;

  FirewallGoalWorker();
  ~FirewallGoalWorker() override;

  // The goal's current value (0 or 1) as a double.
  double Reward_Function() override;
};

class FirewallGoalNode : public PerformanceVariableNode {
public:
  static constexpr int kTimePoints = 13;

  // The node's top model, filled in by the reward model.
  BaseModelClass* model;

  // Instant 2 x timeIndex of the variable, depending on the goal of the
  // model named modelName.
  FirewallGoalNode(int timeIndex, const char* modelName);
  ~FirewallGoalNode() override;

  void CreateWorkerList() override;

protected:
  virtual FirewallGoalWorker* newWorker() = 0;
};

#endif  // ZILVEX_MODELS_FIREWALL_FIREWALLGOALNODE_H
