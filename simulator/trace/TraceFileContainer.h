#ifndef ZILVEX_SIMULATOR_TRACE_TRACEFILECONTAINER_H
#define ZILVEX_SIMULATOR_TRACE_TRACEFILECONTAINER_H

#include <vector>

#include "simulator/trace/TraceFile.h"

// The one trace object the simulator talks to: forwards every call to the
// sinks added to it, in the order added, and supplies them the study and
// the reward model.  It owns neither the sinks nor what it is given.
class TraceFileContainer : public TraceFile {
public:
  TraceFileContainer();
  ~TraceFileContainer() override;

  void AddTraceFile(TraceFile* sink);
  void RemoveTraceFile(TraceFile* sink);
  void addStudy(BaseStudyClass* s) { study = s; }
  void addPVModel(PVModel* pv) { pvModel = pv; }

  void printHeader();
  void printState();
  void printInitialState();

  // The forms with an argument are not used through the container.
  void printHeader(PVModel* pv) override;
  void printState(BaseModelClass* model) override;
  void printState(PVModel* pv) override;
  using TraceFile::printInitialState;

  void printFooter() override;
  void printFireAction(BaseActionClass* action, double time) override;
  void printPreFireAction(BaseActionClass* action) override;
  void printPostFireAction(BaseActionClass* action, BaseActionClass* fired) override;
  void newBatch() override;
  int printf(int level, const char* format, ...) override;
  void printStr(int level, char* text) override;

  BaseStudyClass* study;
  PVModel* pvModel;
  std::vector<TraceFile*> traceFiles;
};

#endif  // ZILVEX_SIMULATOR_TRACE_TRACEFILECONTAINER_H
