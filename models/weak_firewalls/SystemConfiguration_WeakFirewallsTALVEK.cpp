/*
 * Selects the weak layout; FirewallTALVEKModel builds every action, group and variable from it.
 */
#include "models/weak_firewalls/SystemConfiguration_WeakFirewallsTALVEK.h"

SystemConfiguration_WeakFirewallsTALVEK::SystemConfiguration_WeakFirewallsTALVEK()
  : FirewallTALVEKModel(FirewallModelLayout::weak())
{
}

SystemConfiguration_WeakFirewallsTALVEK::~SystemConfiguration_WeakFirewallsTALVEK() = default;
