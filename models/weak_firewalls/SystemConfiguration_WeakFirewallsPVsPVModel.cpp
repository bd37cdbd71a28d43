/*
 * Builds the weak configuration's reward model. The constructor creates the TALVEK model as the
 * top model, names the reward model, then asks the base class for a list of one reward variable.
 * createPVNode maps a variable index and a time index to a node.
 */
#include "models/weak_firewalls/SystemConfiguration_WeakFirewallsPVsPVModel.h"

#include "models/weak_firewalls/SystemConfiguration_WeakFirewallsPVsPVNodes.h"
#include "models/weak_firewalls/SystemConfiguration_WeakFirewallsTALVEK.h"

SystemConfiguration_WeakFirewallsPVsPVModel::SystemConfiguration_WeakFirewallsPVsPVModel(
    bool expand)
  : PVModel()
{
  topModel = new SystemConfiguration_WeakFirewallsTALVEK();
  DefineName("SystemConfiguration_WeakFirewallsPVsPVModel");
  CreatePVList(1, expand);
  Initialize();
}

SystemConfiguration_WeakFirewallsPVsPVModel::~SystemConfiguration_WeakFirewallsPVsPVModel() =
    default;

PerformanceVariableNode* SystemConfiguration_WeakFirewallsPVsPVModel::createPVNode(int pv,
                                                                                   int timeIndex)
{
  // Only variable 0 exists because the list is created with one variable, so any other index
  // yields null.
  if (pv == 0)
    return new SystemConfiguration_WeakFirewallsPVsPV0(timeIndex);
  return nullptr;
}
