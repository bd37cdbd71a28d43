// Claims of output files: nothing is emptied before Empty, the streams
// write through the claimed descriptors, a file that another run removes
// between the open and the lock is claimed afresh, one that another run
// holds on its way to a refusal is had once it lets go, and a stop signal
// ends the waits for a FIFO's reader and for a lock.

#include "simulator/OutputFileClaims.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

#include "simulator/StopSignals.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TestText.h"

namespace {

void WriteText(const std::string& path, const std::string& text)
{
  FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs(text.c_str(), f);
  std::fclose(f);
}

// Whether a run could lock the file `path` leads to now.
bool Lockable(const std::string& path)
{
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  const bool free = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
  if (fd >= 0)
    close(fd);
  return free;
}

class Claims : public testing::Test {
protected:
  // What happens between a claim's open and its lock.
  static inline std::function<void()> betweenOpenAndLock;

  // What happens each time a claim finds the lock held.
  static inline std::function<void()> whileHeld;

  void SetUp() override
  {
    OutputFileClaims::beforeLock = [](const std::string&) {
      if (betweenOpenAndLock)
        betweenOpenAndLock();
    };
    OutputFileClaims::whileLockHeld = [](const std::string&) {
      if (whileHeld)
        whileHeld();
    };
  }
  void TearDown() override
  {
    OutputFileClaims::beforeLock = nullptr;
    OutputFileClaims::whileLockHeld = nullptr;
    betweenOpenAndLock = nullptr;
    whileHeld = nullptr;
    StopSignals::Clear();
    std::filesystem::remove_all(dir);
  }

  std::unique_ptr<OutputFile> Claim(OutputFileClaims& claims, const std::string& name)
  {
    return claims.Stream(claims.Claim("ASCII result file", name, false, "-a results.txt"));
  }

  std::string dir = MakeTempDir("engine_claims_");
  std::string x = dir + "/x.txt";
};

TEST_F(Claims, FileRemovedByTheRunThatMadeItIsClaimedAfresh)
{
  // Run A made x.txt and is refused: it removes the file, then lets it go,
  // holding the lock all the while.  B opened x.txt just before.
  for (const bool aLetGo : {true, false}) {
    SCOPED_TRACE(aLetGo ? "A has let go before B locks" : "A still holds the removed file");
    OutputFileClaims runA;
    std::unique_ptr<OutputFile> streamA = Claim(runA, x);
    bool done = false;  // B's second open finds the name free
    betweenOpenAndLock = [&] {
      if (std::exchange(done, true))
        return;
      if (aLetGo) {
        runA.Release();
        streamA.reset();
      } else {
        ASSERT_EQ(unlink(x.c_str()), 0);
      }
    };
    OutputFileClaims runB;
    std::unique_ptr<OutputFile> streamB = Claim(runB, x);
    betweenOpenAndLock = nullptr;
    runA.Release();
    streamA.reset();
    runB.Keep();
    *streamB << "B's results\n";
    streamB->flush();
    EXPECT_EQ(ReadFile(x), "B's results\n") << "B writes the file the name leads to";
    EXPECT_FALSE(Lockable(x)) << "and holds its lock";
    streamB.reset();
    runB.Release();
    EXPECT_EQ(ReadFile(x), "B's results\n");
    std::filesystem::remove(x);
  }
}

TEST_F(Claims, NameReplacedAtEveryOpenIsGivenUp)
{
  WriteText(x, "first\n");
  int replacements = 0;
  betweenOpenAndLock = [&] {
    ++replacements;
    ASSERT_EQ(unlink(x.c_str()), 0);
    WriteText(x, "replaced\n");
  };
  OutputFileClaims claims;
  try {
    Claim(claims, x);
    FAIL() << "claimed a file that no name leads to";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "ERROR: Cannot claim the ASCII result file " + x
                                         + ": it was removed or replaced every time it was opened");
  }
  EXPECT_EQ(replacements, 8);
  EXPECT_EQ(ReadFile(x), "replaced\n");
}

TEST_F(Claims, ExistingFileIsEmptiedOnlyByEmptyAndWrittenThroughItsClaim)
{
  WriteText(x, "earlier results\n");
  OutputFileClaims claims;
  std::unique_ptr<OutputFile> stream = Claim(claims, x);
  EXPECT_EQ(ReadFile(x), "earlier results\n");
  // The name now leads to another file; the claimed one keeps a name of its
  // own to be read by.
  ASSERT_EQ(link(x.c_str(), (dir + "/claimed").c_str()), 0);
  WriteText(dir + "/other", "other\n");
  ASSERT_EQ(rename((dir + "/other").c_str(), x.c_str()), 0);
  claims.Empty();
  *stream << "new\n";
  stream->flush();
  EXPECT_EQ(ReadFile(dir + "/claimed"), "new\n");
  EXPECT_EQ(ReadFile(x), "other\n");
}

TEST_F(Claims, FifoIsWrittenThroughTheDescriptorThatWasChecked)
{
  const std::string fifo = dir + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  OutputFileClaims claims;
  std::unique_ptr<OutputFile> stream = Claim(claims, fifo);
  claims.Empty();
  *stream << "through the fifo\n";
  stream->flush();
  char text[64] = {};
  EXPECT_EQ(read(reader, text, sizeof(text) - 1), 17);
  EXPECT_STREQ(text, "through the fifo\n");
  close(reader);
}

// Two runs start on one new file; run A is refused for a reason of its own
// while run B waits for the lock A holds: B gets the file and runs.
TEST_F(Claims, FileHeldByARunOnItsWayToARefusalIsHadOnceItLetsGo)
{
  // A made x.txt; B opened it and finds it locked.  A's next output is the
  // same file: A is refused, removes x.txt and lets go.
  {
    OutputFileClaims runA;
    std::unique_ptr<OutputFile> streamA = Claim(runA, x);
    int waits = 0;
    whileHeld = [&] {
      if (++waits > 1)
        return;
      EXPECT_THROW(runA.Claim("binary result file", x, true, "-b results.bin"), std::runtime_error);
      streamA.reset();
    };
    OutputFileClaims runB;
    std::unique_ptr<OutputFile> streamB = Claim(runB, x);
    whileHeld = nullptr;
    EXPECT_EQ(waits, 1);
    runB.Keep();
    *streamB << "B's results\n";
    streamB->flush();
    EXPECT_EQ(ReadFile(x), "B's results\n") << "B made x.txt afresh and writes it";
    EXPECT_FALSE(Lockable(x));
  }
  std::filesystem::remove(x);

  // B made x.txt, A opened and locked it before B could.  A is refused
  // (its next output is no regular file) and leaves x.txt, which it did
  // not make; or A runs to its end and writes it.  B locks it once A lets
  // go: refused in turn, B removes only a file that nobody wrote, and
  // running, it empties what A wrote.
  for (const bool aWrites : {false, true}) {
    for (const bool bRuns : {true, false}) {
      SCOPED_TRACE(std::string(aWrites ? "A writes x.txt" : "A is refused") + ", "
                   + (bRuns ? "B runs" : "B is refused too"));
      OutputFileClaims runA;
      std::unique_ptr<OutputFile> streamA;
      bool aOpened = false;
      bool aLetGo = false;
      betweenOpenAndLock = [&] {
        if (!std::exchange(aOpened, true))
          streamA = Claim(runA, x);
      };
      whileHeld = [&] {
        if (std::exchange(aLetGo, true))
          return;
        if (aWrites) {
          runA.Empty();
          runA.Keep();
          *streamA << "A's results, longer than B's\n";
          streamA->flush();
          runA.Release();
        } else {
          EXPECT_THROW(runA.Claim("binary result file", "/dev/null", true, "-b results.bin"),
                       std::runtime_error);
        }
        streamA.reset();
      };
      OutputFileClaims runB;
      std::unique_ptr<OutputFile> streamB = Claim(runB, x);
      EXPECT_TRUE(aLetGo) << "B found the lock held";
      EXPECT_FALSE(Lockable(x)) << "B holds it";
      if (bRuns) {
        runB.Empty();
        runB.Keep();
        *streamB << "B's results\n";
        streamB->flush();
      }
      streamB.reset();
      runB.Release();
      if (bRuns)
        EXPECT_EQ(ReadFile(x), "B's results\n");
      else if (aWrites)
        EXPECT_EQ(ReadFile(x), "A's results, longer than B's\n");
      else
        EXPECT_FALSE(std::filesystem::exists(x)) << "no file is left that neither run wanted";
      std::filesystem::remove(x);
    }
  }
}

// Stop signals reach this process's handlers as they reach a run's.
void AskToStop()
{
  StopSignals::Install();
  raise(SIGTERM);
  ASSERT_EQ(StopSignals::Received(), SIGTERM);
}

// A file that another run writes: the wait for it ends in a refusal, or in
// a stop signal that comes meanwhile, and the file is left as it is.
TEST_F(Claims, FileThatAnotherRunWritesIsLeftAsItIsAfterAShortWaitOrAStop)
{
  OutputFileClaims writer;
  std::unique_ptr<OutputFile> stream = Claim(writer, x);
  writer.Keep();
  *stream << "the writer's results\n";
  stream->flush();
  for (const bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "a stop signal comes" : "the other run goes on writing");
    int waits = 0;
    whileHeld = [&] {
      ++waits;
      if (stop)
        AskToStop();
    };
    OutputFileClaims second;
    const std::string mine = dir + "/mine.txt";
    Claim(second, mine);
    try {
      Claim(second, x);
      FAIL() << "claimed a file that another run writes";
    } catch (const StoppedAtStartUp& stopped) {
      EXPECT_TRUE(stop);
      EXPECT_EQ(stopped.signal, SIGTERM);
      EXPECT_EQ(std::string(stopped.what()), "Stopped by signal 15 after 0 replications");
    } catch (const std::runtime_error& e) {
      EXPECT_FALSE(stop);
      EXPECT_EQ(std::string(e.what()),
                "ERROR: The ASCII result file " + x + " is being written by another run");
      EXPECT_GT(waits, 1) << "tried again before refusing";
    }
    EXPECT_EQ(ReadFile(x), "the writer's results\n");
    EXPECT_FALSE(std::filesystem::exists(mine)) << "the refused run removes what it made";
  }
}

TEST_F(Claims, FifoWaitsForItsReaderAndAStopSignalEndsTheWait)
{
  const std::string fifo = dir + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A reader that comes later is waited for.
  int reader = -1;
  std::thread comes([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  });
  {
    OutputFileClaims claims;
    std::unique_ptr<OutputFile> stream = Claim(claims, fifo);
    comes.join();
    ASSERT_GE(reader, 0);
    *stream << "read at last\n";
    stream->flush();
    char text[64] = {};
    EXPECT_EQ(read(reader, text, sizeof(text) - 1), 13);
    EXPECT_STREQ(text, "read at last\n");
    close(reader);
  }

  // None comes: a stop signal ends the wait.  Should it not, a reader comes
  // after a long while, and the claim succeeds where it must not.
  std::thread stopper([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    AskToStop();
  });
  std::mutex mutex;
  std::condition_variable returned;
  bool done = false;
  int late = -1;
  std::thread rescue([&] {
    std::unique_lock<std::mutex> lock(mutex);
    if (!returned.wait_for(lock, std::chrono::seconds(20), [&] { return done; }))
      late = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  });
  OutputFileClaims stopped;
  const std::string mine = dir + "/mine.txt";
  Claim(stopped, mine);
  EXPECT_THROW(Claim(stopped, fifo), StoppedAtStartUp);
  {
    std::lock_guard<std::mutex> lock(mutex);
    done = true;
  }
  returned.notify_all();
  rescue.join();
  stopper.join();
  EXPECT_EQ(late, -1) << "the claim waited for the reader after the stop";
  if (late >= 0)
    close(late);
  EXPECT_FALSE(std::filesystem::exists(mine));
}

}  // namespace
