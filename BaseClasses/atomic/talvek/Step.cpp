/*
 * Fires an attack-step outcome: it applies the effects, zeroes the chosen variable's second value,
 * then has the model recompute the adversary's decision weights.
 */
#include "BaseClasses/atomic/talvek/Step.h"

#include "BaseClasses/atomic/talvek/StepChosen.h"
#include "BaseClasses/atomic/talvek/TALVEKModel.h"

Step::Step()
  : BaseTALVEKAction(), weightSV(nullptr), chosenSV(nullptr), attackStepIndex(0),
    attackStepName(nullptr)
{
}

Step::~Step() = default;

BaseActionClass* Step::Fire()
{
  executeEffects();
  *chosenSV->secondValue = 0;
  talvekModel->recalculateAdversaryDecisionWeights();
  return this;
}
