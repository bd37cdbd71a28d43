// Results must not move: the ASCII result files of both programs for three
// seeds, 2000 batches each, are compared byte for byte with files written by
// an earlier build (golden/).  Any change to the random-draw order, the
// adversary's choices or the report writing shows up here.  The runs are
// those of scripts/update-golden.sh, which rewrites the files when a change
// of results is meant.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "tests/models/GoldenDiff.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TestText.h"

namespace {

struct ProgramResult {
  std::string name;  // the golden file's name
  int exitCode = -1;
  std::string output;
};

// The program writes its file into dir, under the golden file's name, so the
// name it echoes is the same as well.
ProgramResult runProgram(const std::string& program, const std::string& dir,
                         const std::string& name, const std::string& seed)
{
  const std::string command = "cd '" + dir + "' && '" + program + "' -a " + name + " -s " + seed
                              + " -N 2000 > /dev/null 2>&1";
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
    const std::string difference = FirstDifference(golden, run.output);
    EXPECT_TRUE(difference.empty())
        << run.name << " differs from the golden file at " << difference;
  }
  std::filesystem::remove_all(dir);
}

TEST(GoldenDiff, NamesTheFirstDifferingLine)
{
  const std::string golden =
      "#HEAD\n0,0.0\n1,0.0\n0,0.0\n1,0.0\n0,1.0\n1,1.0\n#META_DATA,BATCHES=3\n";
  struct Case {
    const char* what;
    std::string run;
    std::string expected;
  };
  const Case cases[] = {
      {"equal", golden, ""},
      {"a value (variable 1's third line)",
       "#HEAD\n0,0.0\n1,0.0\n0,0.0\n1,0.0\n0,1.0\n1,0.5\n#META_DATA,BATCHES=3\n",
       "line 7 (variable 1, replication 2): golden 1.0, this run 0.5"},
      {"a variable index", "#HEAD\n0,0.0\n2,0.0\n", "line 3: golden \"1,0.0\", this run \"2,0.0\""},
      {"the header", "#HEAD2\n0,0.0\n", "line 1: golden \"#HEAD\", this run \"#HEAD2\""},
      {"a run that stops early", "#HEAD\n0,0.0\n1,0.0\n",
       "line 4: golden \"0,0.0\", this run nothing (the file ends)"},
      {"a run that goes on", golden + "0,0.0\n",
       "line 9: golden nothing (the file ends), this run \"0,0.0\""},
      {"line ends only", "#HEAD\n0,0.0\n1,0.0\n0,0.0\n1,0.0\n0,1.0\n1,1.0\n#META_DATA,BATCHES=3",
       "the lines are equal; the files differ in their line ends"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FirstDifference(golden, c.run), c.expected) << c.what;
  }
}
