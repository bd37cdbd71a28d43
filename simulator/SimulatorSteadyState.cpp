// Steady-state simulation (batch means over one long run).

#include <stdexcept>

#include "simulator/SimulatorClass.h"

void SimulatorClass::SteadyStateSimulation()
{
  // The constructor refuses -t 0 until the steady-state loop exists; a call
  // that gets here anyway ends the run through main's error handling.
  throw std::runtime_error("ERROR: Steady-state simulation (-t 0) is not available in this build");
}
