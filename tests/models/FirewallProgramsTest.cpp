// The two programs end to end: a 1000-batch run writes the whole ASCII
// result file and exits 0; the same seed gives the same file, another seed
// other observations.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "tests/support/ProgramRun.h"

namespace {

struct ProgramRun {
  int exitCode = -1;
  std::vector<std::string> lines;
};

ProgramRun runProgram(const std::string& program, const std::string& dir, const std::string& file,
                      const std::string& extra)
{
  const std::string out = dir + "/" + file;
  const std::string command = "'" + program + "' -N 1000 -a '" + out + "' " + extra + " > '" + out
                              + ".stdout' 2> '" + out + ".stderr'";
  ProgramRun run;
  const int status = std::system(command.c_str());
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(out);
  for (std::string line; std::getline(in, line);)
    run.lines.push_back(line);
  return run;
}

std::vector<std::string> observations(const ProgramRun& run)
{
  if (run.lines.size() < 3)
    return {};
  return std::vector<std::string>(run.lines.begin() + 2, run.lines.end() - 1);
}

// The file's form: every variable 0..12 (the instants 0, 2, ..., 24) has one
// observation per batch, 0 or 1, and within a batch GoalAchieved never falls
// (the goal, once reached, is kept).  A report lists each variable's
// observations in batch order.
void checkResultFile(const ProgramRun& run, const std::string& seed)
{
  ASSERT_EQ(run.exitCode, 0);
  ASSERT_EQ(run.lines.size(), 13003u);
  EXPECT_EQ(run.lines[0].rfind("#ZILVEX_SIM_ASCII_FILE,", 0), 0u) << run.lines[0];
  EXPECT_NE(run.lines[0].find("SEED=" + seed), std::string::npos) << run.lines[0];
  EXPECT_EQ(run.lines[1], "#FORMAT: (PV ID Number),(PV Value)");
  EXPECT_EQ(run.lines.back(), "#META_DATA,BATCHES=1000");
  std::vector<std::vector<double>> byVariable(13);
  for (const std::string& line : observations(run)) {
    const std::string::size_type comma = line.find(',');
    ASSERT_NE(comma, std::string::npos) << line;
    const int id = std::stoi(line.substr(0, comma));
    ASSERT_TRUE(id >= 0 && id < 13) << line;
    const double value = std::stod(line.substr(comma + 1));
    ASSERT_TRUE(value == 0.0 || value == 1.0) << line;
    byVariable[id].push_back(value);
  }
  for (const std::vector<double>& v : byVariable)
    ASSERT_EQ(v.size(), 1000u);
  for (int batch = 0; batch < 1000; ++batch) {
    EXPECT_EQ(byVariable[0][batch], 0.0);  // nothing is reached at time 0
    for (int id = 1; id < 13; ++id)
      EXPECT_GE(byVariable[id][batch], byVariable[id - 1][batch]) << batch;
  }
}

}  // namespace

TEST(FirewallPrograms, StrongRunIsCompleteAndReproducible)
{
  const std::string dir = MakeTempDir("firewall_programs");
  ASSERT_FALSE(dir.empty());
  auto first = std::async(std::launch::async, runProgram, STRONG_PROGRAM, dir, "a.txt", "");
  auto second = std::async(std::launch::async, runProgram, STRONG_PROGRAM, dir, "b.txt", "");
  auto other = std::async(std::launch::async, runProgram, STRONG_PROGRAM, dir, "c.txt", "-s 7");
  const ProgramRun a = first.get(), b = second.get(), c = other.get();
  checkResultFile(a, "31415");
  checkResultFile(c, "7");
  EXPECT_EQ(a.lines, b.lines);
  EXPECT_NE(observations(a), observations(c));
  std::filesystem::remove_all(dir);
}

TEST(FirewallPrograms, WeakRunIsComplete)
{
  const std::string dir = MakeTempDir("firewall_programs");
  ASSERT_FALSE(dir.empty());
  const ProgramRun run = runProgram(WEAK_PROGRAM, dir, "w.txt", "");
  checkResultFile(run, "31415");
  // Some batches reach the goal by the last instant.
  int reached = 0;
  for (const std::string& line : observations(run))
    reached += line.rfind("12,1", 0) == 0;
  EXPECT_GT(reached, 0);
  std::filesystem::remove_all(dir);
}

TEST(FirewallPrograms, ReportSizeIsLimitedToWhatOneMessageCarries)
{
  // 13 reward variables: 9 + 7 x 13 + 8 x 13 x n bytes fit an int32 up to
  // n = 20,648,880.
  for (const char* program : {STRONG_PROGRAM, WEAK_PROGRAM}) {
    RunResult r = RunProgramIn("firewall_programs", program, {"-N", "1", "-n", "20648881"}, "env");
    EXPECT_EQ(r.code, 1) << program;
    EXPECT_NE(r.err.find("so this model allows at most -n 20648880\n"), std::string::npos) << r.err;
  }
  RunResult largest =
      RunProgramIn("firewall_programs", STRONG_PROGRAM, {"-N", "1", "-n", "20648880"}, "env");
  EXPECT_EQ(largest.code, 0) << largest.err;
}
