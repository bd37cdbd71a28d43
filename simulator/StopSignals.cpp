#include "simulator/StopSignals.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <string>

namespace {

constexpr int StopSignalNumbers[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int StopSignalCount = 3;
// A repeat within this long of a signal's first delivery is the same request.
constexpr long RepeatWindowNs = 1000000000L;

volatile std::sig_atomic_t stopSignal = 0;

// When each stop signal first came (CLOCK_MONOTONIC), and whether it did.
// Only the handler touches them, with every stop signal blocked, so a
// handler never sees another one's half-written time.
struct FirstDelivery {
  volatile std::sig_atomic_t seen;
  timespec at;
};
FirstDelivery firstDelivery[StopSignalCount] = {};

int SlotOf(int signal)
{
  for (int i = 0; i < StopSignalCount; ++i) {
    if (StopSignalNumbers[i] == signal) {
      return i;
    }
  }
  return -1;
}

bool LongerThanRepeatWindow(const timespec& from, const timespec& to)
{
  const long long ns = (static_cast<long long>(to.tv_sec) - from.tv_sec) * 1000000000LL
                       + (to.tv_nsec - from.tv_nsec);
  return ns > RepeatWindowNs;
}

// Async-signal-safe: clock_gettime, sigaction and raise only.
extern "C" void RecordStopSignal(int signal)
{
  const int savedErrno = errno;
  const int slot = SlotOf(signal);
  timespec now{};
  const bool clockRead = clock_gettime(CLOCK_MONOTONIC, &now) == 0;
  if (slot >= 0 && firstDelivery[slot].seen == 0) {
    firstDelivery[slot].at = now;
    firstDelivery[slot].seen = 1;
    if (stopSignal == 0) {
      stopSignal = signal;
    }
  } else if (slot < 0 || !clockRead || LongerThanRepeatWindow(firstDelivery[slot].at, now)) {
    // The user insists: the default action ends the process once this
    // handler returns and the signal is unblocked.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    raise(signal);
  }
  errno = savedErrno;
}

}  // namespace

void StopSignals::Install()
{
  struct sigaction action {};
  action.sa_handler = RecordStopSignal;
  sigemptyset(&action.sa_mask);
  for (int signal : StopSignalNumbers) {
    sigaddset(&action.sa_mask, signal);
  }
  // SA_RESTART: a write or send under way goes on rather than failing.
  action.sa_flags = SA_RESTART;
  // A reader that left a FIFO, or a file-size limit, makes a write fail
  // (EPIPE, EFBIG) instead of ending the process: the output checks then
  // report it and close the other files with their closing lines.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  for (int signal : StopSignalNumbers) {
    // A signal ignored from the start stays ignored: nohup, or a
    // background job of a shell without job control, asked for that.
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) {
      continue;
    }
    sigaction(signal, &action, nullptr);
  }
}

int StopSignals::Received()
{
  return stopSignal;
}

void StopSignals::Clear()
{
  for (FirstDelivery& delivery : firstDelivery) {
    delivery.seen = 0;
  }
  stopSignal = 0;
}

StoppedAtStartUp::StoppedAtStartUp(int stopSignal)
  : std::runtime_error("Stopped by signal " + std::to_string(stopSignal) + " after 0 replications"),
    signal(stopSignal)
{
}
