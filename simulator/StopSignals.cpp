#include "simulator/StopSignals.h"

#include <csignal>
#include <initializer_list>

namespace {

volatile std::sig_atomic_t stopSignal = 0;

extern "C" void RecordStopSignal(int signal)
{
  if (stopSignal == 0) {
    stopSignal = signal;
  }
}

}  // namespace

void StopSignals::Install()
{
  struct sigaction action {};
  action.sa_handler = RecordStopSignal;
  sigemptyset(&action.sa_mask);
  // SA_RESTART: a write or send under way goes on rather than failing;
  // SA_RESETHAND: the next signal of the kind takes its default action.
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  // A reader that left a FIFO, or a file-size limit, makes a write fail
  // (EPIPE, EFBIG) instead of ending the process: the output checks then
  // report it and close the other files with their closing lines.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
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
  stopSignal = 0;
}
