// How a run of the test program ends when its results could be lost: write
// failures, stop signals, files shared with another output or another run,
// closed standard streams and report sizes too large for one message.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "simulator/net/ZilvexMutex.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ResultFilesCheck.h"
#include "tests/support/TestText.h"

namespace {

using Clock = std::chrono::steady_clock;

// The test model's reward variables: one state variable at three instants.
constexpr int kTestVariables = 3;

// The test program in `dir`.
struct Child : ChildProcess {
  Child(
      const std::string& directory, const std::vector<std::string>& args,
      const std::function<void()>& prepare = [] {})
    : ChildProcess(directory, ENGINE_TEST_SIM, args, prepare)
  {
  }
};

// Waits until `path` has more than `bytes` bytes (bounded).
bool GrowsPast(const std::string& path, std::uintmax_t bytes)
{
  const auto end = Clock::now() + std::chrono::seconds(20);
  std::error_code error;
  while (Clock::now() < end) {
    if (std::filesystem::exists(path, error) && std::filesystem::file_size(path, error) > bytes)
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

struct TempDir {
  std::string path = MakeTempDir("engine_run_end_");
  ~TempDir() { std::filesystem::remove_all(path); }
  std::string operator/(const std::string& name) const { return path + "/" + name; }
};

// What an ASCII result file says: its closing line's batch count (-1 when
// it has none) and the observations of variable 0, one per batch.
struct AsciiFile {
  long closingBatches = -1;
  long variableZero = 0;
  explicit AsciiFile(const std::string& text)
  {
    for (const std::string& line : Lines(text)) {
      if (line.rfind("0,", 0) == 0)
        ++variableZero;
      std::smatch m;
      if (std::regex_match(line, m, std::regex("#META_DATA,BATCHES=([0-9]+)")))
        closingBatches = std::stol(m[1]);
    }
  }
};

std::uint32_t U32(const std::string& b, size_t at)
{
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) << 24
         | static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 16
         | static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 8
         | static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3]));
}

// The batch count of a binary file's header, and the observations of
// variable 0 in its complete messages; `whole` tells whether the messages
// fill the file exactly.
struct BinaryFile {
  long headerBatches = -1;
  long variableZero = 0;
  bool whole = true;
  explicit BinaryFile(const std::string& b)
  {
    std::smatch m;
    const std::string header = b.substr(0, 256);
    if (std::regex_search(header, m, std::regex(",BATCHES=([0-9]+),")))
      headerBatches = std::stol(m[1]);
    size_t at = 256;
    while (at + 9 <= b.size()) {
      const std::uint32_t length = U32(b, at);
      if (length < 9 || at + length > b.size())
        break;
      variableZero += U32(b, at + 12);  // the count of the first entry, variable 0
      at += length;
    }
    whole = at == b.size();
  }
};

TEST(WriteFailure, DeviceWithoutSpaceEndsTheRunWithOneErrorLine)
{
  RunResult r = RunProgramIn("engine_run_end_", ENGINE_TEST_SIM, {"-N", "5", "-a", "/dev/full"},
                             "env -u SIMTEST");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err,
            "ERROR: Cannot write the ASCII result file /dev/full: No space left on device\n");
  EXPECT_EQ(r.out.find("GOOD EXIT"), std::string::npos);
}

TEST(WriteFailure, FileSizeLimitStopsTheRunAndTheOtherFilesAreClosed)
{
  // Under a 16 KiB limit, whether the program is started with SIGXFSZ
  // ignored or not, the fastest-growing file fails first; the others are
  // closed with their closing lines.
  struct Case {
    std::vector<std::string> args;
    std::string failing;  // the file named in the error
    bool startIgnoringSigxfsz;
  };
  const std::vector<Case> cases = {
      {{"-n", "1", "-a", "out.txt"}, "ASCII result file out.txt", true},
      {{"-n", "1", "-a", "out.txt"}, "ASCII result file out.txt", false},
      {{"-n", "1", "-a", "out.txt", "-b", "out.bin"}, "binary result file out.bin", true},
      {{"-n", "1", "-a", "out.txt", "-b", "out.bin"}, "binary result file out.bin", false},
      {{"-n", "1", "-a", "out.txt", "-b", "out.bin", "-m", "-l", "4", "-f", "tr"},
       "trace file tr.txt",
       false},
  };
  // With -n 1 every batch is reported at once; with -n 7 the failure
  // comes between reports.
  std::vector<Case> runs;
  for (const char* reportSize : {"1", "7"}) {
    for (Case c : cases) {
      c.args[1] = reportSize;
      runs.push_back(c);
    }
  }
  for (const Case& c : runs) {
    SCOPED_TRACE("-n " + c.args[1]);
    TempDir dir;
    Child child(dir.path, c.args, [&c] {
      rlimit limit{16384, 16384};
      setrlimit(RLIMIT_FSIZE, &limit);
      signal(SIGXFSZ, c.startIgnoringSigxfsz ? SIG_IGN : SIG_DFL);
    });
    ASSERT_TRUE(child.Wait()) << c.failing;
    EXPECT_EQ(child.ExitCode(), 1) << c.failing;
    EXPECT_TRUE(std::regex_match(
        child.Err(), std::regex("ERROR: Cannot write the " + c.failing + ": File too large\n")))
        << child.Err();
    EXPECT_EQ(child.Out().find("GOOD EXIT"), std::string::npos);

    const bool asciiFails = c.failing.rfind("ASCII", 0) == 0;
    const AsciiFile ascii(child.File("out.txt"));
    if (!asciiFails) {
      EXPECT_GT(ascii.closingBatches, 0) << c.failing;
      EXPECT_EQ(ascii.closingBatches, ascii.variableZero)
          << c.failing << ": every batch is in the file";
    }
    if (c.failing.rfind("trace", 0) == 0) {
      const BinaryFile bin(child.File("out.bin"));
      EXPECT_EQ(bin.headerBatches, ascii.closingBatches);
      EXPECT_EQ(bin.variableZero, ascii.closingBatches);
      EXPECT_TRUE(bin.whole);
      EXPECT_TRUE(
          FilesHoldWhatTheyCount(child.File("out.txt"), child.File("out.bin"), kTestVariables));
    }
  }
}

TEST(WriteFailure, FifoWhoseReaderLeavesStopsTheRunAndTheBinaryFileIsClosed)
{
  for (const char* reportSize : {"1", "7"}) {
    SCOPED_TRACE(std::string("-n ") + reportSize);
    TempDir dir;
    const std::string fifo = dir.path + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The reader takes a few lines and leaves while the run goes on.
    std::thread reader([&fifo] {
      const int fd = open(fifo.c_str(), O_RDONLY);
      char buffer[100];
      if (fd >= 0) {
        (void)!read(fd, buffer, sizeof buffer);
        close(fd);
      }
    });
    Child child(dir.path, {"-n", reportSize, "-a", "fifo", "-b", "out.bin"},
                [] { signal(SIGPIPE, SIG_DFL); });
    const bool ended = child.Wait();
    reader.join();
    ASSERT_TRUE(ended);
    EXPECT_EQ(child.ExitCode(), 1);
    EXPECT_EQ(child.Err(), "ERROR: Cannot write the ASCII result file fifo: Broken pipe\n");
    const BinaryFile bin(child.File("out.bin"));
    EXPECT_TRUE(bin.whole);
    EXPECT_GT(bin.headerBatches, 0);
    EXPECT_EQ(bin.variableZero, bin.headerBatches);
    EXPECT_TRUE(BinaryHoldsWhatItCounts(child.File("out.bin"), kTestVariables));
  }
}

TEST(TraceFailure, EndsTheRunAndTheFilesHoldEveryBatchTheyCount)
{
  // A trace that fails between two reports of 7 batches: the batches since
  // the last report are written too, since the closing lines count them.
  // A trace on the standard output is treated as a trace file.
  enum class Target { Limit, FileFifo, StdoutFifo, StdoutFull };
  struct Case {
    const char* label;
    std::vector<std::string> trace;
    Target target;
    std::string err;
  };
  const std::string onStdout = "ERROR: Cannot write the trace on the standard output: ";
  const std::vector<Case> cases = {
      {"file-size limit",
       {"-m", "-l", "4", "-f", "tr"},
       Target::Limit,
       "ERROR: Cannot write the trace file tr.txt: File too large\n"},
      {"FIFO whose reader leaves",
       {"-m", "-l", "4", "-f", "tr"},
       Target::FileFifo,
       "ERROR: Cannot write the trace file tr.txt: Broken pipe\n"},
      {"standard output on a FIFO whose reader leaves",
       {"-m", "-l", "4"},
       Target::StdoutFifo,
       onStdout + "Broken pipe\n"},
      {"text trace on /dev/full",
       {"-m"},
       Target::StdoutFull,
       onStdout + "No space left on device\n"},
      {"XML trace on /dev/full",
       {"-x"},
       Target::StdoutFull,
       onStdout + "No space left on device\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    const std::string fifo = dir / "tr.txt";
    const bool onFifo = c.target == Target::FileFifo || c.target == Target::StdoutFifo;
    std::thread reader;
    if (onFifo) {
      ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
      // The reader takes some of the trace and leaves while the run goes on.
      reader = std::thread([&fifo] {
        const int fd = open(fifo.c_str(), O_RDONLY);
        char buffer[4096];
        if (fd >= 0) {
          // Some batches in: the trace header alone would fail the first.
          ssize_t got = 1;
          for (size_t taken = 0; taken < 65536 && got > 0; taken += static_cast<size_t>(got))
            got = read(fd, buffer, sizeof buffer);
          close(fd);
        }
      });
    }
    std::vector<std::string> args = {"-n", "7", "-a", "out.txt", "-b", "out.bin"};
    args.insert(args.end(), c.trace.begin(), c.trace.end());
    Child child(dir.path, args, [&c, &fifo] {
      signal(SIGPIPE, SIG_DFL);
      if (c.target == Target::Limit) {
        rlimit limit{16384, 16384};
        setrlimit(RLIMIT_FSIZE, &limit);
      }
      if (c.target == Target::StdoutFifo || c.target == Target::StdoutFull) {
        const int fd = open(c.target == Target::StdoutFifo ? fifo.c_str() : "/dev/full", O_WRONLY);
        dup2(fd, 1);
        close(fd);
      }
    });
    const bool ended = child.Wait();
    if (onFifo) {
      // A reader still waiting for a writer is let go.
      const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0)
        close(fd);
      reader.join();
    }
    ASSERT_TRUE(ended);
    EXPECT_EQ(child.ExitCode(), 1);
    EXPECT_EQ(child.Err(), c.err);
    EXPECT_EQ(child.Out().find("GOOD EXIT"), std::string::npos);
    const AsciiFile ascii(child.File("out.txt"));
    if (c.target == Target::StdoutFull) {
      EXPECT_EQ(ascii.closingBatches, 1) << "the trace failed before the first batch ended";
    } else {
      EXPECT_GT(ascii.closingBatches, 7);
      if (c.target == Target::Limit) {
        EXPECT_NE(ascii.closingBatches % 7, 0) << "a partial report was due";
      }
    }
    EXPECT_TRUE(
        FilesHoldWhatTheyCount(child.File("out.txt"), child.File("out.bin"), kTestVariables));
  }
}

TEST(RunError, BatchesCompletedBeforeAnErrorAreWrittenWithTheClosingLines)
{
  // The error comes in the middle of a report of 7 batches; the batches
  // before it are in both files, and the closing lines count them.
  TempDir dir;
  Child child(dir.path, {"-n", "7", "-a", "out.txt", "-b", "out.bin"},
              [] { setenv("ENGINE_TESTMODEL", "late-invalid-delay", 1); });
  ASSERT_TRUE(child.Wait());
  EXPECT_EQ(child.ExitCode(), 1);
  EXPECT_NE(child.Err().find("INVALID_DIST_PARAMS: value is non-positive"), std::string::npos)
      << child.Err();
  const AsciiFile ascii(child.File("out.txt"));
  const BinaryFile bin(child.File("out.bin"));
  ASSERT_GT(ascii.closingBatches, 0);
  EXPECT_NE(ascii.closingBatches % 7, 0) << "a partial report was due";
  EXPECT_EQ(ascii.variableZero, ascii.closingBatches);
  EXPECT_EQ(bin.headerBatches, ascii.closingBatches);
  EXPECT_EQ(bin.variableZero, ascii.closingBatches);
  EXPECT_TRUE(bin.whole);
  EXPECT_TRUE(FilesHoldWhatTheyCount(child.File("out.txt"), child.File("out.bin"), kTestVariables));
}

TEST(WriteFailure, BinaryFileThatCannotSeekIsRefusedAtStartUp)
{
  TempDir dir;
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  for (const std::string& name : {dir / "fifo", std::string("/dev/null")}) {
    RunResult r =
        RunProgramIn("engine_run_end_", ENGINE_TEST_SIM, {"-N", "3", "-b", name}, "env -u SIMTEST");
    EXPECT_EQ(r.code, 1) << name;
    EXPECT_EQ(r.err, "ERROR: The binary result file " + name
                         + " must be a regular file: its header is rewritten after every report\n");
    EXPECT_EQ(r.out.find("Preparing to run"), std::string::npos);
  }
}

TEST(StopSignal, FinishesTheBatchWritesEveryReportAndExitsWith128PlusN)
{
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    TempDir dir;
    Child child(dir.path, {"-n", "7", "-a", "out.txt", "-b", "out.bin", "-m", "-f", "tr"});
    ASSERT_TRUE(GrowsPast(dir / "out.txt", 4096)) << signal;
    kill(child.pid, signal);
    ASSERT_TRUE(child.Wait()) << signal;
    EXPECT_EQ(child.ExitCode(), 128 + signal);

    const AsciiFile ascii(child.File("out.txt"));
    const BinaryFile bin(child.File("out.bin"));
    ASSERT_GT(ascii.closingBatches, 0);
    EXPECT_EQ(child.Err(), "Stopped by signal " + std::to_string(signal) + " after "
                               + std::to_string(ascii.closingBatches) + " replications\n");
    EXPECT_EQ(ascii.variableZero, ascii.closingBatches)
        << "the last, partial report is written too";
    EXPECT_EQ(bin.headerBatches, ascii.closingBatches);
    EXPECT_EQ(bin.variableZero, ascii.closingBatches);
    EXPECT_TRUE(bin.whole) << "no half-written message";
    EXPECT_TRUE(
        FilesHoldWhatTheyCount(child.File("out.txt"), child.File("out.bin"), kTestVariables));
    EXPECT_EQ(child.Out().find("GOOD EXIT"), std::string::npos);
  }
}

// The absolute path of `name` on PATH, or "".
std::string OnPath(const std::string& name)
{
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    const std::string candidate = dir + "/" + name;
    if (!dir.empty() && access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  return "";
}

TEST(StopSignal, RunsBoundedByTimeoutCloseTheirFilesWhole)
{
  // timeout(1) signals the program, then its whole process group: two
  // deliveries within microseconds, one request.  Many short runs at once
  // catch a second delivery that lands after the first was handled.
  const std::string timeout = OnPath("timeout");
  ASSERT_FALSE(timeout.empty()) << "timeout(1) from coreutils";
  constexpr int kRunsPerSignal = 6;
  struct Run {
    int signal;
    TempDir dir;
    std::unique_ptr<ChildProcess> child;
  };
  const std::vector<std::pair<int, std::string>> signals = {
      {SIGINT, "INT"}, {SIGTERM, "TERM"}, {SIGHUP, "HUP"}};
  // On a busy machine the signal may come before a program has set up its
  // handlers, which it does before it makes any file: such a run has
  // nothing to check.  Rounds with a longer bound follow until enough runs
  // have counted.
  int started = 0;
  for (int boundMs = 600; started < kRunsPerSignal && boundMs <= 9600; boundMs *= 2) {
    SCOPED_TRACE("bound " + std::to_string(boundMs) + " ms");
    char bound[16];
    std::snprintf(bound, sizeof bound, "%d.%03d", boundMs / 1000, boundMs % 1000);
    std::vector<std::unique_ptr<Run>> runs;
    for (const auto& [signal, name] : signals) {
      for (int i = 0; i < kRunsPerSignal; ++i) {
        auto run = std::make_unique<Run>();
        run->signal = signal;
        run->child = std::make_unique<ChildProcess>(
            run->dir.path, timeout,
            std::vector<std::string>{"--preserve-status", "-k", "10", "-s", name, bound,
                                     ENGINE_TEST_SIM, "-n", "7", "-a", "out.txt", "-b", "out.bin"});
        runs.push_back(std::move(run));
      }
    }
    for (const auto& run : runs) {
      SCOPED_TRACE("signal " + std::to_string(run->signal));
      ASSERT_TRUE(run->child->Wait(boundMs + 30000));
      if (!std::filesystem::exists(run->dir / "out.txt"))
        continue;
      ++started;
      // timeout(1) exits with 128 + N whether the program did or was killed.
      EXPECT_EQ(run->child->ExitCode(), 128 + run->signal) << run->child->Err();
      const std::string ascii = run->child->File("out.txt");
      const size_t count = ascii.rfind("#META_DATA,BATCHES=");
      const std::string batches = count == std::string::npos ? "" : ascii.substr(count + 19);
      EXPECT_EQ(run->child->Err(), "Stopped by signal " + std::to_string(run->signal) + " after "
                                       + batches.substr(0, batches.find('\n')) + " replications\n")
          << "not killed by the second delivery";
      EXPECT_TRUE(FilesHoldWhatTheyCount(ascii, run->child->File("out.bin"), kTestVariables));
    }
  }
  EXPECT_GE(started, kRunsPerSignal);
}

TEST(StopSignal, RepeatWithinASecondIsTheSameRequest)
{
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    TempDir dir;
    Child child(dir.path, {"-n", "7", "-a", "out.txt", "-b", "out.bin"});
    ASSERT_TRUE(GrowsPast(dir / "out.txt", 4096)) << signal;
    kill(child.pid, signal);
    std::this_thread::sleep_for(std::chrono::microseconds(300));
    kill(child.pid, signal);
    ASSERT_TRUE(child.Wait()) << signal;
    EXPECT_EQ(child.ExitCode(), 128 + signal) << signal;
    EXPECT_EQ(child.Err().rfind("Stopped by signal " + std::to_string(signal) + " after ", 0), 0u)
        << child.Err();
    EXPECT_TRUE(
        FilesHoldWhatTheyCount(child.File("out.txt"), child.File("out.bin"), kTestVariables));
  }
}

TEST(StopSignal, RepeatAfterASecondEndsTheProcessAtOnce)
{
  // Writing to a FIFO nobody reads, the run cannot finish its files.
  TempDir dir;
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  const int reader = open((dir / "fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  Child child(dir.path, {"-n", "7", "-a", "fifo"});
  // Until the pipe is about full (less room than one buffer of the
  // program's stream): the program has been writing, its handlers set up.
  const int nearlyFull = fcntl(reader, F_GETPIPE_SZ) - 16384;
  int queued = 0;
  const auto end = Clock::now() + std::chrono::seconds(20);
  while ((ioctl(reader, FIONREAD, &queued) != 0 || queued < nearlyFull) && Clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_GE(queued, nearlyFull);
  // The rest of the pipe is filled from here, to the last byte (whole
  // pages into free slots, then ever smaller pieces into the last page):
  // whatever the program writes next waits, its closing lines too, however
  // slowly a busy machine has brought it to its next write.
  const int filler = open((dir / "fifo").c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(filler, 0);
  const std::string page(4096, '#');
  for (size_t size = page.size(); size > 0; size /= 2) {
    while (write(filler, page.data(), size) > 0) {
    }
  }
  close(filler);
  kill(child.pid, SIGTERM);
  kill(child.pid, SIGTERM);
  // Well past the second from the first delivery, which a busy machine may
  // make late.
  ASSERT_FALSE(child.Wait(3000))
      << "the first signal waits for the blocked write; the repeat within the second changes nothing: "
      << child.Err();
  kill(child.pid, SIGTERM);
  ASSERT_TRUE(child.Wait(20000)) << "the repeat left the process blocked in its write";
  EXPECT_TRUE(WIFSIGNALED(child.status));
  EXPECT_EQ(WTERMSIG(child.status), SIGTERM);
  close(reader);
}

TEST(StopSignal, SignalIgnoredAtStartStaysIgnored)
{
  // As under nohup: SIGHUP changes nothing, SIGTERM still stops the run.
  TempDir dir;
  Child child(dir.path, {"-n", "7", "-a", "out.txt", "-b", "out.bin"},
              [] { signal(SIGHUP, SIG_IGN); });
  ASSERT_TRUE(GrowsPast(dir / "out.txt", 4096));
  kill(child.pid, SIGHUP);
  EXPECT_FALSE(child.Wait(300));
  kill(child.pid, SIGTERM);
  ASSERT_TRUE(child.Wait());
  EXPECT_EQ(child.ExitCode(), 128 + SIGTERM);
  EXPECT_EQ(child.Err().rfind("Stopped by signal 15 after ", 0), 0u) << child.Err();
  EXPECT_TRUE(FilesHoldWhatTheyCount(child.File("out.txt"), child.File("out.bin"), kTestVariables));
}

TEST(SharedFile, TwoOutputsOfOneRunOnOneFileAreRefusedAndTheFileIsKept)
{
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"-a", "x", "-b", "x"},
       "ERROR: The binary result file x is the same file as the ASCII result file x\n"},
      {{"-a", "x.txt", "-m", "-f", "x"},
       "ERROR: The trace file x.txt is the same file as the ASCII result file x.txt\n"},
      {{"-b", "x.xml", "-x", "-f", "x"},
       "ERROR: The trace file x.xml is the same file as the binary result file x.xml\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    for (const char* name : {"x", "x.txt", "x.xml"}) {
      FILE* f = std::fopen((dir / name).c_str(), "w");
      std::fputs("kept\n", f);
      std::fclose(f);
    }
    std::vector<std::string> args = {"-N", "3"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Child child(dir.path, args);
    ASSERT_TRUE(child.Wait());
    EXPECT_EQ(child.ExitCode(), 1) << c.message;
    EXPECT_EQ(child.Err(), c.message);
    for (const char* name : {"x", "x.txt", "x.xml"})
      EXPECT_EQ(child.File(name), "kept\n") << name;
  }
}

TEST(SharedFile, RefusedRunRemovesOnlyWhatItMadeAndKeepsTheUsersLink)
{
  struct Case {
    bool throughLink;  // -a names link.csv, which leads to tgt.csv
    bool targetExists;
  };
  for (const Case& c :
       {Case{true, false}, Case{true, true}, Case{false, false}, Case{false, true}}) {
    SCOPED_TRACE(std::string(c.throughLink ? "link" : "file")
                 + (c.targetExists ? ", existing" : ", new"));
    TempDir dir;
    std::filesystem::create_directory(dir / "adir");  // refused as the binary file
    if (c.targetExists) {
      FILE* f = std::fopen((dir / "tgt.csv").c_str(), "w");
      std::fputs("kept\n", f);
      std::fclose(f);
    }
    if (c.throughLink) {
      ASSERT_EQ(symlink("tgt.csv", (dir / "link.csv").c_str()), 0);
    }
    Child child(dir.path, {"-N", "1", "-a", c.throughLink ? "link.csv" : "tgt.csv", "-b", "adir"});
    ASSERT_TRUE(child.Wait());
    EXPECT_EQ(child.ExitCode(), 1);
    EXPECT_EQ(
        child.Err(),
        "ERROR: The binary result file adir must be a regular file: its header is rewritten after every report\n");
    struct stat info {};
    if (c.throughLink) {
      ASSERT_EQ(lstat((dir / "link.csv").c_str(), &info), 0) << "the link is kept";
      EXPECT_TRUE(S_ISLNK(info.st_mode));
    }
    if (c.targetExists) {
      EXPECT_EQ(child.File("tgt.csv"), "kept\n");
    } else {
      EXPECT_EQ(lstat((dir / "tgt.csv").c_str(), &info), -1) << "the file made is removed";
    }
  }
}

TEST(SharedFile, SecondRunOnAFileInUseIsRefusedAndLeavesItUntouched)
{
  TempDir dir;
  Child first(dir.path, {"-n", "7", "-a", "r.txt", "-b", "r.bin", "-m", "-f", "tr"});
  ASSERT_TRUE(GrowsPast(dir / "r.txt", 4096));
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"-a", "r.txt"}, "ERROR: The ASCII result file r.txt is being written by another run\n"},
      {{"-b", "r.bin"}, "ERROR: The binary result file r.bin is being written by another run\n"},
      {{"-m", "-f", "tr"}, "ERROR: The trace file tr.txt is being written by another run\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"-N", "3", "-s", "7"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const std::string outDir = MakeTempDir("engine_run_end_out_");
    std::string cmd =
        "cd " + ShellQuote(dir.path) + " && env -u SIMTEST " + ShellQuote(ENGINE_TEST_SIM);
    for (const std::string& a : args)
      cmd += " " + ShellQuote(a);
    cmd += " > " + ShellQuote(outDir + "/out") + " 2> " + ShellQuote(outDir + "/err");
    const int status = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << c.message;
    EXPECT_EQ(ReadFile(outDir + "/err"), c.message);
    std::filesystem::remove_all(outDir);
  }
  kill(first.pid, SIGTERM);
  ASSERT_TRUE(first.Wait());
  EXPECT_EQ(first.ExitCode(), 128 + SIGTERM);
  // The first run's files hold its own batches only, whole.
  const AsciiFile ascii(first.File("r.txt"));
  const BinaryFile bin(first.File("r.bin"));
  ASSERT_GT(ascii.closingBatches, 0);
  EXPECT_EQ(ascii.variableZero, ascii.closingBatches);
  EXPECT_EQ(bin.headerBatches, ascii.closingBatches);
  EXPECT_EQ(bin.variableZero, ascii.closingBatches);
  EXPECT_TRUE(bin.whole);
  EXPECT_EQ(first.File("r.txt").rfind("#ZILVEX_SIM_ASCII_FILE,", 0), 0u);
  EXPECT_TRUE(FilesHoldWhatTheyCount(first.File("r.txt"), first.File("r.bin"), kTestVariables));
}

TEST(TraceRefusal, NeitherTraceFileIsCreatedOrEmptiedWhenOneCannotBe)
{
  TempDir dir;
  std::filesystem::create_directory(dir / "t.xml");  // cannot be opened for writing
  Child fresh(dir.path, {"-N", "1", "-m", "-x", "-f", "t"});
  ASSERT_TRUE(fresh.Wait());
  EXPECT_EQ(fresh.ExitCode(), 1);
  EXPECT_EQ(fresh.Err(), "ERROR: Cannot create the trace file t.xml: Is a directory\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "t.txt")) << "not left behind";

  FILE* f = std::fopen((dir / "t.txt").c_str(), "w");
  std::fputs("earlier trace\n", f);
  std::fclose(f);
  Child existing(dir.path, {"-N", "1", "-m", "-x", "-f", "t"});
  ASSERT_TRUE(existing.Wait());
  EXPECT_EQ(existing.ExitCode(), 1);
  EXPECT_EQ(existing.File("t.txt"), "earlier trace\n") << "not emptied";
}

TEST(StandardStreams, ClosedStandardOutputReachesNoFile)
{
  TempDir dir;
  Child child(dir.path, {"-N", "3", "-a", "out.txt"}, [] { close(1); });
  ASSERT_TRUE(child.Wait());
  EXPECT_EQ(child.ExitCode(), 0) << child.Err();
  const std::string ascii = child.File("out.txt");
  EXPECT_EQ(ascii.rfind("#ZILVEX_SIM_ASCII_FILE,", 0), 0u) << ascii;
  EXPECT_EQ(AsciiFile(ascii).closingBatches, 3);
  EXPECT_EQ(ascii.find("Max Number of Batches"), std::string::npos);
  // The queues' lock files are the first files the program opens.
  for (const char* name : {"mutex1", "mutex2"}) {
    const std::string lock = ZilvexMutex::LockDirectory() + "/" + name;
    std::error_code error;
    if (std::filesystem::exists(lock, error)) {
      EXPECT_EQ(std::filesystem::file_size(lock, error), 0u) << lock;
    }
  }
}

TEST(StartUpRefusal, LeavesExistingFilesUntouchedAndMakesNoNewOnes)
{
  // Three reward variables: the largest -n is (2^31 - 1 - 9 - 21) / 24.
  const std::string tooLarge = std::to_string((2147483647LL - 9 - 21) / 24 + 1);
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"-n", tooLarge}, "ERROR: -n " + tooLarge + " is too large"},
      {{"-t", "0"}, "ERROR: The model has no steady-state reward variable"},
      // Not an address of this machine: no port can be bound.
      {{"-w", "-p", "40000", "-i", "192.0.2.1"},
       "ERROR: No port to listen on for the simulation manager: the run cannot start\n"},
  };
  const std::vector<std::string> outputs = {"keep.csv", "keep.bin", "tr.txt", "tr.xml"};
  for (const Case& c : cases) {
    for (const bool existing : {true, false}) {
      SCOPED_TRACE(c.args[0] + (existing ? ", existing files" : ", new files"));
      TempDir dir;
      if (existing) {
        for (const std::string& name : outputs) {
          FILE* f = std::fopen((dir / name).c_str(), "w");
          std::fputs(("earlier " + name + "\n").c_str(), f);
          std::fclose(f);
        }
      }
      std::vector<std::string> args = {"-N",       "2",  "-a", "keep.csv", "-b",
                                       "keep.bin", "-m", "-x", "-f",       "tr"};
      args.insert(args.end(), c.args.begin(), c.args.end());
      Child child(dir.path, args);
      ASSERT_TRUE(child.Wait());
      EXPECT_EQ(child.ExitCode(), 1);
      EXPECT_NE(child.Err().find(c.message), std::string::npos) << child.Err();
      for (const std::string& name : outputs) {
        if (existing) {
          EXPECT_EQ(child.File(name), "earlier " + name + "\n");
        } else {
          EXPECT_FALSE(std::filesystem::exists(dir / name)) << name;
        }
      }
    }
  }
}

TEST(ReportSize, LargestReportThatFitsOneMessageIsNamed)
{
  // Three reward variables: 9 + 7 x 3 + 8 x 3 x n bytes must fit an int32.
  const long long largest = (2147483647LL - 9 - 21) / 24;
  RunResult refused = RunProgramIn("engine_run_end_", ENGINE_TEST_SIM,
                                   {"-N", "1", "-n", std::to_string(largest + 1), "-a", "out.txt"},
                                   "env -u SIMTEST");
  EXPECT_EQ(refused.code, 1);
  EXPECT_EQ(
      refused.err,
      "ERROR: -n " + std::to_string(largest + 1)
          + " is too large: a report of the 3 reward variables must fit one data message, so this model allows at most -n "
          + std::to_string(largest) + "\n");
  EXPECT_EQ(refused.out.find("Preparing to run"), std::string::npos);

  RunResult accepted =
      RunProgramIn("engine_run_end_", ENGINE_TEST_SIM,
                   {"-N", "2", "-n", std::to_string(largest), "-b", "out.bin"}, "env -u SIMTEST");
  ASSERT_EQ(accepted.code, 0) << accepted.err;
  const BinaryFile bin(accepted.File("out.bin"));
  EXPECT_EQ(bin.variableZero, 2);
  EXPECT_TRUE(bin.whole);
}

}  // namespace
