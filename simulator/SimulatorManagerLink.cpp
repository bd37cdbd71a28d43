// Simulation-manager link.

#include <stdexcept>

#include "simulator/SimulatorClass.h"
#include "simulator/net/ZilvexSocket.h"

ZilvexSocket* SimulatorClass::WaitForSimMgrConnection(int)
{
  // The constructor refuses -w until the manager link exists.
  throw std::runtime_error(
      "ERROR: Waiting for a simulation manager (-w) is not available in this build");
}

void SimulatorClass::ListenToSimMgr(ZilvexSocket*)
{
  // No manager can be connected in this build (see WaitForSimMgrConnection).
}

void SimulatorClass::ListenToSimMgrLoop(ZilvexSocket*) {}
