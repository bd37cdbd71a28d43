#ifndef ZILVEX_SIMULATOR_SIMULATORCLASS_H
#define ZILVEX_SIMULATOR_SIMULATORCLASS_H

#include <ostream>
#include <string>

#include "BaseClasses/Heap.h"
#include "BaseClasses/List.h"
#include "simulator/AffectsNode.h"
#include "simulator/EventHandle.h"
#include "simulator/OutputFile.h"
#include "simulator/ProcessorClock.h"

class BaseActionClass;
class BaseGroupClass;
class BaseStudyClass;
class DataPacket;
class Event;
class EventList;
class OutputFileClaims;
class PacketQueue;
class PerformanceVariableNode;
class PVModel;
class TraceFile;
class TraceFileContainer;
class TraceFileXML;
class TraceFileZilvex;
class ZilvexSocket;

// The simulator: one object, a local of the program entry.  It parses the
// command line, builds the model through the study, runs the batches over
// its event list and delivers the observations to the result files and the
// simulation manager.
class SimulatorClass {
public:
  enum RandomNumberGeneratorType {
    LaggedFibonacciType = 0,
    TauswortheType = 1,
    MersenneTwisterType = 2
  };

  // Values of runStatus.  The loops start a batch only while it is Running;
  // Finishing: the batch limit is reached and the last reports are on their
  // way; Stopped: the output side or the manager has ended the run.
  enum RunStatusValue { Running = 0, Finishing = 1, Stopped = 2 };

  // --- Start-up, run and shut-down (SimulatorClass.cpp) ---
  SimulatorClass();  // ends the program with exit code 1
  SimulatorClass(int argc, char** argv);
  ~SimulatorClass();

  SimulatorClass(const SimulatorClass&) = delete;
  SimulatorClass& operator=(const SimulatorClass&) = delete;

  void Run();

  // The program's exit status after Run: 0; 1 after a result or trace file
  // could not be written or the manager link failed; 128 + N after stop
  // signal N (the run's message has been printed).
  int ExitStatus() const;

  // Kept in the interface for callers of their own (the programs never call it): ends the process.
  void HandleInvalidDistParams(BaseActionClass* action, const std::string& message);
  void DestructConnectivityList();
  void PrintConnectivityList(std::ostream* out);

  // The study and its reward model, the model's reward variables, actions
  // and groups, the traces; runStatus (a RunStatusValue) steers every loop.
  // SetDefaults sets every field of the simulator.
  BaseStudyClass* study;
  PVModel* pvModel;
  int numPVs;
  PerformanceVariableNode** pvNodes;
  BaseActionClass** actions;
  List<BaseActionClass>* actionList;
  BaseGroupClass** groups;
  List<BaseGroupClass>* groupList;
  TraceFileContainer* traceContainer;
  TraceFileZilvex* textTraceFile;
  TraceFileXML* xmlTraceFile;
  RunStatusValue runStatus;

  // --- Command line (SimulatorCommandLine.cpp) ---
  short ParseCommandLineOptions(int argc, char** argv);
  void PrintUsage();
  static std::string to_string(int type);

  // The options' values.
  char* overrideString;
  int reportSize;
  unsigned short port;
  int clientID;
  int experiment;
  int terminating;
  std::string traceFileName;
  int traceLevel;
  bool textTrace;
  bool xmlTrace;
  int seed;
  int maxBatches;
  char* asciiFileName;
  char* binFileName;
  bool waitForManager;
  RandomNumberGeneratorType rngType;

  // --- Firing step and connectivity lists (SimulatorFiring.cpp) ---
  bool SimStep();
  bool SimStepSS();
  int GenerateInitialEnabledList();
  int GenerateCompleteEventList();
  int GenerateCompleteEventListSS();
  void CheckReactivationList();
  void RemoveAffectedActions();
  void InsertAffectedActions();
  short GenerateConnectivityList();
  short GenerateConnectivityListOld();
  int AddActionAffects(BaseActionClass* group, BaseActionClass* action);
  int AddActionAffectsOld(BaseActionClass* group, BaseActionClass* action);
  void ClearActionAffectsList(BaseActionClass* action);

  EventList* eventList;
  EventHandle* eventHandles;
  BaseGroupClass** initialEnabled;
  int numInitialEnabled;
  ReactivationList reactivationList;
  Event* scratchEvent;
  Event** nextEventSlot;
  BaseActionClass* actionToFire;
  BaseActionClass* lastFired;
  BaseActionClass* placeholderAction;
  AffectsNode* affectsCursor;
  double now;
  // Counts that a run without a batch limit keeps raising are 64-bit: it
  // fires 2^31 actions within minutes and runs 2^31 batches within hours.
  long long actionsFired;

  // --- Terminating simulation (SimulatorTerminating.cpp) ---
  void TerminatingSimulation();
  long long numBatches;  // 64-bit, like actionsFired

  // --- Steady-state simulation (SimulatorSteadyState.cpp) ---
  void SteadyStateSimulation();
  // Steady state: closes every window that ends at or before `now`; makes
  // one report of the observations counted so far.
  void CheckCompletedBatches(PerformanceVariableNode** nodes, int* sumCounts, int* squareCounts);
  void SendSSResults(int* sumCounts, int* squareCounts);
  Heap<double>* batchEndHeap;
  // Windows closed by each steady-state variable (-1 in its transient):
  // 64-bit, since a short window's count runs on without a limit, and far
  // past one, which waits for the longest window.
  Heap<long long>* batchCountHeap;

  // --- Result packets and the report schedule (SimulatorReports.cpp) ---
  DataPacket* CreateDataPacket(int count);
  // Queues the current packets as a report and writes the reports due
  // (true) or holds them back (false).  Once the run has stopped, the
  // report is written at once.
  bool CheckReportSize(double cpu);
  int OutputThreadFunc();
  // Kept in the interface for callers of their own: returns queued packets to the free queue.
  void ResetDataPacketBuffer();
  // Writes the reports still held back when a loop ends, to the result
  // files only, so that they hold every batch counted.
  void WriteHeldReports();
  // Queues the observations held in the current packets as a report, when
  // an error ends the run before their report is due: `obs` of every reward
  // variable or, when `counts` is given, counts[k] of variable k.
  void QueueCompletedBatches(int obs, const int* counts = nullptr) noexcept;
  static unsigned long StaticOutputThreadFunc(void* simulator);
  static unsigned long StaticSocketThreadFunc(void* simulator);
  int SocketThreadFunc();
  // (The three thread entries above are kept in the interface; no thread is started.)

  CpuTimer* cpuTimer;
  double cpuTime;
  PacketQueue* freeQueue;
  PacketQueue* fullQueue;
  DataPacket* sumPacket;
  DataPacket* squaresPacket;
  int queueSize;
  long long outputCount;

  // --- Result messages and files (SimulatorResultFiles.cpp) ---
  int Output(ZilvexSocket* socket, std::ostream* file, const double* data, int n);
  int OutputInt(ZilvexSocket* socket, std::ostream* file, int value);
  int OutputShort(ZilvexSocket* socket, std::ostream* file, short value);
  int OutputByte(ZilvexSocket* socket, std::ostream* file, char value);
  static double EndianConvertDouble(double value);
  void OutputCPUTime(ZilvexSocket* socket, double seconds);
  void OutputDataBinary(ZilvexSocket* socket, std::ostream* file, DataPacket* first,
                        DataPacket* second);
  void OutputDataCSV(std::ostream* file, DataPacket* first, DataPacket* second);
  // The Create... forms write a new file's header lines into the stream
  // on the claimed (and emptied) file.
  void CreateAsciiFile(std::ostream* file);
  void CloseAsciiFile(OutputFile* file);
  std::string CreateBinFileHeader(int fileVersion);
  void CreateBinFile(std::ostream* file);
  void UpdateBinFileHeader(std::ostream* file);
  void CloseBinFile(OutputFile* file);
  static std::string FormatValue(double value);

  OutputFile* asciiFile;
  OutputFile* binFile;
  // Batches of a terminating run that the output step has written; those
  // written before a detach command's file was made are not in that file,
  // and its header does not count them.
  long long deliveredBatches = 0;
  long long binFileFirstBatch = 0;

  // --- Write failures of the output files (SimulatorResultFiles.cpp,
  // SimulatorClass.cpp) ---
  // After a write, flush, seek or close of an output stream: true when it
  // is still good.  The first failure of the run prints "ERROR: Cannot
  // write the <kind> <name>: <reason>", stops the run before its next batch
  // and makes the exit status 1; later ones are not reported again.
  bool CheckOutput(const std::ios* stream, const char* kind, const char* name);
  // "ERROR: Cannot write the <kind> <name>: <reason>", the reason from
  // `code`, the errno of the call that failed.
  static std::string WriteFailureText(const char* kind, const char* name, int code);
  // The same for the binary file, when it is open, and for the traces
  // (files, or the standard output: "ERROR: Cannot write the trace on the
  // standard output: <reason>"), whose writes are checked once a batch.
  void CheckBinFile();
  bool CheckTraceFiles();
  bool outputFailed = false;  // a result or trace file could not be written

  // --- Simulation-manager link (SimulatorManagerLink.cpp) ---
  // Binds the first free port from `port` on `listenAddress` and listens
  // there, without announcing it: false, with a "!!" line, when no port
  // can be had (listenFailed).  Start-up calls it for -w, before any output
  // file is made, so that a run that cannot listen leaves no file behind.
  bool ListenForSimMgr();
  // Announces the listening port (listening first when start-up did not)
  // and waits for the manager.
  ZilvexSocket* WaitForSimMgrConnection(int timeout);
  void ListenToSimMgr(ZilvexSocket* socket);
  void ListenToSimMgrLoop(ZilvexSocket* socket);
  // Makes the binary result file a detach command names, or nothing (null,
  // with one "!!" line).  Anyone on this host can send the command, so the
  // file must be new: an existing file, a symbolic link (which would lead to
  // some other file) or a FIFO is never opened, let alone truncated.  The
  // file is locked until the run's outputs are released.
  OutputFile* OpenDetachFile(const std::string& name);
  // A send to, or a poll or read of, the manager's connection failed (the
  // reason in errno): the run stops, and ends with exit status 1 unless the
  // manager had quit.
  void ManagerLinkFailed();
  // Local IPv4 address the manager link listens on (-i): loopback unless
  // the user opens the link to other hosts.
  std::string listenAddress = "127.0.0.1";
  bool listenFailed = false;  // -w found no port to listen on
  bool managerQuit = false;  // the manager's quit command came
  std::string linkFailure;  // why the manager link failed, "" while it works
  ZilvexSocket* simMgrSocket;
  ZilvexSocket* listenSocket;
  int acceptTimeout;
  int pollTimeout;

private:
  // --- Start-up, run and shut-down (SimulatorClass.cpp) ---
  void SetDefaults();
  void Build();
  // The trace sinks asked for: on the claimed files' streams (which they
  // take), or on the standard output when no trace file name is given.
  void MakeTraceSinks(OutputFile* textFile, OutputFile* xmlFile);
  // Start-up refusal: a result file whose header could not be written.
  void RefuseUnwritten(const OutputFile* file, const char* kind, const char* name);
  void Shutdown();
  void RewriteAndCloseBinFile();
  // Start-up refusal: a seed that leaves the generator in its zero state.
  void RefuseDegenerateSeed();
  // SIMTEST read like the numeric options (empty or non-numeric is 0).
  static int ReadSimTest(bool& isSet);
  // The largest -n for which a report of every reward variable still fits
  // one data message (its length is an int32).
  static long long LargestReportSize(int numPVs);
  void RefuseOversizedReports();
  void CloseResultAndTraceFiles();
  void CloseTraceFile(TraceFile* sink, const std::string& name);
  void PrintRunEnd();

  int* considered;  // index array handed to ConsiderOnly
  bool shutDown;
  OutputFileClaims* claims = nullptr;  // locks of the output files

  // --- Firing step and connectivity lists (SimulatorFiring.cpp) ---
  void ScheduleGroup(BaseActionClass* group);
  void JoinReactivationList(BaseActionClass* group);
  void DropReactivationMembership(BaseActionClass* group);

  // --- Both simulation loops (SimulatorTerminating.cpp) ---
  // The scratch event and the placeholder action of one simulation loop,
  // made at its start and released at its end.
  void BeginLoop();
  void EndLoop();

  // --- Steady-state simulation (SimulatorSteadyState.cpp) ---
  // Steady state (-t 0) over no steady-state reward variable, or over a
  // window that does not move forward: a final report without observations,
  // then an exception with the reason.  Start-up calls it before any output
  // is opened, so that such a run writes nothing.
  void RefuseUnusableSteadyState();

  // --- Result packets and the report schedule (SimulatorReports.cpp) ---
  // A new processor-time count and empty result packets.
  void StartReportCounting();
  // Puts the current packets into the full queue and takes fresh ones.
  void QueueCurrentPackets();
};

// The study factory of the model the program is built with.
BaseStudyClass* GenerateStudy();
void DestructStudy();

#endif  // ZILVEX_SIMULATOR_SIMULATORCLASS_H
