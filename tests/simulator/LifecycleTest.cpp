#include <gtest/gtest.h>

#include <cfloat>
#include <sstream>
#include <stdexcept>
#include <string>

#include "random/LaggedFibonacci.h"
#include "random/MersenneTwister.h"
#include "reward/PVModel.h"
#include "tests/simulator/EngineTestSupport.h"

namespace {

TEST(SimulatorLifecycle, GeneratorNamesAndReplacement)
{
  EXPECT_EQ(SimulatorClass::to_string(0), "Lagged Fibonacci");
  EXPECT_EQ(SimulatorClass::to_string(1), "Tausworthe");
  EXPECT_EQ(SimulatorClass::to_string(2), "Mersenne Twister");
  EXPECT_EQ(SimulatorClass::to_string(3), "Unknown");
  EXPECT_EQ(SimulatorClass::to_string(-1), "Unknown");

  ASSERT_NE(dynamic_cast<LaggedFibonacci*>(TheDistribution->generator), nullptr);
  auto sim = MakeSimulator({"-N", "1", "-r", "2", "-s", "5489"});
  MersenneTwister* installed = dynamic_cast<MersenneTwister*>(TheDistribution->generator);
  ASSERT_NE(installed, nullptr);
  EXPECT_EQ(installed->rnd_int32(), 3499211612u) << "seeded with the -s value";
}

TEST(SimulatorLifecycle, TerminatingRunKeepsOnlyTerminatingRewardNodes)
{
  CurrentTestModelSetup().steadyState = 1;
  auto steady = MakeSimulator({"-N", "1"});
  CurrentTestModelSetup().steadyState = 0;
  for (int k = 0; k < steady->numPVs; ++k)
    EXPECT_EQ(steady->pvNodes[k]->stop, DBL_MAX);
  EXPECT_TRUE(steady->pvModel->activeNodes.empty());
  steady.reset();

  auto sim = MakeSimulator({"-N", "1"});
  EXPECT_EQ(sim->numPVs, 3);
  EXPECT_EQ(sim->pvModel->activeNodes.size(), 3u);
  EXPECT_EQ(sim->pvNodes[2]->stop, 4.0);
  for (int i = 0; i < sim->pvModel->NumGroups; ++i) {
    EXPECT_EQ(sim->groups[i]->eventHandle, &sim->eventHandles[i]);
  }
}

TEST(SimulatorLifecycle, SecondLiveSimulatorIsRefusedUntilTheFirstIsGone)
{
  // Both would run the one study's reward model, which the second one's
  // start-up replaces.
  auto first = MakeSimulator({"-N", "1"});
  PVModel* model = first->pvModel;
  EXPECT_THROW(
      {
        try {
          MakeSimulator({"-N", "1"});
        } catch (const std::logic_error& e) {
          EXPECT_STREQ(
              e.what(),
              "ERROR: Another simulator is alive in this process; the two would share one study and its reward model");
          throw;
        }
      },
      std::logic_error);
  EXPECT_EQ(first->pvModel, model);
  EXPECT_GT(first->pvModel->numNodes, 0) << "the first one's reward model is intact";
  first.reset();
  auto next = MakeSimulator({"-N", "1"});
  EXPECT_EQ(next->numPVs, 3);
}

TEST(SimulatorLifecycle, PrintConnectivityList)
{
  auto sim = MakeSimulator({"-N", "1"});
  std::ostringstream out;
  sim->PrintConnectivityList(&out);
  const std::string text = out.str();
  const std::string detect = "Action: TestModel(" + std::to_string(sim->pvModel->topModel->modelId)
                             + ")->Detect (" + std::to_string(sim->actions[2]->actionId) + ")\n";
  EXPECT_NE(text.find(detect + "Checking my Affects\n    TestModel("), std::string::npos) << text;
}

TEST(SimulatorLifecycleDeathTest, DefaultConstructorAndInvalidParametersEndTheProgram)
{
  EXPECT_EXIT(SimulatorClass(), ::testing::ExitedWithCode(1), "");
  auto sim = MakeSimulator({"-N", "1"});
  EXPECT_EXIT(
      sim->HandleInvalidDistParams(sim->actions[0], "INVALID_DIST_PARAMS: value is non-positive"),
      ::testing::ExitedWithCode(1), "FATAL ERROR: In action AdvanceSuccess, value is non-positive");
  EXPECT_DEATH(sim->HandleInvalidDistParams(sim->actions[0], "no marker"),
               "SimulatorClass, line 1438");
}

}  // namespace
