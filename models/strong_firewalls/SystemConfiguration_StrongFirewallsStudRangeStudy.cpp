/*
 * Defines the strong configuration's study and the program-wide factory pair. GenerateStudy builds
 * the single study on its first call and returns that same study on every later call.
 * DestructStudy deletes it and resets the pointer, so a later GenerateStudy builds a new one.
 */
#include "models/strong_firewalls/SystemConfiguration_StrongFirewallsStudRangeStudy.h"

#include "models/strong_firewalls/SystemConfiguration_StrongFirewallsPVsPVModel.h"

BaseStudyClass* GlobalStudyPtr = nullptr;

SystemConfiguration_StrongFirewallsStudRangeStudy::
    SystemConfiguration_StrongFirewallsStudRangeStudy()
  : FirewallStudy("SystemConfiguration_StrongFirewallsStudRangeStudy")
{
}

SystemConfiguration_StrongFirewallsStudRangeStudy::
    ~SystemConfiguration_StrongFirewallsStudRangeStudy() = default;

PVModel* SystemConfiguration_StrongFirewallsStudRangeStudy::GetPVModel(bool expand)
{
  dropRewardModel();
  // The new reward model is kept in pvModel and also returned.
  pvModel = new SystemConfiguration_StrongFirewallsPVsPVModel(expand);
  return pvModel;
}

BaseStudyClass* GenerateStudy()
{
  if (GlobalStudyPtr == nullptr)
    GlobalStudyPtr = new SystemConfiguration_StrongFirewallsStudRangeStudy();
  return GlobalStudyPtr;
}

void DestructStudy()
{
  // Deleting a null pointer does nothing, so DestructStudy may run before GenerateStudy or twice
  // in a row.
  delete GlobalStudyPtr;
  GlobalStudyPtr = nullptr;
}
