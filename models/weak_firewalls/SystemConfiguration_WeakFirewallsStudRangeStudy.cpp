/*
 * Defines the weak configuration's study and the program-wide factory pair. GenerateStudy builds
 * the single study on its first call and returns that same study on every later call.
 * DestructStudy deletes it and resets the pointer, so a later GenerateStudy builds a new one.
 */
#include "models/weak_firewalls/SystemConfiguration_WeakFirewallsStudRangeStudy.h"

#include "models/weak_firewalls/SystemConfiguration_WeakFirewallsPVsPVModel.h"

BaseStudyClass* GlobalStudyPtr = nullptr;

SystemConfiguration_WeakFirewallsStudRangeStudy::SystemConfiguration_WeakFirewallsStudRangeStudy()
  : FirewallStudy("SystemConfiguration_WeakFirewallsStudRangeStudy")
{
}

SystemConfiguration_WeakFirewallsStudRangeStudy::
    ~SystemConfiguration_WeakFirewallsStudRangeStudy() = default;

PVModel* SystemConfiguration_WeakFirewallsStudRangeStudy::GetPVModel(bool expand)
{
  dropRewardModel();
  // The new reward model is kept in pvModel and also returned.
  pvModel = new SystemConfiguration_WeakFirewallsPVsPVModel(expand);
  return pvModel;
}

BaseStudyClass* GenerateStudy()
{
  if (GlobalStudyPtr == nullptr)
    GlobalStudyPtr = new SystemConfiguration_WeakFirewallsStudRangeStudy();
  return GlobalStudyPtr;
}

void DestructStudy()
{
  // Deleting a null pointer does nothing, so DestructStudy may run before GenerateStudy or twice
  // in a row.
  delete GlobalStudyPtr;
  GlobalStudyPtr = nullptr;
}
