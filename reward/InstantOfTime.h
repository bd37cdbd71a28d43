#ifndef ZILVEX_REWARD_INSTANTOFTIME_H
#define ZILVEX_REWARD_INSTANTOFTIME_H

// Worker of an instant-of-time reward: the value of the reward function in
// the state that holds at the node's instant.

#include "reward/PerformanceVariableWorker.h"

class InstantOfTime : public PerformanceVariableWorker {
public:
  InstantOfTime();
  ~InstantOfTime() override;

  void Accumulate(double now, double lastChange) override;
  void CurrentReward() override;
};

#endif  // ZILVEX_REWARD_INSTANTOFTIME_H
