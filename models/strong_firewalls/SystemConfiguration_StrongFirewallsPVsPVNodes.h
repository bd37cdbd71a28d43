#ifndef ZILVEX_MODELS_STRONG_FIREWALLS_SYSTEMCONFIGURATION_STRONGFIREWALLSPVSPVNODES_H
#define ZILVEX_MODELS_STRONG_FIREWALLS_SYSTEMCONFIGURATION_STRONGFIREWALLSPVSPVNODES_H

// The reward variable "GoalAchieved" of "SystemConfiguration_StrongFirewalls": one node per
// instant 0, 2, ..., 24, each with one worker reading the model's goal.

#include "models/firewall/FirewallGoalNode.h"

class SystemConfiguration_StrongFirewallsPVsPV0Worker : public FirewallGoalWorker {
public:
  SystemConfiguration_StrongFirewallsPVsPV0Worker();
  ~SystemConfiguration_StrongFirewallsPVsPV0Worker() override;
};

class SystemConfiguration_StrongFirewallsPVsPV0 : public FirewallGoalNode {
public:
  explicit SystemConfiguration_StrongFirewallsPVsPV0(int timeIndex);
  ~SystemConfiguration_StrongFirewallsPVsPV0() override;

protected:
  FirewallGoalWorker* newWorker() override;
};

#endif  // ZILVEX_MODELS_STRONG_FIREWALLS_SYSTEMCONFIGURATION_STRONGFIREWALLSPVSPVNODES_H
