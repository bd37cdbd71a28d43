/*
 * Selects the strong layout; FirewallTALVEKModel builds every action, group and variable from it.
 */
#include "models/strong_firewalls/SystemConfiguration_StrongFirewallsTALVEK.h"

SystemConfiguration_StrongFirewallsTALVEK::SystemConfiguration_StrongFirewallsTALVEK()
  : FirewallTALVEKModel(FirewallModelLayout::strong())
{
}

SystemConfiguration_StrongFirewallsTALVEK::~SystemConfiguration_StrongFirewallsTALVEK() = default;
