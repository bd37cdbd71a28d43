// Terminating simulation: independent batches from the initial state up to
// the last time point of the reward variables.

#include <cstdio>
#include <exception>
#include <iostream>
#include <vector>

#include "BaseClasses/BaseActionClass.h"
#include "reward/PVModel.h"
#include "reward/PerformanceVariableNode.h"
#include "simulator/DataPacket.h"
#include "simulator/Event.h"
#include "simulator/EventList.h"
#include "simulator/GlobalDebugLevel.h"
#include "simulator/SimulatorClass.h"
#include "simulator/StopSignals.h"
#include "simulator/trace/TraceFileContainer.h"

void SimulatorClass::TerminatingSimulation()
{
  BeginLoop();

  const int stateSize = pvModel->StateSize();
  std::vector<char> initialState(static_cast<size_t>(stateSize > 0 ? stateSize : 1));
  pvModel->CurrentState(initialState.data());

  if (GlobalDebugLevel > 3) {
    // printf shares the standard output with the stream, which is not
    // synchronised with it: flush on both sides to keep the lines in order.
    std::cout.flush();
    for (int i = 0; i < stateSize; ++i) {
      std::printf("OriginalState[%d] = %d\n", i,
                  static_cast<int>(static_cast<signed char>(initialState[static_cast<size_t>(i)])));
    }
    std::fflush(stdout);
  }

  GenerateInitialEnabledList();

  StartReportCounting();

  traceContainer->newBatch();
  int obs = 0;
  // An error that ends the run (an invalid distribution parameter, memory
  // running out) keeps the batches completed since the last report: they
  // are queued, and written before the files are closed.
  struct KeepCompletedBatches {
    SimulatorClass& sim;
    const int& obs;
    const int exceptions = std::uncaught_exceptions();
    ~KeepCompletedBatches()
    {
      if (std::uncaught_exceptions() > exceptions) {
        sim.QueueCompletedBatches(obs);
      }
    }
  } keep{*this, obs};

  while (runStatus == Running) {
    now = 0.0;
    eventList->ClearEventList();
    for (BaseActionClass* member : reactivationList) {
      member->Reactivation = false;
    }
    reactivationList.clear();

    if (GenerateCompleteEventList() != 0) {
      std::cerr << "ERROR: unable to generate event list\n";
      std::cerr.flush();
      std::exit(1);
    }
    lastFired = placeholderAction;
    const double endTime = pvModel->largestStop;
    if (traceContainer->getTraceLevel() > 0) {
      traceContainer->printInitialState();
    }

    nextEventSlot = eventList->Earliest();
    if (nextEventSlot != nullptr) {
      now = (*nextEventSlot)->time;
      actionToFire = (*nextEventSlot)->action;
      while (now <= endTime) {
        bool more = SimStep();
        if (traceContainer->getTraceLevel() > 2) {
          traceContainer->printState();
        }
        if (!more) {
          break;
        }
      }
    }

    traceContainer->newBatch();
    pvModel->EndAccumulate(endTime);
    for (int k = 0; k < numPVs; ++k) {
      sumPacket->Value(k, obs) = pvNodes[k]->sum;
      squaresPacket->Value(k, obs) = pvNodes[k]->sumOfSquares;
    }
    ++obs;
    ++numBatches;

    CheckTraceFiles();
    // A stop signal ends the run like the batch limit: this batch is the
    // last, and its report is made.
    const bool limitReached =
        (maxBatches > 0 && numBatches >= maxBatches) || StopSignals::Received() != 0;
    if (limitReached && runStatus == Running) {
      runStatus = Finishing;
    }
    // So does a trace file that failed: the closing lines count this batch.
    if (obs == reportSize || runStatus != Running) {
      for (int k = 0; k < numPVs; ++k) {
        sumPacket->counts[k] = obs;
        squaresPacket->counts[k] = obs;
      }
      cpuTime = (ProcessorClock::Milliseconds() - cpuTimer->startTicks) / 1000.0;
      obs = 0;  // these batches are reported, whatever happens from here
      CheckReportSize(cpuTime);
    }

    pvModel->SetState(initialState.data());
    pvModel->PVReset();
  }

  WriteHeldReports();

  EndLoop();
}

void SimulatorClass::BeginLoop()
{
  delete scratchEvent;
  scratchEvent = new Event();
  delete placeholderAction;
  placeholderAction = new BaseActionClass();
}

void SimulatorClass::EndLoop()
{
  delete scratchEvent;
  scratchEvent = nullptr;
  delete placeholderAction;
  placeholderAction = nullptr;
  lastFired = nullptr;
}
