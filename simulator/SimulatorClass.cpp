// Life of the simulator: start-up, run and shut-down.

#include "simulator/SimulatorClass.h"

#include <cerrno>
#include <cfloat>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <stdexcept>

#include "BaseClasses/BaseActionClass.h"
#include "BaseClasses/BaseGroupClass.h"
#include "BaseClasses/BaseModelClass.h"
#include "BaseClasses/ZilvexAssert.h"
#include "random/MersenneTwister.h"
#include "random/Tausworthe.h"
#include "random/UserDistributions.h"
#include "reward/PVModel.h"
#include "reward/PerformanceVariableNode.h"
#include "simulator/DataPacket.h"
#include "simulator/ErrnoKeepingBuffer.h"
#include "simulator/EventList.h"
#include "simulator/OutputFile.h"
#include "simulator/OutputFileClaims.h"
#include "simulator/PacketQueue.h"
#include "simulator/StopSignals.h"
#include "simulator/net/ZilvexSocket.h"
#include "simulator/trace/TraceFileContainer.h"
#include "simulator/trace/TraceFileXML.h"
#include "simulator/trace/TraceFileZilvex.h"
#include "study/BaseStudyClass.h"

namespace {

constexpr int DefaultSeed = 31415;

const char* const NoListenPortText =
    "ERROR: No port to listen on for the simulation manager: the run cannot start";

// The study, its reward model and the generator are the process's own: a
// second simulator would get the same study, whose next reward model
// replaces (and frees) the one the first simulator runs.
const SimulatorClass* liveSimulator = nullptr;

}  // namespace

int SimulatorClass::ReadSimTest(bool& isSet)
{
  const char* text = std::getenv("SIMTEST");
  isSet = text != nullptr;
  if (text == nullptr) {
    return 0;
  }
  long value = std::strtol(text, nullptr, 10);
  return static_cast<int>(static_cast<std::uint32_t>(static_cast<unsigned long>(value)));
}

SimulatorClass::SimulatorClass()
{
  SetDefaults();
  std::exit(1);
}

void SimulatorClass::SetDefaults()
{
  overrideString = nullptr;
  batchEndHeap = nullptr;
  batchCountHeap = nullptr;
  cpuTimer = nullptr;
  pvNodes = nullptr;
  actions = nullptr;
  groupList = nullptr;
  actionList = nullptr;
  scratchEvent = nullptr;
  nextEventSlot = nullptr;
  actionToFire = nullptr;
  lastFired = nullptr;
  placeholderAction = nullptr;
  affectsCursor = nullptr;
  eventList = nullptr;
  eventHandles = nullptr;
  groups = nullptr;
  initialEnabled = nullptr;
  reactivationList.clear();
  numInitialEnabled = 0;
  runStatus = Running;
  now = 0.0;
  pvModel = nullptr;
  study = nullptr;
  freeQueue = nullptr;
  fullQueue = nullptr;
  sumPacket = nullptr;
  squaresPacket = nullptr;
  queueSize = 50;
  outputCount = 1;
  simMgrSocket = nullptr;
  listenSocket = nullptr;
  acceptTimeout = 2000;
  pollTimeout = 0;
  reportSize = 1000;
  port = 10000;
  clientID = 0;
  experiment = 0;
  numPVs = 0;
  cpuTime = 0.0;
  terminating = 1;
  traceFileName.clear();
  traceLevel = 1;
  textTrace = false;
  xmlTrace = false;
  traceContainer = nullptr;
  textTraceFile = nullptr;
  xmlTraceFile = nullptr;
  seed = DefaultSeed;
  maxBatches = 0;
  asciiFileName = nullptr;
  binFileName = nullptr;
  waitForManager = false;
  actionsFired = 0;
  rngType = LaggedFibonacciType;
  asciiFile = nullptr;
  binFile = nullptr;
  numBatches = 0;
  considered = nullptr;
  shutDown = false;
}

SimulatorClass::SimulatorClass(int argc, char** argv)
{
  if (liveSimulator != nullptr) {
    throw std::logic_error(
        "ERROR: Another simulator is alive in this process; the two would share one study and its reward model");
  }
  liveSimulator = this;
  SetDefaults();
  groupList = new List<BaseGroupClass>();
  actionList = new List<BaseActionClass>();

  if (TheDistribution == nullptr || TheDistribution->generator == nullptr) {
    TheDistribution = new UserDistributions(0, DefaultSeed);
  }

  freeQueue = new PacketQueue(queueSize);
  fullQueue = new PacketQueue(queueSize);

  if (ParseCommandLineOptions(argc, argv) != 0) {
    PrintUsage();
    std::cerr << "ERROR: Parsing command line options" << std::endl;
    std::exit(1);
  }
  RefuseDegenerateSeed();

  // From here on files are open: a failure must still close them.
  try {
    Build();
  } catch (...) {
    Shutdown();
    throw;
  }
}

void SimulatorClass::RefuseDegenerateSeed()
{
  // The Tausworthe generator maps this seed to its zero state, in which it
  // yields 0.0 for ever: every delay would be degenerate and Normal would
  // never return.
  const std::uint32_t effective = static_cast<std::uint32_t>(seed == 0 ? DefaultSeed : seed);
  if (rngType == TauswortheType && effective == 0x80000000u) {
    std::cerr << "ERROR: Random number seed " << effective
              << " leaves the Tausworthe generator (-r 1) producing only 0; choose another seed"
              << std::endl;
    std::exit(1);
  }
}

void SimulatorClass::Build()
{
  traceContainer = new TraceFileContainer();
  if (textTrace || xmlTrace) {
    traceContainer->setTraceLevel(traceLevel);
  }
  // Traces on the standard output are made where they always were, for the
  // order of the lines printed; they join the container once the run is
  // sure to start, so that a refused run writes no trace.
  const bool traceToFiles = (textTrace || xmlTrace) && !traceFileName.empty();
  if (!traceToFiles) {
    MakeTraceSinks(nullptr, nullptr);
  }

  study = GenerateStudy();
  study->SetGVs(experiment);
  if (overrideString != nullptr) {
    study->overrideGVs(overrideString);
    std::cout << "Overriding global variables in simulator" << std::endl;
  }
  pvModel = study->GetPVModel(true);
  pvNodes = pvModel->nodes;
  numPVs = pvModel->numNodes;

  // What is refused without looking at the outputs is refused before any
  // of them is claimed: such a run never holds, makes or removes a file
  // that another run may be opening.
  RefuseOversizedReports();
  if (terminating == 0) {
    RefuseUnusableSteadyState();
  }
  if (waitForManager && !ListenForSimMgr()) {
    throw std::runtime_error(NoListenPortText);
  }

  // Every output is opened, checked and locked before any is emptied: a
  // refusal here (a file that cannot be made, one in use, descriptors run
  // out) removes the files the claims made and leaves existing ones as
  // they were.  The streams write through the claimed descriptors.
  claims = new OutputFileClaims();
  int asciiClaim = -1;
  int binClaim = -1;
  int textClaim = -1;
  int xmlClaim = -1;
  if (asciiFileName != nullptr) {
    asciiClaim = claims->Claim("ASCII result file", asciiFileName, false, "-a results.txt");
  }
  if (binFileName != nullptr) {
    binClaim = claims->Claim("binary result file", binFileName, true, "-b results.bin");
  }
  if (traceToFiles && textTrace) {
    textClaim = claims->Claim("trace file", traceFileName + ".txt", false, "-f trace");
  }
  if (traceToFiles && xmlTrace) {
    xmlClaim = claims->Claim("trace file", traceFileName + ".xml", false, "-f trace");
  }
  claims->Empty();

  // A result file whose header cannot be written would silently drop every
  // observation of the run: refuse to start instead.  The stream is the
  // simulator's before the check, so that shutting down closes it.
  if (asciiClaim >= 0) {
    asciiFile = claims->Stream(asciiClaim).release();
    CreateAsciiFile(asciiFile);
    RefuseUnwritten(asciiFile, "ASCII result file", asciiFileName);
  }
  if (binClaim >= 0) {
    binFile = claims->Stream(binClaim).release();
    CreateBinFile(binFile);
    RefuseUnwritten(binFile, "binary result file", binFileName);
  }
  if (traceToFiles) {
    MakeTraceSinks(textClaim >= 0 ? claims->Stream(textClaim).release() : nullptr,
                   xmlClaim >= 0 ? claims->Stream(xmlClaim).release() : nullptr);
  }
  claims->Keep();
  // The text trace, when present, is always the first sink.
  for (TraceFile* sink :
       {static_cast<TraceFile*>(textTraceFile), static_cast<TraceFile*>(xmlTraceFile)}) {
    if (sink != nullptr) {
      traceContainer->AddTraceFile(sink);
    }
  }

  traceContainer->addStudy(study);
  if (textTrace || xmlTrace) {
    traceContainer->addPVModel(pvModel);
  }
  traceContainer->printHeader();

  // Keep only the reward variables of the chosen kind of simulation; the
  // others are set never to finish.
  const int wanted = terminating == 0 ? 1 : 0;
  considered = new int[pvModel->numNodes > 0 ? pvModel->numNodes : 1];
  int consideredCount = 0;
  for (int k = 0; k < pvModel->numNodes; ++k) {
    if (pvNodes[k]->steadyState == wanted) {
      considered[consideredCount++] = k;
    } else {
      pvNodes[k]->stop = DBL_MAX;
    }
  }
  pvModel->ConsiderOnly(considered, consideredCount);

  pvModel->listGroups(groupList);
  groups = groupList->getList();
  const int numGroups = pvModel->NumGroups;
  eventHandles = new EventHandle[numGroups > 0 ? numGroups : 1];
  for (int i = 0; i < numGroups; ++i) {
    groups[i]->eventHandle = &eventHandles[i];
  }

  const double start = ProcessorClock::Milliseconds();
  bool simTestSet = false;
  const int simTest = ReadSimTest(simTestSet);
  short built = 0;
  if (!simTestSet || simTest == 2) {
    std::cout << "GenerateConnectivityList()" << std::endl;
    built = GenerateConnectivityList();
  } else if (simTest == 0 || simTest == 1) {
    std::cout << "GenerateConnectivityListOld()" << std::endl;
    built = GenerateConnectivityListOld();
  }
  if (built != 0) {
    std::cerr << "Error Generating Connectivity List\n";
    std::cerr.flush();
    std::exit(1);
  }
  std::cout << "GenerateConnectivityList() Time="
            << (ProcessorClock::Milliseconds() - start) / 1000.0 << std::endl;

  eventList = new EventList(numGroups + 1);

  if (rngType == TauswortheType || rngType == MersenneTwisterType) {
    RandomNumberGenerator* replaced = TheDistribution->generator;
    if (rngType == TauswortheType) {
      TheDistribution->generator = new Tausworthe();
    } else {
      TheDistribution->generator = new MersenneTwister();
    }
    delete replaced;
  }

  pvModel->listActions(actionList);
  actions = actionList->getList();
  for (int i = 0; i < pvModel->NumActions; ++i) {
    actions[i]->Reactivation = false;
  }

  TheDistribution->generator->srnd(static_cast<std::uint32_t>(seed == 0 ? DefaultSeed : seed));
}

void SimulatorClass::MakeTraceSinks(OutputFile* textFile, OutputFile* xmlFile)
{
  if (textTrace) {
    if (textFile != nullptr) {
      textTraceFile = new TraceFileZilvex(textFile);
    } else {
      std::cout << "Adding cout: " << std::endl;
      textTraceFile = new TraceFileZilvex(&std::cout);
    }
    textTraceFile->setTraceLevel(traceLevel);
  }
  if (xmlTrace) {
    if (xmlFile != nullptr) {
      xmlTraceFile = new TraceFileXML(xmlFile);
    } else {
      xmlTraceFile = new TraceFileXML(&std::cout);
    }
    xmlTraceFile->setTraceLevel(traceLevel);
  }
}

void SimulatorClass::RefuseUnwritten(const OutputFile* file, const char* kind, const char* name)
{
  if (file->fail()) {
    outputFailed = true;  // reported here, not again when it is closed
    throw std::runtime_error(WriteFailureText(kind, name, file->error()));
  }
}

long long SimulatorClass::LargestReportSize(int count)
{
  // A data message is 9 + 7 x E + 8 x V bytes for E entries holding V
  // values in all, with every reward variable an entry of n values.
  if (count <= 0) {
    return INT32_MAX;
  }
  return (static_cast<long long>(INT32_MAX) - 9 - 7LL * count) / (8LL * count);
}

void SimulatorClass::RefuseOversizedReports()
{
  const long long largest = LargestReportSize(numPVs);
  if (reportSize > largest) {
    throw std::runtime_error(
        "ERROR: -n " + std::to_string(reportSize) + " is too large: a report of the "
        + std::to_string(numPVs)
        + " reward variables must fit one data message, so this model allows at most -n "
        + std::to_string(largest));
  }
}

void SimulatorClass::Run()
{
  // Start-up has refused what cannot run and, for -w, listens already: no
  // manager is told to expect a run that will be refused.
  if (StopSignals::Received() != 0) {
    runStatus = Stopped;
  } else if (waitForManager) {
    simMgrSocket = WaitForSimMgrConnection(60000);
    if (listenFailed) {
      throw std::runtime_error(NoListenPortText);
    }
    if (simMgrSocket == nullptr) {
      runStatus = Stopped;
      if (StopSignals::Received() == 0) {
        std::cerr << "!! No simulation manager connected within 60 s: no replication was run"
                  << std::endl;
      }
    }
  }
  if (terminating != 0) {
    TerminatingSimulation();
  } else {
    SteadyStateSimulation();
  }
  traceContainer->printFooter();
  // The trace's last lines must have reached the standard output too.
  std::cout.flush();
  CheckTraceFiles();
  CloseResultAndTraceFiles();
  std::cout << "Actions fired: " << actionsFired << std::endl;
  const double used =
      cpuTimer != nullptr ? (ProcessorClock::Milliseconds() - cpuTimer->startTicks) / 1000.0 : 0.0;
  std::cout << "CPU time (s): " << used << std::endl;
  PrintRunEnd();
}

void SimulatorClass::PrintRunEnd()
{
  if (outputFailed) {
    return;  // its own message has been printed
  }
  if (StopSignals::Received() != 0) {
    std::cout.flush();
    std::cerr << "Stopped by signal " << StopSignals::Received() << " after " << numBatches
              << " replications" << std::endl;
  } else if (!linkFailure.empty() && !managerQuit) {
    std::cout.flush();
    std::cerr << "ERROR: The simulation manager's link failed after " << numBatches
              << " replications: " << linkFailure << std::endl;
  }
}

int SimulatorClass::ExitStatus() const
{
  if (outputFailed) {
    return 1;
  }
  if (StopSignals::Received() != 0) {
    return 128 + StopSignals::Received();
  }
  if (!linkFailure.empty() && !managerQuit) {
    return 1;
  }
  return 0;
}

void SimulatorClass::CloseResultAndTraceFiles()
{
  if (binFile != nullptr) {
    RewriteAndCloseBinFile();
  }
  if (asciiFile != nullptr) {
    CloseAsciiFile(asciiFile);
    CheckOutput(asciiFile, "ASCII result file", asciiFileName);
    delete asciiFile;
    asciiFile = nullptr;
  }
  CloseTraceFile(textTraceFile, traceFileName + ".txt");
  CloseTraceFile(xmlTraceFile, traceFileName + ".xml");
}

void SimulatorClass::CloseTraceFile(TraceFile* sink, const std::string& name)
{
  if (sink == nullptr || sink->fileStream == nullptr || !sink->fileStream->is_open()) {
    return;
  }
  sink->fileStream->close();
  CheckOutput(sink->fileStream, "trace file", name.c_str());
}

void SimulatorClass::CheckBinFile()
{
  // A detach command's file that could not be created was never open: the
  // run goes on without it, as its message said.
  if (binFile != nullptr && binFile->is_open()) {
    CheckOutput(binFile, "binary result file", binFileName);
  }
}

bool SimulatorClass::CheckTraceFiles()
{
  bool good = true;
  for (TraceFile* sink :
       {static_cast<TraceFile*>(textTraceFile), static_cast<TraceFile*>(xmlTraceFile)}) {
    if (sink == nullptr) {
      continue;
    }
    if (sink->fileStream != nullptr) {
      if (sink->fileStream->fail()) {
        good = CheckOutput(sink->fileStream, "trace file",
                           (traceFileName + (sink == textTraceFile ? ".txt" : ".xml")).c_str())
               && good;
      }
    } else if (sink->out != nullptr && sink->out->fail()) {
      // A trace on the standard output is lost as surely as one in a file.
      if (const int code = ErrnoKeepingBuffer::StandardOutputFailure(); code != 0) {
        errno = code;
      }
      good = CheckOutput(sink->out, "trace", "on the standard output") && good;
    }
  }
  return good;
}

void SimulatorClass::RewriteAndCloseBinFile()
{
  const bool wasOpen = binFile->is_open();
  CloseBinFile(binFile);
  if (wasOpen) {
    CheckOutput(binFile, "binary result file", binFileName);
  }
  delete binFile;
  binFile = nullptr;
}

SimulatorClass::~SimulatorClass()
{
  Shutdown();
}

void SimulatorClass::Shutdown()
{
  if (shutDown) {
    return;
  }
  shutDown = true;
  if (liveSimulator == this) {
    liveSimulator = nullptr;
  }

  delete groupList;
  groupList = nullptr;
  delete actionList;
  actionList = nullptr;
  groups = nullptr;
  actions = nullptr;
  delete eventList;
  eventList = nullptr;
  delete[] eventHandles;
  eventHandles = nullptr;

  delete simMgrSocket;
  simMgrSocket = nullptr;
  delete listenSocket;
  listenSocket = nullptr;

  // Reports held back when an error ended the run still reach the files,
  // whose closing lines count their batches.
  if (fullQueue != nullptr && fullQueue->Size() > 0
      && (asciiFile != nullptr || binFile != nullptr)) {
    try {
      WriteHeldReports();
    } catch (const std::exception&) {
      // Memory may have run out: the files are closed all the same.
    }
  }
  CloseResultAndTraceFiles();
  delete traceContainer;
  traceContainer = nullptr;
  // The sinks go after the container, which only refers to them.
  delete textTraceFile;
  textTraceFile = nullptr;
  delete xmlTraceFile;
  xmlTraceFile = nullptr;
  // The locks go once the files are closed.
  delete claims;
  claims = nullptr;

  for (PacketQueue* queue : {fullQueue, freeQueue}) {
    if (queue == nullptr) {
      continue;
    }
    // Null entries (a report's missing second packet) are skipped, not
    // taken for the end: every packet behind them is freed too.
    while (queue->Size() > 0) {
      delete queue->Take();
    }
    delete queue;
  }
  fullQueue = nullptr;
  freeQueue = nullptr;
  delete sumPacket;
  sumPacket = nullptr;
  delete squaresPacket;
  squaresPacket = nullptr;

  std::free(asciiFileName);
  asciiFileName = nullptr;
  std::free(binFileName);
  binFileName = nullptr;
  std::free(overrideString);
  overrideString = nullptr;
  delete[] initialEnabled;
  initialEnabled = nullptr;
  delete[] considered;
  considered = nullptr;

  if (pvModel != nullptr) {
    DestructConnectivityList();
  }
  if (study != nullptr) {
    DestructStudy();
    study = nullptr;
    pvModel = nullptr;
    pvNodes = nullptr;
  }

  // Left by a run that ended through an exception.
  delete scratchEvent;
  scratchEvent = nullptr;
  delete placeholderAction;
  placeholderAction = nullptr;
  delete cpuTimer;
  cpuTimer = nullptr;
  traceFileName.clear();
  reactivationList.clear();
}

void SimulatorClass::DestructConnectivityList()
{
  for (int i = 0; i < pvModel->NumActions; ++i) {
    ClearActionAffectsList(pvModel->actions[i]);
  }
}

void SimulatorClass::HandleInvalidDistParams(BaseActionClass* action, const std::string& message)
{
  static const char marker[] = "INVALID_DIST_PARAMS:";
  const size_t at = message.find(marker);
  ZILVEX_CHECK(at != std::string::npos, "strstr(message, \"INVALID_DIST_PARAMS:\")",
               "SimulatorClass", 1438);
  std::string rest = message;
  rest.erase(at, sizeof(marker) - 1);
  std::cerr << "FATAL ERROR: In action " << action->name << "," << rest << std::endl;
  std::exit(1);
}

void SimulatorClass::PrintConnectivityList(std::ostream* out)
{
  auto describe = [out](BaseActionClass* a) {
    BaseModelClass* m = a->model;
    *out << (m != nullptr && m->name != nullptr ? m->name : "") << "("
         << (m != nullptr ? m->modelId : -1) << ")->" << a->name << " (" << a->actionId << ")";
  };
  for (int i = 0; i < pvModel->NumActions; ++i) {
    BaseActionClass* action = pvModel->actions[i];
    *out << "Action: ";
    describe(action);
    *out << std::endl << "Checking my Affects" << std::endl;
    for (AffectsNode* node = action->affects; node != nullptr; node = node->next) {
      *out << "    ";
      describe(node->group);
      *out << std::endl;
    }
  }
}
