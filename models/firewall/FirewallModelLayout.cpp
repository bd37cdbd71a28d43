/*
 * Derives, from one configuration record and the shared description, every table the firewall
 * model is built from, and maps array entries to construction identifiers.
 * deriveFirewallModelLayout checks the step order, builds the state-variable table (base variables
 * moved by placements, then chosen flags, weights and MakeDecision) and applies initial-value
 * overrides. It then walks the steps in configuration order to emit outcomes, decisions and their
 * slot lists, and finally the affect and enable arcs in action-array order. Every inconsistency it
 * meets is reported through ZILVEX_CHECK. strong() and weak() each cache one derived layout.
 */
#include "models/firewall/FirewallModelLayout.h"

#include <cstring>
#include <map>
#include <set>

#include "BaseClasses/ZilvexAssert.h"

namespace {

// Counts the leading non-null names, reading at most capacity entries, so a list filled to
// capacity needs no null terminator; a null first entry gives 0.
int countOf(const char* const* names, int capacity)
{
  int n = 0;
  while (n < capacity && names[n] != nullptr)
    ++n;
  return n;
}

}  // namespace

// Maps a group-array entry to its identifier offset; with idleStep 10, entry 9 gives 134 + 1 + 9 =
// 144, and entry 12 skips the idle step, giving 134 + 1 + 11 = 146.
int FirewallModelLayout::groupIdOffset(int groupEntry) const
{
  // The decision group takes the last identifier, 89 + 45 + 1 + 44 = 179, one less than
  // kIdentifiers.
  if (groupEntry == kDecisionGroup)
    return preselectIdOffset() + 1 + (kDecisions - 1);
  // The idle step has no group of its own, so its entry shares its single outcome's identifier.
  if (groupEntry == idleStep)
    return outcomeIdOffset(steps[groupEntry].firstOutcome);
  // The step groups follow the unused preselect group, in step order, with
  // no group for the idle step.
  return preselectIdOffset() + 1 + (groupEntry < idleStep ? groupEntry : groupEntry - 1);
}

// Entry 3 is a decision and gets 89 + 3 = 92; entry 50 is outcome 5 and gets 5.
int FirewallModelLayout::actionIdOffset(int actionEntry) const
{
  if (actionEntry < kDecisions)
    return decisionIdOffset(actionEntry);
  return outcomeIdOffset(actionEntry - kDecisions);
}

std::string FirewallModelLayout::groupName(int groupEntry) const
{
  if (groupEntry == kDecisionGroup)
    return "AdversaryDecisionGroup";
  if (groupEntry == idleStep)
    return outcomes[steps[groupEntry].firstOutcome].name;
  return std::string(steps[groupEntry].name()) + "Group";
}

// Linear search; the derivation rejects duplicate names, so at most one entry matches.
int FirewallModelLayout::positionOf(const std::string& name) const
{
  for (int i = 0; i < static_cast<int>(variables.size()); ++i)
    if (variables[i].name == name)
      return i;
  return -1;
}

// A function-local static, derived on the first call and reused by every later one; C++ makes its
// initialization thread-safe.
const FirewallModelLayout& FirewallModelLayout::strong()
{
  static const FirewallModelLayout layout =
      deriveFirewallModelLayout(FirewallModelDescription::strongVariant());
  return layout;
}

const FirewallModelLayout& FirewallModelLayout::weak()
{
  static const FirewallModelLayout layout =
      deriveFirewallModelLayout(FirewallModelDescription::weakVariant());
  return layout;
}

FirewallModelLayout deriveFirewallModelLayout(const FirewallVariant& variant)
{
  using D = FirewallModelDescription;
  using L = FirewallModelLayout;
  FirewallModelLayout layout;
  layout.modelName = variant.modelName;

  // The step order must be a permutation of the description's steps.
  std::vector<const AttackStepDescription*> order(D::kSteps, nullptr);
  {
    std::set<int> seen;
    for (int i = 0; i < D::kSteps; ++i) {
      const int d = variant.stepOrder[i];
      // d indexes the description's steps; seen.insert fails on a repeat, so the check rejects
      // out-of-range and duplicate entries alike.
      ZILVEX_CHECK(d >= 0 && d < D::kSteps && seen.insert(d).second,
                   "step order is not a permutation", "FirewallModelLayout", __LINE__);
      order[i] = &D::steps()[d];
      // idleStep is the configuration index, not the description index, of the Idle-family step.
      if (order[i]->family == RuleFamily::Idle)
        layout.idleStep = i;
    }
  }
  ZILVEX_CHECK(layout.idleStep >= 0, "no idle step", "FirewallModelLayout", __LINE__);

  // State-variable table: positions 0..103 in the configuration's order,
  // the goal, the chosen and weight flags in step order, MakeDecision.
  std::vector<const StateVariableDescription*> base(D::kBaseVariables);
  for (int i = 0; i < D::kBaseVariables; ++i)
    base[i] = &D::baseVariables()[i];
  // Each placement moves a base variable, found by name, to a position below the goal. Its old
  // position keeps it unless another placement overwrites it, and the duplicate check below
  // catches that.
  for (std::size_t p = 0; p < variant.placementCount; ++p) {
    const TablePlacement& move = variant.placements[p];
    const StateVariableDescription* found = nullptr;
    for (int i = 0; i < D::kBaseVariables; ++i)
      if (std::strcmp(D::baseVariables()[i].name, move.name) == 0)
        found = &D::baseVariables()[i];
    ZILVEX_CHECK(found != nullptr && move.position >= 0 && move.position < L::kGoal,
                 "bad table placement", "FirewallModelLayout", __LINE__);
    base[move.position] = found;
  }
  {
    // Equal sizes mean no pointer appears twice, so the table is a permutation of the base
    // variables.
    std::set<const StateVariableDescription*> seen(base.begin(), base.end());
    ZILVEX_CHECK(seen.size() == base.size(), "table placements do not form a permutation",
                 "FirewallModelLayout", __LINE__);
  }
  for (const StateVariableDescription* v : base)
    layout.variables.push_back({v->name, v->kind, v->initial});
  // Appending in configuration step order puts step i's flag at kChosenBlock + i and its weight at
  // kWeightBlock + i, which the step loop below relies on.
  for (int i = 0; i < D::kSteps; ++i)
    layout.variables.push_back({std::string(order[i]->name) + "Chosen", SVKind::StepChosen, 0.0f});
  for (int i = 0; i < D::kSteps; ++i)
    layout.variables.push_back({std::string(order[i]->name) + "Weight", SVKind::StepWeight, 0.0f});
  layout.variables.push_back({D::kMakeDecisionName, SVKind::BeginDecision, 0.0f});
  // The base variables plus 45 + 45 + 1 must give 196, with the goal at position 104.
  ZILVEX_CHECK(static_cast<int>(layout.variables.size()) == L::kVariables
                   && layout.variables[L::kGoal].kind == SVKind::Goal,
               "state-variable table", "FirewallModelLayout", __LINE__);

  std::map<std::string, int> position;
  for (int i = 0; i < L::kVariables; ++i) {
    // Duplicate names are rejected here, which lookup, the overrides and positionOf depend on.
    const bool fresh = position.emplace(layout.variables[i].name, i).second;
    ZILVEX_CHECK(fresh, "state-variable name twice", "FirewallModelLayout", __LINE__);
  }
  // Overrides go by name, so they reach a variable wherever its placement put it.
  for (std::size_t o = 0; o < variant.overrideCount; ++o) {
    auto it = position.find(variant.overrides[o].name);
    ZILVEX_CHECK(it != position.end(), "initial value for an unknown variable",
                 "FirewallModelLayout", __LINE__);
    layout.variables[it->second].initial = variant.overrides[o].value;
  }
  for (const LayoutVariable& v : layout.variables)
    layout.stateSize += snapshotBytesOf(v.kind);

  // Construction order: 0..104, MakeDecision, then each step's weight and
  // chosen flag.
  for (int i = 0; i <= L::kGoal; ++i)
    layout.creationOrder.push_back(i);
  // MakeDecision is created right after the goal though it sits last in the table; then weight
  // before chosen flag for each step, giving 105 + 1 + 90 = 196 entries.
  layout.creationOrder.push_back(L::kMakeDecision);
  for (int i = 0; i < D::kSteps; ++i) {
    layout.creationOrder.push_back(L::kWeightBlock + i);
    layout.creationOrder.push_back(L::kChosenBlock + i);
  }

  auto lookup = [&position](const char* name) {
    auto it = position.find(name);
    ZILVEX_CHECK(it != position.end(), "unknown state variable in a step", "FirewallModelLayout",
                 __LINE__);
    return it->second;
  };

  // Steps, their outcomes and decisions.
  for (int i = 0; i < D::kSteps; ++i) {
    const AttackStepDescription& d = *order[i];
    LayoutStep step{};
    step.description = &d;
    // Outcomes are appended in step order, so each step's outcomes are contiguous from
    // firstOutcome.
    step.firstOutcome = static_cast<int>(layout.outcomes.size());
    step.outcomeCount = d.family == RuleFamily::Idle ? 1 : 2;
    step.chosen = L::kChosenBlock + i;
    step.weight = L::kWeightBlock + i;
    step.writtenCount = countOf(d.written, 4);
    const int further = countOf(d.further, 10);

    std::vector<int> slots;
    for (int w = 0; w < step.writtenCount; ++w)
      slots.push_back(lookup(d.written[w]));
    for (int f = 0; f < further; ++f)
      slots.push_back(lookup(d.further[f]));
    // specific counts the step's own variables. The tail after them is the same for every step:
    // its chosen flag, all 45 weights and MakeDecision, 47 slots. That is why code elsewhere takes
    // specific as slotCount - 47.
    const int specific = static_cast<int>(slots.size());
    slots.push_back(step.chosen);
    for (int j = 0; j < D::kSteps; ++j)
      slots.push_back(L::kWeightBlock + j);
    slots.push_back(L::kMakeDecision);
    step.slotCount = static_cast<int>(slots.size());

    // Resolve the rules' variables to the step's own slots.
    AttackStepRuleBinding& rules = step.rules;
    rules.family = d.family;
    rules.law = d.law;
    rules.goal = d.goal;
    for (int& r : rules.role)
      r = -1;
    if (d.family == RuleFamily::RemoteUIDevice || d.family == RuleFamily::NetworkViaNode)
      rules.listCount = countOf(d.list, 5);
    // A role maps to an index into the step's slot list, not a table position, and only the
    // specific slots are searched; if several slots match, the last one wins.
    for (const auto& [role, name] : ruleVariables(d)) {
      int slot = -1;
      for (int k = 0; k < specific; ++k)
        if (layout.variables[slots[k]].name == name)
          slot = k;
      ZILVEX_CHECK(slot >= 0, "a rule reads a variable the step has no slot for",
                   "FirewallModelLayout", __LINE__);
      rules.role[static_cast<int>(role)] = slot;
    }

    // Code 5 marks a normal time law and 2 a deterministic one; every outcome of a step gets the
    // step's law and its own copy of the slot list.
    const bool normal = d.law == TimeLaw::Normal;
    if (step.outcomeCount == 1) {
      ZILVEX_CHECK(d.successName == nullptr, "idle step names", "FirewallModelLayout", __LINE__);
      layout.outcomes.push_back({d.failureName, i, OutcomeKind::Single, normal ? 5 : 2, slots});
    } else {
      // Failure is pushed before success, the order the model's step groups rely on.
      ZILVEX_CHECK(std::string(d.failureName) == std::string(d.name) + "FailureStep"
                       && std::string(d.successName) == std::string(d.name) + "SuccessStep",
                   "outcome names", "FirewallModelLayout", __LINE__);
      layout.outcomes.push_back({d.failureName, i, OutcomeKind::Failure, normal ? 5 : 2, slots});
      layout.outcomes.push_back({d.successName, i, OutcomeKind::Success, normal ? 5 : 2, slots});
    }
    ZILVEX_CHECK(std::string(d.decisionName) == std::string(d.name) + "AdversaryDecision",
                 "decision name", "FirewallModelLayout", __LINE__);
    layout.decisions.push_back({d.decisionName, i, {L::kMakeDecision, step.chosen, step.weight}});
    layout.outcomeCounts.push_back(step.outcomeCount);
    layout.steps.push_back(step);
  }
  // 44 two-outcome steps and one idle step give 44 * 2 + 1 = 89.
  ZILVEX_CHECK(static_cast<int>(layout.outcomes.size()) == L::kOutcomes, "outcome count",
               "FirewallModelLayout", __LINE__);

  // Arcs, action by action in action-array order.
  for (const LayoutDecision& dec : layout.decisions) {
    const int a = L::actionOfDecision(dec.step);
    for (int s : dec.slots)
      layout.affectArcs.emplace_back(s, a);
    layout.enableArcs.emplace_back(L::kMakeDecision, a);
  }
  for (int k = 0; k < L::kOutcomes; ++k) {
    const LayoutOutcome& out = layout.outcomes[k];
    const LayoutStep& step = layout.steps[out.step];
    const int a = L::actionOfOutcome(k);
    // Slots from specific on are the shared tail, whose arcs are added explicitly just below.
    const int specific = step.slotCount - 47;
    layout.affectArcs.emplace_back(L::kMakeDecision, a);
    layout.affectArcs.emplace_back(step.chosen, a);
    for (int j = 0; j < D::kSteps; ++j)
      layout.affectArcs.emplace_back(L::kWeightBlock + j, a);
    // Skills never change, so no action affects them.
    for (int s = 0; s < specific; ++s)
      if (layout.variables[out.slots[s]].kind != SVKind::Skill)
        layout.affectArcs.emplace_back(out.slots[s], a);
    // An outcome is enabled by its step's chosen flag and by the variables it writes, which are
    // the first writtenCount slots.
    layout.enableArcs.emplace_back(step.chosen, a);
    for (int w = 0; w < step.writtenCount; ++w)
      layout.enableArcs.emplace_back(out.slots[w], a);
  }
  return layout;
}
