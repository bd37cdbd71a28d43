/*
 * Base snapshot comparison: it answers 1 for any other snapshot.
 */
#include "BaseClasses/State.h"

int State::compare(State const&) const
{
  return 1;
}
