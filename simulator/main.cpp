// Program entry: one simulator, built from the command line, run once.

#include <exception>
#include <iostream>

#include "simulator/SimulatorClass.h"
#include "simulator/net/NetworkInitializer.h"

int main(int argc, char** argv)
{
  std::ios::sync_with_stdio(false);
  try {
    NetworkInitializer network;
    SimulatorClass simulator(argc, argv);
    std::cout << "SIMULATOR::Preparing to run()" << std::endl;
    simulator.Run();
    std::cout.flush();
    std::ios::sync_with_stdio(true);
    std::cout << "SIMULATOR::MAIN()-GOOD EXIT" << std::endl;
    std::cerr << "SIMULATOR::MAIN()-GOOD EXIT" << std::endl;
  } catch (const std::exception& error) {
    // The simulator and the socket library have been shut down in order by
    // now: the result files got their closing lines and are closed.
    std::cout.flush();
    std::cerr << error.what() << std::endl;
    return 1;
  }
  return 0;
}
