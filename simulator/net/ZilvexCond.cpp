/*
 * Wait counts itself under the inner lock, releases the caller's mutex, blocks on the semaphore
 * and takes the mutex again; Signal posts only while a waiter is counted.
 */
#include "simulator/net/ZilvexCond.h"

#include "simulator/net/ZilvexMutex.h"

#include <cerrno>

namespace {
void WaitOn(sem_t* semaphore)
{
  // A wait interrupted by a signal handler is retried; any other failure returns without a post
  // being taken.
  while (sem_wait(semaphore) != 0 && errno == EINTR) {
  }
}
}  // namespace

ZilvexCond::ZilvexCond() : waiters(0), broadcast(false)
{
  pthread_mutex_init(&lock, nullptr);
  sem_init(&semaphore, 0, 0);
  sem_init(&waitersDone, 0, 0);
}

ZilvexCond::~ZilvexCond()
{
  sem_destroy(&semaphore);
  sem_destroy(&waitersDone);
  pthread_mutex_destroy(&lock);
}

int ZilvexCond::Wait(ZilvexMutex& mutex)
{
  pthread_mutex_lock(&lock);
  ++waiters;
  pthread_mutex_unlock(&lock);

  mutex.Release();
  WaitOn(&semaphore);

  pthread_mutex_lock(&lock);
  --waiters;
  bool lastWaiter = broadcast && waiters == 0;
  pthread_mutex_unlock(&lock);

  // The last waiter to leave during a broadcast posts waitersDone.
  if (lastWaiter) {
    sem_post(&waitersDone);
  }
  mutex.Get();
  return 0;
}

int ZilvexCond::Signal()
{
  pthread_mutex_lock(&lock);
  bool haveWaiters = waiters > 0;
  pthread_mutex_unlock(&lock);
  if (haveWaiters) {
    sem_post(&semaphore);
  }
  return 0;
}
