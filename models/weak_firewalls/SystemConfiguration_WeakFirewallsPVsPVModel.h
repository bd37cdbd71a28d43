#ifndef ZILVEX_MODELS_WEAK_FIREWALLS_SYSTEMCONFIGURATION_WEAKFIREWALLSPVSPVMODEL_H
#define ZILVEX_MODELS_WEAK_FIREWALLS_SYSTEMCONFIGURATION_WEAKFIREWALLSPVSPVMODEL_H

// The reward model of "SystemConfiguration_WeakFirewalls": it creates the TALVEK model
// as its top model and holds the reward variable "GoalAchieved".

#include "reward/PVModel.h"

class SystemConfiguration_WeakFirewallsPVsPVModel : public PVModel {
public:
  // With expand, one node per instant of the variable; otherwise one node.
  explicit SystemConfiguration_WeakFirewallsPVsPVModel(bool expand);
  ~SystemConfiguration_WeakFirewallsPVsPVModel() override;

  PerformanceVariableNode* createPVNode(int pv, int timeIndex) override;
};

#endif  // ZILVEX_MODELS_WEAK_FIREWALLS_SYSTEMCONFIGURATION_WEAKFIREWALLSPVSPVMODEL_H
