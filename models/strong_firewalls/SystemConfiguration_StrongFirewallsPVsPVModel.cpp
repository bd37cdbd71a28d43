/*
 * Builds the strong configuration's reward model. The constructor creates the TALVEK model as the
 * top model, names the reward model, then asks the base class for a list of one reward variable.
 * createPVNode maps a variable index and a time index to a node.
 */
#include "models/strong_firewalls/SystemConfiguration_StrongFirewallsPVsPVModel.h"

#include "models/strong_firewalls/SystemConfiguration_StrongFirewallsPVsPVNodes.h"
#include "models/strong_firewalls/SystemConfiguration_StrongFirewallsTALVEK.h"

SystemConfiguration_StrongFirewallsPVsPVModel::SystemConfiguration_StrongFirewallsPVsPVModel(
    bool expand)
  : PVModel()
{
  topModel = new SystemConfiguration_StrongFirewallsTALVEK();
  DefineName("SystemConfiguration_StrongFirewallsPVsPVModel");
  CreatePVList(1, expand);
  Initialize();
}

SystemConfiguration_StrongFirewallsPVsPVModel::~SystemConfiguration_StrongFirewallsPVsPVModel() =
    default;

PerformanceVariableNode* SystemConfiguration_StrongFirewallsPVsPVModel::createPVNode(int pv,
                                                                                     int timeIndex)
{
  // Only variable 0 exists because the list is created with one variable, so any other index
  // yields null.
  if (pv == 0)
    return new SystemConfiguration_StrongFirewallsPVsPV0(timeIndex);
  return nullptr;
}
