/*
 * Checks the plain-text trace sink against exact expected text: the banner, the batch marker,
 * state dumps of atomic and composed models, initial-state records with and without a study,
 * firing records at each trace level, and the file-backed sink that takes over Traceprintf. The
 * fixture builds an atomic model "Net" with Stage = 2, Host.Access = 1 and an action Step enabled
 * by both and changing Host.Access. Each test makes its own sink over a string stream and calls
 * the print methods in the simulator's order. The global trout pointer is saved and restored
 * around each test, because constructing a sink retargets it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "BaseClasses/PostselectGroup.h"
#include "simulator/trace/TraceFileZilvex.h"
#include "tests/simulator/trace_sinks/TraceSinkFixture.h"
#include "tests/simulator/trace_sinks/TraceSinkTestSupport.h"

namespace {

// Model ids are handed out at run time, so expected strings splice in the decimal id instead of a
// fixed number.
std::string Id(const BaseModelClass& m)
{
  return std::to_string(m.modelId);
}

class TextTrace : public ::testing::Test {
protected:
  void SetUp() override
  {
    // A sink's constructor points trout at its own stream; restoring the saved pointer in TearDown
    // keeps later tests from writing into a stream that no longer exists.
    savedTrout = trout;
    net = std::make_unique<SinkModel>("Net");
    // A non-empty prefix is printed before the name with a dot, so dumps read "Stage" and
    // "Host.Access"; the third argument is the value the dumps show.
    stage = net->AddSV("Stage", "", 2);
    access = net->AddSV("Access", "Host", 1);
    step = net->AddAction("Step");
    // Step affects only Access, so its "Affected state" block lists Host.Access alone, while its
    // enabling block lists both variables from the two enable arcs.
    net->AddAffectArc(access, step);
    net->AddEnableArc(stage, step);
    net->AddEnableArc(access, step);
    net->Finish();
  }
  void TearDown() override { trout = savedTrout; }

  std::ostream* savedTrout = nullptr;
  std::unique_ptr<SinkModel> net;
  SharableSV<short>* stage = nullptr;
  SharableSV<short>* access = nullptr;
  ScriptedAction* step = nullptr;
};

TEST_F(TextTrace, HeaderBatchMarkerAndStateDumps)
{
  std::ostringstream out;
  TraceFileZilvex sink(&out);
  EXPECT_EQ(trout, &out) << "the sink becomes the target of Traceprintf";
  // With no reward model the header is still the star banner; printFooter adds no text, as the
  // expected string ends at the batch marker.
  sink.printHeader(nullptr);
  sink.newBatch();
  sink.printFooter();
  // The banner is 38 stars, the title line indented by two tabs, then 38 stars again.
  const std::string stars(38, '*');
  EXPECT_EQ(out.str(), stars + "\n\t\tTRACE\n" + stars + "\n##### NEW BATCH #####\n");

  // State-variable lines carry four blanks in a dump; a composed model
  // prints its children after itself, and a model that offers no state
  // array prints only its own line.
  SinkModel* child = new SinkModel("Plc");
  child->AddSV("Mode", "Ctl", 7);
  SinkModel* bare = new SinkModel("Bare");
  bare->AddSV("Hidden", "", 1);
  // With offerLocalState off, Bare dumps only its model line, although it holds the variable
  // Hidden.
  bare->offerLocalState = false;
  // Type 2 makes Top a composed model; it owns both children and deletes them, so the raw new
  // calls above need no matching delete.
  SinkModel top("Top", 2);
  top.AddChild(child);
  top.AddChild(bare);
  // The buffer is cleared so that only the two state dumps are compared.
  out.str("");
  sink.printState(&top);
  sink.printState(net.get());
  // Each model line is indented two blanks and each variable four; a composed model's children
  // follow it in the order they were added.
  EXPECT_EQ(out.str(), "  Model: (" + Id(top) + ") Top\n" + "  Model: (" + Id(*child)
                           + ") Plc\n    Ctl.Mode = 7\n" + "  Model: (" + Id(*bare) + ") Bare\n"
                           + "  Model: (" + Id(*net)
                           + ") Net\n    Stage = 2\n    Host.Access = 1\n");
}

TEST_F(TextTrace, InitialStateAndStateOfTheRewardModel)
{
  RunStudy study;
  // net.release hands the model to the reward model, leaving the fixture's pointer null; TearDown
  // only restores trout, so nothing is freed twice.
  BarePVModel pv(net.release());
  SinkModel* top = static_cast<SinkModel*>(pv.topModel);
  std::ostringstream out;
  TraceFileZilvex sink(&out);
  // With a study the record opens with its experiment name ("Experiment 1" for RunStudy); with
  // nullptr the name line is left out.
  sink.printInitialState(top, &study);
  sink.printInitialState(top, nullptr);
  // printState on a reward model dumps its top model under "Model State:".
  sink.printState(&pv);
  const std::string dump = "  Model: (" + Id(*top) + ") Net\n    Stage = 2\n    Host.Access = 1\n";
  EXPECT_EQ(out.str(), "Experiment Name: Experiment 1\nInitial Model State:\n" + dump
                           + "Initial Model State:\n" + dump + "Model State:\n" + dump);
}

// One firing of a plain action at each level (the simulator's order: pre,
// fire, post), and of a group whose chosen member differs from the group.
TEST_F(TextTrace, FiringRecordsFollowTheTraceLevel)
{
  // Times use default stream formatting: 2.5 prints as "2.5", and 1234567.0 prints with six
  // significant digits as "1.23457e+06". The After line names the fired action, then the member
  // that was chosen.
  const std::string firing = "#### Firing: 2.5  Action: (" + Id(*net) + ")Net->Step\n";
  const std::string after = "#### After: (" + Id(*net) + ")Step->Step\n";
  const std::string enabling =
      "Enabling state before action firing:\n  Stage = 2\n  Host.Access = 1\n";
  const std::string affected = "Affected state after firing: \n  Host.Access = 1\n";
  // Level 0 prints nothing, level 1 the firing and After lines, and level 2 adds enabling state
  // before and affected state after. Level 4 matches level 2 here because no printState call is
  // made.
  const struct {
    int level;
    std::string expected;
  } cases[] = {
      {0, ""},
      {1, firing + after},
      {2, enabling + firing + after + affected},
      {4, enabling + firing + after + affected},
  };
  for (const auto& c : cases) {
    std::ostringstream out;
    TraceFileZilvex sink(&out);
    // The level is set on the sink itself, so each case starts from a fresh sink at its own level.
    sink.setTraceLevel(c.level);
    sink.printPreFireAction(step);
    sink.printFireAction(step, 2.5);
    sink.printPostFireAction(step, step);
    EXPECT_EQ(out.str(), c.expected) << "level " << c.level;
  }

  // Only AdvanceSuccess has arcs, both on Stage; AdvanceFailure has none.
  ScriptedAction* success = net->AddAction("AdvanceSuccess");
  ScriptedAction* failure = net->AddAction("AdvanceFailure");
  net->AddEnableArc(stage, success);
  net->AddAffectArc(stage, success);
  PostselectGroup group;
  group.initialize(2, "AdvanceGroup");
  group.appendGroup(success);
  group.appendGroup(failure);
  // The group's model is set so that the firing line can name "Net" before the action.
  group.model = net.get();
  std::ostringstream out;
  TraceFileZilvex sink(&out);
  sink.setTraceLevel(2);
  // The group's enabling block lists Stage alone, the only variable on any member's enable arc.
  sink.printPreFireAction(&group);
  sink.printFireAction(&group, 1234567.0);
  // Passing success as the chosen member gives "AdvanceGroup->AdvanceSuccess", and its affect arc
  // makes Stage the affected state.
  sink.printPostFireAction(&group, success);
  EXPECT_EQ(out.str(), "Enabling state before action firing:\n  Stage = 2\n"
                       "#### Firing: 1.23457e+06  Action: (" + Id(*net) + ")Net->AdvanceGroup\n"
                       "#### After: (" + Id(*net) + ")AdvanceGroup->AdvanceSuccess\n"
                       "Affected state after firing: \n  Stage = 2\n");
}

TEST_F(TextTrace, FileSinkOwnsTraceprintfUntilItIsDestroyed)
{
  const std::string path = "trace_sinks_text_file.txt";
  // With the global level at 1, Traceprintf passes level 0 messages and drops level 2; the passed
  // message goes both to stdout and to the sink's file.
  TraceLevel = 1;
  auto* sink = new TraceFileZilvex(path.c_str());
  sink->setTraceLevel(1);
  // The file sink's own stream becomes Traceprintf's target.
  EXPECT_EQ(trout, sink->out);
  sink->newBatch();
  testing::internal::CaptureStdout();
  Traceprintf(0, "absorbing %d\n", 3);
  Traceprintf(2, "too detailed\n");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "absorbing 3\n");
  sink->printFooter();
  // The file already holds the text after printFooter, before the sink is deleted.
  EXPECT_EQ(ReadFile(path), "##### NEW BATCH #####\nabsorbing 3\n");
  // Deleting the sink points trout back at std::cout.
  delete sink;
  EXPECT_EQ(trout, &std::cout) << "Traceprintf must not write to a closed sink";
  std::remove(path.c_str());

  // A file that cannot be opened drops the output without complaint.
  testing::internal::CaptureStderr();
  // The directory does not exist; the sink writes nothing to stderr, and later calls on it do not
  // fail.
  TraceFileZilvex lost("no_such_dir/trace.txt");
  lost.printHeader(nullptr);
  lost.newBatch();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
