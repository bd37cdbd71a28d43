#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>

#include "simulator/net/ZilvexCond.h"
#include "simulator/net/ZilvexMutex.h"
#include "simulator/net/ZilvexThread.h"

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
  const auto start = std::chrono::steady_clock::now();
  m.Get();  // blocks until the child is gone
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
  m.Release();
  waitpid(child, nullptr, 0);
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
