#ifndef ZILVEX_MODELS_STRONG_FIREWALLS_SYSTEMCONFIGURATION_STRONGFIREWALLSTALVEK_H
#define ZILVEX_MODELS_STRONG_FIREWALLS_SYSTEMCONFIGURATION_STRONGFIREWALLSTALVEK_H

// The generated TALVEK model "SystemConfiguration_StrongFirewalls".  Its actions, groups and state
// variables, their names and orders come from the configuration's layout
// (see FirewallModelDescription for every name, e.g. the outcome
// "CorpLanScadaLanFW_GainUserCredentialsFailureStep", the single idle outcome
// "DoNothingOutcome1Step" and the decision "DoNothingAdversaryDecision").

#include "models/firewall/FirewallTALVEKModel.h"

class SystemConfiguration_StrongFirewallsTALVEK : public FirewallTALVEKModel {
public:
  SystemConfiguration_StrongFirewallsTALVEK();
  ~SystemConfiguration_StrongFirewallsTALVEK() override;
};

#endif  // ZILVEX_MODELS_STRONG_FIREWALLS_SYSTEMCONFIGURATION_STRONGFIREWALLSTALVEK_H
