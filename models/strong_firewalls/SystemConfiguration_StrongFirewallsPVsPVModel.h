#ifndef ZILVEX_MODELS_STRONG_FIREWALLS_SYSTEMCONFIGURATION_STRONGFIREWALLSPVSPVMODEL_H
#define ZILVEX_MODELS_STRONG_FIREWALLS_SYSTEMCONFIGURATION_STRONGFIREWALLSPVSPVMODEL_H

// The reward model of "SystemConfiguration_StrongFirewalls": it creates the TALVEK model
// as its top model and holds the reward variable "GoalAchieved".

#include "reward/PVModel.h"

class SystemConfiguration_StrongFirewallsPVsPVModel : public PVModel {
public:
  // With expand, one node per instant of the variable; otherwise one node.
  explicit SystemConfiguration_StrongFirewallsPVsPVModel(bool expand);
  ~SystemConfiguration_StrongFirewallsPVsPVModel() override;

  PerformanceVariableNode* createPVNode(int pv, int timeIndex) override;
};

#endif  // ZILVEX_MODELS_STRONG_FIREWALLS_SYSTEMCONFIGURATION_STRONGFIREWALLSPVSPVMODEL_H
