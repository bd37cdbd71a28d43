#ifndef ZILVEX_MODELS_FIREWALL_FIREWALLADVERSARYDECISION_H
#define ZILVEX_MODELS_FIREWALL_FIREWALLADVERSARYDECISION_H

// The adversary decision of one attack step of the firewall model
// ("<Step>AdversaryDecision"): enabled while MakeDecision is positive,
// weighted by its step's weight, and when fired it moves one unit from
// MakeDecision and the step's weight to the step's chosen flag.

#include "BaseClasses/atomic/talvek/AdversaryDecision.h"
#include "models/firewall/FirewallSlot.h"

class FirewallAdversaryDecision final : public AdversaryDecision {
public:
  enum SlotIndex { MakeDecisionSlot, ChosenSlot, WeightSlot };

  // All decisions share group 45 (the decision group's place in the group
  // array) and the distribution code of an instantaneous decision.
  explicit FirewallAdversaryDecision(const char* name);
  ~FirewallAdversaryDecision() override;

  // Defined here so that the decision group's walks can inline them.
  bool Enabled() override
  {
    enabledBefore = enabledNow;
    enabledNow = *slots_[MakeDecisionSlot].value.s > 0;
    return enabledNow;
  }
  double Weight() override
  {
    return static_cast<double>(*slots_[WeightSlot].variable.s->secondValue);
  }
  // Reactivation and the time law keep the action defaults: none, and an
  // instantaneous firing.
  BaseActionClass* Fire() override;
  int Rank() override { return 1; }

  void LinkVariables() override;

  FirewallSlot& slot(int k) { return slots_[k]; }

private:
  FirewallSlot slots_[3];
};

#endif  // ZILVEX_MODELS_FIREWALL_FIREWALLADVERSARYDECISION_H
