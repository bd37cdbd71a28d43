#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "simulator/SimulatorClass.h"
#include "simulator/trace/TraceFileContainer.h"
#include "simulator/trace/TraceFileXML.h"
#include "simulator/trace/TraceFileZilvex.h"
#include "tests/simulator/trace_sinks/TraceSinkFixture.h"
#include "tests/simulator/trace_sinks/TraceSinkTestSupport.h"

namespace {

// The simulator's outputs of one traced run, with the ids needed to build expected text.
struct TracedRun {
  std::string text;
  std::string xml;
  int netId = 0;
  std::vector<int> actionIds;  // Advance, Grant
};

// Runs the simulator on the fixture's model with both sinks registered in
// its container as the simulator registers them (text first), at `level`.
TracedRun RunTraced(int level, int batches)
{
  // The sinks retarget trout while they exist, so the caller's target is put back before
  // returning.
  std::ostream* savedTrout = trout;
  std::ostringstream text, xml;
  TracedRun result;
  testing::internal::CaptureStdout();
  {
    // The strings own the argument buffers that argv points into, so they must outlive the
    // simulator; argv ends with a null entry.
    std::vector<std::string> args = {"trace_sinks_run", "-N", std::to_string(batches)};
    std::vector<char*> argv;
    for (std::string& a : args)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    // The sinks live in the outer block, so the simulator, which holds pointers to them, is
    // destroyed first.
    TraceFileZilvex textSink(&text);
    TraceFileXML xmlSink(&xml);
    {
      SimulatorClass sim(static_cast<int>(args.size()), argv.data());
      // The level is set on the container and on each sink, since each sink filters by its own
      // level.
      sim.traceContainer->setTraceLevel(level);
      textSink.setTraceLevel(level);
      xmlSink.setTraceLevel(level);
      sim.traceContainer->AddTraceFile(&textSink);
      sim.traceContainer->AddTraceFile(&xmlSink);
      // The reward model is added before printHeader, which the XML sink uses to declare
      // processes, actions and variables.
      sim.traceContainer->addPVModel(sim.pvModel);
      sim.traceContainer->printHeader();
      result.netId = sim.pvModel->topModel->modelId;
      result.actionIds = {sim.pvModel->topModel->actions[0]->actionId,
                          sim.pvModel->topModel->actions[1]->actionId};
      sim.Run();
    }
  }
  // Captured stdout is read only to end the capture; its text is discarded.
  testing::internal::GetCapturedStdout();
  trout = savedTrout;
  result.text = text.str();
  result.xml = xml.str();
  return result;
}

const std::string Stars(38, '*');
const std::string Header = Stars + "\n\t\tTRACE\n" + Stars + "\n";
const std::string NewBatch = "##### NEW BATCH #####\n";

TEST(TracedRun, TextTraceOfThreeBatchesAtLevelsZeroAndOne)
{
  TracedRun quiet = RunTraced(0, 3);
  // Three batches give four markers: one before the first batch and one closing each batch.
  EXPECT_EQ(quiet.text, Header + NewBatch + NewBatch + NewBatch + NewBatch)
      << "level 0: no initial state and no firing records";

  TracedRun run = RunTraced(1, 3);
  const std::string id = std::to_string(run.netId);
  auto firing = [&id](const std::string& t, const std::string& action) {
    return "#### Firing: " + t + "  Action: (" + id + ")Net->" + action + "\n" + "#### After: ("
           + id + ")" + action + "->" + action + "\n";
  };
  // Per batch: Advance at 1, Grant 0.5 after Stage reaches 1 (so at 1.5), then Advance at 2 and 3.
  // Plain actions name themselves after the arrow.
  const std::string batch = "Experiment Name: Experiment 1\nInitial Model State:\n  Model: (" + id
                            + ") Net\n    Stage = 0\n    Host.Access = 0\n" + firing("1", "Advance")
                            + firing("1.5", "Grant") + firing("2", "Advance")
                            + firing("3", "Advance") + NewBatch;
  EXPECT_EQ(run.text, Header + NewBatch + batch + batch + batch);
}

TEST(TracedRun, TextTraceDetailAtLevelsTwoAndThree)
{
  TracedRun two = RunTraced(2, 2);
  // Two batches of four firings give 8 firing lines and 8 enabling blocks.
  EXPECT_EQ(CountOf(two.text, "#### Firing: "), 8);
  EXPECT_EQ(CountOf(two.text, "Enabling state before action firing:\n  Stage = "), 8);
  EXPECT_NE(
      two.text.find("#### Firing: 1.5  Action: (" + std::to_string(two.netId) + ")Net->Grant\n"),
      std::string::npos);
  // Grant's enabling block shows Stage = 1 and Host.Access = 0, the state right before it fires at
  // 1.5.
  EXPECT_NE(
      two.text.find(
          "Enabling state before action firing:\n  Stage = 1\n  Host.Access = 0\n#### Firing: 1.5"),
      std::string::npos)
      << two.text;
  EXPECT_NE(two.text.find("Affected state after firing: \n  Host.Access = 1\n"), std::string::npos);
  // State dumps after firings start at level 3, where all 8 firings are followed by one.
  EXPECT_EQ(CountOf(two.text, "\nModel State:\n"), 0);

  TracedRun three = RunTraced(3, 2);
  EXPECT_EQ(CountOf(three.text, "\nModel State:\n  Model: ("), 8) << "the state after every firing";
}

TEST(TracedRun, XmlTraceOfARunIsWellFormedAndHoldsTheFirstBatch)
{
  TracedRun run = RunTraced(1, 3);
  bool wellFormed = false;
  std::vector<std::string> summary = CheckXml(run.xml, &wellFormed);
  ASSERT_TRUE(wellFormed) << run.xml;
  // The XML sink builds process ids from "p" and the model id, and action ids from "a" and the
  // action id.
  const std::string p = "p" + std::to_string(run.netId);
  const std::string advance = "a" + std::to_string(run.actionIds[0]);
  const std::string grant = "a" + std::to_string(run.actionIds[1]);
  // The lines come from the external checker's summary. An atomic model's process name is its name
  // with its id appended, and the S and A lines hold only the first batch, though three ran.
  const std::vector<std::string> expected = {
      "root Trace Example_Zilvex",
      "process " + p + " Net" + std::to_string(run.netId),
      "action " + p + " " + advance + " Advance",
      "action " + p + " " + grant + " Grant",
      "var " + p + " " + p + "Stage Stage",
      "var " + p + " " + p + "Host.Access Host.Access",
      "experiment Experiment 1",
      "S " + p + "Stage=0 " + p + "Host.Access=0",
      "A " + advance + " 1 " + p + "Stage=1",
      "A " + grant + " 1.5 " + p + "Host.Access=1",
      "A " + advance + " 2 " + p + "Stage=2",
      "A " + advance + " 3 " + p + "Stage=3",
  };
  EXPECT_EQ(summary, expected);
  // One Sequence and one Trace closing show the document was closed once, right after batch one.
  EXPECT_EQ(CountOf(run.xml, "</Sequence>"), 1);
  EXPECT_EQ(CountOf(run.xml, "</Trace>"), 1);
  const std::string closing = "</A>\n</Sequence>\n</Trace>\n";
  ASSERT_GE(run.xml.size(), closing.size());
  EXPECT_EQ(run.xml.substr(run.xml.size() - closing.size()), closing)
      << "closed right after the first batch's last firing";
}

}  // namespace
