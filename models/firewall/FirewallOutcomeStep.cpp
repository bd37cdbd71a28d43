/*
 * Adapts one layout outcome to the formalism's Step interface. The constructor takes its step,
 * kind, time law and slot count from the layout, and every query passes the step's rule binding,
 * with a view over the slots, to a rule function. The model assigns the slot variables before it
 * calls LinkVariables.
 */
#include "models/firewall/FirewallOutcomeStep.h"

#include "BaseClasses/ZilvexAssert.h"
#include "models/firewall/AttackStepRules.h"
#include "random/Distributions.h"

FirewallOutcomeStep::FirewallOutcomeStep(const FirewallModelLayout& layout, int outcome)
  : Step(), distributionParameters(nullptr)
{
  const LayoutOutcome& out = layout.outcomes[outcome];
  step_ = &layout.steps[out.step];
  kind_ = out.kind;
  normal_ = step_->rules.law == TimeLaw::Normal;
  slotCount_ = step_->slotCount;
  ZILVEX_ASSERT(slotCount_ <= kMaxSlots, "FirewallOutcomeStep", __LINE__);
  // Zero-initialized, with two doubles for a normal law and one otherwise. It is freed in the
  // catch because a constructor that throws never runs the destructor.
  distributionParameters = new double[normal_ ? 2 : 1]();
  try {
    commonInit(out.name, out.step, static_cast<Distribution>(out.distributionCode),
               ExecutionPolicyDefault, step_->slotCount, step_->writtenCount, false);
  } catch (...) {
    delete[] distributionParameters;
    distributionParameters = nullptr;
    throw;
  }
  attackStepName = step_->name();
}

FirewallOutcomeStep::~FirewallOutcomeStep()
{
  delete[] distributionParameters;
}

bool FirewallOutcomeStep::Enabled()
{
  enabledBefore = enabledNow;
  // Enabled exactly when the step's chosen flag, read through the linked value pointer, is
  // positive; the previous answer moves to enabledBefore.
  enabledNow = *slots_[chosenSlot()].value.s > 0;
  return enabledNow;
}

double FirewallOutcomeStep::Weight()
{
  // The selection weight is the outcome's probability under the step's rules.
  return stepOutcomeProbability(step_->rules, kind_, view());
}

double FirewallOutcomeStep::SampleDistribution()
{
  // A normal law's variance equals its mean.
  const double p0 = timeDistributionParameter0();
  if (normal_)
    return TheDistribution->Normal(p0, p0);
  return TheDistribution->Deterministic(p0);
}

double* FirewallOutcomeStep::ReturnDistributionParameters()
{
  distributionParameters[0] = timeDistributionParameter0();
  if (normal_)
    distributionParameters[1] = distributionParameters[0];
  return distributionParameters;
}

int FirewallOutcomeStep::Rank()
{
  return 1;
}

void FirewallOutcomeStep::LinkVariables()
{
  // Each slot's variable pointer must already be set, or link dereferences null.
  for (int k = 0; k < slotCount_; ++k)
    slots_[k].link();
}

bool FirewallOutcomeStep::preconditionsMet()
{
  return stepPrecondition(step_->rules, view());
}

void FirewallOutcomeStep::executeEffects()
{
  stepEffects(step_->rules, kind_, view());
}

double FirewallOutcomeStep::getCost()
{
  return stepCost(step_->rules, view());
}

double FirewallOutcomeStep::getOutcomeProbability()
{
  return stepOutcomeProbability(step_->rules, kind_, view());
}

double FirewallOutcomeStep::getDetection()
{
  return stepDetection(step_->rules, kind_, view());
}

double FirewallOutcomeStep::timeDistributionParameter0()
{
  return stepTimeParameter(step_->rules, view());
}

double FirewallOutcomeStep::timeDistributionParameter1()
{
  return stepTimeParameter(step_->rules, view());
}
