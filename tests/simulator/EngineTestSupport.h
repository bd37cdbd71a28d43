#ifndef ZILVEX_TESTS_SIMULATOR_ENGINETESTSUPPORT_H
#define ZILVEX_TESTS_SIMULATOR_ENGINETESTSUPPORT_H

// Helpers shared by the simulator's in-process tests: a scripted uniform
// generator and a simulator built on a test model described by the test.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "random/Distributions.h"
#include "random/RandomNumberGenerator.h"
#include "simulator/SimulatorClass.h"
#include "tests/simulator/testmodel/TestModel.h"

// Hands out the queued values, then `fallback`; counts the draws.
class ScriptedGenerator : public RandomNumberGenerator {
public:
  std::deque<double> values;
  double fallback = 0.5;
  int draws = 0;
  double rnd() override
  {
    ++draws;
    if (values.empty())
      return fallback;
    double v = values.front();
    values.pop_front();
    return v;
  }
  void srnd(std::uint32_t) override {}
};

// Installs a scripted generator for the scope and restores the previous one.
class ScriptedGeneratorScope {
public:
  ScriptedGeneratorScope() : saved(TheDistribution->generator), generator(new ScriptedGenerator())
  {
    TheDistribution->generator = generator;
  }
  ~ScriptedGeneratorScope()
  {
    TheDistribution->generator = saved;
    delete generator;
  }
  ScriptedGenerator& operator*() { return *generator; }
  ScriptedGenerator* operator->() { return generator; }

private:
  RandomNumberGenerator* saved;
  ScriptedGenerator* generator;
};

// Builds a simulator from `args` (the program name is added) on the model
// that `build` describes; the default test model is restored afterwards.
inline std::unique_ptr<SimulatorClass> MakeSimulator(
    std::vector<std::string> args, std::function<void(TestModel&)> build = DefaultTestModel)
{
  CurrentTestModelSetup().build = std::move(build);
  static std::vector<std::string> storage;
  storage = {"engine_test"};
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& s : storage)
    argv.push_back(s.data());
  argv.push_back(nullptr);
  std::unique_ptr<SimulatorClass> sim(
      new SimulatorClass(static_cast<int>(storage.size()), argv.data()));
  CurrentTestModelSetup().build = DefaultTestModel;
  return sim;
}

#endif  // ZILVEX_TESTS_SIMULATOR_ENGINETESTSUPPORT_H
