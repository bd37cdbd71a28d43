#ifndef ZILVEX_BASECLASSES_ATOMIC_TALVEK_STEP_H
#define ZILVEX_BASECLASSES_ATOMIC_TALVEK_STEP_H

// One possible outcome of attempting an attack step.  It carries the step's
// precondition, cost, outcome probability, detection probability and the
// outcome's effects; the look-ahead evaluates these in states it sets up
// temporarily, so they may depend on and change state-variable values only.

#include "BaseClasses/atomic/talvek/BaseTALVEKAction.h"

class StepChosen;
class StepWeight;

class Step : public BaseTALVEKAction {
public:
  StepWeight* weightSV;
  StepChosen* chosenSV;
  int attackStepIndex;
  const char* attackStepName;  // not owned; "DoNothing" marks the idle step

  Step();
  ~Step() override;

  // Applies the effects, ends the attack step and lets the adversary choose
  // its next one in the resulting state.
  BaseActionClass* Fire() override;

  virtual bool preconditionsMet() = 0;
  virtual void executeEffects() = 0;
  virtual double getCost() = 0;
  virtual double getOutcomeProbability() = 0;
  virtual double getDetection() = 0;
};

#endif  // ZILVEX_BASECLASSES_ATOMIC_TALVEK_STEP_H
