#ifndef ZILVEX_SIMULATOR_STOPSIGNALS_H
#define ZILVEX_SIMULATOR_STOPSIGNALS_H

#include <stdexcept>

// SIGINT, SIGTERM and SIGHUP ask a run to stop: the handler only records
// the first signal, and the simulation loops end at their next batch
// boundary, so that the result files are finished and closed.  A repeat of
// a signal within one second of its first delivery is the same request
// (timeout(1) sends it to the program and then to its process group, within
// microseconds); a repeat after that ends the process at once.  A signal the
// program was started with ignored (nohup) stays ignored.  SIGPIPE and
// SIGXFSZ are ignored, so that a write to a FIFO without reader or past a
// file-size limit fails and is reported.
class StopSignals {
public:
  // Installs the handlers (the program entry does, once).
  static void Install();

  // The number of the first stop signal received, or 0.
  static int Received();

  // Forgets the received signals (for tests).
  static void Clear();
};

// A stop signal that came while the run was still starting, in a wait
// that has no batch to finish (for a FIFO's reader, for a file another run
// holds): the run ends before its first replication, having emptied no
// file.  The message is the usual stop line.
class StoppedAtStartUp : public std::runtime_error {
public:
  explicit StoppedAtStartUp(int signal);

  int signal;
};

#endif  // ZILVEX_SIMULATOR_STOPSIGNALS_H
