// Results must not move: the ASCII result files of both programs for three
// seeds, 2000 batches each, are compared byte for byte with files written by
// an earlier build (golden/).  Any change to the random-draw order, the
// adversary's choices or the report writing shows up here.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "tests/support/ProgramRun.h"
#include "tests/support/TestText.h"

namespace {

struct ProgramResult {
  std::string name;   // the golden file's name
  int exitCode = -1;
  std::string output;
};

// The program writes its file into dir, under the golden file's name, so the
// name it echoes is the same as well.
ProgramResult runProgram(const std::string& program, const std::string& dir, const std::string& name,
               const std::string& seed)
{
  const std::string command = "cd '" + dir + "' && '" + program + "' -a " + name + " -s " + seed +
                              " -N 2000 > /dev/null 2>&1";
  ProgramResult run;
  run.name = name;
  const int status = std::system(command.c_str());
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.output = ReadFile(dir + "/" + name);
  return run;
}

}  // namespace

TEST(FirewallGoldenFiles, BothProgramsReproduceTheirResultFiles)
{
  const std::string dir = MakeTempDir("firewall_golden");
  ASSERT_FALSE(dir.empty());
  std::vector<std::future<ProgramResult>> runs;
  for (const char* seed : {"1", "31415", "12345"}) {
    runs.push_back(std::async(std::launch::async, runProgram, STRONG_PROGRAM, dir,
                              std::string("strong_firewalls_seed") + seed + ".txt", seed));
    runs.push_back(std::async(std::launch::async, runProgram, WEAK_PROGRAM, dir,
                              std::string("weak_firewalls_seed") + seed + ".txt", seed));
  }
  for (std::future<ProgramResult>& f : runs) {
    const ProgramResult run = f.get();
    SCOPED_TRACE(run.name);
    EXPECT_EQ(run.exitCode, 0);
    const std::string golden = ReadFile(std::string(GOLDEN_DIR) + "/" + run.name);
    ASSERT_FALSE(golden.empty());
    // Not EXPECT_EQ on the whole text: a mismatch would print 160 kB.
    EXPECT_EQ(run.output.size(), golden.size());
    EXPECT_TRUE(run.output == golden) << "differs from the golden file";
  }
  std::filesystem::remove_all(dir);
}
