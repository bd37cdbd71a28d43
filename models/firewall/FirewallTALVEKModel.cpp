/*
 * Builds the formalism's model for one layout. It constructs the 89 outcomes, 45 decisions and the
 * groups, creates the 196 state variables in the layout's creation order, and hands commonInit
 * tables indexed the way the layout indexes them. Afterwards it restores the horizon and detection
 * weight and points every action's slots at their variables. It then adds the layout's arcs, links
 * each action's value pointers and computes the first decision weights. Linking must follow slot
 * assignment, since it registers through the slots' variable pointers.
 */
#include "models/firewall/FirewallTALVEKModel.h"

#include <memory>
#include <vector>

#include "BaseClasses/ZilvexAssert.h"
#include "BaseClasses/atomic/talvek/Access.h"
#include "BaseClasses/atomic/talvek/BeginAdversaryDecision.h"
#include "BaseClasses/atomic/talvek/Goal.h"
#include "BaseClasses/atomic/talvek/Knowledge.h"
#include "BaseClasses/atomic/talvek/Skill.h"
#include "BaseClasses/atomic/talvek/StepChosen.h"
#include "BaseClasses/atomic/talvek/StepWeight.h"
#include "BaseClasses/atomic/talvek/SystemSV.h"
#include "models/firewall/FirewallUtility.h"

namespace {

using Owner = std::unique_ptr<BaseStateVariableClass>;

// hold owns the new variable at once, so it is deleted if a later creation or commonInit throws
// before the formalism takes it.
template <class Kind, class T>
Kind* create(const char* name, T initial, Owner& hold)
{
  Kind* v = new Kind(name, initial);
  hold.reset(v);
  return v;
}

}  // namespace

FirewallTALVEKModel::FirewallTALVEKModel(const FirewallModelLayout& layout)
  : TALVEKModel(), Goal_GainNetworkAccessOnScadaNetwork(nullptr), layout_(layout),
    outcomes_(FirewallModelLayout::kOutcomes,
              [&layout](void* where, std::size_t k) {
                // Outcome k is built from layout outcome k, so both arrays share indices.
                new (where) FirewallOutcomeStep(layout, static_cast<int>(k));
              }),
    decisions_(FirewallModelLayout::kDecisions,
               [&layout](void* where, std::size_t i) {
                 new (where) FirewallAdversaryDecision(layout.decisions[i].name);
               }),
    preselect_(), stepGroups_(FirewallModelLayout::kDecisions - 1,
                              [](void* where, std::size_t) { new (where) PostselectGroup(); }),
    decisionGroup_()
{
  using L = FirewallModelLayout;

  for (int i = 0; i < L::kDecisions; ++i)
    decisions_[i].talvekModel = this;
  for (int k = 0; k < L::kOutcomes; ++k)
    outcomes_[k].talvekModel = this;

  // The step groups hold their failure outcome first; the idle step's
  // single outcome stands as a group by itself.
  for (int s = 0; s < L::kDecisions; ++s) {
    // The idle step has no PostselectGroup; groupEntry returns its outcome instead.
    if (s == layout_.idleStep)
      continue;
    const LayoutStep& step = layout_.steps[s];
    PostselectGroup& group = stepGroup(s);
    group.initialize(2, layout_.groupName(s).c_str());
    // firstOutcome is the failure and firstOutcome + 1 the success, the order the layout pushes
    // them.
    group.appendGroup(&outcomes_[step.firstOutcome]);
    group.appendGroup(&outcomes_[step.firstOutcome + 1]);
  }
  decisionGroup_.initialize(L::kDecisions, "AdversaryDecisionGroup");
  for (int i = 0; i < L::kDecisions; ++i)
    decisionGroup_.appendGroup(&decisions_[i]);

  // The state variables, held here until the formalism's table owns them.
  std::vector<Owner> owner(L::kVariables);
  // Variables are created in creationOrder but stored by table position p, so variables_, owner
  // and the table share indices.
  for (int p : layout_.creationOrder) {
    const LayoutVariable& v = layout_.variables[p];
    const char* name = v.name.c_str();
    // Short-valued kinds truncate the float initial value.
    const short shortValue = static_cast<short>(v.initial);
    FirewallVariableRef& ref = variables_[p];
    ref.type = valueTypeOf(v.kind);
    switch (v.kind) {
    case SVKind::Access:
      ref.s = create<Access>(name, shortValue, owner[p]);
      break;
    case SVKind::Knowledge:
      ref.s = create<Knowledge>(name, shortValue, owner[p]);
      break;
    case SVKind::Skill:
      ref.s = create<Skill>(name, shortValue, owner[p]);
      break;
    case SVKind::Goal: {
      Goal* goal = create<Goal>(name, shortValue, owner[p]);
      goal->payoff = FirewallModelDescription::kGoalPayoff;
      // The last Goal-kind variable created becomes the model's only goal.
      Goal_GainNetworkAccessOnScadaNetwork = goal;
      ref.s = goal;
      break;
    }
    case SVKind::StepChosen:
      ref.s = create<StepChosen>(name, shortValue, owner[p]);
      break;
    case SVKind::StepWeight:
      ref.s = create<StepWeight>(name, shortValue, owner[p]);
      break;
    case SVKind::BeginDecision:
      beginDecision = create<BeginAdversaryDecision>(name, shortValue, owner[p]);
      ref.s = beginDecision;
      break;
    case SVKind::SystemChar:
      ref.c = create<SystemSV<char>>(name, static_cast<char>(v.initial), owner[p]);
      break;
    case SVKind::SystemBool:
      ref.b = create<SystemSV<bool>>(name, v.initial != 0.0f, owner[p]);
      break;
    case SVKind::SystemFloat:
      ref.f = create<SystemSV<float>>(name, v.initial, owner[p]);
      break;
    }
  }

  // Stack arrays for commonInit, indexed by table position, action-array index, group entry and
  // outcome index.
  BaseStateVariableClass* table[L::kVariables];
  for (int p = 0; p < L::kVariables; ++p)
    table[p] = owner[p].get();
  BaseTALVEKAction* actionArray[L::kActions];
  for (int i = 0; i < L::kDecisions; ++i)
    actionArray[L::actionOfDecision(i)] = &decisions_[i];
  for (int k = 0; k < L::kOutcomes; ++k)
    actionArray[L::actionOfOutcome(k)] = &outcomes_[k];
  BaseGroupClass* groupArray[L::kGroups];
  for (int g = 0; g < L::kGroups; ++g)
    groupArray[g] = groupEntry(g);
  Step* outcomeArray[L::kOutcomes];
  for (int k = 0; k < L::kOutcomes; ++k)
    outcomeArray[k] = &outcomes_[k];
  Goal* goals[1] = {Goal_GainNetworkAccessOnScadaNetwork};

  // If commonInit throws after taking the table, shown by a non-empty stateVariables, ownership is
  // released so the variables are not deleted twice; otherwise the unique_ptrs delete them.
  try {
    commonInit(layout_.modelName.c_str(), L::kVariables, table, L::kActions, actionArray,
               L::kGroups, groupArray, L::kDecisions, layout_.outcomeCounts.data(), outcomeArray, 1,
               goals);
  } catch (...) {
    // Once the formalism holds the table it deletes the variables itself.
    if (!stateVariables.empty())
      for (Owner& o : owner)
        o.release();
    throw;
  }
  for (Owner& o : owner)
    o.release();

  // commonInit resets both.
  horizon = FirewallModelDescription::kHorizon;
  detectionWeight = FirewallModelDescription::kDetectionWeight;

  // Must come before LinkVariables, which registers through the variable pointers set here.
  assignSVsToAttackSteps();

  // Arcs hold table positions and action indices, resolved through the formalism's stateVariables
  // and the local action array.
  for (const LayoutArc& arc : layout_.affectArcs)
    AddAffectArc(stateVariables[arc.first], actionArray[arc.second]);
  for (const LayoutArc& arc : layout_.enableArcs)
    AddEnableArc(stateVariables[arc.first], actionArray[arc.second]);

  for (BaseTALVEKAction* action : actionArray)
    action->LinkVariables();

  // The adversary's first decision.
  recalculateAdversaryDecisionWeights();
}

FirewallTALVEKModel::~FirewallTALVEKModel() = default;

// Copies variable references into each decision's three slots and into each outcome's slot list in
// layout slot order, and gives each outcome its step's weight and chosen variables.
void FirewallTALVEKModel::assignSVsToAttackSteps()
{
  for (const LayoutDecision& d : layout_.decisions) {
    FirewallAdversaryDecision& decision = decisions_[d.step];
    for (int k = 0; k < 3; ++k)
      decision.slot(k).variable = variables_[d.slots[k]];
  }
  for (int k = 0; k < FirewallModelLayout::kOutcomes; ++k) {
    const LayoutOutcome& out = layout_.outcomes[k];
    const LayoutStep& step = layout_.steps[out.step];
    FirewallOutcomeStep& outcome = outcomes_[k];
    // Both kinds are created as short-valued variables, so the s member holds them.
    outcome.weightSV = static_cast<StepWeight*>(variables_[step.weight].s);
    outcome.chosenSV = static_cast<StepChosen*>(variables_[step.chosen].s);
    for (int j = 0; j < static_cast<int>(out.slots.size()); ++j)
      outcome.slot(j).variable = variables_[out.slots[j]];
  }
}

double FirewallTALVEKModel::convertCostToUtility(double cost)
{
  return FirewallUtility::costToUtility(cost);
}

double FirewallTALVEKModel::convertPayoffToUtility(double payoff)
{
  return FirewallUtility::payoffToUtility(payoff);
}

double FirewallTALVEKModel::convertDetectionToUtility(double detection)
{
  return FirewallUtility::detectionToUtility(detection);
}

// Group storage skips the idle step: with idleStep 10, step 9 uses stepGroups_[9] and step 12 uses
// stepGroups_[11].
PostselectGroup& FirewallTALVEKModel::stepGroup(int step)
{
  ZILVEX_ASSERT(step != layout_.idleStep, "FirewallTALVEKModel", __LINE__);
  return stepGroups_[step < layout_.idleStep ? step : step - 1];
}

// Mirrors the layout's group array: entry 45 is the decision group, the idle step's entry is its
// single outcome, and every other entry is its step group.
BaseGroupClass* FirewallTALVEKModel::groupEntry(int g)
{
  if (g == FirewallModelLayout::kDecisionGroup)
    return &decisionGroup_;
  if (g == layout_.idleStep)
    return &outcomes_[layout_.steps[g].firstOutcome];
  return &stepGroup(g);
}
