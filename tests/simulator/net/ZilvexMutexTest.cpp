#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "simulator/StopSignals.h"
#include "simulator/net/ZilvexCond.h"
#include "simulator/net/ZilvexMutex.h"
#include "simulator/net/ZilvexThread.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/StoppedLockHolder.h"

namespace {

TEST(ZilvexMutex, NamesFollowTheProcessCount)
{
  const int before = ZilvexMutex::_globalID;
  ZilvexMutex a, b, c;
  EXPECT_EQ(std::string(c.GetName()), "mutex" + std::to_string(before + 3));
  EXPECT_EQ(std::string(a.GetName()), "mutex" + std::to_string(before + 1));
}

TEST(ZilvexMutex, LockDirectoryIsPrivate)
{
  ZilvexMutex m;
  struct stat info {};
  ASSERT_EQ(lstat(ZilvexMutex::LockDirectory().c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(info.st_uid, getuid());
  EXPECT_GE(m.handle, 0);
}

// The lock directory is under TMPDIR when that is an absolute path, as
// for other tools; the test setting comes first.
TEST(ZilvexMutex, LockDirectoryFollowsAnAbsoluteTmpdir)
{
  struct RestoresTmpdir {
    const char* was = std::getenv("TMPDIR");
    const std::string value = was != nullptr ? was : "";
    ~RestoresTmpdir()
    {
      if (was != nullptr)
        setenv("TMPDIR", value.c_str(), 1);
      else
        unsetenv("TMPDIR");
    }
  } restores;
  const std::string locks = "/zilvex-locks-" + std::to_string(getuid());
  struct Case {
    const char* tmpdir;  // nullptr: unset
    std::string dir;
  };
  const Case cases[] = {
      {"/var/tmp/a", "/var/tmp/a" + locks},
      {"/var/tmp/a//", "/var/tmp/a" + locks},
      {"/", locks},
      {nullptr, "/tmp" + locks},
      {"", "/tmp" + locks},
      {"relative/dir", "/tmp" + locks},
      {"./", "/tmp" + locks},
  };
  for (const Case& c : cases) {
    if (c.tmpdir != nullptr)
      setenv("TMPDIR", c.tmpdir, 1);
    else
      unsetenv("TMPDIR");
    EXPECT_EQ(ZilvexMutex::LockDirectory(), c.dir) << (c.tmpdir ? c.tmpdir : "unset");
  }
  setenv("TMPDIR", "/var/tmp/a", 1);
  ZilvexMutex::SetLockDirectory("/chosen/locks");
  EXPECT_EQ(ZilvexMutex::LockDirectory(), "/chosen/locks");
  ZilvexMutex::SetLockDirectory("");
}

// Two processes that make their mutexes in the same order share them; a
// process that dies holding one releases it.
TEST(ZilvexMutex, SharedAcrossProcessesAndReleasedByADyingHolder)
{
  ZilvexMutex m;
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  if (child == 0) {
    // Same name as the parent's mutex: the child inherits the counter.
    --ZilvexMutex::_globalID;
    ZilvexMutex same;
    same.Get();
    char c = 1;
    (void)!write(ready[1], &c, 1);
    usleep(200000);
    _exit(0);  // dies holding the lock
  }
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  m.waitMs = 10000;  // longer than the child holds it
  const auto start = std::chrono::steady_clock::now();
  m.Get();  // blocks until the child is gone
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
  m.Release();
  waitpid(child, nullptr, 0);
}

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Mutexes whose lock files are in a directory of the test's own: a holder
// the test stops then stalls no other program of the user.
class ZilvexMutexLocks : public testing::Test {
protected:
  void SetUp() override
  {
    base = MakeTempDir("zilvex_locks_");
    ZilvexMutex::SetLockDirectory(Locks());
  }
  void TearDown() override
  {
    ZilvexMutex::SetLockDirectory("");
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(base, error))
      chmod(entry.path().c_str(), 0700);  // a case may leave one unreadable
    std::filesystem::remove_all(base, error);
  }
  std::string Locks(const std::string& sub = "locks") const { return base + "/" + sub; }
  // The name the next mutex made will bear.
  static std::string NextName() { return "mutex" + std::to_string(ZilvexMutex::_globalID + 1); }

  std::string base;
};

mode_t Mode(const std::string& path)
{
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 07777;
}

TEST_F(ZilvexMutexLocks, StoppedHolderDelaysOneGetForItsWaitOnlyAndThreadsStayExclusive)
{
  const std::string file = Locks() + "/" + NextName();
  ZilvexMutex m;
  ASSERT_GE(m.handle, 0);
  StoppedLockHolder holder({file});
  ASSERT_TRUE(holder.Stopped());
  ASSERT_TRUE(LockedElsewhere(file));

  m.waitMs = 200;
  Clock::time_point start = Clock::now();
  m.Get();
  const Clock::duration waited = Clock::now() - start;
  EXPECT_GE(waited, milliseconds(200));
  EXPECT_LT(waited, milliseconds(5000));

  // Under this process's own lock alone, threads still exclude each other.
  std::atomic<bool> entered{false};
  std::thread other([&] {
    m.Get();
    entered = true;
    m.Release();
  });
  std::this_thread::sleep_for(milliseconds(50));
  EXPECT_FALSE(entered);
  m.Release();
  other.join();
  EXPECT_TRUE(entered);

  // It waited in vain once: while the holder stays stopped, no Get waits,
  // however long a wait could be.
  m.waitMs = 4000;
  start = Clock::now();
  for (int i = 0; i < 5; ++i) {
    m.Get();
    m.Release();
  }
  EXPECT_LT(Clock::now() - start, milliseconds(2000));

  // Once the holder has let go, the lock file is shared again.
  ASSERT_TRUE(holder.ResumeAndEnd());
  m.Get();
  EXPECT_TRUE(LockedElsewhere(file));
  m.Release();
  EXPECT_FALSE(LockedElsewhere(file));
}

TEST_F(ZilvexMutexLocks, StopSignalEndsTheWaitForAStoppedHolder)
{
  const std::string name = NextName();
  ZilvexMutex made;  // makes the directory and the lock file
  // Held far longer than the wait below may take.
  StoppedLockHolder holder({Locks() + "/" + name}, 60000);
  ASSERT_TRUE(holder.Stopped());

  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t waiter = fork();
  if (waiter == 0) {
    std::signal(SIGTERM, SIG_DFL);  // a runner in the background may ignore it
    StopSignals::Install();
    --ZilvexMutex::_globalID;  // the same name as `made`
    ZilvexMutex same;
    same.waitMs = 60000;
    const char c = 1;
    (void)!write(ready[1], &c, 1);
    same.Get();  // waits until the signal comes
    same.Release();
    _exit(StopSignals::Received() == SIGTERM ? 0 : 2);
  }
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  close(ready[0]);
  close(ready[1]);
  std::this_thread::sleep_for(milliseconds(100));
  kill(waiter, SIGTERM);
  int status = -1;
  const Clock::time_point end = Clock::now() + milliseconds(20000);
  while (waitpid(waiter, &status, WNOHANG) != waiter && Clock::now() < end)
    std::this_thread::sleep_for(milliseconds(5));
  if (!WIFEXITED(status)) {
    kill(waiter, SIGKILL);
    waitpid(waiter, nullptr, 0);
    FAIL() << "the wait went on after SIGTERM";
  }
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The user the lock-file modes are tried as: root's access ignores modes,
// so a test run by root tries them as nobody.
uid_t OrdinaryUser()
{
  if (getuid() != 0)
    return getuid();
  const passwd* nobody = getpwnam("nobody");
  return nobody != nullptr ? nobody->pw_uid : 65534;
}

// What making one mutex does in a child process run as `user` with the
// umask `mask`: what it prints, and whether it gets its lock file.
struct Made {
  bool ok = false;  // the lock file is open, and locked while held
  std::string err;
};

Made MakeMutexAs(uid_t user, mode_t mask)
{
  int out[2];
  if (pipe(out) != 0)
    return {};
  const pid_t child = fork();
  if (child == 0) {
    close(out[0]);
    dup2(out[1], 2);
    if (user != getuid() && (setgroups(0, nullptr) != 0 || setgid(user) != 0 || setuid(user) != 0))
      _exit(4);
    umask(mask);
    ZilvexMutex m;
    if (m.handle < 0)
      _exit(1);
    m.Get();
    const bool shared = LockedElsewhere(ZilvexMutex::LockDirectory() + "/" + m.GetName());
    m.Release();
    _exit(shared ? 0 : 3);
  }
  close(out[1]);
  Made made;
  char buffer[512];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
    made.err.append(buffer, static_cast<size_t>(n));
  close(out[0]);
  int status = -1;
  waitpid(child, &status, 0);
  made.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 4)
    made.err = "cannot change user";
  return made;
}

// Lock directories and files made under restrictive umasks, or left with
// such modes by an earlier run, are made or mended to 0700 and 0600; one
// open to other users is still refused.
TEST_F(ZilvexMutexLocks, LockFilesWorkWhateverTheUmaskAndModesLeftBehind)
{
  struct Case {
    const char* what;
    mode_t umask;
    int dirMode;  // -1: no directory yet
    int fileMode;  // -1: no lock file yet
    bool refused;
    bool link = false;  // the name is a link to such a directory
  };
  const Case cases[] = {
      {"new, umask 0222", 0222, -1, -1, false},
      {"new, umask 0777", 0777, -1, -1, false},
      {"left under umask 0222", 022, 0500, 0400, false},
      {"left without the owner's read bits", 022, 0300, 0200, false},
      {"left at 0000", 022, 0000, -1, false},
      {"open to others", 022, 0755, 0644, true},
      {"a link to one without the owner's read bits", 022, 0300, 0200, true, true},
  };
  const uid_t user = OrdinaryUser();
  ASSERT_EQ(chown(base.c_str(), user, user), 0);
  int n = 0;
  for (const Case& c : cases) {
    const std::string named = Locks("case" + std::to_string(++n));
    // Through a link, the directory itself is elsewhere, and its mode must
    // stay as it was.
    const std::string dir = c.link ? named + "-target" : named;
    if (c.link) {
      ASSERT_EQ(symlink(dir.c_str(), named.c_str()), 0) << c.what;
      ASSERT_EQ(lchown(named.c_str(), user, user), 0) << c.what;
    }
    const std::string file = dir + "/" + NextName();
    if (c.dirMode >= 0) {
      ASSERT_EQ(mkdir(dir.c_str(), 0700), 0) << c.what;
      if (c.fileMode >= 0) {
        const int fd = open(file.c_str(), O_RDWR | O_CREAT, 0600);
        ASSERT_GE(fd, 0) << c.what;
        close(fd);
        ASSERT_EQ(chown(file.c_str(), user, user), 0) << c.what;
        ASSERT_EQ(chmod(file.c_str(), c.fileMode), 0) << c.what;
      }
      ASSERT_EQ(chown(dir.c_str(), user, user), 0) << c.what;
      ASSERT_EQ(chmod(dir.c_str(), c.dirMode), 0) << c.what;
    }
    ZilvexMutex::SetLockDirectory(named);
    const Made made = MakeMutexAs(user, c.umask);
    if (made.err == "cannot change user")
      GTEST_SKIP() << "the test runs as root and cannot become an ordinary user";
    if (c.refused) {
      EXPECT_FALSE(made.ok) << c.what;
      EXPECT_EQ(made.err.rfind("!! ZilvexMutex: lock directory " + named, 0), 0u)
          << c.what << ": " << made.err;
      EXPECT_EQ(Mode(dir), static_cast<unsigned>(c.dirMode)) << c.what;
      continue;
    }
    EXPECT_EQ(made.err, "") << c.what;
    EXPECT_TRUE(made.ok) << c.what;
    EXPECT_EQ(Mode(dir), 0700u) << c.what;
    EXPECT_EQ(Mode(file), 0600u) << c.what;
    // A later run under an ordinary umask is quiet too.
    const Made later = MakeMutexAs(user, 022);
    EXPECT_EQ(later.err, "") << c.what;
    EXPECT_TRUE(later.ok) << c.what;
  }
}

unsigned long Waiter(void* arg)
{
  auto* shared = static_cast<std::pair<ZilvexMutex*, ZilvexCond*>*>(arg);
  shared->first->Get();
  shared->second->Wait(*shared->first);
  shared->first->Release();
  return 0;
}

TEST(ZilvexThread, RunsAndIsSignalledThroughTheCondition)
{
  ZilvexMutex mutex;
  ZilvexCond cond;
  std::pair<ZilvexMutex*, ZilvexCond*> shared{&mutex, &cond};
  uint32_t id = 0;
  ZilvexThread thread(&Waiter, &shared);
  thread.threadID = &id;
  ASSERT_TRUE(thread.Start());
  EXPECT_NE(id, 0u);
  // Signal until the waiter has registered; a signal before that is a no-op.
  for (int i = 0; i < 200; ++i) {
    mutex.Get();
    const bool waiting = cond.waiters > 0;
    mutex.Release();
    if (waiting)
      break;
    ZilvexThread::Sleep(5);
  }
  cond.Signal();
  thread.WaitUntilDone();
  EXPECT_EQ(cond.waiters, 0);
}

}  // namespace
