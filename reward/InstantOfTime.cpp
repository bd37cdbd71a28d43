#include "reward/InstantOfTime.h"

InstantOfTime::InstantOfTime() {}

InstantOfTime::~InstantOfTime() {}

void InstantOfTime::Accumulate(double /*now*/, double lastChange)
{
  weight = 1.0;
  value = 0.0;
  square = 0.0;
  // The state has held since the last firing; when that firing happened at
  // or before the instant, the current state is the state at the instant.
  if (lastChange <= start) {
    value = Reward_Function();
    square = value * value;
  }
}

void InstantOfTime::CurrentReward()
{
  value = Reward_Function();
  square = value * value;
}
