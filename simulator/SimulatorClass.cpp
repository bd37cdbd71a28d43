// Life of the simulator: start-up, run and shut-down.

#include "simulator/SimulatorClass.h"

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
#include "simulator/EventList.h"
#include "simulator/PacketQueue.h"
#include "simulator/net/ZilvexSocket.h"
#include "simulator/trace/TraceFileContainer.h"
#include "simulator/trace/TraceFileXML.h"
#include "simulator/trace/TraceFileZilvex.h"
#include "study/BaseStudyClass.h"

namespace {

constexpr int DefaultSeed = 31415;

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
  runStatus = 0;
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
    throw std::logic_error("ERROR: Another simulator is alive in this process; the two would share one study "
                           "and its reward model");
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

// A trace asked for on the command line that cannot be written would be lost
// without a word: refuse to start, as for the result files.
static void RefuseUnopenedTrace(const TraceFile* sink, const std::string& fileName)
{
  if (sink->fileStream != nullptr && !sink->fileStream->is_open()) {
    throw std::runtime_error("ERROR: Cannot create the trace file " + fileName);
  }
}

void SimulatorClass::Build()
{
  // A result file that cannot be made would silently drop every
  // observation of the run: refuse to start instead.
  if (asciiFileName != nullptr) {
    asciiFile = CreateAsciiFile(asciiFileName);
    if (!asciiFile->is_open()) {
      throw std::runtime_error(std::string("ERROR: Cannot create the ASCII result file ") + asciiFileName);
    }
  }
  if (binFileName != nullptr) {
    binFile = CreateBinFile(binFileName);
    if (!binFile->is_open()) {
      throw std::runtime_error(std::string("ERROR: Cannot create the binary result file ") + binFileName);
    }
  }

  traceContainer = new TraceFileContainer();
  if (textTrace || xmlTrace) {
    traceContainer->setTraceLevel(traceLevel);
    // The text trace, when present, is always the first sink.
    if (textTrace) {
      if (!traceFileName.empty()) {
        textTraceFile = new TraceFileZilvex((traceFileName + ".txt").c_str());
        RefuseUnopenedTrace(textTraceFile, traceFileName + ".txt");
      } else {
        std::cout << "Adding cout: " << std::endl;
        textTraceFile = new TraceFileZilvex(&std::cout);
      }
      textTraceFile->setTraceLevel(traceLevel);
      traceContainer->AddTraceFile(textTraceFile);
    }
    if (xmlTrace) {
      if (!traceFileName.empty()) {
        xmlTraceFile = new TraceFileXML((traceFileName + ".xml").c_str());
        RefuseUnopenedTrace(xmlTraceFile, traceFileName + ".xml");
      } else {
        xmlTraceFile = new TraceFileXML(&std::cout);
      }
      xmlTraceFile->setTraceLevel(traceLevel);
      traceContainer->AddTraceFile(xmlTraceFile);
    }
  }

  study = GenerateStudy();
  traceContainer->addStudy(study);
  study->SetGVs(experiment);
  if (overrideString != nullptr) {
    study->overrideGVs(overrideString);
    std::cout << "Overriding global variables in simulator" << std::endl;
  }
  pvModel = study->GetPVModel(true);
  if (textTrace || xmlTrace) {
    traceContainer->addPVModel(pvModel);
  }
  traceContainer->printHeader();

  // Keep only the reward variables of the chosen kind of simulation; the
  // others are set never to finish.
  pvNodes = pvModel->nodes;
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
  std::cout << "GenerateConnectivityList() Time=" << (ProcessorClock::Milliseconds() - start) / 1000.0
            << std::endl;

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

  numPVs = pvModel->numNodes;
}

void SimulatorClass::Run()
{
  // Before the wait: a run that will be refused announces no port, and no
  // manager is told to expect it.
  if (terminating == 0) {
    RefuseUnusableSteadyState();
  }
  if (waitForManager) {
    simMgrSocket = WaitForSimMgrConnection(60000);
    if (simMgrSocket == nullptr) {
      runStatus = 2;
    }
  }
  if (terminating != 0) {
    TerminatingSimulation();
  } else {
    SteadyStateSimulation();
  }
  if (binFile != nullptr) {
    RewriteAndCloseBinFile();
  }
  traceContainer->printFooter();
  std::cout << "Actions fired: " << actionsFired << std::endl;
  const double used =
      cpuTimer != nullptr ? (ProcessorClock::Milliseconds() - cpuTimer->startTicks) / 1000.0 : 0.0;
  std::cout << "CPU time (s): " << used << std::endl;
}

void SimulatorClass::RewriteAndCloseBinFile()
{
  CloseBinFile(binFile);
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

  delete traceContainer;
  traceContainer = nullptr;
  // The sinks go after the container, which only refers to them; deleting
  // them flushes and closes their files.
  delete textTraceFile;
  textTraceFile = nullptr;
  delete xmlTraceFile;
  xmlTraceFile = nullptr;

  if (asciiFile != nullptr) {
    CloseAsciiFile(asciiFile);
    delete asciiFile;
    asciiFile = nullptr;
  }
  if (binFile != nullptr) {
    RewriteAndCloseBinFile();
  }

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
  ZILVEX_CHECK(at != std::string::npos, "strstr(message, \"INVALID_DIST_PARAMS:\")", "SimulatorClass",
               1438);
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
