/*
 * Checks the XML trace sink directly, without a simulator. The cases are the whole document for an
 * atomic model where only the first batch is traced, declarations for a composed model with shared
 * state, a document closed exactly once however the run ends, a batch count that stops at its
 * largest value, and markup in names. P and A rebuild the ids the sink writes, and CheckXml
 * confirms each document parses.
 */
#include <gtest/gtest.h>

#include <climits>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "simulator/trace/TraceFileXML.h"
#include "tests/simulator/trace_sinks/TraceSinkFixture.h"
#include "tests/simulator/trace_sinks/TraceSinkTestSupport.h"

namespace {

std::string P(const BaseModelClass* m)
{
  return "p" + std::to_string(m->modelId);
}

std::string A(const BaseActionClass* a)
{
  return "a" + std::to_string(a->actionId);
}

// Reward model around one atomic model M: Host.Access and Level, the actions
// Probe (changes Host.Access) and Wait (changes nothing).
struct AtomicSetup {
  // M holds Host.Access = 0 and Level = 3; only Probe has an arc, an affect arc on Access, so Wait
  // changes nothing. The reward model owns M.
  AtomicSetup()
  {
    SinkModel* m = new SinkModel("M");
    access = m->AddSV("Access", "Host", 0);
    m->AddSV("Level", "", 3);
    probe = m->AddAction("Probe");
    wait = m->AddAction("Wait");
    m->AddAffectArc(access, probe);
    m->Finish();
    pv = std::make_unique<BarePVModel>(m);
    top = m;
  }
  std::unique_ptr<BarePVModel> pv;
  SinkModel* top = nullptr;
  SharableSV<short>* access = nullptr;
  ScriptedAction* probe = nullptr;
  ScriptedAction* wait = nullptr;
};

// The fixed text the sink writes before any process declaration.
const char* const Head =
    "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
    "<!DOCTYPE Trace\n"
    "  SYSTEM \"http://www.example.org/home/Dorvat/jMSCVis_trace.dtd\">\n"
    "<Trace model=\"Example_Zilvex\" generator=\"manually_generated\" >\n"
    "<Comment> Purpose of this trace: demonstration </Comment>\n"
    "<!-- TESTING declaration of processes -->\n"
    "<!-- Trace file of model Example_Zilvex -->\n";

TEST(XmlTrace, AtomicModelDocumentHoldsTheFirstBatchOnly)
{
  AtomicSetup s;
  RunStudy study;
  std::ostringstream out;
  TraceFileXML sink(&out);
  sink.setTraceLevel(0);  // the XML sink ignores the level
  const std::string p = P(s.top);

  sink.printHeader(s.pv.get());
  // printHeader fills in parent ids; the top model becomes its own parent.
  EXPECT_EQ(s.top->parentId, s.top->modelId) << "the top model is its own parent";
  for (int batch = 0; batch < 3; ++batch) {
    sink.newBatch();
    *s.access->sharedValue = 0;
    sink.printInitialState(s.top, &study);
    sink.printPreFireAction(s.probe);
    sink.printFireAction(s.probe, 2.5 + batch);
    *s.access->sharedValue = 1;
    sink.printPostFireAction(s.probe, s.probe);
    sink.printState(s.pv.get());
  }
  // Batches two and three leave no trace, and the final newBatch and printFooter write the closing
  // tags.
  sink.newBatch();
  sink.printFooter();

  // The atomic model has no interactions, so that element is empty. The A element lists only the
  // variables Probe affects, written with two blanks before val.
  const std::string expected = std::string(Head) +
      "<Process id=\"" + p + "\" name=\"M" + std::to_string(s.top->modelId) + "\" >\n"
      "<Action id=\"" + A(s.probe) + "\" name=\"Probe\" />\n"
      "<Action id=\"" + A(s.wait) + "\" name=\"Wait\" />\n"
      "<Var id=\"" + p + "Host.Access\" name=\"Host.Access\" />\n"
      "<Var id=\"" + p + "Level\" name=\"Level\" />\n"
      "</Process>\n"
      "<Interactions>\n"
      "</Interactions>\n"
      "<!-- process sequence -->\n"
      "<Sequence type=\"StateActionType\">\n"
      "<Experiment name=\"Experiment 1\"/>\n"
      "<S>\n"
      "<V id=\"" + p + "Host.Access\" val=\"0\" />\n"
      "<V id=\"" + p + "Level\" val=\"3\" />\n"
      "</S>\n"
      "<A id=\"" + A(s.probe) + "\" t=\"2.5\">\n"
      "  <V id=\"" + p + "Host.Access\"  val=\"1\" />\n"
      "</A>\n"
      "</Sequence>\n"
      "</Trace>\n";
  EXPECT_EQ(out.str(), expected);
  bool wellFormed = false;
  CheckXml(out.str(), &wellFormed);
  EXPECT_TRUE(wellFormed);
}

// Net (composed) shares Alarm with its children Host and Plc; the actions
// that change Alarm become interactions touching Net and their own process.
TEST(XmlTrace, ComposedModelDeclaresSharedStateAndInteractions)
{
  SinkModel* net = new SinkModel("Net", 2);
  SharableSV<short>* alarm = net->AddSV("Alarm", "", 0);
  // Alarm is offered as Net's shared state; the children's own Alarm variables are then declared
  // only under Net.
  net->AddSharedSV(alarm);
  SinkModel* host = new SinkModel("Host");
  SharableSV<short>* patched = host->AddSV("Patched", "Host", 0);
  SharableSV<short>* hostAlarm = host->AddSV("Alarm", "", 0);
  ScriptedAction* patch = host->AddAction("Patch");
  ScriptedAction* raise = host->AddAction("Raise");
  host->AddAffectArc(patched, patch);
  host->AddAffectArc(hostAlarm, raise);
  host->Finish();
  SinkModel* plc = new SinkModel("Plc");
  SharableSV<short>* plcAlarm = plc->AddSV("Alarm", "", 0);
  SharableSV<short>* mode = plc->AddSV("Mode", "Ctl", 4);
  ScriptedAction* trip = plc->AddAction("Trip");
  ScriptedAction* idle = plc->AddAction("Idle");
  plc->AddAffectArc(mode, trip);
  plc->AddAffectArc(plcAlarm, trip);
  plc->Finish();
  // After share, writing alarm's value is seen by hostAlarm and plcAlarm, which is why Raise's
  // record shows Net's Alarm.
  alarm->share(hostAlarm);
  alarm->share(plcAlarm);
  net->AddChild(host);
  net->AddChild(plc);
  ASSERT_TRUE(alarm->getShared() && hostAlarm->getShared() && plcAlarm->getShared());
  // Net is type 2, composed, so its process name has no id suffix, while its atomic children's do.
  BarePVModel pv(net);

  RunStudy study;
  std::ostringstream out;
  TraceFileXML sink(&out);
  sink.printHeader(&pv);
  sink.newBatch();
  sink.printInitialState(net, &study);
  // Raise and Trip touch shared Alarm, so they are declared as interactions touching Net and their
  // own process instead of actions; only Patch and Idle remain plain actions.
  sink.printFireAction(raise, 1.0);
  *alarm->sharedValue = 1;
  sink.printPostFireAction(raise, raise);
  sink.printFireAction(trip, 2.0);
  *mode->sharedValue = 5;
  sink.printPostFireAction(trip, trip);
  sink.newBatch();

  EXPECT_EQ(host->parentId, net->modelId);
  EXPECT_EQ(plc->parentId, net->modelId);
  EXPECT_EQ(net->parentId, net->modelId);
  bool wellFormed = false;
  std::vector<std::string> summary = CheckXml(out.str(), &wellFormed);
  ASSERT_TRUE(wellFormed) << out.str();
  const std::string n = P(net), h = P(host), c = P(plc);
  const std::vector<std::string> expected = {
      "root Trace Example_Zilvex",
      "process " + n + " Net",
      "var " + n + " " + n + "Alarm Alarm",
      "process " + h + " Host" + std::to_string(host->modelId),
      "action " + h + " " + A(patch) + " Patch",
      "var " + h + " " + h + "Host.Patched Host.Patched",
      "process " + c + " Plc" + std::to_string(plc->modelId),
      "action " + c + " " + A(idle) + " Idle",
      "var " + c + " " + c + "Ctl.Mode Ctl.Mode",
      "undiraction " + A(raise) + " Raise " + n + "," + h,
      "undiraction " + A(trip) + " Trip " + n + "," + c,
      "experiment Experiment 1",
      "S " + n + "Alarm=0 " + h + "Host.Patched=0 " + c + "Ctl.Mode=4",
      "A " + A(raise) + " 1 " + n + "Alarm=1",
      "A " + A(trip) + " 2 " + c + "Ctl.Mode=5 " + n + "Alarm=1",
  };
  EXPECT_EQ(summary, expected) << out.str();
  EXPECT_NE(out.str().find("<Touch>" + n + "</Touch><Touch>" + h + "</Touch></Undiraction>\n"),
            std::string::npos);

  // The lookups behind the process numbers.
  EXPECT_EQ(sink.getModelMap("Alarm", plc->modelId), net->modelId);
  EXPECT_EQ(sink.getModelMap("Host.Patched", host->modelId), host->modelId);
  EXPECT_EQ(sink.getModelMap("Host.Patched", net->modelId), -1)
      << "declared only by a model above maxId";
  EXPECT_EQ(sink.getModelMap("Nowhere", 1000000), -1);
  // Only shared names like Alarm are recorded as used; a child's own variable is not.
  EXPECT_TRUE(sink.inUsedStateName("Alarm"));
  EXPECT_FALSE(sink.inUsedStateName("Host.Patched"));
  EXPECT_FALSE(sink.addUsedStateName("Alarm", net->modelId, 99))
      << "already recorded at or below the parent";
  EXPECT_EQ(sink.usedStateNames.size(), 1u);
  // With a lower parent id the name is accepted again, and the newest model list holds only 99.
  EXPECT_TRUE(sink.addUsedStateName("Alarm", net->modelId - 1, 99));
  EXPECT_EQ(sink.usedStateModels.back(), std::vector<int>{99});
  // addState reports whether the name was new; a repeat returns false.
  EXPECT_TRUE(sink.addState("x"));
  EXPECT_FALSE(sink.addState("x"));
}

// However a run ends, the document is closed exactly once.
TEST(XmlTrace, DocumentIsClosedOnceHoweverTheRunEnds)
{
  const struct {
    const char* what;
    // A value of -1 means newBatch is never called, so no batch opens.
    int batchesEnded;  // newBatch calls after the one that opens batch 0
    bool fireInFirstBatch;
  } cases[] = {
      {"three batches", 3, true},
      {"run ends inside the first batch", 0, true},
      {"no batch at all", -1, false},
  };
  for (const auto& c : cases) {
    AtomicSetup s;
    std::ostringstream out;
    TraceFileXML sink(&out);
    sink.printHeader(s.pv.get());
    if (c.batchesEnded >= 0)
      sink.newBatch();
    if (c.fireInFirstBatch) {
      sink.printFireAction(s.probe, 1.0);
      sink.printPostFireAction(s.probe, s.probe);
    }
    for (int i = 0; i < c.batchesEnded; ++i) {
      sink.newBatch();
      sink.printFireAction(s.probe, 9.0);
      sink.printPostFireAction(s.probe, s.probe);
    }
    // printFooter is called twice to show that the second call adds nothing.
    sink.printFooter();
    sink.printFooter();
    const std::string text = out.str();
    EXPECT_EQ(CountOf(text, "</Sequence>\n</Trace>\n"), 1) << c.what;
    const std::string closing = "</Sequence>\n</Trace>\n";
    ASSERT_GE(text.size(), closing.size());
    EXPECT_EQ(text.substr(text.size() - closing.size()), closing) << c.what;
    // Firings in later batches are never written, so only a first-batch firing yields an A
    // element.
    EXPECT_EQ(CountOf(text, "<A id="), c.fireInFirstBatch ? 1 : 0) << c.what;
    bool wellFormed = false;
    CheckXml(text, &wellFormed);
    EXPECT_TRUE(wellFormed) << c.what << "\n" << text;
  }
}

TEST(XmlTrace, BatchCountStopsAtItsLargestValue)
{
  // An unlimited run reaches it: the count must neither overflow nor come
  // back to the first batch, which would trace it again.
  AtomicSetup s;
  std::ostringstream out;
  TraceFileXML sink(&out);
  sink.printHeader(s.pv.get());
  sink.newBatch();
  sink.newBatch();
  // The count is pushed near INT_MAX; three more calls leave it at INT_MAX, neither wrapping nor
  // going back to batch one.
  sink.batchCount = INT_MAX - 1;
  for (int i = 0; i < 3; ++i)
    sink.newBatch();
  EXPECT_EQ(sink.batchCount, INT_MAX);
  const std::string before = out.str();
  sink.printFireAction(s.probe, 1.0);
  sink.printPostFireAction(s.probe, s.probe);
  EXPECT_EQ(out.str(), before) << "nothing after the first batch is traced";
  sink.printFooter();
  EXPECT_EQ(CountOf(out.str(), "</Sequence>\n</Trace>\n"), 1);
}

TEST(XmlTrace, ModelWithoutStateArrayAndMarkupInNames)
{
  AtomicSetup s;
  // Without a state array M declares no variables and its S element is empty.
  s.top->offerLocalState = false;
  RunStudy study;
  // The quote, ampersand and angle brackets must be escaped for the document to parse; the
  // checker's summary shows the name unescaped again.
  study.experimentNames[0] = "Fast \"&\" <slow>";
  std::ostringstream out;
  TraceFileXML sink(&out);
  sink.printHeader(s.pv.get());
  sink.newBatch();
  sink.printInitialState(s.top, &study);
  sink.newBatch();
  const std::string text = out.str();
  EXPECT_EQ(CountOf(text, "<Var "), 0);
  EXPECT_NE(text.find("<S>\n</S>\n"), std::string::npos) << text;
  bool wellFormed = false;
  std::vector<std::string> summary = CheckXml(text, &wellFormed);
  ASSERT_TRUE(wellFormed) << text;
  EXPECT_NE(std::find(summary.begin(), summary.end(), "experiment Fast \"&\" <slow>"),
            summary.end());
}

}  // namespace
