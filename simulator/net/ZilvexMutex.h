#ifndef ZILVEX_SIMULATOR_NET_ZILVEXMUTEX_H
#define ZILVEX_SIMULATOR_NET_ZILVEXMUTEX_H

#include <mutex>
#include <string>

// A mutex shared system-wide by name ("mutex1", "mutex2", ... in the order
// a process makes them), so that two programs making their mutexes in the
// same order share them.  Across processes it is a lock file per name in a
// private per-user directory, locked with flock: a process that dies
// releases its lock, so a crash never leaves the others blocked.  Within the
// process an ordinary mutex serialises the threads.
class ZilvexMutex {
public:
  ZilvexMutex();
  ~ZilvexMutex();

  ZilvexMutex(const ZilvexMutex&) = delete;
  ZilvexMutex& operator=(const ZilvexMutex&) = delete;

  void Get();
  void Release();

  const char* GetName() const { return name; }

  // Directory that holds the lock files: private to the user (mode 0700).
  static std::string LockDirectory();

  static int _globalID;

  char name[64];
  int handle;  // descriptor of the lock file, -1 when none could be opened

private:
  std::mutex local;
};

#endif  // ZILVEX_SIMULATOR_NET_ZILVEXMUTEX_H
