#ifndef ZILVEX_MODELS_FIREWALL_FIREWALLMODELLAYOUT_H
#define ZILVEX_MODELS_FIREWALL_FIREWALLMODELLAYOUT_H

// Everything one configuration of the firewall model is built from, derived
// from the description and the configuration's record: the state-variable
// table and its construction order, the attack steps in the configuration's
// order with their rules resolved to slots, the outcome, decision, action
// and group arrays, each outcome's slot list, the construction order that
// fixes the action identifiers, and the affect and enable arcs.
//
// Conventions of the arrays (the same in every configuration):
//   action array: decisions of steps 0..44, then the 89 outcomes in outcome
//     order (each step's failure before its success; the idle step's single
//     outcome in its place);
//   group array: entry i is step i's group, except the idle step, whose
//     single outcome stands there itself; entry 45 is the decision group;
//   construction order (identifiers): the outcomes, the decisions, one unused
//     preselect group, the 44 step groups, the decision group.

#include <string>
#include <utility>
#include <vector>

#include "models/firewall/AttackStepRules.h"
#include "models/firewall/FirewallModelDescription.h"

struct LayoutVariable {
  std::string name;
  SVKind kind;
  float initial;
};

struct LayoutStep {
  const AttackStepDescription* description;
  int firstOutcome;  // outcome-array index of its first outcome
  int outcomeCount;  // 2, or 1 for the idle step
  int chosen;  // table position of <Step>Chosen
  int weight;  // table position of <Step>Weight
  int writtenCount;  // state variables its outcomes write
  int slotCount;  // slots of each of its outcomes
  AttackStepRuleBinding rules;

  const char* name() const { return description->name; }
};

struct LayoutOutcome {
  const char* name;
  int step;  // the configuration's step index, also the group id
  OutcomeKind kind;
  int distributionCode;  // 5 normal, 2 deterministic
  std::vector<int> slots;  // table positions, in slot order
};

struct LayoutDecision {
  const char* name;
  int step;
  int slots[3];  // MakeDecision, <Step>Chosen, <Step>Weight
};

// One arc: a table position and an action-array index.
using LayoutArc = std::pair<int, int>;

struct FirewallModelLayout {
  static constexpr int kVariables = 196;
  static constexpr int kActions = 134;
  static constexpr int kGroups = 46;
  static constexpr int kOutcomes = 89;
  static constexpr int kDecisions = 45;
  static constexpr int kChosenBlock = 105;
  static constexpr int kWeightBlock = 150;
  static constexpr int kMakeDecision = 195;
  static constexpr int kGoal = 104;
  static constexpr int kDecisionGroup = 45;
  static constexpr int kDecisionDistributionCode = 18;
  // Identifiers the model's construction takes: 89 + 45 + 1 + 45.
  static constexpr int kIdentifiers = 180;

  std::string modelName;
  std::vector<LayoutVariable> variables;  // table order
  std::vector<int> creationOrder;  // table positions, in construction order
  std::vector<LayoutStep> steps;  // the configuration's step order
  std::vector<LayoutOutcome> outcomes;  // outcome-array order
  std::vector<LayoutDecision> decisions;  // step order
  std::vector<int> outcomeCounts;  // per step
  std::vector<LayoutArc> affectArcs;
  std::vector<LayoutArc> enableArcs;
  int idleStep = -1;
  int stateSize = 0;  // bytes of the state snapshot

  static int actionOfDecision(int step) { return step; }
  static int actionOfOutcome(int outcome) { return kDecisions + outcome; }

  // Position in the construction order, that is the identifier less the
  // value of the action counter when the model's construction began.
  static int outcomeIdOffset(int outcome) { return outcome; }
  static int decisionIdOffset(int step) { return kOutcomes + step; }
  static int preselectIdOffset() { return kOutcomes + kDecisions; }
  int groupIdOffset(int groupEntry) const;  // entries of the group array
  int actionIdOffset(int actionEntry) const;  // entries of the action array

  std::string groupName(int groupEntry) const;
  // Table position of a variable, -1 when the model has none of that name.
  int positionOf(const std::string& name) const;

  // The two configurations, derived once.
  static const FirewallModelLayout& strong();
  static const FirewallModelLayout& weak();
};

// The pure derivation; checks the description's consistency as it goes.
FirewallModelLayout deriveFirewallModelLayout(const FirewallVariant& variant);

#endif  // ZILVEX_MODELS_FIREWALL_FIREWALLMODELLAYOUT_H
