// Steady-state runs of the simulator on the steady test model, in process:
// when windows close, what each report carries, and how a run ends.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "BaseClasses/Heap.h"
#include "reward/PVModel.h"
#include "reward/PerformanceVariableNode.h"
#include "simulator/DataPacket.h"
#include "simulator/SimulatorClass.h"
#include "tests/simulator/steady/SteadyTestModel.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TestText.h"

namespace {

// Time integral of floor(t / 4) from 0 to x: the level of a model that
// ticks every 4 time units from 0.
double LevelIntegral(double x)
{
  const double n = std::floor(x / 4.0);
  return 2.0 * n * (n - 1.0) + n * (x - 4.0 * n);
}

double Window(double from, double to)
{
  return LevelIntegral(to) - LevelIntegral(from);
}

// One data message of the binary result file: per reward variable that has
// observations, its index and values.
struct Entry {
  int pv;
  std::vector<double> values;
};
using Report = std::vector<Entry>;

class Reader {
public:
  explicit Reader(const std::string& bytes) : data(bytes) {}
  bool AtEnd() const { return pos >= data.size(); }
  std::uint64_t Big(int n)
  {
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i)
      v = (v << 8) | static_cast<unsigned char>(data.at(pos++));
    return v;
  }
  double Double()
  {
    const std::uint64_t bits = Big(8);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
  }
  std::string data;
  size_t pos = 0;
};

struct Firing {
  double time;
  long long windows;  // windows closed by then (batch count of the first variable)
  double start;  // start of the first variable's current window
};

class SteadyStateRun : public ::testing::Test {
protected:
  void SetUp() override
  {
    CurrentSteadySetup() = DefaultSteadySetup();
    dir = MakeTempDir("engine_steady_");
  }
  void TearDown() override
  {
    CurrentSteadySetup() = DefaultSteadySetup();
    std::filesystem::remove_all(dir);
  }

  // Builds a steady-state simulator writing both result files in the test
  // directory; every firing of the first action is recorded in `firings`.
  std::unique_ptr<SimulatorClass> Make(std::vector<std::string> args)
  {
    std::vector<std::string> all = {"engine_steady", "-t", "0", "-a", dir + "/out.txt", "-b",
                                    dir + "/out.bin"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& s : all)
      argv.push_back(s.data());
    argv.push_back(nullptr);

    auto build = CurrentSteadySetup().build;
    CurrentSteadySetup().build = [this, build](SteadyModel& m) {
      build(m);
      if (m.leaves.empty())
        return;
      auto effect = m.leaves[0]->effectFn;
      m.leaves[0]->effectFn = [this, effect] {
        firings.push_back(
            {current->now, current->batchCountHeap->GetKey(0), current->pvNodes[0]->start});
        effect();
      };
    };
    // Put back also when start-up refuses the run.
    struct Restore {
      decltype(build) saved;
      ~Restore() { CurrentSteadySetup().build = saved; }
    } restore{build};
    std::unique_ptr<SimulatorClass> made(
        new SimulatorClass(static_cast<int>(all.size()), argv.data()));
    current = made.get();
    return made;
  }

  std::string File(const std::string& name) const { return ReadFile(dir + "/" + name); }

  // The data messages of the binary result file (after its 256-byte header).
  std::vector<Report> Reports() const
  {
    const std::string bytes = File("out.bin");
    EXPECT_GE(bytes.size(), 256u);
    Reader r(bytes.size() >= 256 ? bytes.substr(256) : std::string());
    std::vector<Report> reports;
    while (!r.AtEnd()) {
      const size_t begin = r.pos;
      const std::uint64_t length = r.Big(4);
      r.Big(1);
      r.Big(2);
      const int entries = static_cast<int>(r.Big(2));
      Report report;
      for (int e = 0; e < entries; ++e) {
        Entry entry;
        entry.pv = static_cast<int>(r.Big(2));
        EXPECT_EQ(r.Big(1), 1u) << "only sums are sent";
        const int count = static_cast<int>(r.Big(4));
        for (int i = 0; i < count; ++i)
          entry.values.push_back(r.Double());
        report.push_back(entry);
      }
      EXPECT_EQ(r.pos - begin, length) << "message length field";
      reports.push_back(report);
    }
    return reports;
  }

  std::string dir;
  SimulatorClass* current = nullptr;  // the simulator the firings are read from
  std::vector<Firing> firings;
};

TEST_F(SteadyStateRun, WindowFromZeroClosesAsTimePassesEachEnd)
{
  CurrentSteadySetup().rewards = {{"LevelTen", "Level", 0.0, 10.0}};
  auto s = Make({"-N", "3"});
  SimulatorClass* run = s.get();
  run->Run();
  // Events every 4: a window is closed before the first firing at or after
  // its end, so the firing at 20 already sees two windows closed.
  std::vector<int> windows;
  for (const Firing& f : firings)
    windows.push_back(f.windows);
  EXPECT_EQ(windows, (std::vector<int>{0, 0, 1, 1, 2, 2, 2, 3}));
  EXPECT_EQ(firings.back().time, 32.0);
  EXPECT_EQ(firings.back().start, 30.0) << "slid to the next window";
  EXPECT_EQ(run->actionsFired, 8) << "one more firing after the third window";
  EXPECT_EQ(run->numBatches, 0);
  EXPECT_EQ(run->batchEndHeap, nullptr);
  s.reset();

  const std::vector<Report> reports = Reports();
  ASSERT_EQ(reports.size(), 1u);
  ASSERT_EQ(reports[0].size(), 1u);
  EXPECT_EQ(reports[0][0].values,
            (std::vector<double>{Window(0, 10), Window(10, 20), Window(20, 30)}));
  EXPECT_EQ(reports[0][0].values[0], 8.0);
  const std::string ascii = File("out.txt");
  EXPECT_NE(ascii.find("\n0,8.0\n0,32.0\n0,58.0\n#META_DATA,BATCHES=0\n"), std::string::npos)
      << ascii;
}

TEST_F(SteadyStateRun, LateWindowWaitsOutItsTransient)
{
  CurrentSteadySetup().rewards = {{"LevelLate", "Level", 50.0, 60.0}};
  auto s = Make({"-N", "1"});
  s->Run();
  ASSERT_GE(firings.size(), 15u);
  // Firings at 4, 8, ...: 48 still in the transient, 52 in the first window
  // (nothing recorded at 50), 60 after the first window closed.
  EXPECT_EQ(firings[11].time, 48.0);
  EXPECT_EQ(firings[11].windows, -1);
  EXPECT_EQ(firings[12].windows, 0);
  EXPECT_EQ(firings[12].start, 50.0);
  EXPECT_EQ(firings[14].time, 60.0);
  EXPECT_EQ(firings[14].windows, 1);
  EXPECT_EQ(firings.size(), 15u);
  s.reset();

  const std::vector<Report> reports = Reports();
  ASSERT_EQ(reports.size(), 1u);
  ASSERT_EQ(reports[0].size(), 1u);
  EXPECT_EQ(reports[0][0].values, (std::vector<double>{Window(50, 60)}));
}

TEST_F(SteadyStateRun, BatchLimitWaitsForTheSlowestVariable)
{
  CurrentSteadySetup().rewards = {{"Ten", "Level", 0.0, 10.0}, {"TwentyFive", "Level", 0.0, 25.0}};
  auto s = Make({"-N", "3"});
  s->Run();
  // The third window of 25 ends at 75; the check before the event at 76
  // sees it, and that event still fires.
  EXPECT_EQ(s->actionsFired, 19);
  EXPECT_EQ(firings.back().time, 76.0);
  s.reset();
  const std::vector<Report> reports = Reports();
  ASSERT_EQ(reports.size(), 1u);
  ASSERT_EQ(reports[0].size(), 2u);
  EXPECT_EQ(reports[0][0].values.size(), 7u);
  EXPECT_EQ(reports[0][1].values,
            (std::vector<double>{Window(0, 25), Window(25, 50), Window(50, 75)}));
}

TEST_F(SteadyStateRun, BatchLimitHoldsAfterAFastVariableClosedTwoToTheThirtyFirstWindows)
{
  // At the first firing the variable of 10 is given the windows of a long
  // run, just below 2^31; it closes seven more before the variable of 25
  // has its third.
  CurrentSteadySetup().rewards = {{"Ten", "Level", 0.0, 10.0}, {"TwentyFive", "Level", 0.0, 25.0}};
  int ticks = 0;
  CurrentSteadySetup().build = [this, &ticks](SteadyModel& m) {
    TickingModel(m, 4.0, 0);
    auto effect = m.leaves[0]->effectFn;
    m.leaves[0]->effectFn = [this, &ticks, effect] {
      if (++ticks == 1)
        current->batchCountHeap->ChangeKey(0, (1LL << 31) - 2);
      if (ticks == 40)
        current->runStatus = SimulatorClass::Stopped;  // the limit was missed
      effect();
    };
  };
  auto s = Make({"-N", "3"});
  s->Run();
  EXPECT_EQ(s->actionsFired, 19) << "the third window of 25 ends the run, as in a short run";
  EXPECT_EQ(firings.back().windows, (1LL << 31) + 5);
}

TEST_F(SteadyStateRun, VariablesCloseApartAndReportWithTheirOwnCounts)
{
  CurrentSteadySetup().rewards = {{"Ten", "Level", 0.0, 10.0}, {"TwentyFour", "Level", 0.0, 24.0}};
  auto s = Make({"-n", "2", "-N", "3"});
  s->Run();
  // The second variable completes its third window at 72 (the first has
  // seven by then); the event at 72 still fires.
  EXPECT_EQ(s->actionsFired, 18);
  s.reset();

  auto ten = [](int i) { return Window(10.0 * (i - 1), 10.0 * i); };
  auto tf = [](int i) { return Window(24.0 * (i - 1), 24.0 * i); };
  // A report is made when a variable with a full row completes one more
  // window; it carries every variable's observations so far.
  const std::vector<Report> expected = {
      {{0, {ten(1), ten(2)}}, {1, {tf(1)}}},
      {{0, {ten(3), ten(4)}}, {1, {tf(2)}}},
      {{0, {ten(5), ten(6)}}},
      {{0, {ten(7)}}, {1, {tf(3)}}},
  };
  const std::vector<Report> reports = Reports();
  ASSERT_EQ(reports.size(), expected.size());
  for (size_t r = 0; r < expected.size(); ++r) {
    ASSERT_EQ(reports[r].size(), expected[r].size()) << "report " << r;
    for (size_t e = 0; e < expected[r].size(); ++e) {
      EXPECT_EQ(reports[r][e].pv, expected[r][e].pv) << "report " << r;
      EXPECT_EQ(reports[r][e].values, expected[r][e].values) << "report " << r << " entry " << e;
    }
  }
}

TEST_F(SteadyStateRun, AbsorbingStateEndsTheRunWithAFinalReport)
{
  CurrentSteadySetup().build = [](SteadyModel& m) { TickingModel(m, 4.0, 3); };
  CurrentSteadySetup().rewards = {{"LevelFive", "Level", 0.0, 5.0}};
  auto s = Make({});
  ::testing::internal::CaptureStdout();
  s->Run();
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string message =
      "Simulator encountered an absorbing state and is unable to proceed.  Terminating run.\n";
  // Once on the standard output, once more through the trace printer,
  // which writes to the standard output when there is no text trace.
  EXPECT_EQ(out.find(message + message), out.find(message)) << out;
  EXPECT_NE(out.find(message), std::string::npos) << out;
  EXPECT_EQ(s->actionsFired, 3);
  s.reset();

  const std::vector<Report> reports = Reports();
  ASSERT_EQ(reports.size(), 1u);
  ASSERT_EQ(reports[0].size(), 1u);
  EXPECT_EQ(reports[0][0].values, (std::vector<double>{1.0, 7.0})) << "windows [0,5] and [5,10]";
}

TEST_F(SteadyStateRun, StartWithoutEventsOrStopped)
{
  struct Case {
    const char* label;
    bool enabled;
    SimulatorClass::RunStatusValue statusBefore;
    size_t messages;  // data messages in the binary file
    int fired;
  };
  const std::vector<Case> cases = {
      {"nothing enabled", false, SimulatorClass::Running, 1, 0},
      {"nothing enabled, stopped before", false, SimulatorClass::Stopped, 1, 0},
      {"stopped before", true, SimulatorClass::Stopped, 0, 0},
  };
  for (const Case& c : cases) {
    CurrentSteadySetup().build = [&c](SteadyModel& m) {
      TickingModel(m, 4.0, 0);
      if (!c.enabled)
        m.leaves[0]->enabledFn = [] { return false; };
    };
    auto s = Make({"-N", "2"});
    s->runStatus = c.statusBefore;
    s->Run();
    EXPECT_EQ(s->actionsFired, c.fired) << c.label;
    s.reset();
    const std::string bin = File("out.bin");
    EXPECT_EQ(bin.size(), 256 + 9 * c.messages) << c.label;
    for (const Report& r : Reports())
      EXPECT_TRUE(r.empty()) << c.label;
    EXPECT_EQ(File("out.txt").find("\n0,"), std::string::npos) << c.label;
  }
}

TEST_F(SteadyStateRun, WindowsClosedInAStoppedRunStillReachTheFiles)
{
  // Level 3 from the start, first event at 25: the check then closes [0,10]
  // and [10,20]; the run is stopped while the second one completes, when
  // the row (one observation) is already full.  The first goes out in a
  // report of its own, the second in the final one.
  CurrentSteadySetup().build = [](SteadyModel& m) { TickingModel(m, 25.0, 0, 3); };
  CurrentSteadySetup().rewards = {{"Ten", "Level", 0.0, 10.0}, {"Long", "Level", 0.0, 1000.0}};
  SimulatorClass* running = nullptr;
  CurrentSteadySetup().onAccumulate = [&running](PerformanceVariableNode* node, double now) {
    if (running != nullptr && node->start == 10.0 && now == 21.0)
      running->runStatus = SimulatorClass::Stopped;
  };
  auto s = Make({"-n", "1"});
  running = s.get();
  s->Run();
  EXPECT_EQ(s->actionsFired, 1);
  s.reset();
  const std::vector<Report> reports = Reports();
  ASSERT_EQ(reports.size(), 2u);
  for (const Report& r : reports) {
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].pv, 0);
    EXPECT_EQ(r[0].values, (std::vector<double>{30.0}));
  }
  const std::string ascii = File("out.txt");
  EXPECT_NE(ascii.find("\n0,30.0\n0,30.0\n#META_DATA,BATCHES=0\n"), std::string::npos) << ascii;
}

TEST_F(SteadyStateRun, RunsThatCannotBeMadeAreRefusedAtStartUpWithoutFiles)
{
  struct Case {
    const char* label;
    std::vector<SteadyReward> rewards;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"terminating only",
       {{"LevelTen", "Level", 0.0, 10.0, 0}},
       "no steady-state reward variable"},
      {"zero length", {{"LevelTen", "Level", 0.0, 10.0}, {"AtFive", "Level", 5.0, 5.0}}, "AtFive"},
      {"negative length", {{"Backwards", "Level", 10.0, 5.0}}, "Backwards"},
  };
  for (const Case& c : cases) {
    CurrentSteadySetup().rewards = c.rewards;
    int samples = 0;
    CurrentSteadySetup().build = [&samples](SteadyModel& m) {
      TickingModel(m, 4.0, 0);
      m.leaves[0]->delayFn = [&samples] {
        ++samples;
        return 4.0;
      };
    };
    try {
      auto s = Make({"-N", "5"});
      ADD_FAILURE() << c.label << ": not refused";
    } catch (const std::runtime_error& error) {
      const std::string what = error.what();
      EXPECT_EQ(what.rfind("ERROR: ", 0), 0u) << what;
      EXPECT_NE(what.find(c.message), std::string::npos) << what;
      EXPECT_EQ(what.find('\n'), std::string::npos) << "one line";
    }
    EXPECT_EQ(samples, 0) << c.label << ": no batch";
    EXPECT_FALSE(std::filesystem::exists(dir + "/out.txt")) << c.label;
    EXPECT_FALSE(std::filesystem::exists(dir + "/out.bin")) << c.label;
  }
}

}  // namespace
