/*
 * Defines the weak configuration's goal node and its worker. Each node passes its time index and
 * the configuration name to FirewallGoalNode. newWorker supplies a new worker of this
 * configuration's type, and both worker members are defaulted.
 */
#include "models/weak_firewalls/SystemConfiguration_WeakFirewallsPVsPVNodes.h"

SystemConfiguration_WeakFirewallsPVsPV0Worker::SystemConfiguration_WeakFirewallsPVsPV0Worker() =
    default;

SystemConfiguration_WeakFirewallsPVsPV0Worker::~SystemConfiguration_WeakFirewallsPVsPV0Worker() =
    default;

SystemConfiguration_WeakFirewallsPVsPV0::SystemConfiguration_WeakFirewallsPVsPV0(int timeIndex)
  : FirewallGoalNode(timeIndex, "SystemConfiguration_WeakFirewalls")
{
}

SystemConfiguration_WeakFirewallsPVsPV0::~SystemConfiguration_WeakFirewallsPVsPV0() = default;

FirewallGoalWorker* SystemConfiguration_WeakFirewallsPVsPV0::newWorker()
{
  // Each call allocates a new worker.
  return new SystemConfiguration_WeakFirewallsPVsPV0Worker();
}
