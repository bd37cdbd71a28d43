// Traces of a short strong-firewall run: the text trace shows the adversary's
// decision, then an outcome of the attack step it chose; the XML trace is a
// well-formed document declaring the model's 134 actions.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/ProgramRun.h"

namespace {

// A run's directory, removed when the test ends.
struct RunDirectory {
  const std::string path = MakeTempDir("firewall_traces");
  ~RunDirectory() { std::filesystem::remove_all(path); }
};

int run(const std::string& command)
{
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> readLines(const std::string& path)
{
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

bool startsWith(const std::string& s, const std::string& prefix)
{
  return s.rfind(prefix, 0) == 0;
}

}  // namespace

TEST(FirewallTraces, TextTraceShowsTheDecisionThenTheChosenStepsOutcome)
{
  const RunDirectory directory;
  const std::string& dir = directory.path;
  ASSERT_EQ(run("cd '" + dir + "' && '" STRONG_PROGRAM "' -N 2 -m -l 2 -f t > out.log 2> err.log"),
            0);

  std::vector<std::string> firings, afters;
  int batches = 0;
  for (const std::string& line : readLines(dir + "/t.txt")) {
    if (startsWith(line, "#### Firing: "))
      firings.push_back(line);
    if (startsWith(line, "#### After: "))
      afters.push_back(line);
    if (line == "##### NEW BATCH #####")
      ++batches;
  }
  EXPECT_EQ(batches, 3);  // one before each batch and one closing
  ASSERT_GE(firings.size(), 2u);
  ASSERT_EQ(firings.size(), afters.size());

  // The first firing is the decision group at time 0; it fires the chosen
  // step's decision.
  EXPECT_EQ(
      firings[0],
      "#### Firing: 0  Action: (2)SystemConfiguration_StrongFirewalls->AdversaryDecisionGroup");
  const std::string decisionPrefix = "#### After: (2)AdversaryDecisionGroup->";
  ASSERT_TRUE(startsWith(afters[0], decisionPrefix)) << afters[0];
  const std::string decision = afters[0].substr(decisionPrefix.size());
  const std::string suffix = "AdversaryDecision";
  ASSERT_GT(decision.size(), suffix.size());
  ASSERT_EQ(decision.substr(decision.size() - suffix.size()), suffix) << decision;
  const std::string step = decision.substr(0, decision.size() - suffix.size());

  // The next firing is that step's group (or the idle outcome), firing one
  // of its outcomes.
  if (step == "DoNothing") {
    EXPECT_NE(firings[1].find("->DoNothingOutcome1Step"), std::string::npos) << firings[1];
  } else {
    EXPECT_NE(firings[1].find("->" + step + "Group"), std::string::npos) << firings[1];
    const bool outcome =
        afters[1] == "#### After: (2)" + step + "Group->" + step + "SuccessStep"
        || afters[1] == "#### After: (2)" + step + "Group->" + step + "FailureStep";
    EXPECT_TRUE(outcome) << afters[1];
  }
}

TEST(FirewallTraces, XmlTraceIsWellFormedAndDeclaresTheModel)
{
  const RunDirectory directory;
  const std::string& dir = directory.path;
  ASSERT_EQ(run("cd '" + dir + "' && '" STRONG_PROGRAM "' -N 2 -x -f t > out.log 2> err.log"), 0);
  ASSERT_EQ(run("python3 '" XML_CHECKER "' '" + dir + "/t.xml' > '" + dir + "/parsed.txt'"), 0)
      << "t.xml is not well-formed";

  int processes = 0, actions = 0, vars = 0, firings = 0;
  for (const std::string& line : readLines(dir + "/parsed.txt")) {
    if (startsWith(line, "process "))
      ++processes;
    if (startsWith(line, "action "))
      ++actions;
    if (startsWith(line, "var "))
      ++vars;
    if (startsWith(line, "A "))
      ++firings;
  }
  EXPECT_EQ(processes, 1);
  EXPECT_EQ(actions, 134);
  // The adversary model offers no state-variable array for printing, so its
  // process declares no variables; firings still list the affected ones.
  EXPECT_EQ(vars, 0);
  EXPECT_GT(firings, 0);
  // The text trace is not written when only the XML trace is asked for.
  EXPECT_FALSE(std::ifstream(dir + "/t.txt").good());
}
