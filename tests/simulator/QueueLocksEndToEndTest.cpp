// Runs of the test program beside another process that holds the queues'
// lock files and is stopped, and runs under a umask that takes the owner's
// bits away: a run never waits on another process for more than a moment,
// and the lock files never stand in its way.  The lock files are those of
// the test's own TMPDIR (tests/support/TestMain.cpp), which the programs
// inherit; the tests hold them, so they have an executable of their own.

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "simulator/net/ZilvexMutex.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ResultFilesCheck.h"
#include "tests/support/StoppedLockHolder.h"

namespace {

using Clock = std::chrono::steady_clock;

// The test model's reward variables: one state variable at three instants.
constexpr int kTestVariables = 3;

const std::string kGoodExit = "SIMULATOR::MAIN()-GOOD EXIT\n";

struct TempDir {
  std::string path = MakeTempDir("engine_queue_locks_");
  ~TempDir() { std::filesystem::remove_all(path); }
  std::string operator/(const std::string& name) const { return path + "/" + name; }
};

// The queues' lock files of every run that shares this test's TMPDIR, held
// by a stopped process.  Its watchdog lets go long after the runs' bounds
// below: a run that waited on it would fail them, not finish late.
class StoppedRunBeside : public testing::Test {
protected:
  void SetUp() override
  {
    {
      ZilvexMutex makesTheDirectory;
    }
    const std::string dir = ZilvexMutex::LockDirectory();
    holder = std::make_unique<StoppedLockHolder>(
        std::vector<std::string>{dir + "/mutex1", dir + "/mutex2"}, 180000);
    ASSERT_TRUE(holder->Stopped());
    ASSERT_TRUE(LockedElsewhere(dir + "/mutex1"));
  }
  void TearDown() override { holder.reset(); }

  std::unique_ptr<StoppedLockHolder> holder;
};

TEST_F(StoppedRunBeside, AnotherRunFinishes)
{
  TempDir dir;
  ChildProcess run(dir.path, ENGINE_TEST_SIM,
                   {"-N", "40", "-n", "7", "-a", "out.txt", "-b", "out.bin"});
  ASSERT_TRUE(run.Wait(60000)) << "the run waits on the stopped one";
  EXPECT_EQ(run.ExitCode(), 0);
  EXPECT_EQ(run.Err(), kGoodExit);
  EXPECT_EQ(AsciiResults(run.File("out.txt")).batches, 40);
  EXPECT_TRUE(FilesHoldWhatTheyCount(run.File("out.txt"), run.File("out.bin"), kTestVariables));
}

TEST_F(StoppedRunBeside, AnotherRunStopsOnSigterm)
{
  TempDir dir;
  ChildProcess run(dir.path, ENGINE_TEST_SIM, {"-n", "7", "-a", "out.txt", "-b", "out.bin"});
  // Until it has written a few reports.
  const auto written = [&dir] {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(dir / "out.txt", error);
    return !error && size > 4096;
  };
  const Clock::time_point end = Clock::now() + std::chrono::seconds(60);
  while (Clock::now() < end && !written())
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(written()) << "the run waits on the stopped one";
  kill(run.pid, SIGTERM);
  ASSERT_TRUE(run.Wait(60000)) << "SIGTERM is ignored";
  EXPECT_EQ(run.ExitCode(), 128 + SIGTERM);
  EXPECT_EQ(run.Err().rfind("Stopped by signal 15 after ", 0), 0u) << run.Err();
  EXPECT_GT(AsciiResults(run.File("out.txt")).batches, 7);
  EXPECT_TRUE(FilesHoldWhatTheyCount(run.File("out.txt"), run.File("out.bin"), kTestVariables));
}

// A run under umask 0222 leaves lock files that later runs can use.  Root's
// access ignores modes, so a test run by root runs the program as nobody.
// The runs' TMPDIR is their directory, which that user owns: the lock
// directory is made there.
TEST(QueueLocks, RunUnderUmask0222LeavesNothingForLaterRunsToWarnAbout)
{
  uid_t user = getuid();
  if (user == 0) {
    const passwd* nobody = getpwnam("nobody");
    user = nobody != nullptr ? nobody->pw_uid : 65534;
  }
  TempDir dir;
  ASSERT_EQ(chown(dir.path.c_str(), user, user), 0);
  for (const mode_t mask : {0222, 022}) {
    ChildProcess run(dir.path, ENGINE_TEST_SIM, {"-N", "3"}, [&dir, user, mask] {
      if (user != getuid() && (setgid(user) != 0 || setuid(user) != 0))
        _exit(99);
      umask(mask);
      setenv("TMPDIR", dir.path.c_str(), 1);
    });
    ASSERT_TRUE(run.Wait());
    if (run.ExitCode() == 99)
      GTEST_SKIP() << "the test runs as root and cannot become an ordinary user";
    EXPECT_EQ(run.ExitCode(), 0) << "umask " << mask;
    EXPECT_EQ(run.Err(), kGoodExit) << "umask " << mask;
  }
  const std::string locks = dir / ("zilvex-locks-" + std::to_string(user));
  struct stat info {};
  ASSERT_EQ(lstat(locks.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0700u);
  for (const char* name : {"mutex1", "mutex2"}) {
    ASSERT_EQ(lstat((locks + "/" + name).c_str(), &info), 0) << name;
    EXPECT_EQ(info.st_mode & 07777, 0600u) << name;
  }
}

}  // namespace
