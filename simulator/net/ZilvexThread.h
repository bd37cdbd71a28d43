#ifndef ZILVEX_SIMULATOR_NET_ZILVEXTHREAD_H
#define ZILVEX_SIMULATOR_NET_ZILVEXTHREAD_H

#include <pthread.h>
#include <cstdint>

// A thread running one entry function with one argument.  The programs
// start no thread; the class belongs to the platform layer.
class ZilvexThread {
public:
  using EntryFunction = unsigned long (*)(void*);

  ZilvexThread(EntryFunction function, void* argument);
  ~ZilvexThread();

  ZilvexThread(const ZilvexThread&) = delete;
  ZilvexThread& operator=(const ZilvexThread&) = delete;

  // Starts the thread at once; false when it could not be created.
  bool Start();
  static void Sleep(int milliseconds);
  void WaitUntilDone();

  EntryFunction function;
  uint32_t* threadID;
  void* argument;
  pthread_t handle;

private:
  bool started;
  static void* Trampoline(void* self);
};

#endif  // ZILVEX_SIMULATOR_NET_ZILVEXTHREAD_H
