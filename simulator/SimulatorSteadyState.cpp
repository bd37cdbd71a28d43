// Steady-state simulation: batch means over one long run.  The model starts
// once from its initial state and is never reset; each steady-state reward
// variable has a window that is closed, recorded and slid forward every time
// the simulated time passes its end.

#include <algorithm>
#include <cmath>
#include <exception>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "BaseClasses/BaseActionClass.h"
#include "BaseClasses/BaseModelClass.h"
#include "BaseClasses/Heap.h"
#include "reward/PVModel.h"
#include "reward/PerformanceVariableNode.h"
#include "simulator/DataPacket.h"
#include "simulator/Event.h"
#include "simulator/EventList.h"
#include "simulator/SimulatorClass.h"
#include "simulator/StopSignals.h"
#include "simulator/trace/TraceFile.h"
#include "simulator/trace/TraceFileContainer.h"

namespace {

const char* const AbsorbingStateMessage =
    "Simulator encountered an absorbing state and is unable to proceed.  Terminating run.";

// Why a steady-state run over these nodes cannot be made, or "" when it can.
// Without a steady-state node there is no window to close; a window that
// does not move forward when it slides would be closed for ever.
std::string SteadyStateRefusal(PerformanceVariableNode** nodes, int count)
{
  int steadyNodes = 0;
  for (int k = 0; k < count; ++k) {
    PerformanceVariableNode* node = nodes[k];
    if (node->steadyState != 1) {
      continue;
    }
    ++steadyNodes;
    if (!(node->intervalLength > 0.0) || !(node->stop + node->intervalLength > node->stop)) {
      std::ostringstream text;
      text << "ERROR: Steady-state reward variable " << (node->name != nullptr ? node->name : "")
           << " has a window of length " << node->intervalLength << " (from " << node->start
           << " to " << node->stop
           << "); steady-state simulation (-t 0) needs windows that move forward";
      return text.str();
    }
  }
  if (steadyNodes == 0) {
    return "ERROR: The model has no steady-state reward variable; steady-state simulation (-t 0) has nothing to observe";
  }
  return std::string();
}

// Ends a steady-state run that cannot go on: the observations counted so
// far in a final report, the traces finished, and the program's error exit,
// which closes the result files.
[[noreturn]] void EndRefusedRun(SimulatorClass& sim, int* sumCounts, int* squareCounts,
                                const std::string& message)
{
  sim.SendSSResults(sumCounts, squareCounts);
  sim.WriteHeldReports();
  sim.traceContainer->printFooter();
  throw std::runtime_error(message);
}

// "name (window from A to B)", every digit of the times shown.
std::string DescribeWindow(const PerformanceVariableNode* node)
{
  std::ostringstream text;
  text.precision(17);
  text << (node->name != nullptr ? node->name : "") << " (window from " << node->start << " to "
       << node->stop << ")";
  return text.str();
}

}  // namespace

void SimulatorClass::RefuseUnusableSteadyState()
{
  const std::string refusal = SteadyStateRefusal(pvNodes, numPVs);
  if (refusal.empty()) {
    return;
  }
  // No batch: a final report without observations.
  StartReportCounting();
  std::vector<int> none(static_cast<size_t>(numPVs > 0 ? numPVs : 1), 0);
  EndRefusedRun(*this, none.data(), none.data(), refusal);
}

void SimulatorClass::SteadyStateSimulation()
{
  RefuseUnusableSteadyState();

  // The heaps belong to this run only; released however the run ends.
  struct HeapRelease {
    SimulatorClass* simulator;
    ~HeapRelease()
    {
      delete simulator->batchEndHeap;
      simulator->batchEndHeap = nullptr;
      delete simulator->batchCountHeap;
      simulator->batchCountHeap = nullptr;
    }
  } heapRelease{this};

  BeginLoop();

  const size_t countsSize = static_cast<size_t>(numPVs > 0 ? numPVs : 1);
  std::vector<int> sumCounts(countsSize, 0);
  std::vector<int> squareCounts(countsSize, 0);
  // An error that ends the run (an invalid distribution parameter, memory
  // running out) keeps the windows closed since the last report: they are
  // queued, and written before the files are closed.
  struct KeepClosedWindows {
    SimulatorClass& sim;
    const std::vector<int>& counts;
    const int exceptions = std::uncaught_exceptions();
    ~KeepClosedWindows()
    {
      if (std::uncaught_exceptions() > exceptions) {
        sim.QueueCompletedBatches(0, counts.data());
      }
    }
  } keep{*this, sumCounts};

  now = 0.0;
  GenerateCompleteEventListSS();
  lastFired = placeholderAction;

  int steadyNodes = 0;
  for (int k = 0; k < numPVs; ++k) {
    if (pvNodes[k]->steadyState == 1) {
      ++steadyNodes;
    }
  }
  delete batchEndHeap;
  batchEndHeap = new Heap<double>(steadyNodes);
  delete batchCountHeap;
  batchCountHeap = new Heap<long long>(steadyNodes);
  for (int k = 0; k < numPVs; ++k) {
    PerformanceVariableNode* node = pvNodes[k];
    if (node->steadyState != 1) {
      continue;
    }
    if (node->start == 0.0) {
      batchEndHeap->Insert(node->stop, k);
      batchCountHeap->Insert(0, k);
    } else {
      // The window opens only after an initial transient.
      batchEndHeap->Insert(node->start, k);
      batchCountHeap->Insert(-1, k);
    }
  }

  traceContainer->newBatch();

  StartReportCounting();

  nextEventSlot = eventList->Earliest();
  if (nextEventSlot == nullptr) {
    runStatus = Finishing;
  } else {
    now = (*nextEventSlot)->time;
    actionToFire = (*nextEventSlot)->action;
  }
  if (traceContainer->getTraceLevel() > 0) {
    traceContainer->printInitialState();
  }

  while (runStatus == Running) {
    // `now` is the time of the next event: windows ending before it, or at
    // it, are closed with the state that holds until then.
    CheckCompletedBatches(pvNodes, sumCounts.data(), squareCounts.data());
    // A trace file that can no longer be written stops the run here, as
    // it does a terminating run at its next batch.
    CheckTraceFiles();
    // A stop signal ends the run at this event: the windows closed so far
    // are reported, the open ones dropped.
    if ((maxBatches > 0 && batchCountHeap->MinKey() >= maxBatches)
        || StopSignals::Received() != 0) {
      runStatus = Finishing;
    }
    if (!SimStepSS()) {
      runStatus = Finishing;
      std::cout << AbsorbingStateMessage << std::endl;
      Traceprintf(0, "%s\n", AbsorbingStateMessage);
    }
    if (traceContainer->getTraceLevel() > 2) {
      traceContainer->printState();
    }
  }

  // The windows closed since the last report, however the run ended.
  SendSSResults(sumCounts.data(), squareCounts.data());
  WriteHeldReports();

  EndLoop();
}

void SimulatorClass::CheckCompletedBatches(PerformanceVariableNode** nodes, int* sumCounts,
                                           int* squareCounts)
{
  // Past an infinite (or undefined) time every window would close, slide
  // and close again for ever.
  if (!std::isfinite(now)) {
    std::ostringstream text;
    text
        << "ERROR: The next event is at time " << now << "; steady-state reward variable "
        << DescribeWindow(nodes[batchEndHeap->Min()])
        << " would close and slide its window for ever; steady-state simulation (-t 0) cannot go on";
    EndRefusedRun(*this, sumCounts, squareCounts, text.str());
  }
  while (now >= batchEndHeap->MinKey()) {
    const double closing = batchEndHeap->MinKey();
    const int k = batchEndHeap->Min();
    const long long count = batchCountHeap->GetKey(k);
    PerformanceVariableNode* node = nodes[k];
    if (count != -1) {
      // Completes the window with the state that held since the last firing.
      node->Accumulate(node->stop + 1.0, BaseModelClass::LastActionTime, pvModel->lastFiredAction);
      // Also once the run has stopped (during an earlier report of this
      // check): the files get every window closed before the run ends.
      if (sumCounts[k] == reportSize) {
        SendSSResults(sumCounts, squareCounts);
      }
      sumPacket->Value(k, sumCounts[k]) = node->sum;
      sumCounts[k] += 1;
      squaresPacket->Value(k, squareCounts[k]) = node->sumOfSquares;
      squareCounts[k] += 1;
      node->Reset();
    }
    // At times this large a slide can round back to the same end: the
    // window would be closed for ever.
    if (!(node->stop > closing)) {
      EndRefusedRun(
          *this, sumCounts, squareCounts,
          "ERROR: Steady-state reward variable " + DescribeWindow(node)
              + " no longer moves forward when its window slides; steady-state simulation (-t 0) cannot go on");
    }
    batchEndHeap->ChangeKey(k, node->stop);
    batchCountHeap->ChangeKey(k, count + 1);
    traceContainer->newBatch();
  }
}

void SimulatorClass::SendSSResults(int* sumCounts, int* squareCounts)
{
  // A stopped run reports the observations it holds, and nothing when it
  // holds none.
  if (runStatus == Stopped
      && std::all_of(sumCounts, sumCounts + numPVs, [](int count) { return count == 0; })) {
    return;
  }
  for (int k = 0; k < numPVs; ++k) {
    sumPacket->counts[k] = sumCounts[k];
    squaresPacket->counts[k] = squareCounts[k];
    sumCounts[k] = 0;
    squareCounts[k] = 0;
  }
  cpuTime = (ProcessorClock::Milliseconds() - cpuTimer->startTicks) / 1000.0;
  CheckReportSize(cpuTime);
}
