/*
 * Reads a reward from a short-state model: each worker returns the current value of one named
 * state variable, and the node gives the reward's instants to Initialize and records the reward's
 * dependency on that variable.
 */
#include "tests/support/InstantValueReward.h"

double InstantValueWorker::Reward_Function()
{
  return static_cast<ShortStateModel*>(model)->ValueOf(sv);
}

InstantValueNode::InstantValueNode(const InstantValueReward& reward, int timeIndex) : sv(reward.sv)
{
  std::vector<double> times = reward.times;
  Initialize(reward.name.c_str(), InstantOfTimeReward, static_cast<int>(times.size()), times.data(),
             times.data(), timeIndex, 0, 1, 1);
  steadyState = reward.steadyState;
  AddVariableDependency(reward.sv.c_str(), reward.modelName.c_str());
}
