/*
 * Builds, fires and links the per-step adversary decision: the constructor registers it with the
 * shared decision group and distribution code, LinkVariables binds its three slots, and Fire then
 * moves one unit between them.
 */
#include "models/firewall/FirewallAdversaryDecision.h"

#include "models/firewall/FirewallModelLayout.h"

FirewallAdversaryDecision::FirewallAdversaryDecision(const char* name) : AdversaryDecision()
{
  commonInit(name, FirewallModelLayout::kDecisionGroup,
             static_cast<Distribution>(FirewallModelLayout::kDecisionDistributionCode),
             ExecutionPolicyDefault, 2, 1, false);
}

FirewallAdversaryDecision::~FirewallAdversaryDecision() = default;

BaseActionClass* FirewallAdversaryDecision::Fire()
{
  // 16-bit arithmetic that wraps, as the values are stored.
  *slots_[MakeDecisionSlot].value.s = static_cast<short>(*slots_[MakeDecisionSlot].value.s - 1);
  *slots_[WeightSlot].value.s = static_cast<short>(*slots_[WeightSlot].value.s - 1);
  *slots_[ChosenSlot].value.s = static_cast<short>(*slots_[ChosenSlot].value.s + 1);
  // Returns the decision itself as the action that fired.
  return this;
}

void FirewallAdversaryDecision::LinkVariables()
{
  for (FirewallSlot& s : slots_)
    s.link();
}
