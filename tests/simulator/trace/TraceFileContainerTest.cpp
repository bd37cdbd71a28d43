/*
 * Checks how trace output is routed. TraceFileContainer forwards each print call to its sinks in
 * the order they were added, and it puts the global TraceLevel back to 1 when built without sinks.
 * Traceprintf filters by level and also echoes level-0 text to standard output. A TraceFile opened
 * by path flushes its file when deleted. RecordingSink logs every overridden call, with a tag,
 * into a shared vector, so the order of calls across two sinks can be checked.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <climits>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "simulator/trace/TraceFileContainer.h"
#include "tests/simulator/testmodel/TestModel.h"
#include "tests/support/TestText.h"

namespace {

// Records every call it receives.
class RecordingSink : public TraceFile {
public:
  explicit RecordingSink(std::vector<std::string>* log, const char* tag)
    : TraceFile(&stream), log(log), tag(tag)
  {
  }
  void printHeader(PVModel* pv) override { Add("header", pv != nullptr); }
  void printFooter() override { Add("footer"); }
  void printInitialState(BaseModelClass* model, BaseStudyClass* s) override
  {
    Add("initial", model && s);
  }
  void printState(BaseModelClass* model) override { Add("state", model != nullptr); }
  void printFireAction(BaseActionClass*, double time) override
  {
    Add("fire@" + std::to_string(static_cast<int>(time)));
  }
  void printPreFireAction(BaseActionClass*) override { Add("pre"); }
  void printPostFireAction(BaseActionClass*, BaseActionClass*) override { Add("post"); }
  void newBatch() override { Add("batch"); }
  void printStr(int level, char* text) override { Add("str" + std::to_string(level) + ":" + text); }

  std::ostringstream stream;

private:
  void Add(const std::string& what, bool ok = true)
  {
    // A false ok appends "(null)", so a header printed without a PVModel would log
    // "T.header(null)".
    log->push_back(tag + what + (ok ? "" : "(null)"));
  }
  std::vector<std::string>* log;
  std::string tag;
};

TEST(TraceFileContainer, ForwardsEveryCallToEachSinkInOrder)
{
  std::vector<std::string> log;
  // Both sinks write to one log, so each call shows up as a T entry followed by an X entry.
  RecordingSink text(&log, "T."), xml(&log, "X.");
  TestStudy study;
  PVModel* pv = study.GetPVModel(true);
  {
    // Scoped so the container is gone before the log is compared.
    TraceFileContainer container;
    container.AddTraceFile(&text);
    container.AddTraceFile(&xml);
    container.addStudy(&study);
    container.addPVModel(pv);
    container.printHeader();
    container.newBatch();
    container.printInitialState();
    container.printPreFireAction(nullptr);
    container.printFireAction(nullptr, 3.0);
    container.printPostFireAction(nullptr, nullptr);
    container.printState();
    // The 4 expected is the length of the formatted text "x=42".
    EXPECT_EQ(container.printf(2, "%s=%d", "x", 42), 4);
    container.printFooter();
  }
  const std::vector<std::string> expected = {
      "T.header", "X.header", "T.batch",     "X.batch",     "T.initial", "X.initial",
      "T.pre",    "X.pre",    "T.fire@3",    "X.fire@3",    "T.post",    "X.post",
      "T.state",  "X.state",  "T.str2:x=42", "X.str2:x=42", "T.footer",  "X.footer"};
  EXPECT_EQ(log, expected);
}

TEST(TraceFileContainer, WithoutSinksWritesNothingAndResetsTheLevel)
{
  // A sink with no stream is enough to set the global TraceLevel, here to 3.
  TraceFile sink(static_cast<std::ostream*>(nullptr));
  sink.setTraceLevel(3);
  EXPECT_EQ(TraceLevel, 3);
  testing::internal::CaptureStdout();
  {
    TraceFileContainer container;
    // Building a container without sinks sets the level back to 1.
    EXPECT_EQ(TraceLevel, 1);
    EXPECT_EQ(container.getTraceLevel(), 1);
    container.printHeader();
    container.printInitialState();
    container.printState();
    container.newBatch();
    container.printFooter();
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(Traceprintf, FiltersByLevelAndEchoesLevelZeroToStandardOutput)
{
  std::ostringstream file;
  // trout is global; it is restored at the end so later tests keep their stream.
  std::ostream* saved = trout;
  TraceLevel = 1;
  trout = &file;
  testing::internal::CaptureStdout();
  // With TraceLevel 1, level 2 is dropped and level 1 goes to the file only; level 0 goes to both
  // the file and the console.
  Traceprintf(2, "hidden\n");
  Traceprintf(1, "%lld %lld\n", LLONG_MAX, -5LL);
  Traceprintf(0, "absorbing\n");
  std::string console = testing::internal::GetCapturedStdout();
  EXPECT_EQ(file.str(), "9223372036854775807 -5\nabsorbing\n");
  EXPECT_EQ(console, "absorbing\n");

  // When trout is already standard output, level-0 text appears once, not twice.
  trout = &std::cout;
  testing::internal::CaptureStdout();
  Traceprintf(0, "once\n");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "once\n");

  trout = &file;
  // A 5000-character text must reach the file whole, with nothing cut off.
  const std::string longText(5000, 'z');
  Traceprintf(1, "%s", longText.c_str());
  EXPECT_EQ(file.str().size(), std::string("9223372036854775807 -5\nabsorbing\n").size() + 5000);
  trout = saved;
}

TEST(TraceFile, NamedSinkClosesItsFileWhenDeleted)
{
  const std::string path =
      ::testing::TempDir() + "engine_trace_sink_" + std::to_string(getpid()) + ".txt";
  TraceFile* sink = new TraceFile(path.c_str());
  *sink->out << "line\n";
  // Deleting the sink closes its file, so ReadFile sees the flushed line.
  delete sink;
  EXPECT_EQ(ReadFile(path), "line\n");
  std::remove(path.c_str());
}

}  // namespace
