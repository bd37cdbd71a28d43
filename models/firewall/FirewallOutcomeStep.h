#ifndef ZILVEX_MODELS_FIREWALL_FIREWALLOUTCOMESTEP_H
#define ZILVEX_MODELS_FIREWALL_FIREWALLOUTCOMESTEP_H

// One outcome of an attack step of the firewall model (a "<Step>FailureStep",
// "<Step>SuccessStep" or "DoNothingOutcome1Step"), driven by the layout: its
// name, group id, time law and slot list come from there, its behaviour
// from the step's rules.

#include "BaseClasses/atomic/talvek/Step.h"
#include "models/firewall/FirewallModelLayout.h"
#include "models/firewall/FirewallSlot.h"

class FirewallOutcomeStep : public Step {
public:
  static constexpr int kMaxSlots = 58;

  // The current parameters of the time law (two for a normal law, one for a
  // deterministic one), filled by ReturnDistributionParameters.
  double* distributionParameters;

  // Builds outcome `outcome` of the layout's outcome array.
  FirewallOutcomeStep(const FirewallModelLayout& layout, int outcome);
  ~FirewallOutcomeStep() override;

  bool Enabled() override;
  double Weight() override;
  double SampleDistribution() override;
  double* ReturnDistributionParameters() override;
  int Rank() override;

  void LinkVariables() override;

  bool preconditionsMet() override;
  void executeEffects() override;
  double getCost() override;
  double getOutcomeProbability() override;
  double getDetection() override;

  // The time law's parameter in the current state: the delay, or the mean
  // of a normal law, whose variance equals its mean in this model.
  double timeDistributionParameter0();
  // The variance of a normal law (the same value); nothing in the programs
  // calls it.
  double timeDistributionParameter1();

  int slotCount() const { return slotCount_; }
  FirewallSlot& slot(int k) { return slots_[k]; }
  int chosenSlot() const { return slotCount_ - 47; }
  const LayoutStep& layoutStep() const { return *step_; }
  OutcomeKind outcomeKind() const { return kind_; }

private:
  // Reads and writes the step's variables through the slots' variable
  // pointers and the variables' own value pointers.
  struct View {
    const FirewallSlot* slots;
    short s(int k) const { return *slots[k].variable.s->secondValue; }
    float f(int k) const { return *slots[k].variable.f->secondValue; }
    char c(int k) const { return *slots[k].variable.c->secondValue; }
    bool b(int k) const { return *slots[k].variable.b->secondValue; }
    void set(int k, short v) const { *slots[k].variable.s->secondValue = v; }
  };

  View view() const { return View{slots_}; }

  const LayoutStep* step_;
  OutcomeKind kind_;
  bool normal_;
  int slotCount_;
  FirewallSlot slots_[kMaxSlots];
};

#endif  // ZILVEX_MODELS_FIREWALL_FIREWALLOUTCOMESTEP_H
