#ifndef ZILVEX_SIMULATOR_NET_ZILVEXCOND_H
#define ZILVEX_SIMULATOR_NET_ZILVEXCOND_H

#include <pthread.h>
#include <semaphore.h>

class ZilvexMutex;

// A condition variable built from a counting semaphore, a "waiters done"
// semaphore and a lock guarding the waiter count.  A signal given between a
// waiter's release of its mutex and its wait is kept by the semaphore's
// count, so no wake-up is lost.
class ZilvexCond {
public:
  ZilvexCond();
  ~ZilvexCond();

  ZilvexCond(const ZilvexCond&) = delete;
  ZilvexCond& operator=(const ZilvexCond&) = delete;

  // The caller holds `mutex`; it holds it again when Wait returns.
  int Wait(ZilvexMutex& mutex);
  int Signal();

  int waiters;
  pthread_mutex_t lock;
  sem_t semaphore;
  sem_t waitersDone;
  bool broadcast;
};

#endif  // ZILVEX_SIMULATOR_NET_ZILVEXCOND_H
