#ifndef ZILVEX_MODELS_FIREWALL_FIREWALLTALVEKMODEL_H
#define ZILVEX_MODELS_FIREWALL_FIREWALLTALVEKMODEL_H

// The generated TALVEK model of a firewall configuration, built from the
// configuration's layout.  The two configurations' model classes are thin
// classes over it that only choose their layout.
//
// The model holds, by value and in this order, its 89 outcomes, its 45
// decisions, one preselect group that nothing uses and its 45 postselect
// groups (the 44 step groups, then "AdversaryDecisionGroup"); that order fixes
// the action identifiers.  It keeps a typed pointer per state variable, the
// goal by name; the formalism's table owns the variables.

#include <cstddef>

#include "BaseClasses/PostselectGroup.h"
#include "BaseClasses/PreselectGroup.h"
#include "BaseClasses/TypedPostselectGroup.h"
#include "BaseClasses/atomic/talvek/TALVEKModel.h"
#include "models/firewall/FirewallAdversaryDecision.h"
#include "models/firewall/FirewallModelLayout.h"
#include "models/firewall/FirewallOutcomeStep.h"
#include "models/firewall/FirewallSlot.h"
#include "models/firewall/InPlaceArray.h"

class FirewallTALVEKModel : public TALVEKModel {
public:
  // The model's one goal, which the reward variable observes.
  Goal* Goal_GainNetworkAccessOnScadaNetwork;

  explicit FirewallTALVEKModel(const FirewallModelLayout& layout);
  ~FirewallTALVEKModel() override;

  // Fills the variable pointer of every slot of every action, and each
  // outcome's weight and chosen pointers, from the model's variables.
  void assignSVsToAttackSteps();

  double convertCostToUtility(double cost) override;
  double convertPayoffToUtility(double payoff) override;
  double convertDetectionToUtility(double detection) override;

  const FirewallModelLayout& layout() const { return layout_; }
  FirewallOutcomeStep& outcome(int k) { return outcomes_[k]; }
  FirewallAdversaryDecision& decision(int step) { return decisions_[step]; }
  PreselectGroup& unusedPreselectGroup() { return preselect_; }
  // Entry g of the group array.
  BaseGroupClass* groupEntry(int g);
  // The variable at a table position.
  const FirewallVariableRef& variableAt(int position) const { return variables_[position]; }

private:
  PostselectGroup& stepGroup(int step);

  FirewallVariableRef variables_[FirewallModelLayout::kVariables];
  const FirewallModelLayout& layout_;
  InPlaceArray<FirewallOutcomeStep, FirewallModelLayout::kOutcomes> outcomes_;
  InPlaceArray<FirewallAdversaryDecision, FirewallModelLayout::kDecisions> decisions_;
  PreselectGroup preselect_;
  InPlaceArray<PostselectGroup, FirewallModelLayout::kDecisions - 1> stepGroups_;
  // "AdversaryDecisionGroup": its members are all decisions, whose calls it
  // binds directly.
  TypedPostselectGroup<FirewallAdversaryDecision> decisionGroup_;
};

#endif  // ZILVEX_MODELS_FIREWALL_FIREWALLTALVEKMODEL_H
