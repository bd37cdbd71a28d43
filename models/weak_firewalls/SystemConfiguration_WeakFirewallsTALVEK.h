#ifndef ZILVEX_MODELS_WEAK_FIREWALLS_SYSTEMCONFIGURATION_WEAKFIREWALLSTALVEK_H
#define ZILVEX_MODELS_WEAK_FIREWALLS_SYSTEMCONFIGURATION_WEAKFIREWALLSTALVEK_H

// The generated TALVEK model "SystemConfiguration_WeakFirewalls".  Its actions, groups and state
// variables, their names and orders come from the configuration's layout
// (see FirewallModelDescription for every name, e.g. the outcome
// "CorpLanScadaLanFW_GainUserCredentialsFailureStep", the single idle outcome
// "DoNothingOutcome1Step" and the decision "DoNothingAdversaryDecision").

#include "models/firewall/FirewallTALVEKModel.h"

class SystemConfiguration_WeakFirewallsTALVEK : public FirewallTALVEKModel {
public:
  SystemConfiguration_WeakFirewallsTALVEK();
  ~SystemConfiguration_WeakFirewallsTALVEK() override;
};

#endif  // ZILVEX_MODELS_WEAK_FIREWALLS_SYSTEMCONFIGURATION_WEAKFIREWALLSTALVEK_H
