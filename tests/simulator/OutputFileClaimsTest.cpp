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
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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

  // What happens each time a claim waits for a FIFO's reader.
  static inline std::function<void()> whileAwaited;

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
    OutputFileClaims::whileReaderAwaited = [](const std::string&) {
      if (whileAwaited)
        whileAwaited();
    };
  }
  void TearDown() override
  {
    OutputFileClaims::beforeLock = nullptr;
    OutputFileClaims::whileLockHeld = nullptr;
    OutputFileClaims::whileReaderAwaited = nullptr;
    OutputFileClaims::makeFilesLocked = true;
    betweenOpenAndLock = nullptr;
    whileHeld = nullptr;
    whileAwaited = nullptr;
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

  // B made x.txt, A opened and locked it before B could, as it can where a
  // new file cannot be made locked.  A is refused (its next output is no
  // regular file) and leaves x.txt, which it did not make; or A runs to its
  // end and writes it.  B locks it once A lets go: refused in turn, B
  // removes only a file that nobody wrote, and running, it empties what A
  // wrote.
  OutputFileClaims::makeFilesLocked = false;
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

// A FIFO removed or replaced while its reader is awaited: nothing is made
// at its name, nor written to what took its place, and the run is refused.
// A new FIFO at the name is the user's again, and its reader gets the
// results.
TEST_F(Claims, FifoThatGoesAwayWhileItsReaderIsAwaitedIsRefusedAndNothingTakesItsPlace)
{
  const std::string fifo = dir + "/fifo";
  const std::string link = dir + "/link";
  enum class Change { Removed, ReplacedByAFile, RemovedBehindALink, ReplacedByANewFifo };
  for (const Change change : {Change::Removed, Change::ReplacedByAFile, Change::RemovedBehindALink,
                              Change::ReplacedByANewFifo}) {
    SCOPED_TRACE(static_cast<int>(change));
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const bool throughLink = change == Change::RemovedBehindALink;
    if (throughLink) {
      ASSERT_EQ(symlink(fifo.c_str(), link.c_str()), 0);
    }
    const std::string name = throughLink ? link : fifo;
    int reader = -1;
    int waits = 0;
    whileAwaited = [&] {
      if (++waits != 1)
        return;
      ASSERT_EQ(unlink(fifo.c_str()), 0);
      if (change == Change::ReplacedByAFile) {
        WriteText(fifo, "someone else's\n");
      } else if (change == Change::ReplacedByANewFifo) {
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      }
    };
    OutputFileClaims claims;
    const std::string mine = dir + "/mine.txt";
    Claim(claims, mine);
    if (change == Change::ReplacedByANewFifo) {
      std::unique_ptr<OutputFile> stream = Claim(claims, name);
      *stream << "to the new one\n";
      stream->flush();
      char text[64] = {};
      EXPECT_EQ(read(reader, text, sizeof(text) - 1), 15);
      EXPECT_STREQ(text, "to the new one\n");
      close(reader);
    } else {
      try {
        Claim(claims, name);
        FAIL() << "claimed what took the FIFO's place";
      } catch (const std::runtime_error& e) {
        EXPECT_EQ(
            std::string(e.what()),
            "ERROR: The ASCII result file " + name
                + " was a FIFO and went away before its reader came: nothing is written in its place");
      }
      EXPECT_FALSE(std::filesystem::exists(mine)) << "a refused run removes what it made";
      if (change == Change::ReplacedByAFile) {
        EXPECT_EQ(ReadFile(fifo), "someone else's\n");
      } else {
        EXPECT_FALSE(std::filesystem::exists(fifo)) << "nothing is made at its name";
      }
    }
    EXPECT_EQ(waits, 1) << "waited once, then looked again";
    claims.Release();
    std::filesystem::remove(fifo);
    std::filesystem::remove(link);
    std::filesystem::remove(mine);
  }
}

// A detach's new file: another run that opens it before its lock finds it
// held where a new file is made locked; elsewhere it may write it whole
// first, and the detach then leaves that run's results alone.
TEST_F(Claims, NewFileForADetachIsNeverWrittenOverAnotherRunsResults)
{
  struct Case {
    bool madeLocked;
    bool otherRuns;
    bool detachWrites;  // else the detach gets no file and the other's results stay
  };
  for (const Case c : {Case{true, true, true}, Case{true, false, true}, Case{false, true, false},
                       Case{false, false, true}}) {
    SCOPED_TRACE(std::string(c.madeLocked ? "made locked" : "made, then locked")
                 + (c.otherRuns ? ", the other run writes" : ", the other run is refused"));
    OutputFileClaims::makeFilesLocked = c.madeLocked;
    bool otherDone = false;
    std::string otherError;
    betweenOpenAndLock = [&] {
      if (std::exchange(otherDone, true))
        return;
      OutputFileClaims other;
      try {
        std::unique_ptr<OutputFile> stream = Claim(other, x);
        if (c.otherRuns) {
          other.Empty();
          other.Keep();
          *stream << "the other run's results\n";
          stream->flush();
        } else {
          other.Claim("binary result file", "/dev/null", true, "-b results.bin");
        }
      } catch (const std::runtime_error& e) {
        otherError = e.what();
      }
    };
    OutputFileClaims running;
    std::unique_ptr<OutputFile> detach = running.ClaimNew("binary result file", x);
    betweenOpenAndLock = nullptr;
    if (c.madeLocked) {
      EXPECT_EQ(otherError,
                "ERROR: The ASCII result file " + x + " is being written by another run");
    }
    if (c.detachWrites) {
      ASSERT_NE(detach, nullptr);
      *detach << "detached\n";
      detach->flush();
      EXPECT_EQ(ReadFile(x), "detached\n");
    } else {
      EXPECT_EQ(detach, nullptr);
      EXPECT_EQ(errno, EEXIST);
      EXPECT_EQ(ReadFile(x), "the other run's results\n");
    }
    detach.reset();
    running.Release();
    std::filesystem::remove(x);
  }
}

// Two runs name one new file.  M makes it; O names it once it is there.
// Their steps (O's open, the lock of each, and the end of each: it runs and
// writes the file, or it is refused) are taken in every order the runs
// allow, one run per thread, each step at its turn.  A run whose lock finds
// the file held waits until the other ends; should its own end come first,
// its wait runs out and it is refused as "being written by another run".
class ClaimRace {
public:
  enum class Route { MadeLocked, MadeThenLocked, ThroughALink };
  enum class End { Pending, Ran, Refused, Busy };

  struct Run {
    char id = 'M';
    std::string name;
    bool runs = true;  // its end: runs and writes, or is refused
    int openStep = 0, lockStep = 0, endStep = 0;
    bool opened = false, lockDone = false;
    End end = End::Pending;
    std::string error;
  };

  ClaimRace(const std::string& order, Route route, bool mRuns, bool oRuns, const std::string& dir,
            const std::string& file)
  {
    m.id = 'M';
    o.id = 'O';
    m.runs = mRuns;
    o.runs = oRuns;
    // Through a link, M names a link that leads to the file and O names the
    // file itself.
    m.name = route == Route::ThroughALink ? dir + "/link" : file;
    o.name = file;
    for (size_t i = 0; i < order.size(); i += 2) {
      Run& run = order[i] == 'M' ? m : o;
      const int step = static_cast<int>(i / 2);
      (order[i + 1] == 'o'   ? run.openStep
       : order[i + 1] == 'l' ? run.lockStep
                             : run.endStep) = step;
    }
  }

  // Runs both; true when every step came in its turn.
  bool Play()
  {
    std::thread mThread([this] { Play(m); });
    std::thread oThread([this] { Play(o); });
    mThread.join();
    oThread.join();
    return !stalled;
  }

  // The claims' test hooks, for the run of the calling thread.
  static void BeforeLock()
  {
    if (current != nullptr)
      race->ReachesItsLock(*current);
  }
  static void WhileHeld()
  {
    if (current != nullptr)
      race->WaitsForTheOther(*current);
  }

  Run m, o;
  std::vector<std::string> written;  // the texts, in the order written

private:
  static inline thread_local Run* current = nullptr;
  static inline ClaimRace* race = nullptr;

  Run& Other(const Run& run) { return &run == &m ? o : m; }

  void AwaitTurn(int step)
  {
    std::unique_lock<std::mutex> lock(mutex);
    if (!turn.wait_for(lock, std::chrono::seconds(60), [&] { return next >= step; }))
      stalled = true;
  }
  void Done(int step)
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (next == step)
      next = step + 1;
    turn.notify_all();
  }

  void ReachesItsLock(Run& run)
  {
    if (std::exchange(run.opened, true))
      return;  // claimed afresh: its open and lock have had their turns
    Done(run.openStep);
    AwaitTurn(run.lockStep);
  }

  void WaitsForTheOther(Run& run)
  {
    if (!std::exchange(run.lockDone, true))
      Done(run.lockStep);
    const int otherEnd = Other(run).endStep;
    std::unique_lock<std::mutex> lock(mutex);
    if (!turn.wait_for(lock, std::chrono::seconds(60),
                       [&] { return next > otherEnd || next >= run.endStep; }))
      stalled = true;
  }

  void Play(Run& run)
  {
    race = this;
    current = &run;
    AwaitTurn(run.openStep);
    OutputFileClaims claims;
    std::unique_ptr<OutputFile> stream;
    try {
      stream = claims.Stream(claims.Claim("ASCII result file", run.name, false, "-a results.txt"));
    } catch (const std::runtime_error& e) {
      run.end = End::Busy;
      run.error = e.what();
    }
    if (!std::exchange(run.lockDone, true))
      Done(run.lockStep);
    AwaitTurn(run.endStep);
    if (run.end == End::Pending && run.runs) {
      claims.Empty();
      claims.Keep();
      {
        std::lock_guard<std::mutex> lock(mutex);
        // A second writer writes less: written over unemptied, the first
        // one's text would show through.
        written.push_back(written.empty() ? std::string(1, run.id) + "'s results, the longer ones\n"
                                          : std::string(1, run.id) + "'s\n");
        *stream << written.back();
      }
      stream->flush();
      stream.reset();
      claims.Release();
      run.end = End::Ran;
    } else if (run.end == End::Pending) {
      try {
        claims.Claim("binary result file", "/dev/null", true, "-b results.bin");
      } catch (const std::runtime_error&) {
        run.end = End::Refused;
      }
      stream.reset();
    }
    current = nullptr;
    Done(run.endStep);
  }

  std::mutex mutex;
  std::condition_variable turn;
  int next = 0;
  bool stalled = false;
};

std::ostream& operator<<(std::ostream& out, ClaimRace::End end)
{
  static const char* const names[] = {"pending", "ran", "refused", "refused as busy"};
  return out << names[static_cast<int>(end)];
}

// What each order must end in, told step by step: the file is one run's
// whole results or absent, a run that made the file removes it when refused
// only while nobody has written it, and a run that finds it held waits.
struct RaceOutcome {
  bool exists = false;
  std::string text;
  ClaimRace::End mEnd = ClaimRace::End::Pending, oEnd = ClaimRace::End::Pending;
};

RaceOutcome Expected(const std::string& order, ClaimRace::Route route, bool mRuns, bool oRuns)
{
  using End = ClaimRace::End;
  RaceOutcome out;
  char holder = 0, madeBy = 0, waiting = 0;
  bool written = false;
  int writes = 0;
  auto take = [&](char run) {
    holder = run;
    if (madeBy == run && written)
      madeBy = 0;
  };
  for (size_t i = 0; i < order.size(); i += 2) {
    const char run = order[i];
    const char other = run == 'M' ? 'O' : 'M';
    End& end = run == 'M' ? out.mEnd : out.oEnd;
    switch (order[i + 1]) {
    case 'o':
      if (!out.exists) {  // made here
        out = {true, "", out.mEnd, out.oEnd};
        madeBy = run;
        written = false;
        if (route != ClaimRace::Route::MadeThenLocked
            && !(route == ClaimRace::Route::ThroughALink && run == 'M'))
          holder = run;
      }
      break;
    case 'l':
      if (!out.exists) {  // removed since it was opened: made afresh
        out.exists = true;
        madeBy = run;
        written = false;
      }
      if (holder == 0)
        take(run);
      else if (holder != run)
        waiting = run;
      break;
    case 'e':
      if (waiting == run) {  // its wait ran out: the file is left to the other
        end = End::Busy;
        waiting = 0;
        if (madeBy == run)
          madeBy = 0;
        break;
      }
      if (run == 'M' ? mRuns : oRuns) {
        out.text = std::string(1, run) + (writes++ == 0 ? "'s results, the longer ones\n" : "'s\n");
        written = true;
        madeBy = 0;
        end = End::Ran;
      } else {
        if (madeBy == run) {
          out.exists = false;
          out.text.clear();
          madeBy = 0;
        }
        end = End::Refused;
      }
      holder = 0;
      if (waiting == other) {
        waiting = 0;
        if (!out.exists) {  // removed: the other makes it afresh
          out.exists = true;
          madeBy = other;
          written = false;
        }
        take(other);
      }
      break;
    }
  }
  return out;
}

const char* RouteName(ClaimRace::Route route)
{
  switch (route) {
  case ClaimRace::Route::MadeLocked:
    return "made locked";
  case ClaimRace::Route::MadeThenLocked:
    return "made, then locked";
  default:
    return "made through a link, then locked";
  }
}

class ClaimOrders : public Claims, public testing::WithParamInterface<ClaimRace::Route> {};

TEST_P(ClaimOrders, TwoRunsOnOneNewFileLoseMixAndLeaveNothingInAnyOrderOfTheirSteps)
{
  const ClaimRace::Route route = GetParam();
  OutputFileClaims::makeFilesLocked = route != ClaimRace::Route::MadeThenLocked;
  betweenOpenAndLock = ClaimRace::BeforeLock;
  whileHeld = ClaimRace::WhileHeld;
  // After M's making: M's lock and end, and O's open, lock and end, in
  // every order.
  std::string steps = "MMOOO";
  int cases = 0;
  do {
    std::string order = "Mo";
    int mSeen = 0, oSeen = 0;
    for (const char run : steps)
      order += std::string(1, run) + (run == 'M' ? "le"[mSeen++] : "ole"[oSeen++]);
    for (const bool mRuns : {true, false}) {
      for (const bool oRuns : {true, false}) {
        const std::string label = order + ", " + RouteName(route) + ", M "
                                  + (mRuns ? "runs" : "is refused") + ", O "
                                  + (oRuns ? "runs" : "is refused");
        SCOPED_TRACE(label);
        ++cases;
        if (route == ClaimRace::Route::ThroughALink) {
          ASSERT_EQ(symlink(x.c_str(), (dir + "/link").c_str()), 0);
        }
        ClaimRace race(order, route, mRuns, oRuns, dir, x);
        ASSERT_TRUE(race.Play()) << "a step did not come in its turn";
        const RaceOutcome expected = Expected(order, route, mRuns, oRuns);
        EXPECT_EQ(race.m.end, expected.mEnd) << race.m.error;
        EXPECT_EQ(race.o.end, expected.oEnd) << race.o.error;
        for (const ClaimRace::Run* run : {&race.m, &race.o}) {
          if (run->end == ClaimRace::End::Busy) {
            EXPECT_EQ(run->error, "ERROR: The ASCII result file " + run->name
                                      + " is being written by another run");
          }
        }
        // Whatever the order: the last results written are there whole,
        // and with none written no file is left, but where a run that
        // made the file unlocked found it held and gave it up: the other,
        // refused later, leaves it empty.
        const bool exists = std::filesystem::exists(x);
        EXPECT_EQ(exists, expected.exists);
        if (!race.written.empty()) {
          EXPECT_EQ(ReadFile(x), race.written.back());
        } else if (exists) {
          EXPECT_TRUE(route != ClaimRace::Route::MadeLocked && race.m.end == ClaimRace::End::Busy
                      && ReadFile(x).empty());
        }
        if (exists) {
          EXPECT_EQ(ReadFile(x), expected.text);
        }
        std::filesystem::remove(x);
        std::filesystem::remove(dir + "/link");
        EXPECT_TRUE(std::filesystem::is_empty(dir)) << "nothing else is left";
      }
    }
  } while (std::next_permutation(steps.begin(), steps.end()));
  EXPECT_EQ(cases, 10 * 4);
}

void PrintTo(ClaimRace::Route route, std::ostream* out)
{
  *out << RouteName(route);
}

std::string RouteTestName(const testing::TestParamInfo<ClaimRace::Route>& info)
{
  const char* const names[] = {"MadeLocked", "MadeThenLocked", "ThroughALink"};
  return names[static_cast<int>(info.param)];
}

// Where a new file is made locked, where the file system makes it first and
// locks it then, and where a symbolic link of the user's leads to it.
INSTANTIATE_TEST_SUITE_P(Routes, ClaimOrders,
                         testing::Values(ClaimRace::Route::MadeLocked,
                                         ClaimRace::Route::MadeThenLocked,
                                         ClaimRace::Route::ThroughALink),
                         RouteTestName);

}  // namespace
