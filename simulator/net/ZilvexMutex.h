#ifndef ZILVEX_SIMULATOR_NET_ZILVEXMUTEX_H
#define ZILVEX_SIMULATOR_NET_ZILVEXMUTEX_H

#include <mutex>
#include <string>

// A mutex shared system-wide by name ("mutex1", "mutex2", ... in the order
// a process makes them), so that two programs making their mutexes in the
// same order share them.  Across processes it is a lock file per name in a
// private per-user directory, locked with flock: a process that dies
// releases its lock, so a crash never leaves the others blocked.  Within the
// process an ordinary mutex serialises the threads, always.
//
// Processes share nothing through these locks, so a process never waits on
// another for more than a moment: a holder that was stopped (job control, a
// debugger) would otherwise stall every other run of the user.  Get waits at
// most `waitMs` for the lock file, less when a stop signal arrives, and then
// goes on under the process's own lock alone.
class ZilvexMutex {
public:
  ZilvexMutex();
  ~ZilvexMutex();

  ZilvexMutex(const ZilvexMutex&) = delete;
  ZilvexMutex& operator=(const ZilvexMutex&) = delete;

  void Get();
  void Release();

  const char* GetName() const { return name; }

  // Directory that holds the lock files: private to the user (mode 0700),
  // $TMPDIR/zilvex-locks-<uid> when TMPDIR is an absolute path, else
  // /tmp/zilvex-locks-<uid>.
  static std::string LockDirectory();
  // Makes the mutexes made from now on keep their lock files in `dir`
  // (tests); an empty name restores the default.
  static void SetLockDirectory(const std::string& dir);

  static constexpr int kDefaultWaitMs = 5;

  static int _globalID;

  char name[64];
  int handle;  // descriptor of the lock file, -1 when none could be opened
  int waitMs = kDefaultWaitMs;  // longest wait for another process's hold

private:
  bool LockFile();

  std::mutex local;
  bool fileLocked = false;  // this hold took the lock file too
  // The last wait for the lock file ran out: until another process lets go
  // of it, each Get makes one try and does not wait.
  bool holderStalled = false;
};

#endif  // ZILVEX_SIMULATOR_NET_ZILVEXMUTEX_H
