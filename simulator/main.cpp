// Program entry: one simulator, built from the command line, run once.

#include <exception>
#include <iostream>

#include "simulator/ErrnoKeepingBuffer.h"
#include "simulator/SimulatorClass.h"
#include "simulator/StandardStreams.h"
#include "simulator/StopSignals.h"
#include "simulator/net/NetworkInitializer.h"

int main(int argc, char** argv)
{
  // Before anything is opened: a closed standard stream must not pass its
  // descriptor on to a file.
  StandardStreams::ReopenClosed();
  StopSignals::Install();
  std::ios::sync_with_stdio(false);
  // A trace on the standard output that cannot be written is reported with
  // the reason of its first failure.
  ErrnoKeepingBuffer::KeepStandardOutputFailures();
  try {
    NetworkInitializer network;
    SimulatorClass simulator(argc, argv);
    std::cout << "SIMULATOR::Preparing to run()" << std::endl;
    simulator.Run();
    std::cout.flush();
    // A run that lost results, or was stopped, has said why by now.
    const int status = simulator.ExitStatus();
    if (status != 0) {
      return status;
    }
    std::ios::sync_with_stdio(true);
    std::cout << "SIMULATOR::MAIN()-GOOD EXIT" << std::endl;
    std::cerr << "SIMULATOR::MAIN()-GOOD EXIT" << std::endl;
  } catch (const StoppedAtStartUp& stop) {
    std::cout.flush();
    std::cerr << stop.what() << std::endl;
    return 128 + stop.signal;
  } catch (const std::exception& error) {
    // The simulator and the socket library have been shut down in order by
    // now: the result files got their closing lines and are closed.
    std::cout.flush();
    std::cerr << error.what() << std::endl;
    return 1;
  }
  return 0;
}
