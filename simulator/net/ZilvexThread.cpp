/*
 * Runs one entry function on its own POSIX thread: Start creates it through Trampoline, which
 * reads the function and argument from this object, WaitUntilDone joins it, and the destructor
 * detaches a thread that was started but never joined.
 */
#include "simulator/net/ZilvexThread.h"

#include <atomic>
#include <cerrno>
#include <ctime>

namespace {
std::atomic<uint32_t> nextThreadNumber{1};
}

ZilvexThread::ZilvexThread(EntryFunction f, void* arg)
  : function(f), threadID(nullptr), argument(arg), handle(), started(false)
{
}

ZilvexThread::~ZilvexThread()
{
  // A thread that was never waited for runs on by itself.
  if (started) {
    pthread_detach(handle);
  }
}

void* ZilvexThread::Trampoline(void* self)
{
  ZilvexThread* thread = static_cast<ZilvexThread*>(self);
  thread->function(thread->argument);
  return nullptr;
}

bool ZilvexThread::Start()
{
  if (started) {
    return false;
  }
  if (pthread_create(&handle, nullptr, &ZilvexThread::Trampoline, this) != 0) {
    return false;
  }
  started = true;
  if (threadID != nullptr) {
    *threadID = nextThreadNumber.fetch_add(1);
  }
  return true;
}

void ZilvexThread::Sleep(int milliseconds)
{
  if (milliseconds <= 0) {
    return;
  }
  timespec wait{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
  // A signal restarts the sleep with only the time left, which nanosleep writes back into wait;
  // 1500 ms starts as {1, 500000000}.
  while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
  }
}

void ZilvexThread::WaitUntilDone()
{
  if (started) {
    pthread_join(handle, nullptr);
    started = false;
  }
}
