#ifndef ZILVEX_TESTS_SUPPORT_STOPPEDLOCKHOLDER_H
#define ZILVEX_TESTS_SUPPORT_STOPPEDLOCKHOLDER_H

// A process that locks some lock files (flock, exclusive) and stops itself,
// as a run does when it is stopped by Ctrl-Z or a debugger while it holds a
// queue's lock.  A watchdog kills it after a while, so that a test whose
// code waits on it for ever still ends; the destructor kills and reaps it.

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

class StoppedLockHolder {
public:
  explicit StoppedLockHolder(const std::vector<std::string>& lockFiles, int watchdogMs = 10000);
  ~StoppedLockHolder();

  StoppedLockHolder(const StoppedLockHolder&) = delete;
  StoppedLockHolder& operator=(const StoppedLockHolder&) = delete;

  // True once the holder has locked every file and stopped (within `ms`).
  bool Stopped(int ms = 5000);
  // Lets it go on: it unlocks the files and exits.  True once it has ended
  // (within `ms`).
  bool ResumeAndEnd(int ms = 5000);

  pid_t pid = -1;

private:
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  std::thread watchdog;
};

// Whether another open file description holds a lock on `path`.
bool LockedElsewhere(const std::string& path);

#endif  // ZILVEX_TESTS_SUPPORT_STOPPEDLOCKHOLDER_H
