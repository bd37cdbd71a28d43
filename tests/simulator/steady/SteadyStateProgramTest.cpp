// The steady-state test program run as a subprocess: exit codes, messages
// and the result and trace files a run leaves behind.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <regex>

#include "tests/support/ChildProcess.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ResultFilesCheck.h"

namespace {

// "Actions fired: <n>" of a run's standard output; -1 without it.
long ActionsFired(const std::string& out)
{
  std::smatch m;
  return std::regex_search(out, m, std::regex("Actions fired: ([0-9]+)\n")) ? std::stol(m[1]) : -1;
}

// A run of the default model (a tick every 4, windows of 10 and 24 from 0)
// that stopped at its `fired`-th firing, at 4 x fired, had closed every
// window ending by then: both files hold each of them, the same values in
// the same order, and say BATCHES=0 as every steady-state file.
testing::AssertionResult HoldsEveryWindowClosedBy(long fired, const std::string& ascii,
                                                  const std::string& binary)
{
  const AsciiResults text(ascii);
  const BinaryResults bin(binary);
  if (!bin.whole)
    return testing::AssertionFailure() << "the binary file holds " << bin.fault;
  if (text.batches != 0 || bin.headerBatches != 0)
    return testing::AssertionFailure()
           << "BATCHES=" << text.batches << " and " << bin.headerBatches << " instead of 0";
  if (text.observations != bin.observations)
    return testing::AssertionFailure()
           << "the ASCII file holds " << text.observations.size()
           << " observations, the binary file " << bin.observations.size() << ", or other values";
  const long last = 4 * fired;
  const std::vector<long> expected = {last / 10, last / 24};
  std::vector<long> held = {0, 0};
  for (const Observation& o : text.observations) {
    if (o.first != 0 && o.first != 1)
      return testing::AssertionFailure() << "an observation of variable " << o.first;
    ++held[static_cast<size_t>(o.first)];
  }
  if (held != expected)
    return testing::AssertionFailure()
           << "windows held: " << held[0] << " of 10 and " << held[1] << " of 24; closed by "
           << last << ": " << expected[0] << " and " << expected[1];
  return testing::AssertionSuccess();
}

// Runs the program in a fresh directory with the model variant `variant`.
RunResult RunProgram(const std::vector<std::string>& args, const std::string& variant = "")
{
  return RunProgramIn("engine_steady_cli_", ENGINE_STEADY_SIM, args,
                      "env -u SIMTEST STEADY_TESTMODEL=" + ShellQuote(variant));
}

TEST(SteadyStateProgram, RunsWithABatchLimit)
{
  // Windows of 10 and 24 over a level that rises every 4: the run stops
  // once the longer window has closed three times (at 72).
  RunResult r = RunProgram({"-t", "0", "-N", "3", "-a", "out.txt"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("Actions fired: 18\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("SIMULATOR::MAIN()-GOOD EXIT\n"), std::string::npos);
  const std::string ascii = r.File("out.txt");
  EXPECT_NE(ascii.find("#FORMAT: (PV ID Number),(PV Value)\n"
                       "0,8.0\n0,32.0\n0,58.0\n0,82.0\n0,108.0\n0,132.0\n0,158.0\n"
                       "1,60.0\n1,204.0\n1,348.0\n"
                       "#META_DATA,BATCHES=0\n"),
            std::string::npos)
      << ascii;
}

TEST(SteadyStateProgram, RefusedRunsExitWithOneAndLeaveNoFile)
{
  struct Case {
    std::string variant;
    std::string message;
  };
  const std::vector<Case> cases = {{"terminating-only", "no steady-state reward variable"},
                                   {"zero-window", "LevelAtFive"}};
  for (const Case& c : cases) {
    RunResult r = RunProgram(
        {"-t", "0", "-N", "5", "-a", "out.txt", "-b", "out.bin", "-x", "-f", "trace"}, c.variant);
    EXPECT_EQ(r.code, 1) << c.variant;
    EXPECT_NE(r.err.find("ERROR: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("GOOD EXIT"), std::string::npos) << c.variant;
    for (const char* name : {"out.txt", "out.bin", "trace.xml"})
      EXPECT_FALSE(std::filesystem::exists(r.dir + "/" + name)) << c.variant << ": " << name;
  }
  // The same model runs terminating batches as before.
  EXPECT_EQ(RunProgram({"-N", "2"}, "terminating-only").code, 0);
}

TEST(SteadyStateProgram, WindowsThatCanNoLongerMoveEndTheRun)
{
  struct Case {
    std::string variant;
    std::string message;
    std::string observations;  // ASCII lines of the final report
    size_t binSize;
  };
  const std::vector<Case> cases = {
      // Two windows close before the slide that does not move: both are
      // reported (one data message: 9 + 7 + 2 x 8 bytes).
      {"edge-window",
       "ERROR: Steady-state reward variable LevelAtTheEdge (window from 9007199254740992 to 9007199254740992) no longer moves forward",
       "0,1.0\n0,1.0\n", 256u + 32u},
      {"infinite-delay",
       "ERROR: The next event is at time inf; steady-state reward variable LevelTen", "",
       256u + 9u},
  };
  for (const Case& c : cases) {
    // A run that loops is stopped, and the case fails, after 60 s.
    RunResult r =
        RunProgramIn("engine_steady_cli_", ENGINE_STEADY_SIM,
                     {"-t", "0", "-N", "5", "-a", "out.txt", "-b", "out.bin", "-x", "-f", "trace"},
                     "timeout -k 5 60 env -u SIMTEST STEADY_TESTMODEL=" + ShellQuote(c.variant));
    EXPECT_EQ(r.code, 1) << c.variant << ": 124 means it did not end\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("GOOD EXIT"), std::string::npos) << c.variant;
    const std::string ascii = r.File("out.txt");
    EXPECT_EQ(ascii.substr(ascii.find("#FORMAT")),
              "#FORMAT: (PV ID Number),(PV Value)\n" + c.observations + "#META_DATA,BATCHES=0\n")
        << c.variant;
    EXPECT_EQ(r.File("out.bin").size(), c.binSize) << c.variant;
    const std::string xml = r.File("trace.xml");
    EXPECT_EQ(xml.substr(xml.size() - 21), "</Sequence>\n</Trace>\n") << c.variant;
  }
}

TEST(SteadyStateProgram, StopSignalReportsTheClosedWindowsAndExitsWith143)
{
  // No batch limit: only the signal ends the run.
  const std::string dir = MakeTempDir("engine_steady_cli_");
  std::shared_ptr<void> cleanup(nullptr, [dir](void*) { std::filesystem::remove_all(dir); });
  ChildProcess child(dir, ENGINE_STEADY_SIM,
                     {"-t", "0", "-n", "5", "-a", "out.txt", "-b", "out.bin"},
                     [] { setenv("STEADY_TESTMODEL", "", 1); });
  // Its header written, the program has its handler in place.
  for (int i = 0; i < 400 && child.File("out.txt").empty(); ++i)
    usleep(50000);
  usleep(200000);
  kill(child.pid, SIGTERM);
  ASSERT_TRUE(child.Wait());
  EXPECT_EQ(child.ExitCode(), 143) << child.Err();
  EXPECT_EQ(child.Err().rfind("Stopped by signal 15 after ", 0), 0u) << child.Err();
  const std::string ascii = child.File("out.txt");
  ASSERT_GT(ascii.size(), 21u);
  EXPECT_EQ(ascii.substr(ascii.size() - 21), "#META_DATA,BATCHES=0\n")
      << "closed, as every steady-state file";
  EXPECT_NE(ascii.find("\n0,8.0\n"), std::string::npos) << "the windows closed so far are reported";
  EXPECT_TRUE(HoldsEveryWindowClosedBy(ActionsFired(child.Out()), ascii, child.File("out.bin")));
}

TEST(SteadyStateProgram, TraceFileThatCannotBeWrittenEndsTheRun)
{
  // No batch limit: without the check the run would go on for ever.
  const std::string dir = MakeTempDir("engine_steady_cli_");
  std::shared_ptr<void> cleanup(nullptr, [dir](void*) { std::filesystem::remove_all(dir); });
  ChildProcess child(
      dir, ENGINE_STEADY_SIM,
      {"-t", "0", "-n", "5", "-a", "out.txt", "-b", "out.bin", "-m", "-l", "4", "-f", "trace"}, [] {
        setenv("STEADY_TESTMODEL", "", 1);
        rlimit limit{65536, 65536};
        setrlimit(RLIMIT_FSIZE, &limit);
      });
  ASSERT_TRUE(child.Wait());
  EXPECT_EQ(child.ExitCode(), 1);
  EXPECT_EQ(child.Err(), "ERROR: Cannot write the trace file trace.txt: File too large\n");
  const std::string ascii = child.File("out.txt");
  ASSERT_GT(ascii.size(), 21u);
  EXPECT_EQ(ascii.substr(ascii.size() - 21), "#META_DATA,BATCHES=0\n");
  // The windows closed since the last report are reported too.
  EXPECT_GT(ActionsFired(child.Out()), 20);
  EXPECT_TRUE(HoldsEveryWindowClosedBy(ActionsFired(child.Out()), ascii, child.File("out.bin")));
}

TEST(SteadyStateProgram, ErrorDuringTheRunKeepsTheWindowsClosedBeforeIt)
{
  const std::string dir = MakeTempDir("engine_steady_cli_");
  std::shared_ptr<void> cleanup(nullptr, [dir](void*) { std::filesystem::remove_all(dir); });
  ChildProcess child(dir, ENGINE_STEADY_SIM,
                     {"-t", "0", "-n", "7", "-a", "out.txt", "-b", "out.bin"},
                     [] { setenv("STEADY_TESTMODEL", "late-invalid-delay", 1); });
  ASSERT_TRUE(child.Wait());
  EXPECT_EQ(child.ExitCode(), 1);
  EXPECT_NE(child.Err().find("INVALID_DIST_PARAMS: value is non-positive"), std::string::npos)
      << child.Err();
  // The 50th firing, at 200, draws the invalid delay.
  EXPECT_TRUE(HoldsEveryWindowClosedBy(50, child.File("out.txt"), child.File("out.bin")));
}

TEST(SteadyStateProgram, TraceOnAStandardOutputThatCannotBeWrittenEndsTheRun)
{
  for (const char* trace : {"-m", "-x"}) {
    const std::string dir = MakeTempDir("engine_steady_cli_");
    std::shared_ptr<void> cleanup(nullptr, [dir](void*) { std::filesystem::remove_all(dir); });
    ChildProcess child(dir, ENGINE_STEADY_SIM,
                       {"-t", "0", "-n", "5", "-a", "out.txt", "-b", "out.bin", trace}, [] {
                         setenv("STEADY_TESTMODEL", "", 1);
                         const int full = open("/dev/full", O_WRONLY);
                         dup2(full, 1);
                         close(full);
                       });
    ASSERT_TRUE(child.Wait()) << trace;
    EXPECT_EQ(child.ExitCode(), 1) << trace;
    EXPECT_EQ(child.Err(),
              "ERROR: Cannot write the trace on the standard output: No space left on device\n")
        << trace;
    // Stopped at the first firing, at 4: no window had closed.
    EXPECT_TRUE(HoldsEveryWindowClosedBy(1, child.File("out.txt"), child.File("out.bin"))) << trace;
  }
}

}  // namespace
