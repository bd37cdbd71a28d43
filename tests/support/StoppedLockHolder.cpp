/*
 * Forks a child that takes an exclusive flock on each given file and then stops itself with
 * SIGSTOP, so a test can meet locks held by a stopped process. The parent waits for the stop with
 * Stopped and lets the child run to its exit with ResumeAndEnd. A watchdog thread kills the child
 * with SIGKILL unless the destructor sets done first. Once waitpid has reaped the child, both
 * methods set pid to -1.
 */
#include "tests/support/StoppedLockHolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <csignal>

StoppedLockHolder::StoppedLockHolder(const std::vector<std::string>& lockFiles, int watchdogMs)
{
  pid = fork();
  if (pid == 0) {
    for (const std::string& path : lockFiles) {
      const int fd = open(path.c_str(), O_RDWR | O_CREAT, 0600);
      // A failed open or lock ends the child with status 1 before it stops, and Stopped then
      // returns false.
      if (fd < 0 || flock(fd, LOCK_EX) != 0)
        _exit(1);
    }
    // The descriptors stay open, so the locks last while the child is stopped.
    raise(SIGSTOP);
    _exit(0);  // the locks go with the process
  }
  watchdog = std::thread([this, watchdogMs] {
    std::unique_lock<std::mutex> lock(mutex);
    // The predicate covers spurious wakeups and a done that was set before the wait began. Only a
    // timeout without done kills the child.
    if (!finished.wait_for(lock, std::chrono::milliseconds(watchdogMs), [this] { return done; }))
      kill(pid, SIGKILL);
  });
}

StoppedLockHolder::~StoppedLockHolder()
{
  {
    std::lock_guard<std::mutex> lock(mutex);
    done = true;
  }
  finished.notify_all();
  watchdog.join();
  if (pid > 0) {
    // SIGKILL ends even a stopped child, and waitpid then reaps it.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
}

namespace {

// Waits at most `ms` for waitpid to report on `pid` (`options` besides
// WNOHANG); its status then goes to `status`.
bool ReportedWithin(pid_t pid, int options, int ms, int* status)
{
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    // With WNOHANG each poll returns at once, so ms = 5000 with 2 ms sleeps gives at most about
    // 2500 polls.
    if (waitpid(pid, status, WNOHANG | options) == pid)
      return true;
    usleep(2000);
  }
  return false;
}

}  // namespace

bool StoppedLockHolder::Stopped(int ms)
{
  int status = 0;
  if (!ReportedWithin(pid, WUNTRACED, ms, &status))
    return false;
  if (WIFSTOPPED(status))
    return true;
  pid = -1;  // it ended without holding the locks
  return false;
}

bool StoppedLockHolder::ResumeAndEnd(int ms)
{
  kill(pid, SIGCONT);
  int status = 0;
  if (!ReportedWithin(pid, 0, ms, &status))
    return false;
  pid = -1;
  return true;
}

bool LockedElsewhere(const std::string& path)
{
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  const bool locked = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);
  return locked;
}
