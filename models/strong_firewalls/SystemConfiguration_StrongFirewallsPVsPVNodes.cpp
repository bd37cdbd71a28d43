/*
 * Defines the strong configuration's goal node and its worker. Each node passes its time index and
 * the configuration name to FirewallGoalNode. newWorker supplies a new worker of this
 * configuration's type, and both worker members are defaulted.
 */
#include "models/strong_firewalls/SystemConfiguration_StrongFirewallsPVsPVNodes.h"

SystemConfiguration_StrongFirewallsPVsPV0Worker::SystemConfiguration_StrongFirewallsPVsPV0Worker() =
    default;

SystemConfiguration_StrongFirewallsPVsPV0Worker::
    ~SystemConfiguration_StrongFirewallsPVsPV0Worker() = default;

SystemConfiguration_StrongFirewallsPVsPV0::SystemConfiguration_StrongFirewallsPVsPV0(int timeIndex)
  : FirewallGoalNode(timeIndex, "SystemConfiguration_StrongFirewalls")
{
}

SystemConfiguration_StrongFirewallsPVsPV0::~SystemConfiguration_StrongFirewallsPVsPV0() = default;

FirewallGoalWorker* SystemConfiguration_StrongFirewallsPVsPV0::newWorker()
{
  // Each call allocates a new worker.
  return new SystemConfiguration_StrongFirewallsPVsPV0Worker();
}
