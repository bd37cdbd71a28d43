#ifndef ZILVEX_MODELS_WEAK_FIREWALLS_SYSTEMCONFIGURATION_WEAKFIREWALLSSTUDRANGESTUDY_H
#define ZILVEX_MODELS_WEAK_FIREWALLS_SYSTEMCONFIGURATION_WEAKFIREWALLSSTUDRANGESTUDY_H

// The study of "SystemConfiguration_WeakFirewalls" and the program's study factory.

#include "models/firewall/FirewallStudy.h"

class SystemConfiguration_WeakFirewallsStudRangeStudy : public FirewallStudy {
public:
  SystemConfiguration_WeakFirewallsStudRangeStudy();
  ~SystemConfiguration_WeakFirewallsStudRangeStudy() override;

  // Builds the reward model (the simulator asks once per run).
  PVModel* GetPVModel(bool expand) override;
};

// The program's single study; null until GenerateStudy builds it.
extern BaseStudyClass* GlobalStudyPtr;

BaseStudyClass* GenerateStudy();
void DestructStudy();

#endif  // ZILVEX_MODELS_WEAK_FIREWALLS_SYSTEMCONFIGURATION_WEAKFIREWALLSSTUDRANGESTUDY_H
