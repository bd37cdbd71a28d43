// Result packets, their queues and the report schedule.

#include <iostream>

#include "simulator/DataPacket.h"
#include "simulator/PacketQueue.h"
#include "simulator/SimulatorClass.h"
#include "simulator/StopSignals.h"
#include "simulator/net/ZilvexSocket.h"

DataPacket* SimulatorClass::CreateDataPacket(int count)
{
  DataPacket* packet = new DataPacket(-1, -1, count, reportSize);
  packet->clientID = clientID;
  packet->experiment = experiment;
  return packet;
}

void SimulatorClass::StartReportCounting()
{
  delete cpuTimer;
  cpuTimer = new CpuTimer();
  cpuTimer->startTicks = ProcessorClock::Milliseconds();
  delete sumPacket;
  sumPacket = CreateDataPacket(numPVs);
  delete squaresPacket;
  squaresPacket = CreateDataPacket(numPVs);
}

void SimulatorClass::QueueCurrentPackets()
{
  // The queue owns them now: a failed allocation below must not leave them
  // owned twice.
  fullQueue->Put(sumPacket);
  sumPacket = nullptr;
  fullQueue->Put(squaresPacket);
  squaresPacket = nullptr;
  sumPacket = freeQueue->Take();
  if (sumPacket == nullptr) {
    sumPacket = CreateDataPacket(numPVs);
  }
  squaresPacket = freeQueue->Take();
  if (squaresPacket == nullptr) {
    squaresPacket = CreateDataPacket(numPVs);
  }
}

bool SimulatorClass::CheckReportSize(double cpu)
{
  if (runStatus == Stopped) {
    // The run has stopped, yet its closing lines count these observations:
    // they are written at once, and not to a manager that quit or whose
    // link failed.
    QueueCurrentPackets();
    ++outputCount;
    if (managerQuit || !linkFailure.empty()) {
      WriteHeldReports();
    } else {
      OutputThreadFunc();
    }
    return true;
  }
  if (simMgrSocket != nullptr) {
    ListenToSimMgr(simMgrSocket);
  }
  const double ratio = cpu / outputCount;

  QueueCurrentPackets();

  if (ratio < 0.2 && outputCount > 10) {
    const int queued = fullQueue->Size();
    if (queued < queueSize && runStatus != Finishing) {
      return false;
    }
  }
  ++outputCount;
  OutputThreadFunc();
  return true;
}

int SimulatorClass::OutputThreadFunc()
{
  for (;;) {
    DataPacket* sums = fullQueue->Take();
    if (sums == nullptr) {
      break;
    }
    DataPacket* squares = fullQueue->Take();
    if (simMgrSocket != nullptr) {
      OutputCPUTime(simMgrSocket, cpuTime);
    }
    if (simMgrSocket != nullptr || binFile != nullptr) {
      OutputDataBinary(simMgrSocket, binFile, sums, nullptr);
      CheckBinFile();
    }
    if (asciiFile != nullptr) {
      OutputDataCSV(asciiFile, sums, nullptr);
      CheckOutput(asciiFile, "ASCII result file", asciiFileName);
    }
    if (terminating != 0 && sums->numPVs > 0) {
      deliveredBatches += sums->counts[0];
    }
    freeQueue->Put(sums);
    freeQueue->Put(squares);
  }
  if (runStatus == Finishing && fullQueue->Size() == 0) {
    runStatus = Stopped;
  }
  if (binFile != nullptr) {
    UpdateBinFileHeader(binFile);
    CheckBinFile();
  }
  return 0;
}

void SimulatorClass::WriteHeldReports()
{
  if (fullQueue->Size() == 0) {
    return;
  }
  // A manager that stopped the run, or whose link failed, gets nothing more.
  ZilvexSocket* manager = simMgrSocket;
  simMgrSocket = nullptr;
  OutputThreadFunc();
  simMgrSocket = manager;
}

void SimulatorClass::QueueCompletedBatches(int obs, const int* counts) noexcept
{
  if (sumPacket == nullptr || squaresPacket == nullptr) {
    return;
  }
  bool held = false;
  for (int k = 0; k < numPVs; ++k) {
    const int count = counts != nullptr ? counts[k] : obs;
    sumPacket->counts[k] = count;
    squaresPacket->counts[k] = count;
    held = held || count > 0;
  }
  if (!held) {
    return;
  }
  // A packet the full queue has no room for stays the simulator's.
  if (fullQueue->Put(sumPacket)) {
    sumPacket = nullptr;
    if (fullQueue->Put(squaresPacket)) {
      squaresPacket = nullptr;
    }
  }
}

void SimulatorClass::ResetDataPacketBuffer()
{
  while (DataPacket* packet = fullQueue->Take()) {
    freeQueue->Put(packet);
  }
}

unsigned long SimulatorClass::StaticOutputThreadFunc(void* simulator)
{
  SimulatorClass* self = static_cast<SimulatorClass*>(simulator);
  while (self->runStatus != Stopped) {
    self->OutputThreadFunc();
  }
  return 0;
}

unsigned long SimulatorClass::StaticSocketThreadFunc(void* simulator)
{
  return static_cast<unsigned long>(static_cast<SimulatorClass*>(simulator)->SocketThreadFunc());
}

int SimulatorClass::SocketThreadFunc()
{
  // A stop signal ends both loops: neither the wait for the manager nor the
  // poll of its connection waits once a stop is asked.
  while (runStatus == Running && StopSignals::Received() == 0) {
    simMgrSocket = WaitForSimMgrConnection(-1);
    if (simMgrSocket == nullptr) {
      continue;
    }
    while (runStatus == Running && StopSignals::Received() == 0) {
      if (simMgrSocket->Select(pollTimeout)) {
        ListenToSimMgr(simMgrSocket);
        if (simMgrSocket == nullptr) {
          break;  // detached: the connection is gone
        }
      } else if (simMgrSocket->GetErrorString() != nullptr) {
        std::cout << "Error reading socket 'select'... Exiting." << std::endl;
        runStatus = Stopped;
      }
    }
  }
  return 0;
}
