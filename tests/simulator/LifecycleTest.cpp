/*
 * Tests the simulator's start-up and end: the generator names, and the Lagged Fibonacci default
 * giving way to a Mersenne Twister seeded from -s; which reward nodes a terminating run keeps; the
 * refusal of a second live simulator; the connectivity listing; counts that pass 2^31 before a
 * stop signal ends an unlimited run; and the exits for a default construction or bad distribution
 * parameters. Each test builds its simulator with MakeSimulator from command-line arguments. The
 * steady-state flag in CurrentTestModelSetup is shared, so it is put back before the next
 * simulator is made.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <csignal>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>

#include "random/LaggedFibonacci.h"
#include "random/MersenneTwister.h"
#include "reward/PVModel.h"
#include "simulator/StopSignals.h"
#include "tests/simulator/EngineTestSupport.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TestText.h"

namespace {

TEST(SimulatorLifecycle, GeneratorNamesAndReplacement)
{
  // Only 0, 1 and 2 have names; any other value, negative ones included, gives "Unknown".
  EXPECT_EQ(SimulatorClass::to_string(0), "Lagged Fibonacci");
  EXPECT_EQ(SimulatorClass::to_string(1), "Tausworthe");
  EXPECT_EQ(SimulatorClass::to_string(2), "Mersenne Twister");
  EXPECT_EQ(SimulatorClass::to_string(3), "Unknown");
  EXPECT_EQ(SimulatorClass::to_string(-1), "Unknown");

  // Before any simulator is built, the shared distribution holds a Lagged Fibonacci generator;
  // building one with -r 2 puts a Mersenne Twister in its place.
  ASSERT_NE(dynamic_cast<LaggedFibonacci*>(TheDistribution->generator), nullptr);
  auto sim = MakeSimulator({"-N", "1", "-r", "2", "-s", "5489"});
  MersenneTwister* installed = dynamic_cast<MersenneTwister*>(TheDistribution->generator);
  ASSERT_NE(installed, nullptr);
  // 3499211612 is the first 32-bit output of MT19937 seeded with 5489, so the -s value reaches the
  // generator unchanged.
  EXPECT_EQ(installed->rnd_int32(), 3499211612u) << "seeded with the -s value";
}

TEST(SimulatorLifecycle, TerminatingRunKeepsOnlyTerminatingRewardNodes)
{
  // The flag is set only for this construction and cleared at once, so the second simulator below
  // is a terminating one.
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
    // Group i's event handle points into the simulator's own eventHandles at the same index.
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
          // The rethrow lets EXPECT_THROW see the logic_error after its message has been checked.
          MakeSimulator({"-N", "1"});
        } catch (const std::logic_error& e) {
          EXPECT_STREQ(
              e.what(),
              "ERROR: Another simulator is alive in this process; the two would share one study and its reward model");
          throw;
        }
      },
      std::logic_error);
  // The refused construction leaves the first simulator's reward model pointer and its nodes as
  // they were.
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
  // The expected line is built from the model and action ids, so it holds whatever values they
  // take.
  const std::string detect = "Action: TestModel(" + std::to_string(sim->pvModel->topModel->modelId)
                             + ")->Detect (" + std::to_string(sim->actions[2]->actionId) + ")\n";
  EXPECT_NE(text.find(detect + "Checking my Affects\n    TestModel("), std::string::npos) << text;
}

// A run without a batch limit passes 2^31 batches after hours, and 2^31
// firings after minutes: here its counts start just below that, and a stop
// signal in its fourth batch ends it.
TEST(SimulatorLifecycle, CountsGoOnPastTwoToTheThirtyFirst)
{
  const std::string dir = MakeTempDir("engine_counts_");
  // The stop signals reach this process's handlers, as they reach a run's,
  // until the test puts the previous ones back.
  struct StopSignalScope {
    // The handlers of all three stop signals are saved before Install and put back on destruction,
    // and Clear drops any signal the run received.
    const int numbers[3] = {SIGINT, SIGTERM, SIGHUP};
    struct sigaction saved[3] = {};
    StopSignalScope()
    {
      for (int i = 0; i < 3; ++i)
        sigaction(numbers[i], nullptr, &saved[i]);
      StopSignals::Install();
    }
    ~StopSignalScope()
    {
      for (int i = 0; i < 3; ++i)
        sigaction(numbers[i], &saved[i], nullptr);
      StopSignals::Clear();
    }
  } stopSignals;

  // One firing per batch.
  int fired = 0;
  auto sim = MakeSimulator({"-N", "0", "-n", "3", "-a", dir + "/out.txt", "-b", dir + "/out.bin"},
                           [&fired](TestModel& m) {
                             SharableSV<short>* stage = m.AddSV("Stage", 0);
                             ScriptedAction* step = m.AddAction("Step");
                             // Step is enabled only while Stage is 0 and its effect sets it to 1,
                             // so it fires once per batch; the fourth firing raises SIGINT.
                             step->enabledFn = [&m] { return m.Value(0) == 0; };
                             step->effectFn = [&m, &fired] {
                               m.Value(0) = 1;
                               if (++fired == 4)
                                 raise(SIGINT);
                             };
                             m.AddAffectArc(stage, step);
                             m.AddEnableArc(stage, step);
                           });
  // below is 2147483646; after four batches the batch count is 2147483650, and actionsFired goes
  // from 2147483647 to 2147483651.
  const long long below = (1LL << 31) - 2;
  sim->numBatches = below;
  sim->deliveredBatches = below;
  sim->actionsFired = below + 1;

  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  sim->Run();
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(fired, 4);
  const std::vector<std::string> outLines = Lines(out);
  EXPECT_NE(std::find(outLines.begin(), outLines.end(), "Actions fired: 2147483651"),
            outLines.end())
      << out;
  EXPECT_EQ(err, "Stopped by signal 2 after 2147483650 replications\n");
  // A run stopped by SIGINT (2) exits with 128 + 2 = 130.
  EXPECT_EQ(sim->ExitStatus(), 128 + SIGINT);
  sim.reset();

  const std::string ascii = ReadFile(dir + "/out.txt");
  const std::vector<std::string> lines = Lines(ascii);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "#META_DATA,BATCHES=2147483650");
  // 2 + 4 × 3 + 1 = 15 lines: two at the top, three per batch and the closing metadata line.
  EXPECT_EQ(lines.size(), 2u + 4 * 3 + 1) << "both reports of the four batches: " << ascii;
  const std::string header = ReadFile(dir + "/out.bin").substr(0, 256);
  EXPECT_NE(header.find(",RANDOMGEN=Lagged Fibonacci,BATCHES=2147483650,,"), std::string::npos)
      << header;
  std::filesystem::remove_all(dir);
}

TEST(SimulatorLifecycleDeathTest, DefaultConstructorAndInvalidParametersEndTheProgram)
{
  // A simulator built with no arguments ends the process with exit code 1.
  EXPECT_EXIT(SimulatorClass(), ::testing::ExitedWithCode(1), "");
  auto sim = MakeSimulator({"-N", "1"});
  EXPECT_EXIT(
      sim->HandleInvalidDistParams(sim->actions[0], "INVALID_DIST_PARAMS: value is non-positive"),
      ::testing::ExitedWithCode(1), "FATAL ERROR: In action AdvanceSuccess, value is non-positive");
  // A message without the INVALID_DIST_PARAMS marker ends the program another way, which is
  // matched by the text it prints.
  EXPECT_DEATH(sim->HandleInvalidDistParams(sim->actions[0], "no marker"),
               "SimulatorClass, line 1438");
}

}  // namespace
