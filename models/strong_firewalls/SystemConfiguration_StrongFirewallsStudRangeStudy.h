#ifndef ZILVEX_MODELS_STRONG_FIREWALLS_SYSTEMCONFIGURATION_STRONGFIREWALLSSTUDRANGESTUDY_H
#define ZILVEX_MODELS_STRONG_FIREWALLS_SYSTEMCONFIGURATION_STRONGFIREWALLSSTUDRANGESTUDY_H

// The study of "SystemConfiguration_StrongFirewalls" and the program's study factory.

#include "models/firewall/FirewallStudy.h"

class SystemConfiguration_StrongFirewallsStudRangeStudy : public FirewallStudy {
public:
  SystemConfiguration_StrongFirewallsStudRangeStudy();
  ~SystemConfiguration_StrongFirewallsStudRangeStudy() override;

  // Builds the reward model (the simulator asks once per run).
  PVModel* GetPVModel(bool expand) override;
};

// The program's single study; null until GenerateStudy builds it.
extern BaseStudyClass* GlobalStudyPtr;

BaseStudyClass* GenerateStudy();
void DestructStudy();

#endif  // ZILVEX_MODELS_STRONG_FIREWALLS_SYSTEMCONFIGURATION_STRONGFIREWALLSSTUDRANGESTUDY_H
