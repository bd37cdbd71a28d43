#ifndef ZILVEX_MODELS_WEAK_FIREWALLS_SYSTEMCONFIGURATION_WEAKFIREWALLSPVSPVNODES_H
#define ZILVEX_MODELS_WEAK_FIREWALLS_SYSTEMCONFIGURATION_WEAKFIREWALLSPVSPVNODES_H

// The reward variable "GoalAchieved" of "SystemConfiguration_WeakFirewalls": one node per
// instant 0, 2, ..., 24, each with one worker reading the model's goal.

#include "models/firewall/FirewallGoalNode.h"

class SystemConfiguration_WeakFirewallsPVsPV0Worker : public FirewallGoalWorker {
public:
  SystemConfiguration_WeakFirewallsPVsPV0Worker();
  ~SystemConfiguration_WeakFirewallsPVsPV0Worker() override;
};

class SystemConfiguration_WeakFirewallsPVsPV0 : public FirewallGoalNode {
public:
  explicit SystemConfiguration_WeakFirewallsPVsPV0(int timeIndex);
  ~SystemConfiguration_WeakFirewallsPVsPV0() override;

protected:
  FirewallGoalWorker* newWorker() override;
};

#endif  // ZILVEX_MODELS_WEAK_FIREWALLS_SYSTEMCONFIGURATION_WEAKFIREWALLSPVSPVNODES_H
