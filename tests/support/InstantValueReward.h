#ifndef ZILVEX_TESTS_SUPPORT_INSTANTVALUEREWARD_H
#define ZILVEX_TESTS_SUPPORT_INSTANTVALUEREWARD_H

// An instant-of-time reward variable on a short-state model: the value of
// one of its state variables at given instants.

#include <string>
#include <vector>

#include "reward/InstantOfTime.h"
#include "tests/support/OneModelReward.h"

struct InstantValueReward {
  std::string name;
  std::string sv;  // the state variable observed
  std::string modelName;  // the model that has it
  std::vector<double> times;
  int steadyState = 0;
};

class InstantValueWorker : public OneModelWorker<InstantOfTime> {
public:
  explicit InstantValueWorker(const std::string& svName) : sv(svName) {}
  double Reward_Function() override;

private:
  std::string sv;
};

class InstantValueNode : public OneModelNode {
public:
  InstantValueNode(const InstantValueReward& reward, int timeIndex);

protected:
  PerformanceVariableWorker* NewWorker() override { return new InstantValueWorker(sv); }

private:
  std::string sv;
};

#endif  // ZILVEX_TESTS_SUPPORT_INSTANTVALUEREWARD_H
