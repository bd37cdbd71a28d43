/*
 * Holds the fields every impulse shares; subclasses supply the reward logic through the pure
 * virtual methods.
 */
#include "reward/ImpulseNodeClass.h"

#include "BaseClasses/CopyText.h"

ImpulseNodeClass::ImpulseNodeClass()
  : modelSlots(nullptr), model(nullptr), name(nullptr), workerIndex(-1), impulseIndex(-1),
    numDependencies(0), nodeId(-1), value(0.0), square(0.0), start(0.0), stop(0.0)
{
}

ImpulseNodeClass::~ImpulseNodeClass()
{
  delete[] name;
}

void ImpulseNodeClass::DefineName(const char* text, int impulse, int worker)
{
  // Copying before deleting keeps this correct when text points into the current name.
  char* copy = copyText(text);
  delete[] name;
  name = copy;
  impulseIndex = impulse;
  workerIndex = worker;
}

void ImpulseNodeClass::Reset()
{
  value = 0.0;
  square = 0.0;
}
